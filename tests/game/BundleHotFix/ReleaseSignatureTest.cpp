#include <gtest/gtest.h>
#include <openssl/err.h>

#include <string>

#include "BundleHotFix/ReleaseSignature.h"
#include "engine/log/Log.h"

namespace {

using BundleHotFix::ReleaseSignature;

struct Release {
  std::string resVer;
  std::string list;
  std::string signature;
};

class ReleaseSignatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto pair = ReleaseSignature::GenerateKeyPair();
    ASSERT_TRUE(pair);
    keys = *pair;
  }
  Release Signed(std::string resVer, std::string list) {
    auto signature = ReleaseSignature::Sign(keys.privateKeyPem, resVer, list);
    EXPECT_TRUE(signature);
    return {std::move(resVer), std::move(list), signature.value_or("")};
  }
  bool Verify(const Release& r) {
    return ReleaseSignature::Verify(keys.publicKeyBase64, r.resVer, r.list, r.signature);
  }

  BundleHotFix::ReleaseKeyPair keys;
};

TEST_F(ReleaseSignatureTest, AcceptsOnlyTheFilesItWasMadeOver) {
  const Release five = Signed("5\n1.2.0\n", "id,bundleName,versionCode,crc,hashCode\r1,resources.lua.n,2,1,ab");
  const Release six = Signed("6\n1.3.0\n", "id,bundleName,versionCode,crc,hashCode\r1,resources.lua.n,3,2,cd");
  EXPECT_EQ(five.signature.size(), ReleaseSignature::signatureSize);
  {
    engine::LogCapture log;
    EXPECT_TRUE(Verify(five));
    EXPECT_TRUE(Verify(six));
    EXPECT_EQ(log.Lines().size(), 0u);
  }
  Release tamperedList = five;
  tamperedList.list.back() = 'c';
  Release tamperedVersion = five;
  tamperedVersion.resVer[0] = '9';
  const Release mixedWithListOfSix{five.resVer, six.list, five.signature};
  const Release mixedWithSignatureOfSix{five.resVer, six.list, six.signature};
  // The same bytes split otherwise between the two files.
  const Release shiftedBoundary{five.resVer + five.list.substr(0, 1), five.list.substr(1), five.signature};
  Release flippedSignature = five;
  flippedSignature.signature[10] ^= 1;
  const Release shortSignature{five.resVer, five.list, five.signature.substr(1)};
  const std::pair<const char*, Release> cases[] = {
      {"tampered list", tamperedList},
      {"tampered version file", tamperedVersion},
      {"version file with another release's list", mixedWithListOfSix},
      {"version file with another release's list and signature", mixedWithSignatureOfSix},
      {"boundary moved", shiftedBoundary},
      {"flipped signature bit", flippedSignature},
      {"short signature", shortSignature},
  };
  for (const auto& [what, release] : cases) {
    engine::LogCapture log;
    EXPECT_FALSE(Verify(release)) << what;
    EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 1) << what;
  }
}

TEST_F(ReleaseSignatureTest, AnotherKeyOrAMalformedKeyIsRefused) {
  const Release release = Signed("2\n1.0.0\n", "id,bundleName,versionCode,crc,hashCode");
  const auto other = ReleaseSignature::GenerateKeyPair();
  ASSERT_TRUE(other);
  const std::string truncated = keys.publicKeyBase64.substr(0, 40);
  for (const std::string& key : {other->publicKeyBase64, std::string(), truncated, std::string(44, '!'),
                                 keys.publicKeyBase64.substr(0, 43) + "A"}) {
    engine::LogCapture log;
    EXPECT_FALSE(ReleaseSignature::Verify(key, release.resVer, release.list, release.signature)) << key;
    EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 1) << key;
  }
  EXPECT_TRUE(ReleaseSignature::Verify(keys.publicKeyBase64 + "\n", release.resVer, release.list, release.signature))
      << "the key as release.pub holds it, line feed and all";
}

TEST_F(ReleaseSignatureTest, ThePublicKeyComesFromThePrivateKey) {
  EXPECT_EQ(keys.publicKeyBase64.size(), 44u);
  EXPECT_EQ(ReleaseSignature::PublicKeyOf(keys.privateKeyPem), keys.publicKeyBase64);
  engine::LogCapture log;
  EXPECT_FALSE(ReleaseSignature::Sign("not a key", "1\n1.0.0\n", "list"));
  EXPECT_FALSE(ReleaseSignature::PublicKeyOf(""));
  EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 2);
}

TEST(ReleaseSignatureFrame, LengthPrefixesBothFiles) {
  const std::string message = ReleaseSignature::SignedMessage("ab", "xyz");
  EXPECT_EQ(message, std::string("dinoherd-release-v1\n") + std::string(7, '\0') +
                         "\x02"
                         "ab" +
                         std::string(7, '\0') +
                         "\x03"
                         "xyz");
}

// OpenSSL keeps its errors in a queue per thread: a failure here must not leave any for its next user
// (the save files' DES), who would take them for its own.
TEST_F(ReleaseSignatureTest, AFailureLeavesOpenSslsErrorQueueEmpty) {
  engine::LogCapture log;
  EXPECT_FALSE(
      ReleaseSignature::Sign("-----BEGIN PRIVATE KEY-----\nbm90IGEga2V5\n-----END PRIVATE KEY-----\n", "a", "b"));
  EXPECT_EQ(ERR_peek_error(), 0u);
  EXPECT_FALSE(ReleaseSignature::PublicKeyOf("not a key"));
  EXPECT_EQ(ERR_peek_error(), 0u);
  EXPECT_GE(log.CountAt(engine::LogLevel::Error), 2);
}

}  // namespace
