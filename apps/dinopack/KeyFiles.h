#pragma once
// The release key pair on disk: "release.key" (PKCS#8 PEM, readable by its owner only) and
// "release.pub" (Base64 of the 32 raw public key bytes and a line feed).
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace dinopack {

/// Makes a key pair in folder (created when missing); never replaces an existing key. False after one line on err.
bool WriteKeyFiles(const std::filesystem::path& folder, std::ostream& out, std::ostream& err);
/// The PEM text of the private key file; nothing after one line on err.
std::optional<std::string> ReadPrivateKey(const std::filesystem::path& file, std::ostream& err);

}  // namespace dinopack
