// The built game against its data folder: one copy per folder, and files that are not what they
// claim (a FIFO, a 1 GB sparse file, a link to the zero device, a folder) wherever it reads one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "engine/platform/Files.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "tests/app/AppProcess.h"

namespace rebound::testing {
namespace {

namespace fs = std::filesystem;

class AppFilesTest : public ::testing::Test {
 protected:
  AppResult Run(const std::vector<std::string>& args) {
    return RunApp(args, config.string(), scratch.string());
  }
  std::vector<std::string> Play(const std::string& frames = "5") {
    return {"--headless", "--frames", frames, "--seed", "1", "--log", "--data-dir", data};
  }

  TempFolder scratch{"rebound-app-scratch"};
  TempFolder config{"rebound-app-config"};
  const std::string data = (scratch.path() / "data").string();
};

TEST_F(AppFilesTest, ASecondCopyOnOneDataFolderIsRefusedAndTheSaveCommandsAreNot) {
  ASSERT_EQ(Run(Play("1")).status, 0);  // lays the save down, and ends: its lock goes with it
  const std::string save = data + "/GameInfo.dat";
  {
    AppProcess first({"--headless", "--autoplay", "--seconds", "1000000", "--data-dir", data},
                     config.string(), scratch.string() + "/first.txt");
    ASSERT_TRUE(first.WaitForStderr("seed:")) << first.Stderr();  // printed once the folder is set up

    const AppResult second = Run(Play("1"));
    EXPECT_NE(second.status, 0);
    EXPECT_NE(second.err.find("the data folder " + data + " is in use"), std::string::npos) << second.err;
    const AppResult decode = Run({"save", "decode", save});
    EXPECT_EQ(decode.status, 0) << decode.err;
    EXPECT_NE(decode.out.find("\"TotalGamePlayCnt\""), std::string::npos);

    first.Kill();
    first.Wait();
  }
  const AppResult after = Run(Play("1"));  // a killed holder leaves no lock behind
  EXPECT_EQ(after.status, 0) << after.err;
}

enum class Hostile { Fifo, Sparse, ZeroLink, Folder };
constexpr const char* kHostileNames[] = {"Fifo", "Sparse", "ZeroLink", "Folder"};
// In test names and failures the kind's name, not its bytes.
void PrintTo(Hostile kind, std::ostream* os) { *os << kHostileNames[static_cast<int>(kind)]; }

void Make(Hostile kind, const std::string& path) {
  switch (kind) {
    case Hostile::Fifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
      break;
    case Hostile::Sparse: {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);  // 1 GB of holes: no disk used
      ::close(fd);
      break;
    }
    case Hostile::ZeroLink:
      fs::create_symlink("/dev/zero", path);
      break;
    case Hostile::Folder:
      fs::create_directory(path);
      break;
  }
}

// What the error says about each kind.
std::string Reason(Hostile kind) {
  switch (kind) {
    case Hostile::Fifo:
      return "not a regular file (a FIFO)";
    case Hostile::Sparse:
      return "too large";
    case Hostile::ZeroLink:
      return "not a regular file (a device)";
    case Hostile::Folder:
      return "not a regular file (a folder)";
  }
  return "";
}

class HostileFileTest : public AppFilesTest, public ::testing::WithParamInterface<Hostile> {};

// The save and the preferences: the start-up goes on as for a damaged file, the thing is kept aside
// under its ".bad" name, and the new save is a plain file that decodes.
TEST_P(HostileFileTest, InTheDataFolderItIsKeptAsideAndTheGamePlaysOn) {
  for (const char* name : {"GameInfo.dat", "prefs.json"}) {
    SCOPED_TRACE(name);
    fs::remove_all(data);
    CreateDirectories(data);
    const std::string path = data + "/" + name;
    Make(GetParam(), path);
    const AppResult r = Run(Play());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(path + ": " + Reason(GetParam())), std::string::npos) << r.err;
    std::error_code ec;
    EXPECT_TRUE(fs::exists(fs::symlink_status(path + ".bad", ec))) << "the hostile file was not kept aside";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path, ec)));
    const AppResult decode = Run({"save", "decode", data + "/GameInfo.dat"});
    EXPECT_EQ(decode.status, 0) << decode.err;
  }
}

