// libFuzzer target for the save-file reader: every layer (MS-NRBF, Base64, AES, UTF-8, JSON,
// list text) must answer any input with a value or a SaveFileError, never a crash, and the
// writers must round-trip what the readers accept. The first byte picks the entry point:
//   0: the bytes are a save file;  1: the bytes are a JSON text written through every layer;
//   2: the bytes are an MS-NRBF stream, and its string is written back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/Utf8.h"
#include "engine/platform/Nrbf.h"
#include "game/data/SaveFile.h"
#include "tests/support/SaveKeyForTests.h"

namespace {

const game::SaveKey kKey{std::string(game::kDefaultAesKey), std::string(game::kDefaultAesIV)};

void Require(bool ok) {
  if (!ok) std::abort();
}

void ReadRecord(const std::string& json) {
  if (json.empty()) return;
  try {
    const game::GameInfoData r = game::GameInfoFromJson(json);
    Require(game::GameInfoFromJson(game::GameInfoToJson(r)) == r);
    const auto list = game::ConvertStringToList(r.AchievementsClearListString);
    Require(game::ConvertStringToList(game::ConvertListToString(list)) == list);
  } catch (const game::SaveFileError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string in(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      try {
        ReadRecord(game::DecodeSaveFile(in, kKey));
      } catch (const game::SaveFileError&) {
      }
      break;
    case 1: {
      const std::string file = game::EncodeSaveFile(in, kKey);
      try {
        const std::string back = game::DecodeSaveFile(file, kKey);
        Require(back == in);
        ReadRecord(back);
      } catch (const game::SaveFileError&) {
        Require(!rebound::IsValidUtf8(in));  // the only reason a written file may not read back
      }
      break;
    }
    default:
      try {
        const std::string text = rebound::nrbf::ReadStringStream(in);
        Require(rebound::nrbf::ReadStringStream(rebound::nrbf::WriteStringStream(text)) == text);
      } catch (const rebound::nrbf::NrbfError&) {
      }
      break;
  }
  return 0;
}
