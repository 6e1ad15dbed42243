// The windowed game as a child process, on SDL's offscreen video driver (no display needed).
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/AudioClip.h"
#include "support/ReadAll.h"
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

// A window run with the run's options honours them as a headless run does: it closes after its
// game seconds, plays its script beside the player and leaves the last frame and the mix behind.
TEST(AppWindow, SecondsScriptScreenshotAndAudioCaptureHoldInAWindow) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("ALSOFT_DRIVERS", "null", 1);  // a sound device that opens and plays into nothing
  TempFolder scratch{"rebound-window-outputs"};
  const std::string dir = scratch.string();
  { std::ofstream(dir + "/start.txt") << "7.3 click button_start\n"; }
  const double seconds = 7.8;  // the boot's 7 s, then the title's jingle and a moment of the run
  const AppResult run =
      RunApp({"--data-dir", dir + "/data", "--seconds", "7.8", "--script", dir + "/start.txt", "--trace",
              dir + "/trace.jsonl", "--screenshot", dir + "/shot.png", "--audio-capture", dir + "/mix.wav"},
             dir, dir);
  ASSERT_EQ(run.status, 0) << "the window did not close by itself after its seconds\n" << run.err;
  EXPECT_NE(ReadAll(dir + "/trace.jsonl").find("\"event\":\"mode\",\"to\":\"GamePlay\""), std::string::npos)
      << "the script's click did not start a run";

  // The last frame as the window showed it: the canvas's shape, the playfield's wall beside the
  // bars outside it.
  int w = 0, h = 0, n = 0;
  stbi_uc* px = stbi_load((dir + "/shot.png").c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr) << "no screenshot: " << run.err;
  EXPECT_NEAR(static_cast<double>(w) / h, 720.0 / 1280.0, 0.01);
  const auto at = [&](int cx, int cy) {
    return px + (static_cast<size_t>(cy * h / 1280) * w + cx * w / 720) * 3;
  };
  const stbi_uc* wall = at(60, 640);
  const stbi_uc* outside = at(10, 640);
  EXPECT_GT(std::abs(wall[2] - outside[2]) + std::abs(wall[0] - outside[0]), 60);
  stbi_image_free(px);

  // The mix: the run's game time of stereo samples, the jingle heard at the title.
  const AudioClip mix = ParseWav(ReadAll(dir + "/mix.wav"), "mix.wav");
  EXPECT_EQ(mix.channels, 2);
  EXPECT_NEAR(mix.length(), seconds, 0.1);
  const auto loudest = std::max_element(mix.samples.begin(), mix.samples.end(),
                                        [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
  ASSERT_NE(loudest, mix.samples.end());
  EXPECT_GT(std::abs(*loudest), 1000) << "the mix is silent";
}

}  // namespace
}  // namespace rebound::testing
