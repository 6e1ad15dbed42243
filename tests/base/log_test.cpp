// The log's echo: colour markup as a terminal's colours on a terminal, as plain text elsewhere.
#include "engine/base/Log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace rebound {
namespace {

TEST(LogColourMarkup, ColoursOnATerminalAndPlainTextElsewhere) {
  struct Case {
    const char* markup;
    const char* terminal;
    const char* plain;
  };
  const Case cases[] = {
      {"no markup", "no markup", "no markup"},
      {"<color=red>Connection refused</color>", "\x1b[31mConnection refused\x1b[0m", "Connection refused"},
      {"<color=cyan>Could not get geo data: </color>HTTP 503",
       "\x1b[36mCould not get geo data: \x1b[0mHTTP 503", "Could not get geo data: HTTP 503"},
      {"0 :: <color=cyan> GA :: 70 </color> / 1 :: <color=cyan> FA :: 30 </color> / ",
       "0 :: \x1b[36m GA :: 70 \x1b[0m / 1 :: \x1b[36m FA :: 30 \x1b[0m / ",
       "0 ::  GA :: 70  / 1 ::  FA :: 30  / "},
      {"<color=#ff8000>hex</color>", "\x1b[38;2;255;128;0mhex\x1b[0m", "hex"},
      {"<color=\"green\">quoted</color>", "\x1b[32mquoted\x1b[0m", "quoted"},
      // Nested: closing the inner tag goes back to the outer colour.
      {"<color=red>a<color=blue>b</color>c</color>", "\x1b[31ma\x1b[34mb\x1b[0m\x1b[31mc\x1b[0m", "abc"},
      // A colour with no name the terminal knows: its text plain, its tags gone.
      {"<color=chartreuse>x</color>y", "x\x1b[0my", "xy"},
      {"<color=#zz0000>x</color>", "x\x1b[0m", "x"},
      // An unclosed tag: the colour ends with the line. A stray closing tag is dropped.
      {"<color=red>open", "\x1b[31mopen\x1b[0m", "open"},
      {"stray</color> end", "stray end", "stray end"},
      // Not colour markup: left as it was.
      {"a < b and <b>bold</b>", "a < b and <b>bold</b>", "a < b and <b>bold</b>"},
      {"<color=red", "<color=red", "<color=red"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RenderColourMarkup(c.markup, true), c.terminal) << c.markup;
    EXPECT_EQ(RenderColourMarkup(c.markup, false), c.plain) << c.markup;
  }
}

// What the log lines written by `write` put on stderr while stderr is `fd`, read from `readFrom`
// until `lines` lines have come (a terminal hands its output over a moment later), or a few
// seconds have passed without another byte.
std::string EchoInto(int fd, int readFrom, int lines, const std::function<void(Log&)>& write) {
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(fd, STDERR_FILENO);
  {
    Log log;  // asks whether stderr is a terminal at its first echo
    write(log);
    std::fflush(stderr);
  }
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string out;
  char buf[256];
  pollfd p{readFrom, POLLIN, 0};
  while (std::count(out.begin(), out.end(), '\n') < lines && ::poll(&p, 1, 5000) > 0) {
    const ssize_t n = ::read(readFrom, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

TEST(LogColourMarkup, TheEchoFollowsWhatStderrIs) {
  const auto write = [](Log& log) {
    log.Info("<color=red>Connection refused</color>");
    log.Warning("<color=cyan>late</color> answer");
  };
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const std::string piped = EchoInto(pipeFds[1], pipeFds[0], 2, write);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
  EXPECT_EQ(piped, "Connection refused\nwarning: late answer\n");

  int master = -1, slave = -1;
  termios raw{};
  cfmakeraw(&raw);  // no newline translation: the bytes as written
  ASSERT_EQ(::openpty(&master, &slave, nullptr, &raw, nullptr), 0);
  const std::string shown = EchoInto(slave, master, 2, write);
  ::close(slave);
  ::close(master);
  EXPECT_EQ(shown, "\x1b[31mConnection refused\x1b[0m\nwarning: \x1b[36mlate\x1b[0m answer\n");
}

}  // namespace
}  // namespace rebound
