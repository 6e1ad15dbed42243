// AES-128-CBC with PKCS#7 padding (OpenSSL EVP behind it) and standard Base64 (RFC 4648
// alphabet, "=" padding, no line breaks). Bad input of any kind is a CryptoError with a clear
// message, never a crash: these functions read save files that anyone can edit.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace rebound::crypto {

struct CryptoError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr size_t kAesBlock = 16;

// key and iv must be exactly 16 bytes (the settings' 16-character texts); else CryptoError.
std::string Aes128CbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv);
// Throws CryptoError when the length is not a multiple of 16, the padding is bad (which is
// also what a wrong key or IV usually gives) or the input is empty.
std::string Aes128CbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv);

std::string Base64Encode(std::string_view bytes);
// Strict: the length must be a multiple of 4, only the alphabet, "=" only as the last one or
// two characters. White space is not skipped (callers trim first). Throws CryptoError.
std::string Base64Decode(std::string_view text);

}  // namespace rebound::crypto
