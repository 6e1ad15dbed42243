#include "game/data/SaveTool.h"

#include <optional>

#include "engine/platform/Files.h"
#include "engine/platform/Settings.h"
#include "game/data/SaveFile.h"

namespace game {

int RunSaveCommand(const std::vector<std::string>& args, const rebound::Settings& settings, std::ostream& out,
                   std::ostream& err) {
  const bool decode = args.size() == 3 && args[0] == "save" && args[1] == "decode";
  const bool encode = args.size() == 4 && args[0] == "save" && args[1] == "encode";
  if (!decode && !encode) {
    err << "rebound: usage: rebound save decode FILE | rebound save encode JSON_FILE OUT_FILE\n";
    return 2;
  }
  SaveKey key;
  try {
    const std::string aesKey = settings.Get("save.aesKey");  // named first when both are missing
    key = CheckedSaveKey(aesKey, settings.Get("save.aesIV"));
  } catch (const std::exception& e) {  // a damaged key, or the settings lack one
    err << "rebound save " << args[1] << ": " << e.what() << "\n";
    return 1;
  }
  const std::string& in = args[2];
  std::optional<std::string> bytes;
  try {
    // A record larger than a save could not make a save the game reads back.
    bytes = rebound::ReadFile(in, rebound::kSaveFileCap);
  } catch (const std::exception& e) {  // names the file itself
    err << "rebound save " << args[1] << ": " << e.what() << "\n";
    return 1;
  }
  try {
    if (!bytes) throw std::runtime_error("no such file");
    if (decode) {
      out << DecodeSaveFile(*bytes, key) << "\n";
      return 0;
    }
    const std::string file = EncodeSaveRecord(*bytes, key);
    DecodeSaveRecord(file, key);  // what the game and `save decode` would refuse is never written
    try {
      rebound::WriteFileAtomic(args[3], file);
    } catch (const std::exception& e) {
      err << "rebound save encode: " << e.what() << "\n";
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    err << "rebound save " << args[1] << ": " << in << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace game
