// Kills a headless autoplay with SIGKILL at random moments, over and over, on one data folder.
// Gravity is raised and the clock made coarse so the bot loses every few seconds of game time and
// the game saves at every game over, many times a second of wall time. After each kill the save must decode
// with `rebound save decode`, and no counter may have gone backwards: a torn or half-replaced save, or one
// the next start-up put aside for a new player, shows as one or the other.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "support/TempFolder.h"
#include "tests/app/AppProcess.h"

namespace rebound::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How many kills, and how many of them at least must land after a new save. A run spends its
// first 12 s of game time in the boot scene before the bot can lose; under the sanitizer a process
// start costs several times more, and under a cross build's emulator some twenty times, so fewer
// kills fit the budget and fewer of them reach a save.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKills = 100;
constexpr int kKillsAfterASave = 4;
#else
constexpr bool kEmulated = sizeof(REBOUND_EMULATOR) > 1;
constexpr int kKills = kEmulated ? 30 : 200;
constexpr int kKillsAfterASave = kEmulated ? 4 : 20;
#endif

TEST(CrashSafety, EverySaveLeftByAKillDecodesAndNoCounterGoesBackwards) {
  const TempFolder scratch("rebound-crash");
  const TempFolder config("rebound-crash-config");
  const std::string data = (scratch.path() / "data").string();
  const std::string save = data + "/GameInfo.dat";
  // A coarse clock: more game time, and so more game overs, per second of wall time.
  const std::vector<std::string> quickRuns = {"--fps",      "10", "--set", "physics.gravity=-100",
                                              "--data-dir", data};
  auto withQuickRuns = [&](std::vector<std::string> args) {
    args.insert(args.end(), quickRuns.begin(), quickRuns.end());
    return args;
  };

  // Short runs lay the first save down and tell how long a start-up takes here (the middle of
  // three: the first start after a build is the slowest).
  std::vector<Clock::duration> starts;
  for (int i = 0; i < 3; ++i) {
    const auto before = Clock::now();
    const AppResult run =
        RunApp(withQuickRuns({"--headless", "--frames", "1"}), config.string(), scratch.string());
    ASSERT_EQ(run.status, 0) << run.err;
    starts.push_back(Clock::now() - before);
  }
  std::sort(starts.begin(), starts.end());
  const auto startUp = std::max<Clock::duration>(starts[1], std::chrono::milliseconds(5));

  const unsigned seed = 20261223;
  SCOPED_TRACE("kill timing seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> fraction(0.0, 1.0);
  auto between = [&](Clock::duration lo, Clock::duration hi) {
    return lo + std::chrono::duration_cast<Clock::duration>((hi - lo) * fraction(random));
  };
  // The loop keeps to a budget whatever the machine's load: a kill waits at most what its share of
  // the time left allows, beyond what starting, killing and decoding take.
  const auto budget = std::chrono::seconds(40);
  const auto loopStart = Clock::now();
  Clock::duration overhead = startUp / 2, slept{};

  int64_t playCount = 0, topScore = 0;
  ino_t lastInode = 0;
  int replaced = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    // Another seed each time, so the game overs fall elsewhere.
    const std::vector<std::string> args = withQuickRuns(
        {"--headless", "--autoplay", "--seconds", "1000000", "--seed", std::to_string(kill + 1)});
    {
      AppProcess game(args, config.string(), scratch.string() + "/play.txt");
      const Clock::duration share = (budget - (Clock::now() - loopStart)) / (kKills - kill) - overhead;
      const Clock::duration most = std::clamp<Clock::duration>(share, startUp / 2, startUp * 4);
      // One kill in four lands within the start-up (the load, the lock, the preferences); the others
      // after it, among the game-over saves.
      const Clock::duration wait =
          kill % 4 == 0 ? between({}, std::min(startUp, most)) : between(std::min(startUp, most), most);
      std::this_thread::sleep_for(wait);
      slept += wait;
      game.Kill();
      ASSERT_EQ(game.Wait(), 128 + SIGKILL) << "the game ended before its kill: " << game.Stderr();
    }
    const AppResult decoded = RunApp({"save", "decode", save}, config.string(), scratch.string());
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    const nlohmann::json record = nlohmann::json::parse(decoded.out);
    const int64_t plays = record.at("TotalGamePlayCnt").get<int64_t>();
    const int64_t top = record.at("TopScore").get<int64_t>();
    ASSERT_GE(plays, playCount) << decoded.out;
    ASSERT_GE(top, topScore) << decoded.out;
    playCount = plays;
    topScore = top;
    struct stat st {};
    ASSERT_EQ(::stat(save.c_str(), &st), 0);
    replaced += st.st_ino != lastInode;  // each save renames a new file into place
    lastInode = st.st_ino;
    overhead = (Clock::now() - loopStart - slept) / (kill + 1);
  }
  for (const fs::directory_entry& e : fs::directory_iterator(data))
    EXPECT_EQ(e.path().string().find(".bad"), std::string::npos)
        << "a start-up found an unreadable file: " << e.path();
  // Without saves among the kills the loop would prove nothing.
  EXPECT_GE(replaced, kKillsAfterASave) << "too few kills landed after a save";
  EXPECT_GT(playCount, 0);
  std::printf("%d kills in %.1f s, %d of them after a new save; %lld runs recorded, best score %lld\n",
              kKills, std::chrono::duration<double>(Clock::now() - loopStart).count(), replaced,
              static_cast<long long>(playCount), static_cast<long long>(topScore));
}

}  // namespace
}  // namespace rebound::testing
