// The game's toasts off Android: through the context's toast service, drawn by the desktop
// backend; on Android they take the Java path and never reach the service.
#include <memory>
#include <string>
#include <vector>

#include "engine/services/desktop/DesktopToast.h"
#include "engine/ui/Widgets.h"
#include "support/GameFixture.h"
#include "support/ToastRecorder.h"

namespace {

using game::testing::GameTest;

class GameToastTest : public GameTest {};

TEST_F(GameToastTest, AToastReachesTheServiceOnlyOffAndroid) {
  struct Case {
    const char* platform;
    std::vector<std::string> reached;
  };
  for (const Case& c : {Case{"LinuxPlayer", {"Not Loggied In", "Not Loggied In"}}, Case{"Android", {}}}) {
    SCOPED_TRACE(c.platform);
    auto recorder = std::make_unique<rebound::ToastRecorder>();
    const rebound::ToastRecorder& seen = *recorder;
    ctx.services.toast = std::move(recorder);
    ctx.device.platform = c.platform;
    const int traced = Count("toast");
    Click("button_achievement");  // signed out
    Click("button_leaderboard");
    EXPECT_EQ(seen.texts, c.reached);
    EXPECT_EQ(Count("toast"), traced + 2) << "traced on every platform";
  }
}

TEST_F(GameToastTest, OnDesktopTheTitleScreensToastShowsOverItAndGoes) {
  ctx.services.toast = std::make_unique<rebound::DesktopToast>(ctx.world);
  Click("button_leaderboard");
  rebound::GameObject* label = ctx.world.Find("Toast/panel/label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetComponent<rebound::Label>()->text, "Not Loggied In");
  Seconds(2.1);
  EXPECT_EQ(ctx.world.Find("Toast"), nullptr);
}

}  // namespace
