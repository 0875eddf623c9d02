/*
 * Turns text into Base64 of DES-CBC ciphertext and back, and supplies the per-device password for
 * it. Encrypting runs password to key, key and bytes through the cipher, then ciphertext to
 * Base64; decrypting takes the same key and undoes the other two steps in reverse. Each stage
 * hands back nothing on failure, and the public methods pass that on after a log line. The fetched
 * cipher is shared by every call for the life of the process, while each run has its own cipher
 * context.
 */
#include "foundation/DesCode.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/io/DeviceInfo.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "foundation/GameRoot.h"

#ifndef DINO_DES_IV
#error "DINO_DES_IV (16 hexadecimal digits) must be set by the build"
#endif

namespace {

constexpr const char* kPasswordKey = "KeyString";
constexpr size_t kPasswordLength = 8;

constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr bool IsHexBlock(std::string_view hex) {
  if (hex.size() != 16) return false;
  for (char c : hex) {
    if (HexDigit(c) < 0) return false;
  }
  return true;
}

// Takes two digits per byte, the high half first: "1F" gives 1 * 16 + 15 = 31. The input must have
// passed IsHexBlock, since HexDigit's -1 is not checked here.
constexpr std::array<unsigned char, 8> ParseBlock(std::string_view hex) {
  std::array<unsigned char, 8> block{};
  for (size_t i = 0; i < block.size(); ++i) {
    block[i] = static_cast<unsigned char>(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1]));
  }
  return block;
}

static_assert(IsHexBlock(DINO_DES_IV), "DINO_DES_IV must be exactly 16 hexadecimal digits");

// DES lives only in OpenSSL's legacy provider; loading it into a context of our own keeps the
// rest of the process on the default provider alone.
class DesCipher {
 public:
  // The first call loads the providers, and the local static makes threads arriving meanwhile wait
  // for that one load. A failed load is not tried again: the result stays null and RunCipher gives
  // nothing from then on.
  static const EVP_CIPHER* Get() {
    static const DesCipher instance;
    return instance.cipher_;
  }
  ~DesCipher() {
    // The cipher comes from a provider and the providers live in the context, so they are released
    // in that order, the context last.
    EVP_CIPHER_free(cipher_);
    if (legacy_) OSSL_PROVIDER_unload(legacy_);
    if (base_) OSSL_PROVIDER_unload(base_);
    OSSL_LIB_CTX_free(context_);
  }

 private:
  DesCipher() {
    context_ = OSSL_LIB_CTX_new();
    if (!context_) return;
    legacy_ = OSSL_PROVIDER_load(context_, "legacy");
    // Once a provider is loaded explicitly, OpenSSL no longer brings in the default one by itself,
    // so this private context has to name it too.
    base_ = OSSL_PROVIDER_load(context_, "default");
    if (legacy_) cipher_ = EVP_CIPHER_fetch(context_, "DES-CBC", nullptr);
    if (!cipher_) engine::Log::Error("DES-CBC is not available: the OpenSSL legacy provider did not load");
  }

  OSSL_LIB_CTX* context_ = nullptr;
  OSSL_PROVIDER* legacy_ = nullptr;
  OSSL_PROVIDER* base_ = nullptr;
  EVP_CIPHER* cipher_ = nullptr;
};

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

bool IsUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Byte length of the first count characters of UTF-8 text; characters tells how many there were.
size_t PrefixLength(std::string_view text, size_t count, size_t& characters) {
  characters = 0;
  size_t end = 0;
  while (end < text.size() && characters < count) {
    ++end;
    while (end < text.size() && IsUtf8Continuation(text[end])) ++end;
    ++characters;
  }
  return end;
}

// The key is the UTF-8 bytes of the password's first 8 characters, which must come to 8 bytes.
std::optional<std::array<unsigned char, 8>> KeyOf(std::string_view password) {
  size_t characters = 0;
  // Both tests are needed. Seven characters with one of two bytes also come to 8 bytes but are too
  // few characters, and eight characters with one of two bytes come to 9 bytes. Characters after
  // the eighth are ignored, so passwords that differ only there give the same key.
  if (PrefixLength(password, kPasswordLength, characters) != kPasswordLength || characters != kPasswordLength) {
    engine::Log::Warning("DES password unusable: it needs 8 characters of one byte each");
    return std::nullopt;
  }
  std::array<unsigned char, 8> key{};
  std::copy_n(password.begin(), key.size(), key.begin());
  return key;
}

