// The command line (see `rebound --help`).
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rebound::app {

struct AppOptions {
  bool headless = false;
  std::optional<uint64_t> frames;
  std::optional<double> seconds;
  float fps = 60;
  bool fpsGiven = false;
  std::optional<uint32_t> seed;
  std::string script;
  std::string record;  // --record FILE: the run's replay
  std::string replay;  // --replay FILE
  bool autoplay = false;
  std::string trace;
  std::string screenshot;
  std::string framesDir;  // every framesEvery-th frame as a numbered PNG
  uint32_t framesEvery = 6;
  std::string audioCapture;
  std::string dataDir;
  std::vector<std::string> assignments;  // --set KEY=VALUE
  bool log = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> command;  // "save decode FILE" and friends, "ads check DIR"
};

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

AppOptions ParseOptions(const std::vector<std::string>& args);  // throws UsageError
const char* UsageText();

}  // namespace rebound::app
