// The back key through the frame loop: a screen that takes it (Input.h) gets each press before
// any behaviour runs, the latest screen still alive first, and the game reads the press only
// when no such screen lives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "support/FrameInput.h"
#include "support/Session.h"

namespace rebound::testing {
namespace {

// Stands in for the game: counts the back presses it reads.
class BackReader : public Behaviour {
 public:
  void Update() override { presses += world().context().input.GetKeyDown(KeyCode::Escape); }
  int presses = 0;
};

class BackKeyTest : public EngineTest {
 protected:
  BackKeyTest() : game(ctx.world.CreateObject("game")->AddComponent<BackReader>()) {}
  void Back() {
    FrameWithInput(engine, [](Input& in) { in.PressBack(); });
  }
  // A screen that closes itself on the back key, as a service's screen does.
  GameObject* Screen(const std::string& name) {
    GameObject* screen = ctx.world.CreateObject(name);
    ctx.input.TakeBackWhile(screen, [this, name, ref = Ref<GameObject>(screen)] {
      taken.push_back(name);
      if (GameObject* go = ref.Get()) ctx.world.Destroy(go);
    });
    return screen;
  }
  BackReader* game;
  std::vector<std::string> taken;
};

TEST_F(BackKeyTest, EachPressClosesTheLatestLivingScreenAndOnlyThenReachesTheGame) {
  Back();
  EXPECT_EQ(game->presses, 1) << "no screen: the game reads the press";

  Screen("first");
  GameObject* second = Screen("second");
  Screen("third");
  ctx.world.Destroy(second);  // closed by its own control, not by the key
  Frames(1);
  Back();
  Back();
  EXPECT_EQ(taken, (std::vector<std::string>{"third", "first"}));
  EXPECT_EQ(game->presses, 1) << "the presses the screens took never reach the game";
  Back();
  EXPECT_EQ(taken.size(), 2u);
  EXPECT_EQ(game->presses, 2) << "every screen is gone: the game reads the press again";
}

TEST_F(BackKeyTest, AScreenTakesNoFrameWithoutAPress) {
  Screen("screen");
  Frames(3);
  EXPECT_TRUE(taken.empty());
  EXPECT_TRUE(ctx.world.Find("screen"));
  EXPECT_EQ(game->presses, 0);
}

}  // namespace
}  // namespace rebound::testing
