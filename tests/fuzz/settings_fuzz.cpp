// libFuzzer target for the settings: the first byte picks the entry point.
//   0: the bytes are a defaults file (settings, secrets, types);
//   1: the bytes are lines of `--set` assignments over the shipped defaults;
//   2: the bytes are a user settings file over the shipped defaults.
// Every failure is one runtime_error line of bounded length; whatever is accepted obeys its rule,
// so the typed getters never throw on a typed key.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/platform/Settings.h"
#include "tests/support/TempFolder.h"

#ifndef REBOUND_SETTINGS_FILE
#error "REBOUND_SETTINGS_FILE names the shipped defaults"
#endif

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

void CheckMessage(const std::runtime_error& e) {
  const std::string m = e.what();
  Require(m.size() <= 400 && m.find('\n') == std::string::npos);
}

// The shipped keys' rules hold after any accepted change.
void CheckShipped(const rebound::Settings& s) {
  const float g = s.GetFloat("physics.gravity");
  Require(std::isfinite(g) && g >= -100 && g <= 0);
  const std::string reach = s.Get("network.reachability");
  Require(reach == "auto" || reach == "online" || reach == "offline");
  Require(s.Describe().find("save.aesKey = <secret>\n") != std::string::npos);
}

const rebound::Settings& Shipped() {
  static const rebound::Settings shipped = [] {
    rebound::Settings s;
    s.LoadDefaults(REBOUND_SETTINGS_FILE);
    return s;
  }();
  return shipped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string in(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      rebound::Settings s;
      try {
        s.LoadDefaultsText(in, "fuzz");
        (void)s.Describe();
      } catch (const std::runtime_error& e) {
        CheckMessage(e);
      }
      break;
    }
    case 1: {
      rebound::Settings s = Shipped();
      std::istringstream lines(in);
      std::string line;
      while (std::getline(lines, line)) {
        try {
          s.ApplyAssignment(line);
        } catch (const std::runtime_error& e) {
          CheckMessage(e);
        }
        CheckShipped(s);
      }
      break;
    }
    default: {
      rebound::Settings s = Shipped();
      static const rebound::testing::TempFolder folder{"rebound-settings-fuzz"};
      static const std::string file = folder.string() + "/settings.json";
      std::ofstream(file, std::ios::binary | std::ios::trunc) << in;
      try {
        s.LoadOverrides(file);
      } catch (const std::runtime_error& e) {
        CheckMessage(e);
      }
      CheckShipped(s);
      break;
    }
  }
  return 0;
}
