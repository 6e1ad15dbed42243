// `rebound save decode FILE` prints the save record's JSON text; `rebound save encode JSON_FILE
// OUT_FILE` writes a save file from a JSON text (checked to read as a save record, then written
// as the game writes it: compact, in field order, atomically, and only when the file made reads
// back as the game's start reads it, its size included). Both use the settings' key and IV.
// A bad file gives one clear line on `err` and a non-zero exit, and changes nothing.
#pragma once
#include <iostream>
#include <string>
#include <vector>

namespace rebound {
class Settings;
}

namespace game {

// `args` is the command as typed: {"save", "decode", FILE} or {"save", "encode", JSON, OUT}.
// Returns 0 on success, 1 for a bad file, 2 for bad usage.
int RunSaveCommand(const std::vector<std::string>& args, const rebound::Settings& settings,
                   std::ostream& out = std::cout, std::ostream& err = std::cerr);

}  // namespace game
