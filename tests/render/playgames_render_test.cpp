// The desktop Play Games backend's screens in offscreen frames: the chooser's title sits in the
// middle, and an unlock's banner draws at the top of the window over the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/render/MeshRenderer.h"
#include "engine/render/gles/GlesRenderer.h"
#include "engine/services/desktop/DesktopPlayGames.h"
#include "engine/ui/Widgets.h"
#include "support/PresentationFixture.h"
#include "tests/render/InstallRenderer.h"

namespace rebound::testing {
namespace {

const std::string kJogger = "CgkI-render-jogger";

class PlayGamesRenderTest : public PresentationTest {
 protected:
  PlayGamesRenderTest() : renderer(InstallRenderer(ctx)) {
    // With both delays at zero, the waits for sign-in and for later requests need no simulated
    // delay to pass.
    ctx.settings.ApplyAssignment("games.signInDelay=0");
    ctx.settings.ApplyAssignment("games.requestDelay=0");
    GameObject* camera = ctx.world.CreateObject("Main Camera");
    camera->SetLocalPosition({0, 0, -10});
    camera->AddComponent<Camera>()->background = {0, 0, 0, 1};
    auto backend = std::make_unique<DesktopPlayGames>(
        ctx, PlayGamesCatalogue{{{kJogger, "Jogger"}}, "CgkI-render-top-score", "Top Score"});
    // The raw pointer is taken before the move below empties the unique_ptr. The services own the
    // backend from then on.
    games = backend.get();
    ctx.services.playGames = std::move(backend);
    games->Configure(true, false);
    // Empty means no answer yet, which keeps a refused sign-in apart from one still under way. The
    // callback refers to this local, so the frames must run before the constructor returns.
    std::optional<bool> ok;
    games->Authenticate([&](bool r) { ok = r; });
    // EXPECT is used because GoogleTest's ASSERT macros return from the function, which a
    // constructor does not allow. That is also why value_or stands in for a missing answer.
    EXPECT_TRUE(FramesUntil([&] { return ok.has_value(); }));
    EXPECT_TRUE(ok.value_or(false));
  }
  Image Frame() {
    renderer->Render();
    return renderer->ReadFrame();
  }
  // The leftmost and rightmost columns of `r` holding a pixel brighter than `level` in every
  // channel (white text on a dark panel); {-1, -1} when none does.
  static std::pair<int, int> InkColumns(const Image& img, const UiRect& r, int level = 200) {
    int left = -1, right = -1;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
        const uint8_t* p = img.At(x, y);
        if (p[0] > level && p[1] > level && p[2] > level) {
          // A left of -1 means nothing was found yet; taking the minimum straight away would keep
          // it at -1.
          left = left < 0 ? x : std::min(left, x);
          right = std::max(right, x);
        }
      }
    return {left, right};
  }
  GlesRenderer* const renderer;
  DesktopPlayGames* games = nullptr;
};

TEST_F(PlayGamesRenderTest, TheChoosersTitleIsCentred) {
  games->ShowSelectSavedGameUI({"Select slot to load ", 2, false, false}, nullptr);
  // The frames run until the title object exists, since its rectangle is read below.
  ASSERT_TRUE(FramesUntil([&] { return ctx.world.Find("gamesChooser/title") != nullptr; }));
  const Image img = Frame();
  const auto [left, right] = InkColumns(img, RectOf(ctx.world.Find("gamesChooser/title")));
  ASSERT_GE(left, 0) << "the title is drawn";
  // A few bright pixels near the middle could pass the centring check alone, so the ink must also
  // span most of a title's width.
  EXPECT_GT(right - left, 300) << "the whole title";
  // Dividing by 2.0 keeps the half pixel: on a canvas 720 wide, ink from 150 to 569 has its middle
  // at 359.5, within 2 of 360.
  EXPECT_NEAR((left + right) / 2.0, kCanvasWidth / 2.0, 2.0) << "ink from " << left << " to " << right;
}

TEST_F(PlayGamesRenderTest, AnUnlocksBannerDrawsAtTheTop) {
  std::optional<bool> ok;
  // The id must be the one in the fixture's catalogue, and 100 is the full progress that unlocks
  // it.
  games->ReportProgress(kJogger, 100, [&](bool r) { ok = r; });
  ASSERT_TRUE(FramesUntil([&] { return ok.has_value(); }));
  ASSERT_TRUE(*ok);
  GameObject* panel = ctx.world.Find("gamesBanner/panel");
  ASSERT_TRUE(panel);
  const UiRect r = RectOf(panel);
  const Image img = Frame();
  // The sample lies 20 pixels in from the panel's right edge at half its height. The darkest
  // channel must pass, so a strongly coloured pixel does not count as light.
  const uint8_t* inside = img.At(static_cast<int>(r.x + r.w - 20), static_cast<int>(r.y + r.h / 2));
  EXPECT_GT(std::min({inside[0], inside[1], inside[2]}), 220) << "the banner's light panel";
  // The camera clears to black, so 20 pixels under the panel the red channel must be close to 0.
  EXPECT_LT(img.At(static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y + r.h + 20))[0], 30)
      << "the game shows below it";
  const UiRect name = RectOf(ctx.world.Find("gamesBanner/panel/name"));
  // Each comparison below adds 0 or 1, so this counts the pixels in the name's rectangle whose red
  // channel is under 80.
  int dark = 0;  // dark text on the light panel
  for (int y = static_cast<int>(name.y); y < static_cast<int>(name.y + name.h); ++y)
    for (int x = static_cast<int>(name.x); x < static_cast<int>(name.x + name.w); ++x)
      dark += img.At(x, y)[0] < 80;
  EXPECT_GT(dark, 100) << "the achievement's name is drawn";
}

}  // namespace
}  // namespace rebound::testing
