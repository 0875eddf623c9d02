/*
 * Signs and verifies two texts as one message with Ed25519, through OpenSSL's EVP functions. Sign
 * and Verify both build the covered bytes with SignedMessage, and Fingerprint hashes the same
 * bytes, so a change to the framing invalidates existing signatures and alters the fingerprints as
 * well. Keys arrive as text and are parsed anew on each call; nothing is kept between calls, and
 * the OpenSSL handles are freed by their unique_ptr on every return path.
 */
#include "BundleHotFix/ReleaseSignature.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <array>
#include <memory>

#include "engine/log/Log.h"

namespace BundleHotFix {
namespace {

// Leads every signed message, so a signature the same key made over data without this tag does not
// pass for a release's.
constexpr std::string_view kFrameTag = "dinoherd-release-v1\n";
constexpr size_t kPublicKeySize = 32;

// A deleter type without state lets a Key be built from a bare pointer or nullptr, as
// ReadPrivateKey does when it fails; a function pointer as deleter would have to be passed each
// time.
struct KeyRelease {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyRelease>;
struct BioRelease {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using Bio = std::unique_ptr<BIO, BioRelease>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Logs the failure and leaves the library's error queue empty for its next user.
void Fail(std::string_view what) {
  ERR_clear_error();
  engine::Log::Error(std::string("release signature: ") + std::string(what));
}

void AppendFramed(std::string& message, std::string_view part) {
  const auto length = static_cast<uint64_t>(part.size());
  // Writes the most significant byte first, independent of the machine's byte order: a length of
  // 300 (0x012c) becomes six zero bytes, 0x01 and 0x2c. The length fixes where a part ends, so
  // "ab" with "c" and "a" with "bc" give different messages.
  for (int shift = 56; shift >= 0; shift -= 8) message += static_cast<char>((length >> shift) & 0xff);
  message += part;
}

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string EncodeBase64(const unsigned char* bytes, size_t size) {
  // EVP_EncodeBlock also writes a terminating zero, hence the extra byte: 32 bytes need 4 * 11 + 1
  // = 45, and the resize below cuts the text back to 44.
  std::string text(4 * ((size + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, static_cast<int>(size));
  text.resize(static_cast<size_t>(length));
  return text;
}

// 32 bytes are exactly 44 Base64 characters, the last one padding.
std::optional<std::array<unsigned char, kPublicKeySize>> DecodePublicKey(std::string_view text) {
  text = Trimmed(text);
  // Exactly one padding character is allowed: a second one at index 42 would mean 31 bytes of key.
  // The size test comes first, so the index is valid.
  if (text.size() != 44 || text.back() != '=' || text[42] == '=') return std::nullopt;
  std::array<unsigned char, 33> decoded{};
  // EVP_DecodeBlock counts padding as decoded zero bytes, so 44 characters yield 44 / 4 * 3 = 33
  // bytes, not 32. The buffer has room for all of them, and the copy below drops the last.
  if (EVP_DecodeBlock(decoded.data(), Bytes(text), static_cast<int>(text.size())) != 33) return std::nullopt;
  std::array<unsigned char, kPublicKeySize> key{};
  std::copy(decoded.begin(), decoded.begin() + kPublicKeySize, key.begin());
  return key;
}

std::optional<std::string> RawPublicKey(EVP_PKEY* key) {
  std::array<unsigned char, kPublicKeySize> raw{};
  size_t size = raw.size();
  // size goes in as the room in raw and comes back as the key's length, so it is tested again
  // after the call.
  if (EVP_PKEY_get_raw_public_key(key, raw.data(), &size) != 1 || size != raw.size()) return std::nullopt;
  return EncodeBase64(raw.data(), raw.size());
}

// Without a callback OpenSSL would ask for the password on the terminal. Returning 0 supplies
// none, so an encrypted key fails to load instead of blocking the program.
int RefusePassword(char*, int, int, void*) { return 0; }

Key ReadPrivateKey(std::string_view pem) {
  // The BIO reads straight from pem's memory without copying it, so pem must outlive it.
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, RefusePassword, nullptr) : nullptr);
  if (!key || !EVP_PKEY_is_a(key.get(), "ED25519")) {
    Fail("the private key is not an unencrypted Ed25519 key in PEM form");
    return nullptr;
  }
  return key;
}

}  // namespace

std::string ReleaseSignature::SignedMessage(std::string_view resVer, std::string_view resourceList) {
  std::string message(kFrameTag);
  // The 16 is the two 8-byte lengths that AppendFramed writes.
  message.reserve(kFrameTag.size() + 16 + resVer.size() + resourceList.size());
  AppendFramed(message, resVer);
  AppendFramed(message, resourceList);
  return message;
}

std::string ReleaseSignature::Fingerprint(std::string_view resVer, std::string_view resourceList) {
  const std::string message = SignedMessage(resVer, resourceList);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  EVP_Digest(message.data(), message.size(), digest.data(), &size, EVP_sha256(), nullptr);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0xf];
  }
  return hex;
}

std::optional<ReleaseKeyPair> ReleaseSignature::GenerateKeyPair() {
  Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  Bio bio(BIO_new(BIO_s_mem()));
  if (!key || !bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    Fail("no key pair could be made");
    return std::nullopt;
  }
  char* data = nullptr;
  // data points into memory the BIO owns and has no terminating zero, so the text is copied below
  // by its size while bio is still alive.
  const long size = BIO_get_mem_data(bio.get(), &data);
  std::optional<std::string> publicKey = RawPublicKey(key.get());
  if (!publicKey || size <= 0) {
    Fail("no key pair could be made");
    return std::nullopt;
  }
  return ReleaseKeyPair{std::string(data, static_cast<size_t>(size)), std::move(*publicKey)};
}

std::optional<std::string> ReleaseSignature::PublicKeyOf(std::string_view privateKeyPem) {
  Key key = ReadPrivateKey(privateKeyPem);
  if (!key) return std::nullopt;
  std::optional<std::string> publicKey = RawPublicKey(key.get());
  if (!publicKey) Fail("the public key could not be taken from the private key");
  return publicKey;
}

std::optional<std::string> ReleaseSignature::Sign(std::string_view privateKeyPem, std::string_view resVer,
                                                  std::string_view resourceList) {
  Key key = ReadPrivateKey(privateKeyPem);
  if (!key) return std::nullopt;
  const std::string message = SignedMessage(resVer, resourceList);
  std::string signature(signatureSize, '\0');
  size_t size = signature.size();
  DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // Ed25519 does its own hashing, so no digest is named, and it takes the message whole in one
  // EVP_DigestSign call rather than in updates. size enters as the buffer's room and leaves as the
  // length written.
  const bool signedIt = context && EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
                        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                                       Bytes(message), message.size()) == 1 &&
                        size == signatureSize;
  if (!signedIt) {
    Fail("the release could not be signed");
    return std::nullopt;
  }
  return signature;
}

