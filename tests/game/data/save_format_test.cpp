// The save record's JSON text, the list text and the file's four layers.
#include <gtest/gtest.h>

#include "engine/platform/Crypto.h"
#include "engine/platform/Nrbf.h"
#include "game/data/SaveFile.h"
#include "support/ReadAll.h"
#include "support/SaveKeyForTests.h"

namespace game {
namespace {

// Pins the save format from both ends: GameInfoData to JSON and back, the slash-separated list
// text, and the layers that wrap the JSON. EncodeSaveFile encrypts the JSON with AES-128-CBC,
// turns it into Base64 and frames that as an NRBF string; DecodeSaveFile undoes the steps in
// reverse, and GameInfoFromJson then reads the fields. Bad input at each stage must surface as
// SaveFileError. The tests share this one key and IV, and the last one compares the code with a
// file made by other tools.
const SaveKey kKey{std::string(kDefaultAesKey), std::string(kDefaultAesIV)};

// Gives each field a value other than its default, so a field lost in writing or reading breaks
// the round trip. When GameInfoData gains a field, set it here too.
GameInfoData Sample() {
  GameInfoData d;
  d.LoggedUser = true;
  d.DeviceID = "English-Android-65A1B2C3-F4240-1A2B3C4D";
  d.UserID = "g0123456789";
  d.TotalGamePlayCnt = 51;
  d.TopScore = 2147483647;
  d.SoundMute = true;
  d.CountryCode = "KR";
  d.CurrentAdsTearNumber = 2;
  d.AdsVideoPercent = 35;
  d.TotalShowRewardAdsCount = -3;
  d.TotalPlayTime = 12;
  // The fraction checks that the double is written with enough digits to read back equal.
  d.LastLogOutTimeStamp = 1700000000.123456;
  d.FirstAdsDataLoadComplete = true;
  d.CloudSaveSuccesed = true;
  d.AchievementsClearListString = "1/0/1/0/0";
  return d;
}

TEST(SaveRecord, IsOneCompactObjectInFieldOrder) {
  // The exact text fixes the field order, the lack of spaces and the 0.0 that keeps a whole double
  // looking like a double.
  EXPECT_EQ(
      GameInfoToJson(GameInfoData{}),
      R"({"LoggedUser":false,"DeviceID":"","UserID":"","TotalGamePlayCnt":0,"TopScore":0,"SoundMute":false,)"
      R"("CountryCode":"","CurrentAdsTearNumber":0,"AdsVideoPercent":0,"TotalShowRewardAdsCount":0,)"
      R"("TotalPlayTime":0,"LastLogOutTimeStamp":0.0,"FirstAdsDataLoadComplete":false,)"
      R"("CloudSaveSuccesed":false,"AchievementsClearListString":""})");
  EXPECT_EQ(GameInfoFromJson(GameInfoToJson(Sample())), Sample());
}

TEST(SaveRecord, ReadsByNameIgnoringUnknownKeysAndDefaultingAbsentOnes) {
  // Number types may differ when the value fits: 5 reads as a double and 3.0 as an int32. A null
  // leaves the default, and the nested value of the unknown key is skipped whole.
  const GameInfoData d = GameInfoFromJson(R"( { "TopScore": 7, "Unknown": [1, {"x": 2}], "DeviceID": null,
      "LastLogOutTimeStamp": 5, "TotalPlayTime": 3.0 } )");
  EXPECT_EQ(d.TopScore, 7);
  EXPECT_EQ(d.CountryCode, "");
  EXPECT_EQ(d.DeviceID, "");
  EXPECT_EQ(d.LastLogOutTimeStamp, 5.0);
  EXPECT_EQ(d.TotalPlayTime, 3);
  EXPECT_EQ(GameInfoFromJson("{}"), GameInfoData{});
}

TEST(SaveRecord, WrongTypesAndRangesAreErrors) {
  // Covers a fraction where an int32 is wanted (2.9, unlike the accepted 3.0), values one past
  // either int32 limit, a number too large for a double, a top level that is no object, text after
  // the object, and a byte that is not UTF-8.
  for (const char* bad : {R"({"TopScore":2.9})", R"({"TopScore":"7"})", R"({"TopScore":2147483648})",
                          R"({"TopScore":-2147483649})", R"({"LoggedUser":1})", R"({"CountryCode":5})",
                          R"({"LastLogOutTimeStamp":"x"})", R"({"LastLogOutTimeStamp":1e999})", "[]", "7", "",
                          "{", R"({"a":1}x)", "{\"DeviceID\":\"\xff\"}"}) {
    EXPECT_THROW(GameInfoFromJson(bad), SaveFileError) << bad;
  }
  // The lowest int32 itself is still valid; only the value below it, in the list above, is
  // refused.
  EXPECT_EQ(GameInfoFromJson(R"({"TopScore":-2147483648})").TopScore, INT32_MIN);
  // Hostile values (nested deep, or long) give a short one-line error that does not print them.
  const std::pair<std::string, const char*> hostile[] = {
      {R"({"TopScore":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
       R"("TopScore" must be an int32, got array)"},
      {R"({"LoggedUser":")" + std::string(10000, 'x') + R"(\n"})",
       R"("LoggedUser" must be a boolean, got string "xxx)"},
      {R"({"DeviceID":")" + std::string(10000, 'x'), "not JSON"},  // the parser quotes the token
  };
  for (const auto& [json, wants] : hostile) {
    try {
      GameInfoFromJson(json);
      ADD_FAILURE() << wants;
    } catch (const SaveFileError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(wants), std::string::npos) << what;
      EXPECT_LT(what.size(), 250u) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
}

TEST(ListText, ConvertsBothWays) {
  // Empty text is an empty list, not an error. Blanks around a number, a plus sign and leading
  // zeros are accepted when reading.
  struct Case {
    const char* text;
    std::vector<int32_t> list;
  } cases[] = {
      {"", {}},
      {"0/0/0/0/0", {0, 0, 0, 0, 0}},
      {"1/0/0", {1, 0, 0}},
      {"1/2/3/4/5/6/7", {1, 2, 3, 4, 5, 6, 7}},
      {" 3 /\t-4/+5 ", {3, -4, 5}},
      {"2147483647/-2147483648/0007", {2147483647, INT32_MIN, 7}},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertStringToList(c.text), c.list) << c.text;
  EXPECT_EQ(ConvertListToString({}), "");
  EXPECT_EQ(ConvertListToString({1, 0, -2}), "1/0/-2");
  // Each element needs exactly one decimal int32: an empty element, a lone blank or sign, two
  // numbers in one element, hex and out-of-range values all throw.
  for (const char* bad :
       {"1//0", "1/0/", "/", "a", "1/x/0", " ", "1 2", "2147483648", "-", "99999999999999999999", "0x1"})
    EXPECT_THROW(ConvertStringToList(bad), SaveFileError) << bad;
}

TEST(SaveFileLayers, A400ByteRecordMakesA581ByteFileWithPrefixAC04) {
  GameInfoData d;
  // Pads the record to exactly 400 bytes; an x needs no JSON escape, so each one adds one byte.
  d.DeviceID = std::string(400 - GameInfoToJson(GameInfoData{}).size(), 'x');
  const std::string json = GameInfoToJson(d);
  ASSERT_EQ(json.size(), 400u);
  const std::string file = EncodeSaveFile(json, kKey);
  // 400 is a multiple of 16, so the padding adds a whole block: 416 bytes, which make 556 Base64
  // characters. Framing adds 22 bytes in front, a 2-byte length and 1 byte at the end, 581 in all.
  // The length is stored 7 bits at a time, low part first: 556 = 4 * 128 + 44, so 44 with the high
  // bit set is AC, then 04.
  EXPECT_EQ(file.size(), 581u);
  EXPECT_EQ(static_cast<unsigned char>(file[22]), 0xAC);
  EXPECT_EQ(static_cast<unsigned char>(file[23]), 0x04);
  // The layers, peeled one by one: NRBF string -> Base64 (556 chars) -> 416 bytes -> the JSON.
  const std::string text = rebound::nrbf::ReadStringStream(file);
  EXPECT_EQ(text.size(), 556u);
  EXPECT_EQ(rebound::crypto::Base64Decode(text).size(), 416u);
  EXPECT_EQ(DecodeSaveFile(file, kKey), json);
}

TEST(SaveFileLayers, TrimsWhiteSpaceAroundTheStoredText) {
  // The blanks go inside the framed string, so trimming has to happen after the framing is read
  // and before the Base64 is decoded.
  const std::string b64 = EncryptToBase64(R"({"TopScore":3})", kKey);
  EXPECT_EQ(DecodeSaveFile(rebound::nrbf::WriteStringStream(" \r\n" + b64 + "\n "), kKey),
            R"({"TopScore":3})");
}

TEST(SaveFileLayers, EachLayerFailsWithItsOwnClearError) {
  const std::string good = EncodeSaveFile(GameInfoToJson(Sample()), kKey);
  std::string flipped = good;
  // Swapping in another letter of the Base64 alphabet keeps the framing and Base64 layers valid,
  // so the damage shows only after decryption.
  flipped[30] = flipped[30] == 'A' ? 'B' : 'A';  // one Base64 character of the ciphertext
  // Each file is sound up to the layer named in `wants`, so the message tells which check stopped
  // it. Four Base64 characters, for instance, decode to 3 bytes, not a whole cipher block; and C3
  // must be followed by a continuation byte, which 28 is not.
  struct Case {
    std::string file;
    SaveKey key;
    std::string wants;
  } cases[] = {
      {good.substr(0, good.size() / 2), kKey, "framing"},
      {"", kKey, "framing"},
      {std::string("garbage"), kKey, "framing"},
      {rebound::nrbf::WriteStringStream("not base64!"), kKey, "Base64"},
      {rebound::nrbf::WriteStringStream("QUJD"), kKey, "multiple of 16"},
      {good, {"0000000000000000", std::string(kDefaultAesIV)}, "padding"},
      {good, {"short", "short"}, "key must be 16"},
      {rebound::nrbf::WriteStringStream(
           rebound::crypto::Base64Encode(rebound::crypto::Aes128CbcEncrypt("\xc3\x28", kKey.key, kKey.iv))),
       kKey, "not UTF-8"},
  };
  for (const auto& c : cases) {
    try {
      DecodeSaveFile(c.file, c.key);
      ADD_FAILURE() << "decoded, wanted " << c.wants;
    } catch (const SaveFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.wants), std::string::npos) << e.what();
    }
  }
  // A changed ciphertext byte garbles its block: the text is no longer UTF-8 or no longer JSON.
  EXPECT_THROW(GameInfoFromJson(DecodeSaveFile(flipped, kKey)), SaveFileError);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The fuzz seed "save_full" was made with the openssl command line and Python, independently of
// our code: our writer must produce it byte for byte, and our reader must read it.
TEST(SaveFileLayers, MatchesAFileMadeByIndependentTools) {
  const std::string seed =
      rebound::testing::ReadAll(std::string(REBOUND_ASSETS_DIR) + "/../tests/fuzz/corpus/save_full");
  // Stops here if nothing was read, as substr(1) on an empty string would throw.
  ASSERT_FALSE(seed.empty());
  const std::string file = seed.substr(1);  // the fuzz seed's first byte picks the entry point
  const std::string json = DecodeSaveFile(file, kKey);
  EXPECT_EQ(GameInfoFromJson(json).TopScore, 77);
  EXPECT_EQ(GameInfoToJson(GameInfoFromJson(json)), json);
  // Byte equality is possible because the key and IV are fixed, so the same JSON encrypts to the
  // same bytes each time.
  EXPECT_EQ(EncodeSaveFile(json, kKey), file);
}

}  // namespace
}  // namespace game