std::optional<std::vector<unsigned char>> RunCipher(const std::array<unsigned char, 8>& key, const unsigned char* input,
                                                    size_t length, bool encrypt) {
  const EVP_CIPHER* cipher = DesCipher::Get();
  if (!cipher) return std::nullopt;
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!context ||
      EVP_CipherInit_ex2(context.get(), cipher, key.data(), DesCode::Keys.data(), encrypt ? 1 : 0, nullptr) != 1) {
    return std::nullopt;
  }
  // Padding adds 1 to 8 bytes when encrypting, so 16 bytes in give 24 out; the 8 spare bytes cover
  // the longest case. Decryption needs no more than that, and the resize below cuts the buffer to
  // what was written.
  std::vector<unsigned char> output(length + 8);
  int written = 0;
  int last = 0;
  // The last block comes only from the final call, placed behind the bytes already written. When
  // decrypting, that call also checks the padding, which is where a wrong password or damaged text
  // can show.
  if (EVP_CipherUpdate(context.get(), output.data(), &written, input, static_cast<int>(length)) != 1 ||
      EVP_CipherFinal_ex(context.get(), output.data() + written, &last) != 1) {
    return std::nullopt;
  }
  output.resize(static_cast<size_t>(written + last));
  return output;
}

bool IsBase64Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsBase64Digit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

std::optional<std::vector<unsigned char>> DecodeBase64(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  for (char c : text) {
    if (!IsBase64Space(c)) compact += c;
  }
  if (compact.empty() || compact.size() % 4 != 0) return std::nullopt;
  // Counts the closing "=" signs, two at most. The text has at least four characters by now, so
  // the index stays in range.
  size_t fill = 0;
  while (fill < 2 && compact[compact.size() - 1 - fill] == '=') ++fill;
  // An "=" anywhere before the counted fill is refused here along with foreign characters, so
  // "A===" fails at its second character.
  for (size_t i = 0; i < compact.size() - fill; ++i) {
    if (!IsBase64Digit(compact[i])) return std::nullopt;
  }
  std::vector<unsigned char> bytes(compact.size() / 4 * 3);
  const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(compact.data()),
                                      static_cast<int>(compact.size()));
  if (decoded < 0) return std::nullopt;
  // EVP_DecodeBlock counts the fill as decoded zero bytes. "TQ==" reports 3 bytes, and taking off
  // the fill of 2 leaves the one real byte.
  bytes.resize(static_cast<size_t>(decoded) - fill);
  return bytes;
}

std::string EncodeBase64(const std::vector<unsigned char>& bytes) {
  // Every started group of 3 bytes becomes 4 characters, and EVP_EncodeBlock also writes a closing
  // zero: 8 bytes need 12 characters plus 1. The returned length leaves the zero out, so the
  // resize drops it.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// Some devices report identifiers shorter than a password; a fixed fill keeps the password stable.
std::string PasswordFromIdentifier(std::string_view identifier) {
  size_t characters = 0;
  // Cuts after whole characters, so a multi-byte one is not split. "abc" is then filled up to
  // "abc00000".
  std::string password(identifier.substr(0, PrefixLength(identifier, kPasswordLength, characters)));
  password.append(kPasswordLength - characters, '0');
  return password;
}

}  // namespace

// Set from a constant expression, so it already has its value when other static objects are
// constructed.
const std::array<unsigned char, 8> DesCode::Keys = ParseBlock(DINO_DES_IV);

std::string DesCode::PassWord() {
  engine::Engine& engine = GameRoot::Current().engine();
  std::string password = engine.prefs().GetString(kPasswordKey);
  // A stored password wins over the device identifier, so texts encrypted earlier stay readable
  // even if the device later reports another identifier.
  if (!password.empty()) return password;
  engine::Log::Info("key in null.");
  password = PasswordFromIdentifier(engine.device().UniqueIdentifier());
  engine.prefs().SetString(kPasswordKey, password);
  return password;
}

std::optional<std::string> DesCode::EncryptDES(std::string_view encryptString, std::string_view password) {
  const auto key = KeyOf(password);
  if (!key) return std::nullopt;
  const auto cipherText =
      RunCipher(*key, reinterpret_cast<const unsigned char*>(encryptString.data()), encryptString.size(), true);
  if (!cipherText) {
    engine::Log::Warning("DES encryption failed");
    return std::nullopt;
  }
  return EncodeBase64(*cipherText);
}

std::optional<std::string> DesCode::DecryptDES(std::string_view decryptString, std::string_view password) {
  const auto key = KeyOf(password);
  if (!key) return std::nullopt;
  const auto cipherText = DecodeBase64(decryptString);
  if (!cipherText) {
    engine::Log::Warning("DES decryption failed: the text is not Base64");
    return std::nullopt;
  }
  const auto plain = RunCipher(*key, cipherText->data(), cipherText->size(), false);
  if (!plain) {
    engine::Log::Warning("DES decryption failed: wrong password or damaged text");
    return std::nullopt;
  }
  return std::string(plain->begin(), plain->end());
}
