// The desktop toast through the frame loop: how long a text stays up, the queue behind it, what
// survives a change of scene, and the cap on waiting texts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/services/desktop/DesktopToast.h"
#include "engine/ui/Widgets.h"
#include "support/Session.h"

namespace rebound::testing {
namespace {

class ToastOverlayTest : public EngineTest {
 protected:
  GameObject* Root() const { return ctx.world.Find("Toast"); }  // active objects only
  // The label's text while the overlay is up, or nullptr.
  const std::string* OnScreen() const {
    GameObject* root = Root();
    if (!root) return nullptr;
    GameObject* label = root->Find("panel/label");
    return label && label->activeInHierarchy() ? &label->GetComponent<Label>()->text : nullptr;
  }
  // Runs `frames` frames and returns what was on screen, as runs of (text, frames shown).
  std::vector<std::pair<std::string, int>> Watch(int frames) {
    std::vector<std::pair<std::string, int>> runs;
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      const std::string* t = OnScreen();
      const std::string text = t ? *t : "<none>";
      if (runs.empty() || runs.back().first != text)
        runs.emplace_back(text, 1);
      else
        ++runs.back().second;
    }
    return runs;
  }
  DesktopToast toast{ctx.world};
};

TEST_F(ToastOverlayTest, ATextShowsNearTheBottomForTwoSecondsOfGameTime) {
  EXPECT_EQ(Root(), nullptr);
  toast.Show("Not Loggied In");
  ASSERT_NE(OnScreen(), nullptr);
  EXPECT_EQ(*OnScreen(), "Not Loggied In");
  const UiRect panel = RectOf(Root()->Find("panel"));
  EXPECT_GT(panel.y, kCanvasHeight * 0.75f) << "in the bottom quarter";
  EXPECT_LE(panel.y + panel.h, kCanvasHeight - 100) << "above the banner";
  EXPECT_NEAR(panel.x + panel.w / 2, kCanvasWidth / 2, 0.5f);

  // 60 frames a second: up for 2 s (119 frames after the one it was shown in), then gone.
  EXPECT_EQ(Watch(150), (std::vector<std::pair<std::string, int>>{{"Not Loggied In", 119}, {"<none>", 31}}));
  EXPECT_EQ(Root(), nullptr) << "the overlay is inactive while idle";
}

TEST_F(ToastOverlayTest, TextsShownTogetherQueueAndEachGetsItsFullTime) {
  toast.Show("Login Failed !");
  toast.Show("");  // an empty text is an empty toast, not nothing
  Frames(30);
  toast.Show("Network Connection Fail !");
  EXPECT_EQ(Watch(400),
            (std::vector<std::pair<std::string, int>>{
                {"Login Failed !", 89}, {"", 120}, {"Network Connection Fail !", 120}, {"<none>", 71}}));
  // A text after the queue has run dry shows at once.
  toast.Show("again");
  ASSERT_NE(OnScreen(), nullptr);
  EXPECT_EQ(*OnScreen(), "again");
}

TEST_F(ToastOverlayTest, TheOverlaySurvivesASceneChangeAndComesBackAfterTheWorldIsCleared) {
  toast.Show("one");
  ctx.world.DestroySceneObjects();
  Frames(1);
  ASSERT_NE(OnScreen(), nullptr);
  EXPECT_EQ(*OnScreen(), "one");

  ctx.world.DestroyAll();
  Frames(1);
  EXPECT_EQ(Root(), nullptr);
  toast.Show("two");
  ASSERT_NE(OnScreen(), nullptr);
  EXPECT_EQ(*OnScreen(), "two");
}

TEST_F(ToastOverlayTest, BeyondTheQueueLimitATextIsDroppedWithAWarning) {
  for (size_t i = 0; i <= kToastQueueLimit + 1; ++i) toast.Show("t" + std::to_string(i));
  EXPECT_TRUE(LogHas("toast dropped"));
  std::vector<std::string> shown;
  for (const auto& [text, frames] : Watch(120 * static_cast<int>(kToastQueueLimit + 2)))
    if (text != "<none>") shown.push_back(text);
  ASSERT_EQ(shown.size(), kToastQueueLimit + 1);  // the one on screen and those waiting
  EXPECT_EQ(shown.front(), "t0");
  EXPECT_EQ(shown.back(), "t" + std::to_string(kToastQueueLimit));
}

}  // namespace
}  // namespace rebound::testing
