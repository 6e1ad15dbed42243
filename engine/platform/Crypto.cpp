/*
 * Encrypts and decrypts byte strings with AES-128-CBC and converts bytes to and from Base64, all
 * in memory. Both cipher directions go through Run, which checks the key and IV, then makes one
 * init, update and final pass over a fresh context; decryption checks the ciphertext's length
 * first. Decoding screens the text against a table built at compile time before OpenSSL sees it.
 * No state is carried from one call to the next.
 */
#include "engine/platform/Crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <array>
#include <climits>
#include <memory>

namespace rebound::crypto {
namespace {

struct CtxDeleter {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// EVP takes bare pointers and reads 16 bytes from each, so a shorter view would be read past its
// end.
void CheckKeyIv(std::string_view key, std::string_view iv) {
  if (key.size() != kAesBlock)
    throw CryptoError("AES key must be 16 bytes, got " + std::to_string(key.size()));
  if (iv.size() != kAesBlock) throw CryptoError("AES IV must be 16 bytes, got " + std::to_string(iv.size()));
}

// One EVP pass; OpenSSL's error queue is cleared on failure so a later call starts clean.
std::string Run(bool encrypt, std::string_view in, std::string_view key, std::string_view iv) {
  CheckKeyIv(key, iv);
  // EVP counts in int; the cap leaves room for the block that padding can add, so n1 + n2 fits as
  // well.
  if (in.size() > static_cast<size_t>(INT_MAX) - kAesBlock)
    throw CryptoError("AES input too large (" + std::to_string(in.size()) + " bytes)");
  std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw CryptoError("cannot allocate an AES context");
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1) {
    ERR_clear_error();
    throw CryptoError("cannot initialise AES-128-CBC");
  }
  // Padding adds 1 to 16 bytes: 5 bytes of plain text become 16, and 16 become 32.
  std::string out(in.size() + kAesBlock, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  int n1 = 0, n2 = 0;
  if (EVP_CipherUpdate(ctx.get(), o, &n1, reinterpret_cast<const unsigned char*>(in.data()),
                       static_cast<int>(in.size())) != 1) {
    ERR_clear_error();
    throw CryptoError("AES update failed");
  }
  // Continues after the n1 bytes already written. Encrypting, it emits the padded last block;
  // decrypting, it checks the padding and strips it.
  if (EVP_CipherFinal_ex(ctx.get(), o + n1, &n2) != 1) {
    ERR_clear_error();
    throw CryptoError("AES decryption failed: bad padding (wrong key or IV, or damaged data)");
  }
  out.resize(static_cast<size_t>(n1) + static_cast<size_t>(n2));
  return out;
}

// Maps a byte to its 6-bit value, or -1 outside the alphabet: 'A' gives 0, '/' gives 63. '=' stays
// -1, so Base64Decode leaves the padding out of its check.
constexpr std::array<signed char, 256> MakeDecodeTable() {
  std::array<signed char, 256> t{};
  for (auto& x : t) x = -1;
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t i = 0; i < alphabet.size(); ++i)
    t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
  return t;
}
constexpr auto kDecode = MakeDecodeTable();

}  // namespace

std::string Aes128CbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv) {
  return Run(true, plain, key, iv);
}

std::string Aes128CbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv) {
  // Run checks again; doing it here reports a bad key or IV ahead of a bad ciphertext.
  CheckKeyIv(key, iv);
  if (cipher.empty()) throw CryptoError("AES ciphertext is empty");
  if (cipher.size() % kAesBlock != 0)
    throw CryptoError("AES ciphertext length " + std::to_string(cipher.size()) + " is not a multiple of 16");
  return Run(false, cipher, key, iv);
}

std::string Base64Encode(std::string_view bytes) {
  // Keeps the encoded length within int: the largest input let through, 1610612733 bytes, gives
  // 2147483644 characters.
  if (bytes.size() > static_cast<size_t>(INT_MAX) / 4 * 3) throw CryptoError("Base64 input too large");
  std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');  // EVP_EncodeBlock writes a NUL
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0)
    throw CryptoError("Base64 text length " + std::to_string(text.size()) + " is not a multiple of 4");
  size_t pad = 0;
  // Never more than 2, so "====" fails the check below at offset 0.
  if (!text.empty() && text.back() == '=') pad = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  // Validate ourselves: EVP_DecodeBlock skips leading/trailing white space and keeps "=" bytes.
  for (size_t i = 0; i < text.size() - pad; ++i) {
    if (kDecode[static_cast<unsigned char>(text[i])] < 0)
      throw CryptoError("Base64 text has an invalid character at offset " + std::to_string(i));
  }
  if (text.size() > static_cast<size_t>(INT_MAX)) throw CryptoError("Base64 text too large");
  std::string out(text.size() / 4 * 3, '\0');
  const int n =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) throw CryptoError("Base64 text is malformed");
  // EVP_DecodeBlock counts three bytes for every four characters, padding included: "QQ==" returns
  // 3, and less a pad of 2 leaves the single byte "A".
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

}  // namespace rebound::crypto
