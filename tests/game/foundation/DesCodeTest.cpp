/*
 * Checks that DES text encryption round-trips, agrees with a standard tool, and answers unusable
 * input with an empty optional. Encryption yields Base64 text that decryption takes back under the
 * same password, so most tests chain the two calls. The last two tests cover the password itself,
 * which is derived from the device identifier and kept in the preferences.
 */
#include <gtest/gtest.h>

#include <array>

#include "common/TestWorld.h"
#include "engine/io/DeviceInfo.h"
#include "engine/prefs/Prefs.h"
#include "foundation/DesCode.h"

namespace {

constexpr const char* kPassword = "abcdefgh";

TEST(DesCode, RoundTripsAnyTextUnderThePasswordsFirstEightCharacters) {
  test::TestWorld world;
  const std::string texts[] = {"",
                               "hello",
                               "exactly8",
                               "{\"score\":120,\"nickName\":null}",
                               "我的恐龙 — émoji 🦖",
                               std::string(1000, 'z')};
  for (const auto& text : texts) {
    // Encrypting with the longer password and decrypting with its first eight characters shows
    // that the remainder has no influence on the key.
    const auto cipherText = DesCode::EncryptDES(text, "abcdefgh-and-more");
    ASSERT_TRUE(cipherText) << text;
    EXPECT_NE(*cipherText, text);
    EXPECT_EQ(DesCode::DecryptDES(*cipherText, kPassword), text);
  }
}

TEST(DesCode, EmptyTextIsOnePaddedBlock) {
  test::TestWorld world;
  const auto cipherText = DesCode::EncryptDES("", kPassword);
  ASSERT_TRUE(cipherText);
  // Padding fills even an empty text up to 8 bytes; Base64 writes them as two full groups and a
  // third of two bytes, so 12 characters ending in one '='.
  EXPECT_EQ(cipherText->size(), 12u);
  EXPECT_EQ(cipherText->back(), '=');
}

// Reference values from `openssl enc -des-cbc -K 6162636465666768 -iv 1234567890ABCDEF -a`,
// which holds only for the default initialisation vector of the build.
TEST(DesCode, MatchesStandardDesCbcUnderTheDefaultVector) {
  test::TestWorld world;
  constexpr std::array<unsigned char, 8> kDefaultVector{0x12, 0x34, 0x56, 0x78, 0x90, 0xAB, 0xCD, 0xEF};
  if (DesCode::Keys != kDefaultVector) GTEST_SKIP() << "built with another DINO_DES_IV";
  EXPECT_EQ(DesCode::EncryptDES("", kPassword), "dTde3QeSVjs=");
  EXPECT_EQ(DesCode::EncryptDES("Dino Herd", kPassword), "dXxGmdZ0Eu5Oq3AN0kUUjk==");
}

TEST(DesCode, DecryptToleratesTheFilesLineFeed) {
  test::TestWorld world;
  const auto cipherText = DesCode::EncryptDES("saved", kPassword);
  ASSERT_TRUE(cipherText);
  EXPECT_EQ(DesCode::DecryptDES(*cipherText + "\n", kPassword), "saved");
}

TEST(DesCode, UnreadableInputGivesNothing) {
  test::TestWorld world;
  const auto cipherText = DesCode::EncryptDES("the profile", kPassword);
  ASSERT_TRUE(cipherText);
  // These 16 bytes gain a whole block of padding, and 24 bytes make exactly 32 Base64 characters.
  // The group appended below is then the sole defect in that case.
  const auto threeBlocks = DesCode::EncryptDES("sixteen bytes!!!", kPassword);
  ASSERT_TRUE(threeBlocks);
  ASSERT_EQ(threeBlocks->find('='), std::string::npos) << "24 bytes need no padding";
  struct Case {
    std::string text;
    std::string password;
  };
  const Case cases[] = {
      {*cipherText, "hgfedcba"},          // wrong password
      {*cipherText, "short"},             // too short to be a key
      {"not base64 at all!", kPassword},  // bad characters
      {"QUJD", kPassword},                // valid Base64, not a whole block
      {"", kPassword},
      {*threeBlocks + "A===", kPassword},  // a last group of one digit cannot stand for a byte
  };
  for (const auto& c : cases) EXPECT_EQ(DesCode::DecryptDES(c.text, c.password), std::nullopt) << c.text;
  EXPECT_EQ(DesCode::EncryptDES("x", "seven77"), std::nullopt);
  EXPECT_EQ(DesCode::EncryptDES("x", "äbcdefgh"), std::nullopt) << "8 characters but 9 bytes";
  // The three are "short" in the table and the two encryptions above; "hgfedcba" is a usable key
  // that merely fails to decrypt, so it adds no line.
  EXPECT_EQ(world.log().Count("DES password unusable"), 3) << "one line per unusable password";
}

TEST(DesCode, PasswordIsMadeOnceFromTheDeviceIdentifier) {
  test::TestWorld world;
  world.engine().device().OverrideUniqueIdentifier("0123456789abcdef");

  EXPECT_EQ(DesCode::PassWord(), "01234567");
  EXPECT_EQ(DesCode::PassWord(), "01234567");
  // One line after two calls means the second call answered without making the password again.
  EXPECT_EQ(world.log().Count("key in null."), 1);
  EXPECT_EQ(world.engine().prefs().GetString("KeyString"), "01234567");

  world.engine().prefs().DeleteAll();
  EXPECT_EQ(DesCode::PassWord(), "01234567") << "a cleared store gives the same password again";
}

TEST(DesCode, ShortDeviceIdentifierIsFilledToEightCharacters) {
  test::TestWorld world;
  world.engine().device().OverrideUniqueIdentifier("ab");
  const std::string password = DesCode::PassWord();
  // Two characters plus six zeros reach the eight bytes that encryption demands.
  EXPECT_EQ(password, "ab000000");
  const auto cipherText = DesCode::EncryptDES("usable", password);
  ASSERT_TRUE(cipherText);
  EXPECT_EQ(DesCode::DecryptDES(*cipherText, password), "usable");
}

}  // namespace
