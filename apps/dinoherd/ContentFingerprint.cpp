/*
 * Reduces the tables and scripts to one SHA-256 text, so that a recording and a later run can be
 * matched by comparing two strings. Table names, table texts and then script texts go through one
 * running digest, which makes the result depend on their order as well as their content.
 */
#include "dinoherd/ContentFingerprint.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

#include "boot/ResourceMgr.h"
#include "engine/log/Log.h"

namespace dinoherd {
namespace {
// The order and the names enter the digest: moving, renaming or adding an entry changes every
// fingerprint, and earlier recordings no longer match.
constexpr std::array kTables = {"AINameData", "LevelScoreData", "MissionData", "ModelData"};

// Good for one result: Hex ends the digest, so every Add must come before it.
class Digest {
 public:
  Digest() : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) { EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr); }
  // Each piece carries its length, so that no two lists of texts hash alike.
  void Add(const std::string& piece) {
    // "ab", "c" is hashed as "2:ab1:c" and "a", "bc" as "1:a2:bc"; without the lengths both would
    // be "abc".
    const std::string length = std::to_string(piece.size()) + ":";
    EVP_DigestUpdate(context_.get(), length.data(), length.size());
    EVP_DigestUpdate(context_.get(), piece.data(), piece.size());
  }
  std::string Hex() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> bytes{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(context_.get(), bytes.data(), &size);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
      // High half first, then low: the byte 0xA7 becomes "a7", and the 32 bytes of SHA-256 become
      // 64 digits.
      hex += kDigits[bytes[i] >> 4];
      hex += kDigits[bytes[i] & 15];
    }
    return hex;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context_;
};
}  // namespace

std::string ContentFingerprint() {
  ResourceMgr* resources = ResourceMgr::Instance();
  if (!resources) {
    engine::Log::Error("no resource loader: the tables and scripts cannot be fingerprinted");
    return {};
  }
  Digest digest;
  for (const char* table : kTables) {
    digest.Add(table);
    const auto text = resources->LoadCSV(std::string("Data/CSV/") + table);
    // A table that does not load still adds a piece, the empty one, hashed as "0:".
    digest.Add(text ? text->text : std::string());
  }
  for (const std::string& script : resources->LoadAllLuaSctipt()) digest.Add(script);
  return "sha256:" + digest.Hex();
}

}  // namespace dinoherd
