/*
 * Exercises the saved data sets: where their text comes from, how it reaches the disk, and what
 * happens to a file that cannot be read. InitData picks between the copy in the data folder and
 * the shipped template, and the save methods write the copy, encrypted if the set was opened that
 * way. Writes may still be pending when a save returns, so tests call FileTool::FinishWrites
 * before they look at the file themselves. The fixture gives each test a world with its own data
 * folder and the template text to compare with.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "data/IJsonData.h"
#include "engine/assets/Resources.h"

namespace {

using test::ReadRaw;

// A data set over the shipped "PlayerData" template, set up as each test needs.
class ProbeData : public IJsonData<ProbeData> {
 public:
  using IJsonData<ProbeData>::SaveRecord;
};

class IJsonDataTest : public testing::Test {
 protected:
  void SetUp() override { templateText = *world.engine().Get<::engine::Resources>().LoadText("Data/JSON/PlayerData"); }
  // The copy bears the name of the data set, without an extension.
  std::filesystem::path SaveFile() const { return world.dataDir() / "PlayerData"; }

  test::TestWorld world;
  std::string templateText;
};

TEST_F(IJsonDataTest, EncryptedCopyIsOneBase64LineAndReadsBackPlain) {
  EXPECT_EQ(ProbeData::Instance()->InitData("PlayerData", true, true), templateText);
  ASSERT_TRUE(FileTool::FinishWrites());
  const std::string onDisk = ReadRaw(SaveFile());
  ASSERT_FALSE(onDisk.empty());
  // The first line break is also the last character, so the file is one line.
  EXPECT_EQ(onDisk.find('\n'), onDisk.size() - 1);
  // Base64 has no braces, so finding one would mean that plain JSON reached the disk.
  EXPECT_EQ(onDisk.find('{'), std::string::npos);

  // Drops the data set held in memory, so the next InitData has to read and decrypt the file.
  world.ForgetGameState();
  EXPECT_EQ(ProbeData::Instance()->InitData("PlayerData", true, true), templateText);
  EXPECT_FALSE(world.log().Contains("kept as"));
}

TEST_F(IJsonDataTest, UndecryptableFileIsKeptAsideAndTheTemplateReturns) {
  // Well-formed base64 that does not decrypt, so the failure lies in the decryption.
  std::ofstream(SaveFile()) << "bm90IG91ciBjaXBoZXI=\n";
  EXPECT_EQ(ProbeData::Instance()->InitData("PlayerData", true, true), templateText);
  EXPECT_TRUE(world.log().Contains("save file PlayerData cannot be read or decrypted; kept as"));
  ASSERT_TRUE(FileTool::FinishWrites());
  // The template is not just returned but also written, encrypted, in place of the file set aside.
  EXPECT_EQ(DesCode::DecryptDES(ReadRaw(SaveFile()), DesCode::PassWord()), templateText);
}

TEST_F(IJsonDataTest, AFileThatCannotBeKeptAsideIsNeverOverwritten) {
  // Long enough that the kept-aside name (".corrupt-" and a time) exceeds what a folder can hold.
  const std::string name(240, 'p');
  // The name itself fits the usual limit of 255 bytes, but with the 9 characters of ".corrupt-" it
  // reaches 249, which leaves 6 for the time.
  std::ofstream(world.dataDir() / name) << "bm90IG91ciBjaXBoZXI=\n";
  ProbeData* data = ProbeData::Instance();
  EXPECT_EQ(data->InitData(name, true, true), "");
  EXPECT_TRUE(world.log().Contains(
      "save file " + name + " cannot be read or decrypted and could not be kept aside; it will not be overwritten"));
  // The save reports success although nothing is written; the unchanged file below is what proves
  // the protection.
  EXPECT_TRUE(data->SaveData("{}"));
  ASSERT_TRUE(FileTool::FinishWrites());
  EXPECT_EQ(ReadRaw(world.dataDir() / name), "bm90IG91ciBjaXBoZXI=\n");
}

TEST_F(IJsonDataTest, SetWithoutACopyNeverWrites) {
  ProbeData* data = ProbeData::Instance();
  EXPECT_EQ(data->InitData("PlayerData", false, false), templateText);
  EXPECT_TRUE(data->SaveData("{}"));
  ASSERT_TRUE(FileTool::FinishWrites());
  EXPECT_FALSE(std::filesystem::exists(SaveFile()));
}

TEST_F(IJsonDataTest, DeletedFileBringsTheTemplateBack) {
  ProbeData* data = ProbeData::Instance();
  data->InitData("PlayerData", true, false);
  ASSERT_TRUE(data->SaveData("{\"changed\":1}"));
  // The text comes back with a line break at its end, which is added when the copy is written. No
  // FinishWrites is needed here, as InitData already sees the save.
  EXPECT_EQ(data->InitData("PlayerData", true, false), "{\"changed\":1}\n");
  std::filesystem::remove(SaveFile());
  EXPECT_EQ(data->InitData("PlayerData", true, false), templateText);
}

TEST_F(IJsonDataTest, NoFileAndNoTemplateGivesTheEmptyText) {
  ProbeData* data = ProbeData::Instance();
  data->jsonStr = "earlier";
  EXPECT_EQ(data->InitData("NoSuchData", true, false), "");
  // A failed InitData leaves the earlier text in jsonStr and returns the empty one.
  EXPECT_EQ(data->jsonStr, "earlier");
  EXPECT_TRUE(world.log().Contains("no template Data/JSON/NoSuchData"));
  EXPECT_FALSE(std::filesystem::exists(world.dataDir() / "NoSuchData"));
}

TEST_F(IJsonDataTest, ARecordIsSavedAsItWasWhenSavedAndEncryptedWhenSoSet) {
  for (const bool encrypt : {false, true}) {
    SCOPED_TRACE(encrypt);
    ProbeData* data = ProbeData::Instance();
    data->InitData("Probe", "{}", encrypt);
    std::string record = R"({"score":1})";
    ASSERT_TRUE(data->SaveRecord(record, [](const std::string& r) { return r; }));
    // Changed before the writes are finished: the file must still hold the record as it was at the
    // time of the save.
    record = "changed";
    ASSERT_TRUE(FileTool::FinishWrites());
    const std::string onDisk = ReadRaw(world.dataDir() / "Probe");
    EXPECT_EQ(onDisk.find('{') == std::string::npos, encrypt) << onDisk;
    // The decrypted text has no line break at its end, so one is added to compare both forms with
    // the same text. If decryption fails, "?" makes the comparison fail instead of throwing.
    EXPECT_EQ(encrypt ? DesCode::DecryptDES(onDisk, DesCode::PassWord()).value_or("?") + "\n" : onDisk,
              "{\"score\":1}\n");
  }
}

TEST_F(IJsonDataTest, TextBuiltInCodeReplacesTheFile) {
  ProbeData* data = ProbeData::Instance();
  data->InitData("Built", "{\"a\":1}", false);
  EXPECT_TRUE(data->IsCreateAnotherData);
  ASSERT_TRUE(FileTool::FinishWrites());
  EXPECT_EQ(ReadRaw(world.dataDir() / "Built"), "{\"a\":1}\n");
}

}  // namespace
