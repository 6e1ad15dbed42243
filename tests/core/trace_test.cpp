// The trace's sink and hash as the frame loop and the replays rely on them: a sink that stops
// taking lines ends the run at that frame with its error, and the hash a recording compares by is
// the same whether the lines went to a file or nowhere.
#include <sstream>
#include <streambuf>
#include <string>

#include "engine/core/Behaviour.h"
#include "support/Session.h"

namespace rebound {
namespace {

using testing::EngineTest;

// Takes `room` bytes, then fails every write, as a disk that fills up.
class FillingBuffer : public std::streambuf {
 public:
  explicit FillingBuffer(size_t room) : room_(room) {}

 protected:
  int_type overflow(int_type c) override {
    if (room_ == 0) return traits_type::eof();
    --room_;
    return c;
  }

 private:
  size_t room_;
};

struct EmitsEachFrame : Behaviour {
  void Update() override { world().context().trace.Emit("tick").Int("n", ++n); }
  int n = 0;
};

using TraceTest = EngineTest;

TEST_F(TraceTest, ASinkThatStopsTakingLinesEndsTheFrameItFailedInWithItsError) {
  FillingBuffer disk(200);  // a few lines
  std::ostream out(&disk);
  ctx.trace.OpenStream(&out);
  ctx.world.CreateObject("ticker")->AddComponent<EmitsEachFrame>();
  int frames = 0;
  try {
    for (; frames < 100; ++frames) engine.Frame();
    ADD_FAILURE() << "the run went on past a sink that took nothing";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write the trace");
  }
  EXPECT_GT(frames, 0);
  EXPECT_LT(frames, 10) << "it stopped at the frame whose line did not fit";
  EXPECT_EQ(ctx.trace.error(), "cannot write the trace");
}

TEST_F(TraceTest, TheHashIsTheLinesWhetherASinkTookThemOrNot) {
  const auto run = [](std::ostream* sink, int skipAt) {
    testing::Session s;
    s.ctx.trace.Close();
    if (sink) s.ctx.trace.OpenStream(sink);
    s.ctx.trace.StartHash();
    for (int i = 0; i < 5; ++i) {
      s.engine.Frame();
      if (i != skipAt) s.ctx.trace.Emit("tick").Int("n", i);
    }
    return s.ctx.trace.hash();
  };
  std::ostringstream file;
  EXPECT_EQ(run(&file, -1), run(nullptr, -1));
  EXPECT_NE(run(nullptr, -1), run(nullptr, 3)) << "a missing line changes it";
  EXPECT_NE(file.str(), "");
}

}  // namespace
}  // namespace rebound
