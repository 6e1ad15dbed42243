// The start of the command line that runs a program of this build as a test's child process: the
// program itself natively; in a cross build tested under emulation, the emulator and then the
// program (REBOUND_EMULATOR, from tests/CMakeLists.txt), since this machine's kernel cannot run the
// target's programs and a plain exec of one fails with ENOEXEC.
#pragma once
#include <string>
#include <vector>

namespace rebound::testing {

inline std::vector<std::string> ChildCommand(const std::string& program) {
  std::vector<std::string> argv;
  if (const std::string emulator = REBOUND_EMULATOR; !emulator.empty()) argv.push_back(emulator);
  argv.push_back(program);
  return argv;
}

}  // namespace rebound::testing