bool ReleaseSignature::IsPublicKey(std::string_view text) { return DecodePublicKey(text).has_value(); }

bool ReleaseSignature::Verify(std::string_view publicKeyBase64, std::string_view resVer, std::string_view resourceList,
                              std::string_view signature) {
  const auto raw = DecodePublicKey(publicKeyBase64);
  // Text that does not decode leaves key null, as does a key OpenSSL refuses, so both end in the
  // one error below.
  Key key(raw ? EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw->data(), raw->size()) : nullptr);
  if (!key) {
    Fail("the update key is not the Base64 of a 32-byte Ed25519 public key");
    return false;
  }
  // Tested ahead of the cryptographic check so that a truncated or wrong file is reported by its
  // size, not as a mismatch.
  if (signature.size() != signatureSize) {
    Fail(std::string(fileName) + " holds " + std::to_string(signature.size()) + " bytes, not " +
         std::to_string(signatureSize));
    return false;
  }
  const std::string message = SignedMessage(resVer, resourceList);
  DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // EVP_DigestVerify returns 0 for a mismatch and may return a negative value for other errors, so
  // only a comparison with 1 is right; a plain truth test would accept the negative ones.
  const bool valid =
      context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
      EVP_DigestVerify(context.get(), Bytes(signature), signature.size(), Bytes(message), message.size()) == 1;
  if (!valid) Fail("the signature does not match the version file and the resource list");
  return valid;
}

}  // namespace BundleHotFix
