/*
 * Turns a save record into file bytes and back. Writing runs from GameInfoToJson through
 * EncryptToBase64 to the framing and a size check; reading undoes the same steps in reverse, with
 * the size checked first. Both JSON directions walk the field table, and the overloads of Read and
 * Written pick the handling from each member's type. Layer turns crypto and framing errors into
 * SaveFileError with the failing step named in front.
 */
#include "game/data/SaveFile.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/base/QuoteInput.h"
#include "engine/base/Utf8.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/Files.h"
#include "engine/platform/Nrbf.h"

namespace game {
namespace {

using Json = nlohmann::ordered_json;

// A fixed ASCII set, so the result depends on no locale, and a negative char is simply not a
// space, where std::isspace would be undefined.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The result is a view into the caller's text, which must outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The message shows a scalar value (cut short) but only the type of an array or object: a
// hostile file's value can be huge or nested deep enough to overflow the stack while printed.
[[noreturn]] void BadField(const char* key, const char* want, const Json& v) {
  std::string got = v.type_name();
  if (v.is_primitive()) {
    constexpr size_t kShown = 40;
    // ASCII-only output with the replace handler keeps the message on plain characters and stops
    // invalid UTF-8 from throwing a second error here.
    got += " " + rebound::InputExcerpt(v.dump(-1, ' ', true, Json::error_handler_t::replace), kShown);
  }
  throw SaveFileError(std::string("save record: \"") + key + "\" must be " + want + ", got " + got);
}

// In each overload an absent key returns before `out` is touched, which is how the record's
// defaults survive.
void Read(const Json& j, const char* key, bool& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (!it->is_boolean()) BadField(key, "a boolean", *it);
  out = it->get<bool>();
}

void Read(const Json& j, const char* key, std::string& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  // Null is accepted for strings alone; the type tests of the other overloads refuse it.
  if (it->is_null()) {
    out.clear();
    return;
  }
  if (!it->is_string()) BadField(key, "a string", *it);
  out = it->get<std::string>();
}

void Read(const Json& j, const char* key, int32_t& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  constexpr auto lo = std::numeric_limits<int32_t>::min();
  constexpr auto hi = std::numeric_limits<int32_t>::max();
  // This test must come first, because is_number_integer() is also true for unsigned values. Read
  // as int64_t, 18446744073709551615 would turn into -1 and pass the range check.
  if (it->is_number_unsigned()) {
    const auto v = it->get<uint64_t>();
    if (v > static_cast<uint64_t>(hi)) BadField(key, "an int32", *it);
    out = static_cast<int32_t>(v);
  } else if (it->is_number_integer()) {
    const auto v = it->get<int64_t>();
    if (v < lo || v > hi) BadField(key, "an int32", *it);
    out = static_cast<int32_t>(v);
  } else if (it->is_number_float()) {
    const double v = it->get<double>();  // 5.0 is accepted as 5, 2.9 is not an int32
    // The range is tested before the cast, since casting an out-of-range double to int32_t is
    // undefined. The negated form also refuses NaN, for which both comparisons are false.
    if (!(v >= lo && v <= hi) || std::trunc(v) != v) BadField(key, "an int32", *it);
    out = static_cast<int32_t>(v);
  } else {
    BadField(key, "an int32", *it);
  }
}

void Read(const Json& j, const char* key, double& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (!it->is_number()) BadField(key, "a number", *it);
  const double v = it->get<double>();
  if (!std::isfinite(v)) BadField(key, "a finite number", *it);  // 1e999 reads as infinity
  out = v;
}

// A double prefers the non-template overload below; other types pass through here by reference,
// uncopied.
template <class T>
const T& Written(const T& v) {
  return v;
}
// JSON has no NaN or infinity; such a value (never made by any flow) is written as 0.0.
double Written(double v) { return std::isfinite(v) ? v : 0.0; }

void CheckSaveFileSize(size_t bytes) {
  if (bytes > rebound::kSaveFileCap)
    throw SaveFileError("save file: " + std::to_string(bytes) + " bytes, more than the " +
                        std::to_string(rebound::kSaveFileCap) + " a save file may hold");
}

template <class F>
auto Layer(const char* layer, F&& f) {
  try {
    return f();
  } catch (const rebound::crypto::CryptoError& e) {
    throw SaveFileError(std::string(layer) + ": " + e.what());
  } catch (const rebound::nrbf::NrbfError& e) {
    throw SaveFileError(std::string(layer) + ": " + e.what());
  }
}

}  // namespace

std::string GameInfoToJson(const GameInfoData& d) {
  Json j = Json::object();
  // ordered_json keeps insertion order, so the table's row order becomes the key order in the
  // text.
  ForEachGameInfoField([&](const auto& f) { j[f.key] = Written(d.*f.record); });
  // Strings that are not UTF-8 (an id from a broken platform) must not stop a save.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

GameInfoData GameInfoFromJson(std::string_view text) {
  Json j;
  try {
    j = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    // Not the parser's message: it quotes the token it stopped in, which in a hostile file can
    // be the rest of the file.
    throw SaveFileError("save record: not JSON (at byte " + std::to_string(e.byte) + ")");
  } catch (const Json::exception&) {
    throw SaveFileError("save record: not JSON");
  }
  if (!j.is_object()) throw SaveFileError("save record: the JSON text is not an object");
  GameInfoData d;
  ForEachGameInfoField([&](const auto& f) { Read(j, f.key, d.*f.record); });
  return d;
}

SaveKey CheckedSaveKey(std::string key, std::string iv) {
  // The key is tested before the IV, so when both are bad the error names the key's setting.
  for (const auto& [setting, text] : {std::pair{"save.aesKey", &key}, std::pair{"save.aesIV", &iv}}) {
    if (text->empty())
      throw SaveFileError(std::string("save key: the setting \"") + setting + "\" is not set");
    if (text->size() != 16)
      throw SaveFileError(std::string("save key: the setting \"") + setting + "\" must be 16 bytes, it has " +
                          std::to_string(text->size()));
  }
  return {std::move(key), std::move(iv)};
}

std::string EncryptToBase64(std::string_view json, const SaveKey& k) {
  return Layer("save encryption", [&] {
    // PKCS#7 always adds padding: 16 bytes of JSON become 32 of ciphertext, then 44 Base64
    // characters.
    return rebound::crypto::Base64Encode(rebound::crypto::Aes128CbcEncrypt(json, k.key, k.iv));
  });
}

std::string DecryptFromBase64(std::string_view base64, const SaveKey& k) {
  const std::string cipher = Layer("save file Base64", [&] { return rebound::crypto::Base64Decode(base64); });
  std::string json =
      Layer("save file decryption", [&] { return rebound::crypto::Aes128CbcDecrypt(cipher, k.key, k.iv); });
  size_t bad = 0;
  // A wrong key can by chance leave padding that looks valid; the garbage is then most likely
  // stopped here.
  if (!rebound::IsValidUtf8(json, &bad))
    throw SaveFileError("save file: the decrypted text is not UTF-8 (byte " + std::to_string(bad) + ")");
  return json;
}

std::string EncodeSaveFile(std::string_view json, const SaveKey& k) {
  const std::string text = EncryptToBase64(json, k);
  std::string file = Layer("save file framing", [&] { return rebound::nrbf::WriteStringStream(text); });
  // Checked after framing, because the cap applies to the final bytes, which Base64 has made
  // longer than the JSON.
  CheckSaveFileSize(file.size());
  return file;
}

std::string EncodeSaveRecord(std::string_view json, const SaveKey& k) {
  // Parsing and writing again drops unknown keys and fills absent ones with their defaults.
  const GameInfoData record = GameInfoFromJson(json);
  ConvertStringToList(record.AchievementsClearListString);  // the game would fail on it at load
  return EncodeSaveFile(GameInfoToJson(record), k);
}

std::string DecodeSaveFile(std::string_view bytes, const SaveKey& k) {
  CheckSaveFileSize(bytes.size());
  const std::string text = Layer("save file framing", [&] { return rebound::nrbf::ReadStringStream(bytes); });
  return DecryptFromBase64(Trim(text), k);
}

GameInfoData DecodeSaveRecord(std::string_view fileBytes, const SaveKey& k) {
  const std::string json = DecodeSaveFile(fileBytes, k);
  GameInfoData r;
  // GameInfoFromJson would refuse an empty text as not JSON, so it is bypassed and the defaults
  // stand.
  if (!json.empty()) r = GameInfoFromJson(json);
  // Called only for its exception; the list itself is discarded.
  ConvertStringToList(r.AchievementsClearListString);
  return r;
}

std::string ConvertListToString(const std::vector<int32_t>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    // The separator goes before each element but the first, so {1, -2} gives "1/-2" with no
    // trailing slash for ConvertStringToList to refuse.
    if (i) out.push_back('/');
    out += std::to_string(list[i]);
  }
  return out;
}

std::vector<int32_t> ConvertStringToList(std::string_view text) {
  std::vector<int32_t> out;
  if (text.empty()) return out;
  size_t start = 0;
  for (;;) {
    const size_t slash = text.find('/', start);
    const std::string_view raw =
        text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    std::string_view p = Trim(raw);
    const bool negative = !p.empty() && p.front() == '-';
    if (!p.empty() && (p.front() == '-' || p.front() == '+')) p.remove_prefix(1);
    // Catches an empty piece as well as a lone sign: "1//2", "5/" and "-" all end here.
    if (p.empty()) throw SaveFileError("list text: " + rebound::QuoteInput(raw) + " is not an int32");
    int64_t v = 0;
    for (char c : p) {
      if (c < '0' || c > '9')
        throw SaveFileError("list text: " + rebound::QuoteInput(raw) + " is not an int32");
      v = v * 10 + (c - '0');
      // The bound lets 2147483648 itself through, since the sign is not applied yet: "-2147483648"
      // is a valid int32, while the same digits without the minus fail the range check below.
      if (v > int64_t{1} << 31)  // stop before the value can overflow; the range check follows
        throw SaveFileError("list text: " + rebound::QuoteInput(raw) + " is out of the int32 range");
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      throw SaveFileError("list text: " + rebound::QuoteInput(raw) + " is out of the int32 range");
    out.push_back(static_cast<int32_t>(v));
    // The test comes after the piece is stored, so the last one, which has no slash behind it, is
    // kept. For "12/-3" the first pass stores 12 and moves start to 3; the second finds no slash,
    // stores -3 and stops.
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return out;
}

}  // namespace game
