// The windowed game as a child process, on SDL's offscreen video driver (no display needed).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "tests/app/AppProcess.h"

namespace rebound::testing {
namespace {

// With no sound device the player reads one line about it, not the sound libraries' probing.
// ALSA is pointed at a card that does not exist, so no machine's sound card or sound server can
// open a device here.
TEST(AppWindow, NoSoundDeviceIsOneWarningLineAndNoLibraryNoise) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("ALSOFT_DRIVERS", "alsa", 1);
  ::setenv("ALSA_CARD", "rebound-no-such-card", 1);
  ::unsetenv("ALSOFT_LOGLEVEL");
  TempFolder scratch{"rebound-window-app"};
  const std::string data = scratch.string() + "/data";
  std::string err;
  int status = 0;
  {
    AppProcess p({"--data-dir", data}, scratch.string(), scratch.string() + "/stdout.txt");
    ASSERT_TRUE(p.WaitForStderr("no sound device")) << p.Stderr();
    p.Terminate();
    status = p.Wait();
    err = p.Stderr();
  }
  EXPECT_EQ(status, 0) << err;
  std::istringstream lines(err);
  std::string line;
  int warnings = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("seed: ", 0) == 0) continue;
    EXPECT_EQ(line, "warning: audio: no sound device opened; playing silent") << "in:\n" << err;
    ++warnings;
  }
  EXPECT_EQ(warnings, 1) << err;
}

}  // namespace
}  // namespace rebound::testing
