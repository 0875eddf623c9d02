/*
 * Creates the release key pair on disk and reads the private key back for signing. WriteKeyFiles
 * refuses a folder that holds either file, then writes the private key first and the public key
 * second. If the second write fails, the first file is removed, so a retry is not refused because
 * of half a pair.
 */
#include "dinopack/KeyFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "BundleHotFix/ReleaseSignature.h"
#include "engine/io/AtomicFile.h"

namespace dinopack {
namespace {

// Created exclusively with its final mode, so the secret is never readable by others, not even briefly.
bool WriteNew(const std::filesystem::path& file, const std::string& text, mode_t mode, std::string& error) {
  // O_EXCL makes open fail on an existing file, which also covers one that appears after
  // WriteKeyFiles has looked.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    error = file.string() + ": " + std::strerror(errno);
    return false;
  }
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  // close may change errno, so the error of the write or fsync is kept for the message.
  const int savedErrno = errno;
  // close stands first in the condition so that the descriptor is released even when the write
  // failed.
  if (::close(fd) != 0 || !written) {
    error = file.string() + ": " + std::strerror(written ? errno : savedErrno);
    ::unlink(file.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool WriteKeyFiles(const std::filesystem::path& folder, std::ostream& out, std::ostream& err) {
  const std::filesystem::path privateFile = folder / "release.key";
  const std::filesystem::path publicFile = folder / "release.pub";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || std::filesystem::exists(privateFile) || std::filesystem::exists(publicFile)) {
    err << "dinopack: "
        << (ec ? "cannot make " + folder.string() + ": " + ec.message()
               : folder.string() + " already holds a release key; it is never replaced")
        << "\n";
    return false;
  }
  const std::optional<BundleHotFix::ReleaseKeyPair> keys = BundleHotFix::ReleaseSignature::GenerateKeyPair();
  std::string error = "no key pair could be made";
  if (!keys || !WriteNew(privateFile, keys->privateKeyPem, 0600, error) ||
      !WriteNew(publicFile, keys->publicKeyBase64 + "\n", 0644, error)) {
    if (keys && std::filesystem::exists(privateFile) && !std::filesystem::exists(publicFile)) {
      std::filesystem::remove(privateFile, ec);
    }
    err << "dinopack: " << error << "\n";
    return false;
  }
  out << "wrote " << privateFile.string() << " (secret) and " << publicFile.string() << ": " << keys->publicKeyBase64
      << "\n";
  return true;
}

std::optional<std::string> ReadPrivateKey(const std::filesystem::path& file, std::ostream& err) {
  std::string pem;
  std::string error;
  if (!engine::ReadWholeFile(file, pem, &error)) {
    err << "dinopack: the key " << file.string() << " is not readable: " << error << "\n";
    return std::nullopt;
  }
  // Deriving the public key doubles as the check of the PEM text, so BuildRelease stops on a wrong
  // file before it packs anything.
  if (!BundleHotFix::ReleaseSignature::PublicKeyOf(pem)) {
    err << "dinopack: " << file.string() << " is not a release key made by dinopack keygen\n";
    return std::nullopt;
  }
  return pem;
}

}  // namespace dinopack
