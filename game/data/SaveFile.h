// The save record GameInfoData and the save file's four layers: compact JSON in field
// order -> AES-128-CBC/PKCS#7 -> standard Base64 -> the one-string MS-NRBF stream. Pure functions
// over bytes, no files and no context, so the fuzz target and the save tool share them with
// DataManager. Every failure is a SaveFileError whose text says which layer failed and why.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace game {

struct SaveFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The save file's name in the data folder.
inline constexpr const char* kGameInfoFileName = "GameInfo.dat";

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

// The saved fields, one row each in JSON key order: the key, the record's member and an accessor
// for the store's member that keeps the value between saves (DataManager; the accessor is a
// generic lambda, so this header needs no DataManager and only the store instantiates it). The
// kind follows from the member types: boolean, int32, double or string, and for
// "AchievementsClearListString" the list text of a list of int32 in the store. Every conversion
// walks this table (JSON both ways, record to and from the store): a field is saved exactly when
// it has a row, and the check below refuses a record member that has none.
template <class T, class StoreMember>
struct GameInfoField {
  const char* key;
  T GameInfoData::*record;
  StoreMember store;
};
template <class T, class StoreMember>
constexpr GameInfoField<T, StoreMember> Field(const char* key, T GameInfoData::*record, StoreMember store) {
  return {key, record, store};
}

inline constexpr auto kGameInfoFields = std::make_tuple(
    Field(
        "LoggedUser", &GameInfoData::LoggedUser, [](auto& s) -> auto& { return s.LoggedUser; }),
    Field(
        "DeviceID", &GameInfoData::DeviceID, [](auto& s) -> auto& { return s.DeviceID; }),
    Field(
        "UserID", &GameInfoData::UserID, [](auto& s) -> auto& { return s.UserID; }),
    Field(
        "TotalGamePlayCnt", &GameInfoData::TotalGamePlayCnt,
        [](auto& s) -> auto& { return s.TotalGamePlayCnt; }),
    Field(
        "TopScore", &GameInfoData::TopScore, [](auto& s) -> auto& { return s.TopScore; }),
    Field(
        "SoundMute", &GameInfoData::SoundMute, [](auto& s) -> auto& { return s.SoundMute; }),
    Field(
        "CountryCode", &GameInfoData::CountryCode, [](auto& s) -> auto& { return s.CountryCode; }),
    Field(
        "CurrentAdsTearNumber", &GameInfoData::CurrentAdsTearNumber,
        [](auto& s) -> auto& { return s.CurrentAdsTearNumber; }),
    Field(
        "AdsVideoPercent", &GameInfoData::AdsVideoPercent,
        [](auto& s) -> auto& { return s.AdsVideoPercent; }),
    Field(
        "TotalShowRewardAdsCount", &GameInfoData::TotalShowRewardAdsCount,
        [](auto& s) -> auto& { return s.TotalShowRewardAdsCount; }),
    Field(
        "TotalPlayTime", &GameInfoData::TotalPlayTime, [](auto& s) -> auto& { return s.TotalPlayTime; }),
    Field(
        "LastLogOutTimeStamp", &GameInfoData::LastLogOutTimeStamp,
        [](auto& s) -> auto& { return s.LastLogOutTimeStamp; }),
    Field(
        "FirstAdsDataLoadComplete", &GameInfoData::FirstAdsDataLoadComplete,
        [](auto& s) -> auto& { return s.FirstAdsDataLoadComplete; }),
    Field(
        "CloudSaveSuccesed", &GameInfoData::CloudSaveSuccesed,
        [](auto& s) -> auto& { return s.CloudSaveSuccesed; }),
    Field(
        "AchievementsClearListString", &GameInfoData::AchievementsClearListString,
        [](auto& s) -> auto& { return s.AchievementsClearList; }));

// Calls fn(row) for every row of kGameInfoFields, in order.
template <class Fn>
void ForEachGameInfoField(Fn&& fn) {
  std::apply([&](const auto&... row) { (fn(row), ...); }, kGameInfoFields);
}

namespace detail {
// Counts an aggregate's members by how many initialisers it accepts.
struct AnyMember {
  template <class T>
  operator T() const;  // never defined: only asked about in unevaluated contexts
};
template <class T, class... Given>
consteval size_t MemberCount() {
  if constexpr (requires { T{Given{}..., AnyMember{}}; })
    return MemberCount<T, Given..., AnyMember>();
  else
    return sizeof...(Given);
}
}  // namespace detail

static_assert(detail::MemberCount<GameInfoData>() == std::tuple_size_v<decltype(kGameInfoFields)>,
              "every member of GameInfoData needs its row in kGameInfoFields, or it is never saved");

// The AES key and IV texts (settings "save.aesKey" and "save.aesIV").
struct SaveKey {
  std::string key;
  std::string iv;
};
// Checks the pair the settings gave: each text exactly 16 bytes. A missing (empty) or
// wrong-length text is a SaveFileError that names the setting and never shows its value. There
// is no built-in pair to fall back on: a file written with a guessed key could not be read by a
// build with the right one.
SaveKey CheckedSaveKey(std::string key, std::string iv);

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
// Either way a file larger than rebound::kSaveFileCap is a SaveFileError: the game's start reads
// no larger save, so none is written and no loaded text becomes one.
std::string EncodeSaveFile(std::string_view json, const SaveKey& key);
std::string DecodeSaveFile(std::string_view fileBytes, const SaveKey& key);
// A whole save file read as the game's start reads it: DecodeSaveFile, the record from its JSON
// text (an empty text gives the defaults) and its list text checked. What this refuses, the start
// keeps aside, so whatever is to become the save file passes it first.
GameInfoData DecodeSaveRecord(std::string_view fileBytes, const SaveKey& key);
// The file of a record given as JSON text, written as the game writes it (compact, in field
// order); a text the game's load would refuse (not a record, a bad list text) is a SaveFileError.
std::string EncodeSaveRecord(std::string_view json, const SaveKey& key);

// The list text: "0/0/0/0/0"; an empty list is "".
std::string ConvertListToString(const std::vector<int32_t>& list);
// "" -> empty list; pieces split at "/", each a decimal int32 with optional sign and white space
// around it; anything else (an empty piece included) is a SaveFileError.
std::vector<int32_t> ConvertStringToList(std::string_view text);

}  // namespace game
