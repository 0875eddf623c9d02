/*
 * Gives the machine a stable identifier and a display name. The identifier is settled at the first
 * request and then held in memory: a salted SHA-256 digest of the machine id file if that can be
 * read, else the id kept in the data folder, else random bytes that are stored there for later
 * runs. The name is asked of the system at each call.
 */
#include "engine/io/DeviceInfo.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <array>

#include "engine/io/AtomicFile.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// Two digits per byte, high half first: 0xAF becomes "af", so 16 bytes give 32 digits.
std::string Hex(const unsigned char* bytes, size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

// The machine id is not ours to publish; a salted digest identifies the machine without revealing it.
std::string DigestOfMachineId(const std::string& machineId) {
  const std::string salted = "dinoherd-device:" + machineId;
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(salted.data(), salted.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) return {};
  // Half of the 32-byte digest is enough here and gives the same length as the random id.
  return Hex(digest.data(), 16);
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

const std::string& DeviceInfo::UniqueIdentifier() {
  if (!uniqueId_.empty()) return uniqueId_;
  std::string machineId;
  // Trimmed before the digest, so a line end in the file does not change the identifier.
  if (ReadWholeFile(machineIdFile_, machineId) && !Trim(machineId).empty()) {
    uniqueId_ = DigestOfMachineId(Trim(machineId));
    if (!uniqueId_.empty()) return uniqueId_;
  }
  const auto kept = dataDir_ / "device-id";
  std::string stored;
  // A kept text under 8 characters counts as no id, and a new one replaces it.
  if (ReadWholeFile(kept, stored) && Trim(stored).size() >= 8) {
    uniqueId_ = Trim(stored);
    return uniqueId_;
  }
  std::array<unsigned char, 16> bytes{};
  RAND_bytes(bytes.data(), static_cast<int>(bytes.size()));
  uniqueId_ = Hex(bytes.data(), bytes.size());
  std::string error;
  if (!WriteFileAtomically(kept, uniqueId_ + "\n", &error)) Log::Warning("device id not kept: " + error);
  return uniqueId_;
}

std::string DeviceInfo::DeviceName() const {
  std::array<char, 256> host{};
  // The last byte of the zeroed array is held back, so a name cut short still ends in a zero.
  if (::gethostname(host.data(), host.size() - 1) != 0 || host[0] == '\0') return "desktop";
  return host.data();
}

}  // namespace engine
