#pragma once
// DES-CBC (PKCS#7 padding) under the per-device password, as Base64 text; the save files' optional cipher.
// Depends on: OpenSSL 3 libcrypto (its "legacy" provider, in a library context of our own), engine prefs and device.
#include <array>
#include <optional>
#include <string>
#include <string_view>

class DesCode {
 public:
  /// The initialisation vector, fixed by the build setting DINO_DES_IV; files written under one value
  /// cannot be read under another.
  static const std::array<unsigned char, 8> Keys;

  /// The per-device password (8 characters), made once from the device identifier and kept under "KeyString".
  static std::string PassWord();

  /// Base64 of the DES-CBC ciphertext of the text's UTF-8 bytes; nothing when the password is unusable.
  static std::optional<std::string> EncryptDES(std::string_view encryptString, std::string_view password);
  /// The plain text back; nothing for bad Base64, a wrong password or bad padding.
  static std::optional<std::string> DecryptDES(std::string_view decryptString, std::string_view password);
};
