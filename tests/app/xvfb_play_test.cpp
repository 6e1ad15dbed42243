// The game in a real window: a private X server (Xvfb, Mesa's software GL, OpenAL's null device),
// real X input through XTest, and the server's own screen read back with XGetImage. Nothing here
// reaches into the game: what it sees is what a player would see, and the trace file it reads is
// the one `--trace` writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildCommand.h"
#include "support/ReadAll.h"
#include "support/TempFolder.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace rebound::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A child process with its own environment additions; ended (TERM, then KILL) when it goes out
// of scope, so a failed assertion leaves no server or game behind.
class Child {
 public:
  Child(std::vector<std::string> argv, const std::vector<std::string>& extraEnv, const std::string& output,
        int keepFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      const bool overridden = std::any_of(extraEnv.begin(), extraEnv.end(), [&](const std::string& x) {
        return x.compare(0, name.size() + 1, name + "=") == 0;
      });
      if (!overridden) env.push_back(entry);
    }
    std::vector<char*> cenv;
    for (std::string& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    const int rc = ::posix_spawnp(&pid_, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 40; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(50ms);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  bool Running() {
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
  }

 private:
  pid_t pid_ = -1;
};

// Polls `done` until it holds or `limit` passes.
bool WaitFor(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return done();
}

struct Rgb {
  int r, g, b;
};

// The game's canvas (720 x 1280, letterboxed into the window) as the X server shows it.
class Screen {
 public:
  Screen(Display* d, Window w) : d_(d), w_(w) {
    XWindowAttributes a;
    XGetWindowAttributes(d_, w_, &a);
    Window child;
    XTranslateCoordinates(d_, w_, DefaultRootWindow(d_), 0, 0, &x_, &y_, &child);
    width_ = a.width;
    height_ = a.height;
    scale_ = std::min(width_ / 720.0, height_ / 1280.0);
    ox_ = (width_ - 720 * scale_) / 2;
    oy_ = (height_ - 1280 * scale_) / 2;
  }
  // The canvas point in root coordinates.
  std::pair<int, int> Root(int cx, int cy) const {
    return {x_ + static_cast<int>(ox_ + cx * scale_), y_ + static_cast<int>(oy_ + cy * scale_)};
  }
  // Reads the window's area of the root window: the screen itself, not the game's buffer.
  void Grab() {
    XImage* img = XGetImage(d_, DefaultRootWindow(d_), x_, y_, static_cast<unsigned>(width_),
                            static_cast<unsigned>(height_), AllPlanes, ZPixmap);
    if (!img) throw std::runtime_error("XGetImage failed");
    pixels_.assign(static_cast<size_t>(width_) * height_, {0, 0, 0});
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const unsigned long p = XGetPixel(img, x, y);
        pixels_[static_cast<size_t>(y) * width_ + x] = {static_cast<int>((p & img->red_mask) >> 16),
                                                        static_cast<int>((p & img->green_mask) >> 8),
                                                        static_cast<int>(p & img->blue_mask)};
      }
    XDestroyImage(img);
  }
  // The last grab as a PPM, to look at when a check fails.
  void Save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width_ << " " << height_ << "\n255\n";
    for (const Rgb& p : pixels_)
      out.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
  }
  Rgb At(int cx, int cy) const {
    const int x = std::clamp(static_cast<int>(ox_ + cx * scale_), 0, width_ - 1);
    const int y = std::clamp(static_cast<int>(oy_ + cy * scale_), 0, height_ - 1);
    return pixels_[static_cast<size_t>(y) * width_ + x];
  }
  // How many canvas points of a grid over the rectangle pass `test`.
  int Count(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& test) const {
    int n = 0;
    for (int y = y0; y < y1; y += 4)
      for (int x = x0; x < x1; x += 4) n += test(At(x, y)) ? 1 : 0;
    return n;
  }
  // The rectangle's pixels, to tell two grabs apart.
  std::vector<int> Region(int x0, int y0, int x1, int y1) const {
    std::vector<int> out;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2) {
        const Rgb p = At(x, y);
        out.push_back(p.r + p.g + p.b);
      }
    return out;
  }

 private:
  Display* d_;
  Window w_;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  double scale_ = 1, ox_ = 0, oy_ = 0;
  std::vector<Rgb> pixels_;
};

