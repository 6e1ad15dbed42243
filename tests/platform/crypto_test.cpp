/*
 * Checks AES-128-CBC with PKCS#7 padding and standard Base64 against fixed answers, then by
 * encoding and decoding back. The cipher tests share one key and IV, so whatever one call encrypts
 * the next can open. Bad input must throw CryptoError, and for the cipher the message must contain
 * a phrase telling the cause.
 */
#include "engine/platform/Crypto.h"

#include <gtest/gtest.h>

namespace rebound::crypto {
namespace {

constexpr std::string_view kKey = "2770417339206072";
constexpr std::string_view kIv = "6027731149380725";

TEST(Crypto, MatchesTheMeasuredCheckValue) {
  EXPECT_EQ(Base64Encode(Aes128CbcEncrypt(R"({"a":1})", kKey, kIv)), "l5BTxA206GpbC8u6kWPXvw==");
  EXPECT_EQ(Aes128CbcDecrypt(Base64Decode("l5BTxA206GpbC8u6kWPXvw=="), kKey, kIv), R"({"a":1})");
}

TEST(Crypto, PaddingAlwaysAddsABlockPart) {
  // PKCS#7: 400 bytes -> 416, 15 -> 16, 16 -> 32, 0 -> 16.
  for (auto [in, out] : {std::pair{400, 416}, {15, 16}, {16, 32}, {0, 16}}) {
    const std::string c = Aes128CbcEncrypt(std::string(static_cast<size_t>(in), 'x'), kKey, kIv);
    EXPECT_EQ(c.size(), static_cast<size_t>(out)) << in;
    EXPECT_EQ(Aes128CbcDecrypt(c, kKey, kIv), std::string(static_cast<size_t>(in), 'x'));
  }
}

TEST(Crypto, BadCiphertextsAreErrorsWithClearMessages) {
  const std::string good = Aes128CbcEncrypt("hello, world", kKey, kIv);
  // The 12 bytes of "hello, world" pad to one 16-byte block, so substr(0, 15) is one byte short.
  // Fixed inputs matter for the wrong key: garbage can end in valid padding by chance.
  struct Case {
    std::string cipher, key, iv, wants;
  } cases[] = {
      {good, "7777777777777777", std::string(kIv), "padding"},  // wrong key
      {good.substr(0, 15), std::string(kKey), std::string(kIv), "multiple of 16"},
      {"", std::string(kKey), std::string(kIv), "empty"},
      {std::string(16, '\0'), std::string(kKey), std::string(kIv), "padding"},
      {good, "short", std::string(kIv), "key must be 16"},
      {good, std::string(kKey), "", "IV must be 16"},
  };
  for (const auto& c : cases) {
    try {
      Aes128CbcDecrypt(c.cipher, c.key, c.iv);
      ADD_FAILURE() << "no error for " << c.wants;
    } catch (const CryptoError& e) {
      EXPECT_NE(std::string(e.what()).find(c.wants), std::string::npos) << e.what();
    }
  }
  // The error queue was cleared: the next good call succeeds.
  EXPECT_EQ(Aes128CbcDecrypt(good, kKey, kIv), "hello, world");
}

TEST(Base64, RoundTripsEveryLengthAndByte) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  // Lengths 0 to 256 cover each remainder modulo 3, so both padded endings and the unpadded one
  // occur.
  for (size_t n = 0; n <= all.size(); n += 1) {
    const std::string s = all.substr(0, n);
    const std::string t = Base64Encode(s);
    EXPECT_EQ(t.size() % 4, 0u);
    EXPECT_EQ(t.find('\n'), std::string::npos);
    EXPECT_EQ(Base64Decode(t), s);
  }
  EXPECT_EQ(Base64Encode("f"), "Zg==");
  EXPECT_EQ(Base64Encode("fo"), "Zm8=");
  EXPECT_EQ(Base64Encode("foo"), "Zm9v");
  // The bits 111110 111111 1111(00) are 62, 63 and 60, which reaches both symbols where the
  // URL-safe alphabet differs.
  EXPECT_EQ(Base64Encode("\xfb\xff"), "+/8=");
}

TEST(Base64, RejectsMalformedText) {
  for (std::string_view bad : {"Zg=", "Zg", "Z===", "Zm9v\n", " Zm9v", "Zm-v", "Zm=v", "=Zm9", "Zg==Zg=="}) {
    EXPECT_THROW(Base64Decode(bad), CryptoError) << bad;
  }
  EXPECT_EQ(Base64Decode(""), "");
}

}  // namespace
}  // namespace rebound::crypto
