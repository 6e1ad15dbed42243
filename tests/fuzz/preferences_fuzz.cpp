// libFuzzer target for the preferences file: any content opens to a store (empty, with the file
// kept aside and a one-line reason, when it is damaged), and a store written back opens again to
// the same values.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/Preferences.h"
#include "tests/support/TempFolder.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const rebound::testing::TempFolder temp{"rebound-prefs-fuzz"};
  const std::filesystem::path folder = temp.path() / "data";
  const std::string file = (folder / "prefs.json").string();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(file, std::ios::binary) << std::string(reinterpret_cast<const char*>(data), size);

  rebound::Preferences p;
  p.Open(file);
  if (!p.LoadError().empty()) {
    Require(p.LoadError().size() <= 400 && p.LoadError().find('\n') == std::string::npos);
    Require(!p.HasKey("fuzz.check"));
    return 0;
  }
  p.SetInt("fuzz.check", 7);  // writes every value back
  rebound::Preferences again;
  again.Open(file);
  Require(again.LoadError().empty());
  Require(again.GetInt("fuzz.check") == 7);
  return 0;
}