bool White(Rgb p) { return p.r > 215 && p.g > 215 && p.b > 215; }
bool Pink(Rgb p) { return p.r > 200 && p.g < 140 && p.b > 70 && p.b < 170; }

// The places on the canvas (720 x 1280) where each screen draws what it is known by.
constexpr int kPlayX = 360, kPlayY = 580;    // the title's start button
constexpr int kPlayPinkX = 300;              // on its pink, left of its white triangle
constexpr int kFieldX = 360, kFieldY = 900;  // open playfield during a run: a tap, not a click
struct Box {
  int x0, y0, x1, y1;
};
constexpr Box kTitleText{60, 220, 660, 300};      // "REBOUND"
constexpr Box kRunScore{240, 180, 480, 320};      // the running score's digits
constexpr Box kGameOverText{100, 290, 620, 370};  // "GAME OVER"
constexpr int kRetryX = 120, kRetryY = 960;       // the score board's retry button, beside its arrow

std::string Property(Display* d, Window w, const char* name, Atom type) {
  Atom actual;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 20, False, type, &actual, &format, &count,
                         &after, &data) == Success &&
      data) {
    out.assign(reinterpret_cast<char*>(data), count * (format == 32 ? sizeof(long) : format / 8));
    XFree(data);
  }
  return out;
}

// The mapped top-level window whose title is `title`, searched through the whole tree (no window
// manager runs on this server, so there is no client list to ask).
Window FindWindow(Display* d, Window under, const std::string& title) {
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, under, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    XWindowAttributes a;
    char* name = nullptr;
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
        XFetchName(d, children[i], &name) && name) {
      if (title == name) found = children[i];
      XFree(name);
    }
    if (!found) found = FindWindow(d, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

class XvfbPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server picks a free display and writes its number to fd 3 once it accepts clients.
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    xvfb_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24",
                                           "-nolisten", "tcp", "-noreset"},
                  std::vector<std::string>{}, (folder.path() / "xvfb.txt").string(), fds[1]);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb gave no display: "
                                 << ReadAll((folder.path() / "xvfb.txt").string());
    display_ = ":" + number;
    d_ = XOpenDisplay(display_.c_str());
    ASSERT_NE(d_, nullptr) << display_;
    int ev, er, major, minor;
    ASSERT_TRUE(XTestQueryExtension(d_, &ev, &er, &major, &minor)) << "the server has no XTest";
  }
  void TearDown() override {
    if (d_) XCloseDisplay(d_);
  }

  void StartGame() {
    std::vector<std::string> argv = ChildCommand(REBOUND_APP_BINARY);
    argv.insert(argv.end(),
                {"--seed", "3", "--data-dir", (folder.path() / "data").string(), "--trace", trace()});
    game_.emplace(
        std::move(argv),
        std::vector<std::string>{"DISPLAY=" + display_, "ALSOFT_DRIVERS=null", "LIBGL_ALWAYS_SOFTWARE=1",
                                 // the software rasteriser would take every core from the tests beside it
                                 "LP_NUM_THREADS=2", "SDL_VIDEODRIVER=x11",
                                 "XDG_CONFIG_HOME=" + (folder.path() / "config").string()},
        output());
  }
  std::string trace() const { return (folder.path() / "trace.jsonl").string(); }
  std::string output() const { return (folder.path() / "game.txt").string(); }
  bool TraceHas(const std::string& text) const { return TraceCount(text) > 0; }
  int TraceCount(const std::string& text) const {
    const std::string all = ReadAll(trace());
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }
  std::vector<int> Scores() const {
    std::vector<int> out;
    std::istringstream in(ReadAll(trace()));
    const std::string key = "\"event\":\"score\",\"score\":";
    for (std::string line; std::getline(in, line);)
      if (const size_t at = line.find(key); at != std::string::npos)
        out.push_back(std::stoi(line.substr(at + key.size())));
    return out;
  }
  std::string Diagnostics() const {
    if (screen_) screen_->Save("xvfb_play_test-screen.ppm");
    return "\n(the last grab: xvfb_play_test-screen.ppm)\n--- game output:\n" + ReadAll(output()) +
           "\n--- trace:\n" + ReadAll(trace());
  }

  // A press and release of the left button at a canvas point, as a finger's tap.
  void TapAt(const Screen& s, int cx, int cy) {
    const auto [x, y] = s.Root(cx, cy);
    XTestFakeMotionEvent(d_, DefaultScreen(d_), x, y, CurrentTime);
    XTestFakeButtonEvent(d_, 1, True, CurrentTime);
    XFlush(d_);
    std::this_thread::sleep_for(60ms);
    XTestFakeButtonEvent(d_, 1, False, CurrentTime);
    XFlush(d_);
  }
  void PressKey(KeySym key) {
    const KeyCode code = XKeysymToKeycode(d_, key);
    XTestFakeKeyEvent(d_, code, True, CurrentTime);
    XFlush(d_);
    std::this_thread::sleep_for(60ms);
    XTestFakeKeyEvent(d_, code, False, CurrentTime);
    XFlush(d_);
  }

  TempFolder folder{"rebound-window"};
  std::optional<Child> xvfb_;
  std::optional<Child> game_;
  std::optional<Screen> screen_;
  std::string display_;
  Display* d_ = nullptr;
};

