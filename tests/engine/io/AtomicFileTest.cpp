/*
 * Exercises file replacement on real temporary folders: the new text goes into a temporary file
 * beside the target, which is then renamed over it, so an interrupted save leaves the old text
 * readable. The cleanup of temporaries whose writer is gone and the moving aside of a file under a
 * dated name complete that life cycle. Two tests fork a child, because a kill or a file size limit
 * would otherwise hit the test process itself. The last test covers the device identifier, taken
 * from a machine id file or made at random and kept in the data folder.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/TestWorld.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/DeviceInfo.h"

namespace {

namespace fs = std::filesystem;

// Counts the direct entries of a folder, files and folders alike, without descending. A result of
// 1 after a write therefore shows that no temporary stayed beside the target. A missing folder
// makes the iterator throw.
size_t FileCount(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporary) {
  test::TempDir dir;
  const fs::path file = dir.path() / "PlayerData";
  ASSERT_TRUE(engine::WriteFileAtomically(file, "a much longer first version"));
  // The second text is the shorter one, so writing over the old bytes in place would leave the
  // tail of the first version behind it and fail the comparison.
  ASSERT_TRUE(engine::WriteFileAtomically(file, "second"));
  std::string text;
  ASSERT_TRUE(engine::ReadWholeFile(file, text));
  EXPECT_EQ(text, "second");
  EXPECT_EQ(FileCount(dir.path()), 1u);
}

TEST(AtomicFile, AFailedReplaceKeepsTheOldAndLeavesNoTemporary) {
  test::TempDir dir;
  const fs::path target = dir.path() / "occupied";
  fs::create_directories(target / "inside");  // a folder that is not empty cannot be renamed over
  std::string error;
  EXPECT_FALSE(engine::WriteFileAtomically(target, "new", &error));
  EXPECT_NE(error.find("occupied"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  // The target folder is the one entry left, since what lies inside it is not counted; a second
  // entry would be the temporary.
  EXPECT_EQ(FileCount(dir.path()), 1u);

  EXPECT_FALSE(engine::WriteFileAtomically(dir.path() / "no-such-folder" / "file", "x", &error));
  EXPECT_FALSE(error.empty());
}

TEST(AtomicFile, ReadingWhatIsNoFileFailsWithAReason) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "PlayerData");
  // One name does not exist and the other is a folder. Linux lets a folder be opened for reading
  // and fails only at the read, so the two names reach different error paths.
  for (const char* name : {"absent", "PlayerData"}) {
    SCOPED_TRACE(name);
    std::string text = "untouched";
    std::string error;
    EXPECT_FALSE(engine::ReadWholeFile(dir.path() / name, text, &error));
    EXPECT_EQ(text, "untouched");
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
}

TEST(AtomicFile, KeepAsideNeverOverwritesAnEarlierCopy) {
  test::TempDir dir;
  const fs::path file = dir.path() / "prefs.json";
  // The stream is an unnamed object that closes at the end of the statement, so the text is in the
  // file before the next call moves it.
  std::ofstream(file) << "first";
  const fs::path firstAside = engine::KeepAside(file);
  std::ofstream(file) << "second";
  const fs::path secondAside = engine::KeepAside(file);

  ASSERT_FALSE(firstAside.empty());
  ASSERT_FALSE(secondAside.empty());
  EXPECT_NE(firstAside, secondAside);
  // The name tells when: NAME.corrupt-<UTC time>, and a number after it when that name is taken.
  EXPECT_TRUE(std::regex_match(firstAside.filename().string(), std::regex(R"(prefs\.json\.corrupt-\d{8}T\d{6}Z)")))
      << firstAside;
  // The number is optional because the clock may pass into the next second between the two calls,
  // and then the plain name is free again.
  EXPECT_TRUE(
      std::regex_match(secondAside.filename().string(), std::regex(R"(prefs\.json\.corrupt-\d{8}T\d{6}Z(-1)?)")))
      << secondAside;
  EXPECT_FALSE(fs::exists(file));
  std::string text;
  ASSERT_TRUE(engine::ReadWholeFile(firstAside, text));
  EXPECT_EQ(text, "first");
  ASSERT_TRUE(engine::ReadWholeFile(secondAside, text));
  EXPECT_EQ(text, "second");
}

TEST(AtomicFile, LeftoversOfWritersThatNoLongerRunAreRemoved) {
  test::TempDir dir;
  const fs::path file = dir.path() / "PlayerData";
  std::ofstream(file) << "saved";
  const std::string own = std::to_string(::getpid());
  struct Case {
    std::string name;
    bool removed;
  };
  // No process has an id this large (Linux stops at 2^22).
  const std::vector<Case> cases = {
      {"PlayerData.tmp-999999999-0", true},
      {"PlayerData.tmp-999999999-17", true},
      {"PlayerData.tmp-" + own + "-0", false},  // this process may be writing it right now
      {"PlayerData.tmp-1-0", false},            // init runs, whoever it is
      {"PlayerData.tmp-999999999-", false},
      {"PlayerData.tmp-x-1", false},
      {"PlayerData.tmp-999999999-1a", false},
      {"PlayerData.tmp-999999999x-0", false},
      {"PlayerData.tmp-0-0", false},
      {"Other.tmp-999999999-0", false},
      {"PlayerData.corrupt-20240101T000000Z", false},
  };
  for (const Case& c : cases) std::ofstream(dir.path() / c.name) << "half";
  // Only the first two of the eleven names qualify: the right base name, the id of a process that
  // is gone, and digits up to the end. The rest miss on one point, such as a live process, an id
  // of 0, or a counter like 1a.
  EXPECT_EQ(engine::RemoveLeftoverTemporaries(file), 2);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir.path() / c.name), !c.removed) << c.name;
  std::string text;
  ASSERT_TRUE(engine::ReadWholeFile(file, text));
  EXPECT_EQ(text, "saved");
  // A folder that does not exist counts as nothing to remove and must not throw.
  EXPECT_EQ(engine::RemoveLeftoverTemporaries(dir.path() / "absent" / "PlayerData"), 0);
}

TEST(AtomicFile, AWriterKilledHalfWayLeavesTheOldFileAndALeftoverTheNextStartRemoves) {
  test::TempDir dir;
  const fs::path file = dir.path() / "SettingJsonData";
  ASSERT_TRUE(engine::WriteFileAtomically(file, "old"));
  // 64 MiB takes long enough to write that the parent has a real chance to see the temporary and
  // kill the child before the rename.
  const std::string large(64u << 20, 'n');
  for (int attempt = 0; attempt < 20; ++attempt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it neither returns into the test runner nor runs the
    // destructor that would delete the folder it shares with the parent.
    if (child == 0) {
      engine::WriteFileAtomically(file, large);
      ::_exit(0);
    }
    // Kill it as soon as its temporary file shows; a quick child may have finished before that.
    bool seen = false;
    // Polls up to 5000 times with 200 microseconds between looks, so at least one second passes
    // before giving up. Any entry with a name other than the target's is taken as the temporary.
    for (int wait = 0; wait < 5000 && !seen; ++wait) {
      for (const auto& entry : fs::directory_iterator(dir.path())) seen |= entry.path().filename() != file.filename();
      if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(child, SIGKILL);
    // A child that has already exited stays a zombie until it is waited for, so the kill cannot
    // hit a stranger with the same id. The status then tells a killed child from one that
    // finished.
    int status = 0;
    ::waitpid(child, &status, 0);
    std::string text;
    ASSERT_TRUE(engine::ReadWholeFile(file, text));
    // This attempt proves nothing if the child exited by itself, or if one entry is left because
    // the kill fell outside the life of the temporary. The target may hold the large text by now,
    // so it is set back before the next try.
    if (!WIFSIGNALED(status) || FileCount(dir.path()) == 1) {
      ASSERT_TRUE(engine::WriteFileAtomically(file, "old"));
      continue;
    }
    EXPECT_EQ(text, "old") << "the kill came before the rename";
    // The child has been waited for, so its id no longer belongs to a process and its temporary
    // counts as abandoned.
    EXPECT_EQ(engine::RemoveLeftoverTemporaries(file), 1);
    EXPECT_EQ(FileCount(dir.path()), 1u);
    return;
  }
  GTEST_SKIP() << "the child finished its write before it could be killed, 20 times";
}

TEST(AtomicFile, AWriteThatFailsHalfWayKeepsTheOldFile) {
  test::TempDir dir;
  const fs::path file = dir.path() / "PlayerData";
  ASSERT_TRUE(engine::WriteFileAtomically(file, "old"));
  // In a child: past a file size limit, write fails (EFBIG) as on a full disk.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // SIGXFSZ has to be ignored before the limit is set: its default action ends the process, and
  // the write would never return an error to check. The limit binds the child alone, so the parent
  // can go on writing.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    // The text is 1 MiB, 256 times the 4096 bytes allowed, so the write is bound to fail part of
    // the way. The exit code carries the verdict to the parent: 0 only if the call failed and gave
    // the expected reason.
    const bool written = engine::WriteFileAtomically(file, std::string(1 << 20, 'n'), &error);
    ::_exit(!written && error.find("cannot write") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write must fail with a reason";
  std::string text;
  ASSERT_TRUE(engine::ReadWholeFile(file, text));
  EXPECT_EQ(text, "old");
  EXPECT_EQ(FileCount(dir.path()), 1u) << "no temporary is left";
}

TEST(DeviceInfo, TheIdentifierIsADigestOfTheMachineIdOrARandomOneKept) {
  test::TempDir dir;
  const fs::path machineId = dir.path() / "machine-id";
  std::ofstream(machineId) << "3d1219c7c4c5404aaa1f6d2a48adfda4\n";
  // The first 16 bytes of SHA-256("dinoherd-device:3d1219c7c4c5404aaa1f6d2a48adfda4").
  const std::string digest = engine::DeviceInfo(dir.path() / "a", machineId).UniqueIdentifier();
  EXPECT_EQ(digest, engine::DeviceInfo(dir.path() / "b", machineId).UniqueIdentifier()) << "the same machine";
  // Only the last digit changes, from 4 to 5, and the data folder stays the same, so a difference
  // must come from the machine id.
  std::ofstream(machineId) << "3d1219c7c4c5404aaa1f6d2a48adfda5\n";
  EXPECT_NE(engine::DeviceInfo(dir.path() / "a", machineId).UniqueIdentifier(), digest) << "another machine";
  // Sixteen bytes at two hex digits each make 32 characters.
  EXPECT_EQ(digest.size(), 32u);
  EXPECT_FALSE(fs::exists(dir.path() / "a" / "device-id")) << "nothing kept when the machine has an id";

  // Without a machine id: random, kept in the data folder and read back; different folders differ.
  const fs::path none = dir.path() / "no-machine-id";
  fs::create_directories(dir.path() / "c");
  fs::create_directories(dir.path() / "d");
  const std::string random = engine::DeviceInfo(dir.path() / "c", none).UniqueIdentifier();
  EXPECT_EQ(random.size(), 32u);
  EXPECT_EQ(random.find_first_not_of("0123456789abcdef"), std::string::npos) << random;
  // A new object has no memory of the first one, so an equal answer must come from the file kept
  // in the folder.
  EXPECT_EQ(engine::DeviceInfo(dir.path() / "c", none).UniqueIdentifier(), random);
  EXPECT_NE(engine::DeviceInfo(dir.path() / "d", none).UniqueIdentifier(), random);
  std::ofstream(dir.path() / "d" / "device-id") << "short\n";
  EXPECT_EQ(engine::DeviceInfo(dir.path() / "d", none).UniqueIdentifier().size(), 32u) << "a short one is replaced";
  // A machine id file with nothing in it is no machine id: the random one is made and kept.
  const fs::path blank = dir.path() / "blank-machine-id";
  std::ofstream(blank) << " \n";
  fs::create_directories(dir.path() / "e");
  const std::string fromBlank = engine::DeviceInfo(dir.path() / "e", blank).UniqueIdentifier();
  EXPECT_TRUE(fs::exists(dir.path() / "e" / "device-id"));
  // Had the blank text been hashed like a real id, both folders would get the same digest;
  // differing values show that each was drawn at random.
  EXPECT_NE(engine::DeviceInfo(dir.path() / "f", blank).UniqueIdentifier(), fromBlank);

  engine::DeviceInfo device(dir.path() / "c", none);
  device.OverrideUniqueIdentifier("test-device");
  EXPECT_EQ(device.UniqueIdentifier(), "test-device");
  // One byte less than the buffer is offered, because gethostname need not end a truncated name
  // with a zero; the last byte of the zeroed array does it.
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(device.DeviceName(), host[0] ? std::string(host) : std::string("desktop"));
}

}  // namespace
