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

// The kills are timed by what the game does, not by the wall clock: a kill meant to land among the
// saves waits until the run has renamed a new save into place, measures the time to the next one,
// and lands at a random moment of the cycle after it, so a busy machine (other builds, the other
// tests) makes the loop slower but never moves its kills out of the saves. One kill in four lands
// at a random moment of a start-up instead (the load, the lock, the preferences).
//
// The loop runs for a budget of wall time, up to kKills kills; past the budget it goes on only
// until it has the kills that make it mean something. Under the sanitizer a process start costs
// several times more, and under a cross build's emulator some twenty times, so fewer are asked.
constexpr bool kEmulated = sizeof(REBOUND_EMULATOR) > 1;
#if defined(__SANITIZE_ADDRESS__)
constexpr int kMinKills = 20;
constexpr int kMinKillsAfterASave = 12;
#else
constexpr int kMinKills = kEmulated ? 12 : 40;
constexpr int kMinKillsAfterASave = kEmulated ? 6 : 25;
#endif
constexpr int kKills = 200;
constexpr auto kBudget = std::chrono::seconds(40);
// The longest a run may take to lay down a save: far beyond any start-up, however loaded the
// machine; a run that saves nothing by then is a fault of its own.
constexpr auto kSaveWait = std::chrono::seconds(kEmulated ? 60 : 15);

// What tells one save file from the next: each save renames a new file into place.
struct FileId {
  ino_t inode = 0;
  int64_t mtimeNs = 0;
  bool operator==(const FileId&) const = default;
};
FileId IdOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_ino, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}
// Polls until the file at `path` is another than `than`; false when `limit` passed first.
bool WaitForAnotherFile(const std::string& path, const FileId& than, Clock::duration limit) {
  const auto until = Clock::now() + limit;
  while (IdOf(path) == than) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return true;
}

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
  // three: the first start after a build is the slowest), the span the start-up kills fall in.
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
  auto upTo = [&](Clock::duration most) {
    return std::chrono::duration_cast<Clock::duration>(most * fraction(random));
  };
  const auto loopStart = Clock::now();

  int64_t playCount = 0, topScore = 0;
  FileId last = IdOf(save);
  int kills = 0, replaced = 0;
  for (; kills < kKills; ++kills) {
    const bool enough = kills >= kMinKills && replaced >= kMinKillsAfterASave;
    if (Clock::now() - loopStart > kBudget && enough) break;
    const int kill = kills;
    SCOPED_TRACE("kill " + std::to_string(kill));
    // Another seed each time, so the game overs fall elsewhere.
    const std::vector<std::string> args = withQuickRuns(
        {"--headless", "--autoplay", "--seconds", "1000000", "--seed", std::to_string(kill + 1)});
    {
      AppProcess game(args, config.string(), scratch.string() + "/play.txt");
      if (kill % 4 == 0) {
        std::this_thread::sleep_for(upTo(startUp));
      } else {
        ASSERT_TRUE(WaitForAnotherFile(save, last, kSaveWait)) << "the run saved nothing: " << game.Stderr();
        const auto saved = Clock::now();
        const FileId first = IdOf(save);
        ASSERT_TRUE(WaitForAnotherFile(save, first, kSaveWait))
            << "the run saved once only: " << game.Stderr();
        std::this_thread::sleep_for(upTo(Clock::now() - saved));
      }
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
    const FileId now = IdOf(save);
    ASSERT_NE(now.inode, 0u);
    replaced += !(now == last);
    last = now;
  }
  for (const fs::directory_entry& e : fs::directory_iterator(data))
    EXPECT_EQ(e.path().string().find(".bad"), std::string::npos)
        << "a start-up found an unreadable file: " << e.path();
  // Without saves among the kills the loop would prove nothing.
  EXPECT_GE(replaced, kMinKillsAfterASave) << "too few kills landed after a save";
  EXPECT_GT(playCount, 0);
  std::printf("%d kills in %.1f s, %d of them after a new save; %lld runs recorded, best score %lld\n", kills,
              std::chrono::duration<double>(Clock::now() - loopStart).count(), replaced,
              static_cast<long long>(playCount), static_cast<long long>(topScore));
}

}  // namespace
}  // namespace rebound::testing
