#pragma once
// The release signature: one detached Ed25519 signature, served as "ResourceInfoData.csv.sig" (the
// 64 raw signature bytes), over the version file and the resource list of one release together.
// The signed message frames both files so that neither can be swapped for another release's:
//   "dinoherd-release-v1\n"
//   8-byte big-endian length of "resVer.txt", then its bytes exactly as served,
//   8-byte big-endian length of "ResourceInfoData.csv", then its bytes exactly as served.
// Keys: the private key is PKCS#8 PEM; the public key travels as Base64 of its 32 raw bytes.
// Depends on: OpenSSL 3 libcrypto, the engine log.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace BundleHotFix {

struct ReleaseKeyPair {
  std::string privateKeyPem;
  std::string publicKeyBase64;
};

class ReleaseSignature {
 public:
  static constexpr std::string_view fileName = "ResourceInfoData.csv.sig";
  static constexpr size_t signatureSize = 64;

  /// The bytes the signature covers.
  static std::string SignedMessage(std::string_view resVer, std::string_view resourceList);
  /// The lower-case hex SHA-256 of SignedMessage: which release two files are, whatever their signature.
  static std::string Fingerprint(std::string_view resVer, std::string_view resourceList);
  /// A fresh key pair; nothing (one error line) when the library fails.
  static std::optional<ReleaseKeyPair> GenerateKeyPair();
  /// The Base64 public key of a PEM private key; nothing (one error line) when it is no Ed25519 key.
  static std::optional<std::string> PublicKeyOf(std::string_view privateKeyPem);
  /// The signature of the two files; nothing (one error line) when the key is unusable.
  static std::optional<std::string> Sign(std::string_view privateKeyPem, std::string_view resVer,
                                         std::string_view resourceList);
  /// Whether text is a public key in the form Verify takes (Base64 of 32 bytes).
  static bool IsPublicKey(std::string_view text);
  /// Whether signature was made over exactly these two files by the key's owner; false with one
  /// error line for a bad key, a signature of the wrong size or one that does not match.
  static bool Verify(std::string_view publicKeyBase64, std::string_view resVer, std::string_view resourceList,
                     std::string_view signature);
};

}  // namespace BundleHotFix