// The user's settings, the input script and the save commands' input: a one-line error naming the
// file and a non-zero exit; the encode writes nothing.
TEST_P(HostileFileTest, FromTheSettingsFolderOrTheCommandLineItIsAClearError) {
  const std::string userSettings = (config.path() / "rebound" / "settings.json").string();
  const std::string named = (scratch.path() / "named").string();
  struct Case {
    std::string path;
    std::vector<std::string> args;
  };
  std::vector<std::string> script = Play();
  script.insert(script.end(), {"--script", named});
  const std::vector<Case> cases = {
      {userSettings, Play()},
      {named, script},
      {named, {"save", "decode", named}},
      {named, {"save", "encode", named, (scratch.path() / "out.dat").string()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " reading " + c.path);
    fs::remove_all(data);
    fs::remove_all(config.path() / "rebound");
    CreateDirectories(config.string() + "/rebound");
    Make(GetParam(), c.path);
    const AppResult r = Run(c.args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.path + ": " + Reason(GetParam())), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(scratch.path() / "out.dat"));
    std::error_code ec;
    fs::remove_all(c.path, ec);
  }
}

std::string KindName(const ::testing::TestParamInfo<Hostile>& p) {
  return kHostileNames[static_cast<int>(p.param)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileFileTest,
                         ::testing::Values(Hostile::Fifo, Hostile::Sparse, Hostile::ZeroLink,
                                           Hostile::Folder),
                         KindName);

// A PNG's width and height from its header, or {0, 0} when the file is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!in || !std::equal(kSignature, kSignature + 8, h)) return {0, 0};
  const auto be = [&](int at) {
    return uint32_t{h[at]} << 24 | uint32_t{h[at + 1]} << 16 | uint32_t{h[at + 2]} << 8 | uint32_t{h[at + 3]};
  };
  return {be(16), be(20)};
}

// Moving pictures: every Nth frame of a headless run, numbered without gaps, the boot scene's
// first frame and the title's later one told apart.
TEST_F(AppFilesTest, FramesDirKeepsEveryNthFrame) {
  const fs::path frames = scratch.path() / "frames";
  // The GL driver keeps allocations for the process's life: leak reports would be its own.
  const ScopedEnv noLeakCheck("ASAN_OPTIONS", "detect_leaks=0");
  // 12.5 s at 10 frames a second: frames 0, 20, ... 120, the last one on the title screen.
  const AppResult r = Run({"--headless", "--fps", "10", "--frames", "125", "--seed", "1", "--data-dir", data,
                           "--frames-dir", frames.string(), "--frames-every", "20"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(frames)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  const std::vector<std::string> expected = {"frame-00000.png", "frame-00001.png", "frame-00002.png",
                                             "frame-00003.png", "frame-00004.png", "frame-00005.png",
                                             "frame-00006.png"};
  EXPECT_EQ(names, expected);
  for (const std::string& n : names)
    EXPECT_EQ(PngSize(frames / n), (std::pair<uint32_t, uint32_t>{720, 1280})) << n;
  EXPECT_NE(ReadFile((frames / "frame-00000.png").string(), 1 << 24),
            ReadFile((frames / "frame-00006.png").string(), 1 << 24))
      << "the boot scene and the title came out as one picture";
}

// A folder that cannot be made: a one-line error naming the option, and the file in its way kept.
TEST_F(AppFilesTest, FramesDirThatIsAFileIsRefused) {
  const std::string file = (scratch.path() / "not-a-folder").string();
  WriteFileAtomic(file, "kept");
  const AppResult r =
      Run({"--headless", "--frames", "3", "--seed", "1", "--data-dir", data, "--frames-dir", file});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("rebound: --frames-dir: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(file, 100), "kept");
}

}  // namespace
}  // namespace rebound::testing
