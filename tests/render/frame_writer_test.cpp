// The frame writer's pictures, driven by the frame loop: every Nth frame saved, numbered by
// picture, and after the first picture no frame-sized buffer made again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/FrameWriter.h"
#include "render/LargeAllocations.h"
#include "support/PresentationFixture.h"
#include "support/TempFolder.h"
#include "tests/render/InstallRenderer.h"

namespace rebound::testing {
namespace {

class FrameWriterTest : public PresentationTest {
 protected:
  FrameWriterTest() {
    auto renderer = GlesRenderer::Create(ctx, Offscreen());
    renderer->SetDrawEachFrame(false);
    auto frames = std::make_unique<app::FramesThenRenderer>();
    frames->writer = std::make_unique<app::FrameWriter>(*renderer, folder.string(), 3);
    frames->screen = std::move(renderer);
    ctx.renderer = std::move(frames);
    game::StartGame(ctx, game::FirstScene::Main);
  }
  int Pictures() const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) n += e.is_regular_file();
    return n;
  }
  const TempFolder folder{"rebound-frame-writer"};
};

TEST_F(FrameWriterTest, EveryThirdFrameIsAPictureAndOnlyTheFirstMakesItsBuffers) {
  Frames(1);  // the first picture: its buffers are made here
  ASSERT_EQ(Pictures(), 1);
  const uint64_t before = LargeAllocations();
  Frames(12);  // frames 1 to 12: pictures at 3, 6, 9 and 12
  EXPECT_EQ(Pictures(), 5);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "frame-00004.png"));
  EXPECT_EQ(LargeAllocations() - before, 0u) << "a picture after the first reused the first's buffers";
}

}  // namespace
}  // namespace rebound::testing