TEST_F(XvfbPlayTest, TitleRunAndScoreBoardInARealWindow) {
  StartGame();
  Window w = 0;
  ASSERT_TRUE(WaitFor(20s, [&] { return (w = FindWindow(d_, DefaultRootWindow(d_), "Rebound")) != 0; }))
      << "no window titled Rebound" << Diagnostics();

  // The window's own name and its icon, as a desktop's task bar reads them.
  EXPECT_EQ(Property(d_, w, "_NET_WM_NAME", XInternAtom(d_, "UTF8_STRING", False)), "Rebound");
  const std::string icon = Property(d_, w, "_NET_WM_ICON", XA_CARDINAL);
  ASSERT_GE(icon.size(), 3 * sizeof(long)) << "the window has no icon";
  const auto* words = reinterpret_cast<const long*>(icon.data());
  const long iw = words[0], ih = words[1];
  ASSERT_GT(iw, 0);
  ASSERT_GT(ih, 0);
  ASSERT_EQ(icon.size() / sizeof(long), static_cast<size_t>(2 + iw * ih));
  EXPECT_GT(std::count_if(words + 2, words + 2 + iw * ih, [&](long px) { return px != words[2]; }),
            iw * ih / 4)
      << "the icon is one flat colour";

  // The boot scene takes its seconds; then the title: the start button and the name.
  ASSERT_TRUE(WaitFor(25s, [&] { return TraceHas("\"event\":\"scene\",\"name\":\"Main\""); }))
      << "the title never opened" << Diagnostics();
  // The boot asks for full screen. No window manager runs here to make the window fill the
  // screen, though SDL takes it as done: the window keeps its size and must still show the whole
  // letterboxed picture. F11 then takes the window out of full screen, as a player would, and the
  // picture stays whole.
  screen_.emplace(d_, w);
  const auto titleShows = [&] {
    screen_->Grab();
    return Pink(screen_->At(kPlayPinkX, kPlayY)) &&
           screen_->Count(kTitleText.x0, kTitleText.y0, kTitleText.x1, kTitleText.y1, White) > 40;
  };
  ASSERT_TRUE(WaitFor(5s, titleShows))
      << "the title screen is not on the screen in full screen" << Diagnostics();
  {
    const auto [x, y] = screen_->Root(360, 640);  // the key goes to the window under the pointer
    XTestFakeMotionEvent(d_, DefaultScreen(d_), x, y, CurrentTime);
    PressKey(XK_F11);
  }
  screen_.emplace(d_, w);
  Screen& screen = *screen_;
  ASSERT_TRUE(WaitFor(5s, titleShows))
      << "the title screen is not on the screen out of full screen" << Diagnostics();

  // The start button, clicked with the pointer. The game runs on the real clock, so a run may
  // meet a block before it scores: then the score board's retry button starts another, a few
  // times, until the score has gone up on the screen in a run.
  const std::string toPlay = "\"event\":\"mode\",\"to\":\"GamePlay\"";
  const std::string over = "\"event\":\"gameover\"";
  const Box& digits = kRunScore;
  const auto boardShows = [&] {
    screen.Grab();
    return Pink(screen.At(kRetryX, kRetryY)) &&
           screen.Count(kGameOverText.x0, kGameOverText.y0, kGameOverText.x1, kGameOverText.y1, Pink) > 20;
  };
  bool scoredOnScreen = false;
  int ends = 0;  // score boards before the current run
  for (int run = 0; run < 4 && !scoredOnScreen; ++run) {
    const int runs = TraceCount(toPlay);
    ends = TraceCount(over);
    if (run == 0)
      TapAt(screen, kPlayX, kPlayY);
    else
      TapAt(screen, kRetryX, kRetryY);
    ASSERT_TRUE(WaitFor(5s, [&] { return TraceCount(toPlay) > runs; }))
        << (run == 0 ? "the start button" : "the retry button") << " did not start a run" << Diagnostics();
    std::this_thread::sleep_for(300ms);
    screen.Grab();
    const std::vector<int> atStart = screen.Region(digits.x0, digits.y0, digits.x1, digits.y1);
    const bool startDigits = screen.Count(digits.x0, digits.y0, digits.x1, digits.y1, White) > 5;
    const size_t scored = Scores().size();
    // Taps keep the ball bouncing while the dropped blocks score.
    for (int i = 0; i < 60 && TraceCount(over) == ends && !scoredOnScreen; ++i) {
      if (i % 5 == 0) TapAt(screen, kFieldX, kFieldY);
      std::this_thread::sleep_for(100ms);
      if (Scores().size() == scored) continue;
      std::this_thread::sleep_for(150ms);  // the frame with the new label reaches the screen
      screen.Grab();
      if (TraceCount(over) != ends) break;  // the board may be what was grabbed
      EXPECT_TRUE(startDigits) << "no score where the running score is drawn" << Diagnostics();
      EXPECT_GT(screen.Count(digits.x0, digits.y0, digits.x1, digits.y1, White), 5)
          << "no score where the running score is drawn" << Diagnostics();
      EXPECT_NE(screen.Region(digits.x0, digits.y0, digits.x1, digits.y1), atStart)
          << "the score went up and its label did not change on the screen" << Diagnostics();
      scoredOnScreen = true;
    }
    if (!scoredOnScreen) {
      ASSERT_TRUE(WaitFor(25s, [&] { return TraceCount(over) > ends; }))
          << "the run never ended" << Diagnostics();
      ASSERT_TRUE(WaitFor(5s, boardShows)) << "the score board is not on the screen" << Diagnostics();
    }
  }
  ASSERT_TRUE(scoredOnScreen) << "no run scored before it ended" << Diagnostics();
  const std::vector<int> scores = Scores();
  EXPECT_GT(scores.back(), 0);

  // No more taps: the ball falls, and the score board comes up.
  ASSERT_TRUE(WaitFor(25s, [&] { return TraceCount(over) > ends; }))
      << "the run never ended" << Diagnostics();
  ASSERT_TRUE(WaitFor(5s, boardShows)) << "the score board is not on the screen" << Diagnostics();

  // Escape on the score board goes back to the title.
  const std::string toTitle = "\"event\":\"mode\",\"to\":\"Main\"";
  const int titles = TraceCount(toTitle);
  PressKey(XK_Escape);
  ASSERT_TRUE(WaitFor(5s, [&] { return TraceCount(toTitle) > titles; }))
      << "Escape did not leave the score board" << Diagnostics();
  EXPECT_TRUE(WaitFor(5s, titleShows)) << "the title did not come back" << Diagnostics();
  EXPECT_TRUE(game_->Running()) << Diagnostics();
}

}  // namespace
}  // namespace rebound::testing
