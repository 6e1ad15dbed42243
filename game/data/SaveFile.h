// The save record GameInfoData and the save file's four layers: compact JSON in field
// order -> AES-128-CBC/PKCS#7 -> standard Base64 -> the one-string MS-NRBF stream. Pure functions
// over bytes, no files and no context, so the fuzz target and the save tool share them with
// DataManager. Every failure is a SaveFileError whose text says which layer failed and why.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct SaveFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Field order is the JSON key order; the defaults are those of a key absent from the text.
struct GameInfoData {
  bool LoggedUser = false;
  std::string DeviceID;
  std::string UserID;
  int32_t TotalGamePlayCnt = 0;
  int32_t TopScore = 0;
  bool SoundMute = false;
  std::string CountryCode;
  int32_t CurrentAdsTearNumber = 0;
  int32_t AdsVideoPercent = 0;
  int32_t TotalShowRewardAdsCount = 0;
  int32_t TotalPlayTime = 0;
  double LastLogOutTimeStamp = 0.0;
  bool FirstAdsDataLoadComplete = false;
  bool CloudSaveSuccesed = false;
  std::string AchievementsClearListString;

  friend bool operator==(const GameInfoData&, const GameInfoData&) = default;
};

// The AES key and IV texts (16 bytes each; settings "save.aesKey" and "save.aesIV").
struct SaveKey {
  std::string key;
  std::string iv;
};
inline constexpr std::string_view kDefaultAesKey = "2770417339206072";
inline constexpr std::string_view kDefaultAesIV = "6027731149380725";

// One compact object, keys in field order, strings always present ("" when empty).
std::string GameInfoToJson(const GameInfoData& data);
// Keys by name; unknown keys ignored; absent keys keep the defaults. A value of the wrong JSON
// type, an int32 out of range or with a fraction, or text that is not a JSON object is an error.
// A null string value reads as empty.
GameInfoData GameInfoFromJson(std::string_view json);

// JSON text -> Base64 of the AES ciphertext (DataManager.AES_encrypt / AES_decrypt).
std::string EncryptToBase64(std::string_view json, const SaveKey& key);
// Base64 -> JSON text; the result is checked to be UTF-8.
std::string DecryptFromBase64(std::string_view base64, const SaveKey& key);

// The whole file from the JSON text, and back (white space around the stored text is trimmed).
std::string EncodeSaveFile(std::string_view json, const SaveKey& key);
std::string DecodeSaveFile(std::string_view fileBytes, const SaveKey& key);

// The list text: "0/0/0/0/0"; an empty list is "".
std::string ConvertListToString(const std::vector<int32_t>& list);
// "" -> empty list; pieces split at "/", each a decimal int32 with optional sign and white space
// around it; anything else (an empty piece included) is a SaveFileError.
std::vector<int32_t> ConvertStringToList(std::string_view text);

}  // namespace game
