// Start-up of the built game as a whole process, beside its floors, each the median of paired
// runs taken in one go:
//   headless   `rebound --headless --frames 1`        against an empty C++ program;
//   screenshot `... --frames 1 --screenshot F.png`    against an SDL2 + GLES context that clears
//                                                      and reads back 720 x 1280;
// with the peak resident memory of each (getrusage of the child) and the shared libraries a
// headless start loads (LD_DEBUG=files), which should hold no window, GL, sound or network library.
//   build/release/bench/startup_bench [--runs N]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  double seconds = 0;
  long peakKb = 0;
};

// Runs argv with extra environment entries; stdout and stderr go to `output` (or /dev/null).
Run Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
          const std::string& output = "/dev/null") {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  envStore.insert(envStore.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    std::perror(argv[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peakKb = usage.ru_maxrss;
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (see %s)\n", argv[0], output.c_str());
    std::exit(1);
  }
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Pair {
  std::vector<double> game, floor;
  long gamePeak = 0, floorPeak = 0;
};

void Report(const char* what, const Pair& p) {
  const double g = Median(p.game), f = Median(p.floor);
  std::printf("%-10s game %7.1f ms %6.1f MB   floor %7.1f ms %6.1f MB   ratio %.2fx\n", what, g * 1e3,
              static_cast<double>(p.gamePeak) / 1024, f * 1e3, static_cast<double>(p.floorPeak) / 1024,
              g / f);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 15;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("rebound-startup-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(work);
  const std::string data = (work / "data").string();
  const std::string shot = (work / "shot.png").string();
  const std::vector<std::string> headless = {REBOUND_APP_BINARY, "--headless", "--data-dir", data,
                                             "--seed",           "1",          "--frames",   "1"};
  std::vector<std::string> screenshot = headless;
  screenshot.insert(screenshot.end(), {"--screenshot", shot});
  const std::vector<std::string> env = {"REBOUND_ASSETS=" REBOUND_ASSETS_DIR,
                                        "REBOUND_GENERATED_ASSETS=" REBOUND_GENERATED_ASSETS_DIR};
  Spawn(headless, env);  // the first start makes the data folder; every measured one finds it

  Pair start, frame;
  for (int i = 0; i < runs; ++i) {
    Run r = Spawn(headless, env);
    start.game.push_back(r.seconds);
    start.gamePeak = std::max(start.gamePeak, r.peakKb);
    r = Spawn({REBOUND_EMPTY_MAIN});
    start.floor.push_back(r.seconds);
    start.floorPeak = std::max(start.floorPeak, r.peakKb);
    r = Spawn(screenshot, env);
    frame.game.push_back(r.seconds);
    frame.gamePeak = std::max(frame.gamePeak, r.peakKb);
    r = Spawn({REBOUND_GL_FLOOR});
    frame.floor.push_back(r.seconds);
    frame.floorPeak = std::max(frame.floorPeak, r.peakKb);
  }
  Report("headless", start);
  Report("screenshot", frame);

  // The libraries a headless start opens, whether linked or loaded later.
  const std::string log = (work / "ld.log").string();
  Spawn(headless, {env[0], env[1], "LD_DEBUG=files"}, log);
  std::ifstream in(log);
  std::string line;
  std::vector<std::string> libs;
  while (std::getline(in, line))
    if (const size_t at = line.find("file="); at != std::string::npos &&
                                              line.find("[0];  needed") == std::string::npos &&
                                              line.find("generating link map") != std::string::npos) {
      std::string name = line.substr(at + 5);
      name = name.substr(0, name.find(' '));
      libs.push_back(name);
    }
  std::printf("headless loads %zu shared libraries:", libs.size());
  for (const std::string& l : libs) std::printf(" %s", l.c_str());
  std::printf("\n");
  std::filesystem::remove_all(work);
  return 0;
}
