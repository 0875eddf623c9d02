/*
 * Streams a gzip file to disk in one pass: each block read goes into a SHA-256 digest and then
 * into the output file, so the whole pack is never held in memory here. Failures travel as text:
 * Copy and Unpack return a reason, empty on success, and DecompressAndCheck turns it into its bool
 * and removes the output. The hash is compared only after the output was closed without an error.
 */
#include "BundleHotFix/PackUnpack.h"

#include <openssl/evp.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <memory>
#include <system_error>

#include "engine/io/GzipStream.h"

namespace BundleHotFix {
namespace {

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
using File = std::unique_ptr<FILE, int (*)(FILE*)>;

std::string Hex(const unsigned char* bytes, unsigned int size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    // The high half goes first, so the byte 0x3f becomes "3f".
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xf];
  }
  return text;
}

bool SameHash(std::string_view hex, std::string_view expected) {
  if (hex.size() != expected.size()) return false;
  for (size_t i = 0; i < hex.size(); ++i) {
    // Only expected is lowered, because Hex already writes lower case: a listed "AB" matches the
    // computed "ab".
    if (hex[i] != std::tolower(static_cast<unsigned char>(expected[i]))) return false;
  }
  return true;
}

// Copies the unpacked bytes into out while hashing them; the reason for a failure, or empty.
std::string Copy(engine::GzipStream& in, FILE* out, EVP_MD_CTX* digest, const std::filesystem::path& inFile,
                 const std::filesystem::path& outFile, uint64_t maxBytes) {
  std::array<char, PackUnpack::bufferSize> buffer{};
  uint64_t total = 0;
  while (const size_t got = in.Read(buffer.data(), buffer.size())) {
    total += got;
    // Tested before the block is hashed or written, so the file never grows past maxBytes; a pack
    // of exactly maxBytes still passes.
    if (total > maxBytes) return inFile.string() + ": unpacks to more than " + std::to_string(maxBytes) + " bytes";
    if (EVP_DigestUpdate(digest, buffer.data(), got) != 1) return "SHA-256 failed";
    if (std::fwrite(buffer.data(), 1, got, out) != got) return outFile.string() + ": write failed";
  }
  // A read of 0 ends the loop both at the end of the data and on a failure; Failed() tells the two
  // apart.
  return in.Failed() ? in.Error() : std::string();
}

std::string Unpack(const std::filesystem::path& inFile, const std::filesystem::path& outFile, uint64_t maxBytes,
                   std::string_view expectedHash) {
  engine::GzipStream in(inFile);
  if (in.Failed()) return in.Error();
  DigestContext digest(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1) return "SHA-256 could not start";
  File out(std::fopen(outFile.c_str(), "wb"), &std::fclose);
  if (!out) return outFile.string() + ": cannot open for writing";
  std::string reason = Copy(in, out.get(), digest.get(), inFile, outFile, maxBytes);
  // Buffered bytes may reach the disk only at the close, so its result counts as a write.
  // release() keeps the deleter from closing the file a second time, and a reason from Copy takes
  // precedence.
  if (std::fclose(out.release()) != 0 && reason.empty()) reason = outFile.string() + ": write failed";
  if (!reason.empty()) return reason;
  std::array<unsigned char, EVP_MAX_MD_SIZE> hash{};
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(digest.get(), hash.data(), &size) != 1) return "SHA-256 failed";
  const std::string hex = Hex(hash.data(), size);
  if (!SameHash(hex, expectedHash)) {
    return inFile.string() + ": the unpacked pack's SHA-256 " + hex + " is not the listed " + std::string(expectedHash);
  }
  return {};
}

}  // namespace

bool PackUnpack::DecompressAndCheck(const std::filesystem::path& inFile, const std::filesystem::path& outFile,
                                    uint64_t maxBytes, std::string_view expectedHash, std::string& error) {
  error = Unpack(inFile, outFile, maxBytes, expectedHash);
  if (error.empty()) return true;
  std::error_code ignored;
  // Unpack has returned, so the file is closed by now. A failed removal is ignored, and error
  // keeps the first cause.
  std::filesystem::remove(outFile, ignored);
  return false;
}

}  // namespace BundleHotFix
