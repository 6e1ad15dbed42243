// Offscreen frames read back at known places: the playfield, the UI over it, queue order, the
// PNG output, and the title screen of the real game; taps through the window's own input.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>

#include "engine/input/Script.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gles/GlesRenderer.h"
#include "engine/services/desktop/DesktopToast.h"
#include "engine/services/desktop/HouseAds.h"
#include "engine/ui/Widgets.h"
#include "game/GameApp.h"
#include "game/boot/LoadingScreenManager.h"
#include "game/core/GameManager.h"
#include "game/data/DataManager.h"
#include "game/gameplay/PlayerController.h"
#include "game/ui/UIManager.h"
#include "support/PresentationFixture.h"
#include "support/TempFolder.h"
#include "tests/render/InstallRenderer.h"

namespace rebound::testing {
namespace {

class RenderTest : public PresentationTest {
 protected:
  RenderTest() : renderer(InstallRenderer(ctx)) {}
  static bool Near(const uint8_t* px, Color c, int tol = 6) {
    auto ch = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    return std::abs(px[0] - ch(c.r)) <= tol && std::abs(px[1] - ch(c.g)) <= tol &&
           std::abs(px[2] - ch(c.b)) <= tol;
  }
  GameObject* AddCamera(Color background) {
    GameObject* go = ctx.world.CreateObject("Main Camera");
    go->SetLocalPosition({0, 0, -10});
    go->AddComponent<Camera>()->background = background;
    return go;
  }
  MeshRenderer* AddMesh(const std::string& name, MeshKind kind, Vec3 pos, Vec3 scale, Color c,
                        int queue = 2000) {
    GameObject* go = ctx.world.CreateObject(name);
    go->SetLocalPosition(pos);
    go->SetLocalScale(scale);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = kind;
    Material* m = r->material();
    m->color = c;
    m->unlit = true;
    m->renderQueue = queue;
    m->transparent = queue >= 3000;
    return r;
  }
  GameObject* AddSprite(Color c, float x, float y, float w, float h) {
    GameObject* go = ctx.world.CreateObject("sprite");
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 1};  // top-left corner
    rt->pivot = {0, 1};
    rt->sizeDelta = {w, h};
    go->SetLocalPosition({x, -y, 0});
    go->AddComponent<Sprite>()->color = c;
    return go;
  }
  Image Frame() {
    renderer->Render();
    return renderer->ReadFrame();
  }
  // The real game, a run just started from its title screen.
  game::GameManager* StartRun() {
    game::StartGame(ctx, game::FirstScene::Main);
    Frames(5);
    game::GameManager* gm = game::GameManager::Instance();
    gm->Touch_GameStart();
    Frames(2);
    return gm;
  }
  GlesRenderer* const renderer;
};

constexpr Color kBackground{0.1f, 0.2f, 0.3f, 1};
constexpr Color kRed{0.9f, 0.1f, 0.1f, 1};
constexpr Color kBlue{0.1f, 0.3f, 0.95f, 1};

TEST_F(RenderTest, PlayfieldAndUiDrawWhereExpected) {
  struct Case {
    const char* name;
    bool withBox, withSprite;
  };
  for (const Case c :
       {Case{"both", true, true}, Case{"no playfield", false, true}, Case{"no UI", true, false}}) {
    SCOPED_TRACE(c.name);
    ctx.world.DestroyAll();
    ctx.world.Reclaim();
    AddCamera(kBackground);
    if (c.withBox) AddMesh("box", MeshKind::Box, {0, 0, 0}, {3, 3, 3}, kRed);
    if (c.withSprite) AddSprite(kBlue, 20, 20, 100, 100);
    const Image img = Frame();
    ASSERT_EQ(img.width, 720);
    ASSERT_EQ(img.height, 1280);
    EXPECT_EQ(Near(img.At(360, 640), kRed), c.withBox);
    EXPECT_EQ(Near(img.At(360, 640), kBackground), !c.withBox);
    EXPECT_EQ(Near(img.At(70, 70), kBlue), c.withSprite);
    EXPECT_EQ(Near(img.At(70, 70), kBackground), !c.withSprite);
    EXPECT_TRUE(Near(img.At(360, 1200), kBackground));
  }
}

// A sphere small on screen is drawn with fewer triangles, its outline within a pixel of the full
// mesh's: the same sphere blended (alpha 1, so the same pixels) keeps the full mesh, and each
// pixel one of them covers whole the other covers at least in part.
TEST_F(RenderTest, ASmallSphereTakesFewerTrianglesAndKeepsItsOutline) {
  AddCamera({0, 0, 0, 1});
  MeshRenderer* sphere = AddMesh("sphere", MeshKind::Sphere, {0.3f, -0.2f, 0}, {1, 1, 1}, {1, 1, 1, 1});
  struct Drawn {
    Image image;
    uint64_t triangles;
  };
  auto draw = [&](float scale, bool blended) {
    sphere->gameObject()->SetLocalScale({scale, scale, scale});
    sphere->material()->transparent = blended;
    Frames(1);
    return Drawn{renderer->ReadFrame(), renderer->trianglesDrawn()};
  };
  const Drawn big = draw(1, false), bigFull = draw(1, true);
  EXPECT_EQ(big.triangles, bigFull.triangles) << "a big sphere (55 pixels round) is drawn whole";
  struct Case {
    float scale, share;  // of the triangles of the full mesh, at most
  };
  for (const Case c :
       {Case{0.05f, 0.1f}, Case{0.1f, 0.25f}, Case{0.2f, 0.25f}, Case{0.35f, 0.6f}, Case{0.6f, 0.6f}}) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale);
    const Drawn small = draw(c.scale, false), full = draw(c.scale, true);
    EXPECT_EQ(full.triangles, bigFull.triangles);
    EXPECT_LE(static_cast<float>(small.triangles), c.share * static_cast<float>(full.triangles));
    int covered = 0, far = 0;
    for (int y = 0; y < small.image.height; ++y)
      for (int x = 0; x < small.image.width; ++x) {
        const int a = small.image.At(x, y)[0], b = full.image.At(x, y)[0];
        covered += a > 250;
        far += (a > 250 && b == 0) || (b > 250 && a == 0);
      }
    EXPECT_GT(covered, 4) << "the sphere is drawn";
    EXPECT_EQ(far, 0) << "no pixel is whole in one outline and outside the other";
  }
}

// The renderer skips the far side of closed opaque meshes: what it keeps must still hide a marker
// inside them, turned or mirrored; a quad has no inside and covers what is behind it from either side.
TEST_F(RenderTest, OpaqueMeshesHideWhatIsBehindTheirNearSide) {
  struct Case {
    const char* name;
    MeshKind kind;
    Vec3 scale, euler;
    Vec3 at{0, 0, 0};  // the mesh's place; the marker stays at the origin
  };
  const Case cases[] = {
      {"capsule", MeshKind::Capsule, {3, 3, 3}, {25, 35, 0}},
      {"mirrored capsule", MeshKind::Capsule, {-3, 3, 3}, {25, 35, 0}},
      {"star", MeshKind::Star, {3, 3, 3}, {25, 35, 0}},
      {"mirrored star", MeshKind::Star, {3, 3, -3}, {25, 35, 0}},
      {"torus, round its tube", MeshKind::Torus, {3, 3, 3}, {0, 0, 0}, {-1.05f, 0, 0}},
      {"mirrored torus", MeshKind::Torus, {-3, 3, 3}, {0, 0, 0}, {1.05f, 0, 0}},
      {"box", MeshKind::Box, {3, 3, 3}, {25, 35, 0}},
      {"mirrored box", MeshKind::Box, {-3, 3, 3}, {25, 35, 0}},
      {"sphere", MeshKind::Sphere, {3, 3, 3}, {25, 35, 0}},
      {"mirrored sphere", MeshKind::Sphere, {3, -3, 3}, {25, 35, 0}},
      {"cylinder", MeshKind::Cylinder, {3, 3, 3}, {25, 35, 0}},
      {"mirrored cylinder", MeshKind::Cylinder, {3, 3, -3}, {25, 35, 0}},
      {"quad", MeshKind::Quad, {3, 3, 1}, {0, 0, 0}},
      {"quad from behind", MeshKind::Quad, {3, 3, 1}, {0, 180, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctx.world.DestroyAll();
    ctx.world.Reclaim();
    AddCamera(kBackground);
    const float marker = c.kind == MeshKind::Torus ? 0.3f : 0.5f;  // within the torus's tube
    AddMesh("marker", MeshKind::Box, {0, 0, 0}, {marker, marker, marker}, kBlue);
    const Vec3 at = c.kind == MeshKind::Quad ? Vec3{0, 0, -1} : c.at;
    AddMesh("mesh", c.kind, at, c.scale, kRed)->gameObject()->SetLocalEulerAngles(c.euler);
    EXPECT_TRUE(Near(Frame().At(360, 640), kRed));
  }
}

TEST_F(RenderTest, RenderQueueDecidesWhatIsOnTop) {
  AddCamera(kBackground);
  MeshRenderer* a = AddMesh("a", MeshKind::Quad, {0, 0, 0}, {4, 4, 1}, kRed, 3000);
  MeshRenderer* b = AddMesh("b", MeshKind::Quad, {0, 0, 0}, {4, 4, 1}, kBlue, 3100);
  EXPECT_TRUE(Near(Frame().At(360, 640), kBlue));
  a->material()->renderQueue = 3200;
  EXPECT_TRUE(Near(Frame().At(360, 640), kRed));
  b->SetEnabled(false);
  a->gameObject()->SetActive(false);
  EXPECT_TRUE(Near(Frame().At(360, 640), kBackground));
}

// A UI tree drawn with the scene at a queue: over the meshes of lower queues, under those of its
// own queue and higher, nearer or not; a tree without one stays over everything.
TEST_F(RenderTest, ACanvasWithASceneQueueDrawsBetweenTheQueues) {
  constexpr Color kGreen{0.1f, 0.8f, 0.2f, 1};
  AddCamera(kBackground);
  AddMesh("floor", MeshKind::Quad, {0, 0, 2}, {6, 6, 1}, kRed, 1000);
  AddMesh("object", MeshKind::Box, {0, 0, 0}, {1, 1, 1}, kGreen);  // queue 2000, over the centre only
  GameObject* root = ctx.world.CreateObject("canvas");
  Canvas* canvas = root->AddComponent<Canvas>();
  AddSprite(kBlue, 260, 540, 200, 200)->SetParent(root, false);  // around the centre, over the floor
  struct Case {
    int sceneQueue;
    Color centre, beside;
  };
  for (const Case& c : {Case{500, kGreen, kRed}, Case{1000, kGreen, kRed}, Case{1001, kGreen, kBlue},
                        Case{2000, kGreen, kBlue}, Case{2001, kBlue, kBlue}, Case{0, kBlue, kBlue}}) {
    SCOPED_TRACE(c.sceneQueue);
    canvas->sceneQueue = c.sceneQueue;
    const Image img = Frame();
    EXPECT_TRUE(Near(img.At(360, 640), c.centre));
    EXPECT_TRUE(Near(img.At(270, 550), c.beside));
    EXPECT_TRUE(Near(img.At(360, 900), kRed)) << "the floor outside the sprite";
  }
}

TEST_F(RenderTest, ScreenshotIsTopDownPng) {
  AddCamera(kBackground);
  AddSprite(kBlue, 0, 0, 50, 50);
  renderer->Render();
  const std::string path = (dataDir / "shot.png").string();
  renderer->SaveScreenshot(path);
  int w = 0, h = 0, n = 0;
  stbi_uc* px = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 720);
  EXPECT_EQ(h, 1280);
  EXPECT_TRUE(Near(px + (10 * 720 + 10) * 4, kBlue));
  EXPECT_TRUE(Near(px + (1270 * 720 + 10) * 4, kBackground));
  stbi_image_free(px);
  EXPECT_THROW(renderer->SaveScreenshot((dataDir / "missing" / "shot.png").string()), std::runtime_error);
}

// A screenshot path that names a device is refused, and the device stays (a plain writer would
// have poured the picture into it; the atomic one would otherwise have replaced the node).
TEST_F(RenderTest, AScreenshotOverADeviceIsRefusedAndTheDeviceStays) {
  AddCamera(kBackground);
  renderer->Render();
  const std::filesystem::path device = dataDir / "null";
  if (::mknod(device.c_str(), S_IFCHR | 0644, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod needs root";
  try {
    renderer->SaveScreenshot(device.string());
    ADD_FAILURE() << "wrote the screenshot into a device";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(std::filesystem::is_character_file(std::filesystem::symlink_status(device)));
}

TEST_F(RenderTest, LabelsPutTextInsideTheirRectangle) {
  AddCamera({0, 0, 0, 1});
  GameObject* go = ctx.world.CreateObject("label");
  go->AddComponent<RectTransform>()->sizeDelta = {400, 120};
  auto* l = go->AddComponent<Label>();
  l->text = "1234";
  l->fontSize = 80;
  auto litIn = [](const Image& img, int x0, int y0, int x1, int y1) {
    int lit = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) lit += img.At(x, y)[0] > 128 ? 1 : 0;
    return lit;
  };
  Image img = Frame();
  EXPECT_GT(litIn(img, 160, 580, 560, 700), 500);
  EXPECT_EQ(litIn(img, 0, 0, 720, 560), 0);
  l->text.clear();
  img = Frame();
  EXPECT_EQ(litIn(img, 160, 580, 560, 700), 0);
}

// The toast draws over every UI tree, the loading cover's included, and leaves when its time is up.
TEST_F(RenderTest, AToastDrawsOverTheCoverNearTheBottomUntilItsTimeIsUp) {
  AddCamera(kBackground);
  AddSprite(kRed, 0, 0, 720, 1280)->AddComponent<Canvas>()->sortingOrder = 100;
  DesktopToast toast(ctx.world);
  toast.Show("Network Connection Fail !");
  const UiRect r = RectOf(ctx.world.Find("Toast/panel"));
  const UiRect text = RectOf(ctx.world.Find("Toast/panel/label"));
  const auto Blend = [](Color over, Color under) {
    auto mix = [&](float a, float b) { return a * over.a + b * (1 - over.a); };
    return Color{mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b), 1};
  };
  // Beside the text, inside the panel's straight left edge; and anywhere lit inside the text's box.
  const int edgeX = static_cast<int>(r.x) + 8, midY = static_cast<int>(r.y + r.h / 2);
  auto whiteIn = [&](const Image& img) {
    int n = 0;
    for (int y = static_cast<int>(text.y); y < static_cast<int>(text.y + text.h); ++y)
      for (int x = static_cast<int>(text.x); x < static_cast<int>(text.x + text.w); ++x)
        n += Near(img.At(x, y), kToastTextColor, 30);
    return n;
  };
  Image img = Frame();
  EXPECT_TRUE(Near(img.At(edgeX, midY), Blend(kToastBackground, kRed)));
  EXPECT_GT(whiteIn(img), 100) << "the text is drawn";
  EXPECT_TRUE(Near(img.At(edgeX, static_cast<int>(r.y) - 10), kRed)) << "nothing above the panel";

  Frames(121);
  img = Frame();
  EXPECT_TRUE(Near(img.At(edgeX, midY), kRed));
  EXPECT_EQ(whiteIn(img), 0);
}

// Mouse events as SDL delivers them to the window (the offscreen window is the canvas's size):
// a tap reaches the control it went down and came up on, not another control of the same name,
// and sliding off before the lift cancels it.
TEST_F(RenderTest, WindowTapsReachTheControlUnderThePointerNotItsNamesake) {
  GameObject* first = AddSprite(kRed, 260, 900, 200, 100);
  GameObject* second = AddSprite(kBlue, 260, 300, 200, 100);  // named alike, drawn over the first
  ASSERT_EQ(first->name(), second->name());
  std::vector<GameObject*> clicked;
  for (GameObject* go : {first, second}) {
    go->AddComponent<TouchArea>();
    ClickListener::Get(go)->onClick = [&clicked](GameObject* g) { clicked.push_back(g); };
  }
  auto mouse = [](Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  };
  engine.SetInputSource(&renderer->windowInput());
  mouse(SDL_MOUSEBUTTONDOWN, 360, 950);
  Frames(1);
  mouse(SDL_MOUSEBUTTONUP, 360, 950);
  Frames(1);
  EXPECT_EQ(clicked, std::vector<GameObject*>{first});

  clicked.clear();
  mouse(SDL_MOUSEBUTTONDOWN, 360, 950);
  Frames(1);
  mouse(SDL_MOUSEMOTION, 100, 640);
  Frames(1);
  mouse(SDL_MOUSEBUTTONUP, 100, 640);
  Frames(2);
  EXPECT_TRUE(clicked.empty());
  engine.SetInputSource(nullptr);
}

// The real title screen: the start button over the playfield walls.
TEST_F(RenderTest, TitleScreenOfTheGame) {
  game::StartGame(ctx, game::FirstScene::Main);
  Frames(5);
  const Image img = Frame();
  const uint8_t* button = img.At(330, 540);  // inside the start button
  EXPECT_GT(button[0], 200);
  EXPECT_LT(button[1], 140);
  const uint8_t* wall = img.At(60, 640);  // the left wall, outside any UI
  const uint8_t* outside = img.At(10, 640);
  EXPECT_GT(std::abs(wall[2] - outside[2]) + std::abs(wall[0] - outside[0]), 60);
}

// The real game from its title, its input a headless script's commands, given one at a time.
class ScriptedGameTest : public RenderTest {
 protected:
  ScriptedGameTest() {
    game::StartGame(ctx, game::FirstScene::Main);
    Frames(5);
    engine.SetInputSource(&script_);
  }
  ~ScriptedGameTest() override { engine.SetInputSource(nullptr); }
  // `line` without its time ("down 330 540", "click button_start"), due at once; then `frames`.
  void Command(const std::string& line, int frames = 1) {
    script_ = InputScript(ParseScript(std::to_string(ctx.time.time) + " " + line, "test"));
    Frames(frames);
  }
  // A run started with `button` (the start or the retry button) and left to fall untouched, until
  // its score board shows (a minute of game time at most).
  bool RunToTheScoreBoard(const char* button) {
    const int overs = Count("gameover");
    Command(std::string("click ") + button, 0);
    GameObject* board = ctx.world.Find("UI_Root(Clone)")->Find("GameOver");
    return FramesUntil([&] { return Count("gameover") > overs && board->activeInHierarchy(); }, 60 * 60);
  }

 private:
  InputScript script_;
};

// Every button of the title shows that the finger holds it, as a headless script's finger holds
// it, and lets go when the finger slides off (for good: the tap is cancelled) or lifts. A cover
// that takes every tap around a popup is no button and stays as it is.
TEST_F(ScriptedGameTest, AHeldButtonIsDrawnDarkerUntilTheFingerLeavesIt) {
  // The summed brightness of the middle of a rectangle.
  const auto light = [&](const UiRect& r) {
    const Image img = Frame();
    long sum = 0;
    for (int y = static_cast<int>(r.y + r.h * 0.25f); y < static_cast<int>(r.y + r.h * 0.75f); ++y)
      for (int x = static_cast<int>(r.x + r.w * 0.25f); x < static_cast<int>(r.x + r.w * 0.75f); ++x)
        sum += img.At(x, y)[0] + img.At(x, y)[1] + img.At(x, y)[2];
    return static_cast<double>(sum);
  };
  const auto at = [](const UiRect& r) {
    return std::to_string(static_cast<int>(r.x + r.w / 2)) + " " +
           std::to_string(static_cast<int>(r.y + r.h / 2));
  };
  const std::string offEveryControl = "360 960";  // the playfield between the title's buttons
  std::vector<TouchArea*> areas;
  ctx.world.Find("UI_Root(Clone)")->GetComponentsInChildren(areas, false);
  ASSERT_GE(areas.size(), 9u);  // the start button and the eight below it
  for (TouchArea* area : areas) {
    GameObject* control = area->gameObject();
    SCOPED_TRACE(control->name());
    const UiRect r = RectOf(control);
    const double normal = light(r);
    Command("down " + at(r));
    EXPECT_LT(light(r), normal * 0.85) << "not drawn as held";
    Command("move " + offEveryControl);
    EXPECT_NEAR(light(r), normal, normal * 0.02) << "still held after the finger slid off";
    Command("move " + at(r));
    EXPECT_NEAR(light(r), normal, normal * 0.02) << "held again: the tap was cancelled";
    Command("up");
    Command("down " + at(r));
    EXPECT_LT(light(r), normal * 0.85);
    Command("up");
    EXPECT_NEAR(light(r), normal, normal * 0.02) << "still held after the lift";
  }

  Command("click button_credits", 2);
  GameObject* cover = ctx.world.Find("UI_Root(Clone)")->Find("Popup_Credits/cover_credits");
  ASSERT_TRUE(cover && cover->activeInHierarchy());
  const UiRect corner{0, 0, 40, 40};  // the cover alone there
  const double covered = light(corner);
  Command("down 20 20");
  EXPECT_EQ(light(corner), covered) << "the cover was drawn as a held button";
  Command("up");
}

// The score board of a run that set a new best score says so on the board; a run below the best
// says nothing. Runs are started by the script's clicks and end as the ball falls untouched.
TEST_F(ScriptedGameTest, TheScoreBoardMarksANewBestScoreAndOnlyThat) {
  GameObject* board = ctx.world.Find("UI_Root(Clone)")->Find("GameOver");
  const UiRect badge = RectOf(board->Find("NewBest"));
  const Color gold{1, 0.84f, 0.35f, 1};
  struct Case {
    const char* name;
    const char* button;
    int best;
    bool marked;
  };
  for (const Case& c : {Case{"a first score over the best of 0", "button_start", 0, true},
                        Case{"a score below the best", "button_retry", 1000, false},
                        Case{"a record again", "button_retry", 0, true}}) {
    SCOPED_TRACE(c.name);
    game::DataManager::Instance()->TopScore = c.best;
    ASSERT_TRUE(RunToTheScoreBoard(c.button));
    Frames(2);
    const Image img = Frame();
    int goldPixels = 0, inBadge = 0;
    for (int y = static_cast<int>(badge.y); y < static_cast<int>(badge.y + badge.h); ++y)
      for (int x = static_cast<int>(badge.x + badge.h / 2);
           x < static_cast<int>(badge.x + badge.w - badge.h / 2); ++x, ++inBadge)
        goldPixels += Near(img.At(x, y), gold, 10);
    if (c.marked) {
      EXPECT_GT(goldPixels, inBadge / 2) << "no NEW BEST on the board";
      EXPECT_LT(goldPixels, inBadge * 95 / 100) << "the mark has no text";
    } else {
      EXPECT_EQ(goldPixels, 0) << "NEW BEST on the board of a run below the best";
    }
  }
}

// Every popup of the game over the screen it opens on: its panel hides what lies behind it (the
// same pixels whether that screen is there or not), and it covers each of that screen's buttons
// whole or not at all. Popups that no click opens here are opened as the game opens them.
TEST_F(ScriptedGameTest, PopupsHideWhatIsBehindThemAndCutNoButton) {
  game::UIManager* ui = game::UIManager::Instance();
  GameObject* root = ui->root_UI();
  const auto check = [&](const char* popupName, GameObject* screen) {
    SCOPED_TRACE(popupName);
    GameObject* popup = root->Find(popupName);
    ASSERT_TRUE(popup->activeInHierarchy());
    const UiRect panel = RectOf(popup->Find("panel"));
    std::vector<TouchArea*> controls;
    screen->GetComponentsInChildren(controls, false);
    ASSERT_FALSE(controls.empty());
    for (TouchArea* area : controls) {
      const UiRect r = RectOf(area->gameObject());
      const bool apart = r.x >= panel.x + panel.w || r.x + r.w <= panel.x || r.y >= panel.y + panel.h ||
                         r.y + r.h <= panel.y;
      const bool inside = r.x >= panel.x && r.x + r.w <= panel.x + panel.w && r.y >= panel.y &&
                          r.y + r.h <= panel.y + panel.h;
      EXPECT_TRUE(apart || inside) << area->gameObject()->name() << " is cut by the panel";
    }
    const Image over = Frame();
    screen->SetActive(false);
    const Image alone = Frame();
    screen->SetActive(true);
    int differ = 0;
    for (int y = static_cast<int>(panel.y) + 40; y < static_cast<int>(panel.y + panel.h) - 40; ++y)
      for (int x = static_cast<int>(panel.x) + 40; x < static_cast<int>(panel.x + panel.w) - 40; ++x)
        differ += !std::equal(over.At(x, y), over.At(x, y) + 3, alone.At(x, y));
    EXPECT_EQ(differ, 0) << "the screen behind shows through the panel";
  };
  GameObject* title = ui->root_Main();
  Command("click button_credits", 2);
  check("Popup_Credits", title);
  Command("click cover_credits", 2);
  Command("back", 2);
  check("Popup_Quit", title);
  Command("click button_continue", 2);
  ui->OnPopupAlert(true, "Save data could not be written. Progress may be lost.");
  Frames(1);
  check("Popup_Alert", title);
  Command("click button_alertConfirm", 2);
  ui->OnPopupSelection(true, game::UIManager::kSelectionCloudSave);
  Frames(1);
  check("Popup_Selection", title);
  Command("click button_selectionNo", 2);

  // The rating question comes over the score board.
  ASSERT_TRUE(RunToTheScoreBoard("button_start"));
  ui->OnPopupAppRating(true);
  Frames(1);
  check("Popup_AppRating", ui->root_GameOver());
}

// The big in-play score is painted on the floor: an obstacle falling through its digits shows
// over them, wherever they are inked.
TEST_F(RenderTest, ObstaclesShowOverTheInPlayScore) {
  game::GameManager* gm = StartRun();
  const UiRect r = RectOf(game::UIManager::Instance()->label_GamePlay_score()->gameObject());
  auto white = [](const uint8_t* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; };
  std::vector<std::pair<int, int>> ink;
  Image img = Frame();
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
      if (white(img.At(x, y))) ink.emplace_back(x, y);
  ASSERT_GT(ink.size(), 500u) << "the score's 0 is inked";
  // An obstacle five times its size where the digit is (the camera sees y = 12.5 at its height).
  GameObject* obstacle =
      ctx.pools.Spawn(gm->_resourceEnemyObject, gm->Root_Enemy.Get(), Vec3(0, 12.5f, 0), Vec3(0, 180, 0));
  ASSERT_NE(obstacle, nullptr);
  obstacle->SetLocalScale({5, 5, 5});
  img = Frame();
  int covered = 0;
  for (const auto& [x, y] : ink) {
    const uint8_t* p = img.At(x, y);
    covered += p[0] > p[1] + 15 && p[0] > p[2] + 15;  // its shell's red, or its core's in shadow
  }
  EXPECT_EQ(covered, static_cast<int>(ink.size())) << "of the digit's inked pixels, the obstacle's red hides";
}

// The stage callout as the player sees it: its gold letters over the field as the level rises,
// and none a little over a second later.
TEST_F(RenderTest, TheStageCalloutShowsOverTheFieldForAboutASecond) {
  game::GameManager* gm = StartRun();
  gm->PC_->_onPowerAttack = true;  // no obstacle ends the run
  gm->_currentScore = 19;
  for (int i = 0; i < 600 && gm->_currentScore < 20; ++i) Frames(1);
  ASSERT_EQ(gm->CurrentStageLevel, 1);
  const UiRect r = RectOf(game::UIManager::Instance()->label_stageCallout()->gameObject());
  auto gold = [&](const Image& img) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
        const uint8_t* p = img.At(x, y);
        n += p[0] > 200 && p[1] > 160 && p[1] < 235 && p[2] < 120;
      }
    return n;
  };
  Frames(12);  // past the flash and the pop
  EXPECT_GT(gold(Frame()), 2000) << "STAGE 2 in gold";
  Frames(60);
  EXPECT_EQ(gold(Frame()), 0);
}

// The three items side by side in a run, each drawn over two backgrounds: what changes with the
// background says how much of each pixel the item covers. Their silhouettes differ (any two
// overlap by well under their union), each is shaded (light and shadow across it) and its
// outline is smooth (the pixels along it are partly covered, as a window's multisampling
// draws them).
TEST_F(RenderTest, ItemsDifferInShapeAndAreShadedWithSmoothEdges) {
  game::GameManager* gm = StartRun();
  gm->Root_Environment->SetActive(false);  // the camera's background behind them
  constexpr int kHalf = 60, kSide = 2 * kHalf;
  const float lanes[3] = {-2.2f, 0, 2.2f};
  std::vector<GameObject*> items;
  for (size_t i = 0; i < 3; ++i)
    items.push_back(ctx.pools.Spawn(gm->_resourceItemList[i], gm->Root_Enemy.Get(), Vec3(lanes[i], 9.5f, 0),
                                    Vec3(0, 0, 0)));
  Camera* cam = Camera::main(ctx.world);
  cam->background = {0, 0, 0, 1};
  const Image black = Frame();
  cam->background = {1, 1, 1, 1};
  const Image white = Frame();
  // Over black a pixel is coverage x colour; over white that plus what is left uncovered.
  struct Measured {
    std::vector<float> cover;  // kSide x kSide around the item's middle
    float lightest = 0, darkest = 255, smoothEdge = 0;
    Color mean{0, 0, 0, 0};
  };
  std::vector<Measured> measured;
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(items[i]->name());
    // Where the camera sees the item's middle (the camera at y = 6.5 sees 9.8 units either side
    // of its centre line at z = 0, over 640 pixels).
    const int cx = static_cast<int>(std::lround(360 + lanes[i] / 9.815f * 640));
    const int cy = static_cast<int>(std::lround(640 - (9.5f - 6.5f) / 9.815f * 640));
    Measured m;
    m.cover.resize(kSide * kSide);
    int covered = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const uint8_t* b = black.At(cx - kHalf + x, cy - kHalf + y);
        const uint8_t* w = white.At(cx - kHalf + x, cy - kHalf + y);
        const float cover = 1 - ((w[0] - b[0]) + (w[1] - b[1]) + (w[2] - b[2])) / (3 * 255.0f);
        m.cover[static_cast<size_t>(y * kSide + x)] = cover;
        if (cover > 0.99f) {
          const float luma = 0.3f * b[0] + 0.59f * b[1] + 0.11f * b[2];
          m.lightest = std::max(m.lightest, luma), m.darkest = std::min(m.darkest, luma);
          m.mean = {m.mean.r + b[0], m.mean.g + b[1], m.mean.b + b[2], 0};
          ++covered;
        }
      }
    ASSERT_GT(covered, 400) << "the item is drawn where expected";
    m.mean = {m.mean.r / covered, m.mean.g / covered, m.mean.b / covered, 1};
    // The outline's length in pixels (those of the half-covered silhouette with a neighbour
    // outside it) against the pixels only partly covered, which a jagged outline has none of.
    int edge = 0, partial = 0;
    auto inside = [&](int x, int y) { return m.cover[static_cast<size_t>(y * kSide + x)] > 0.5f; };
    for (int y = 1; y + 1 < kSide; ++y)
      for (int x = 1; x + 1 < kSide; ++x) {
        const float c = m.cover[static_cast<size_t>(y * kSide + x)];
        partial += c > 0.05f && c < 0.95f;
        edge +=
            inside(x, y) && !(inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1));
      }
    m.smoothEdge = edge ? static_cast<float>(partial) / static_cast<float>(edge) : 0;
    EXPECT_GT(m.lightest - m.darkest, 50) << "lit: light and shadow across the item";
    EXPECT_GT(m.smoothEdge, 0.6f) << "of the outline's pixels, partly covered";
    measured.push_back(std::move(m));
  }
  ASSERT_EQ(measured.size(), 3u);
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = i + 1; j < 3; ++j) {
      SCOPED_TRACE(items[i]->name() + " and " + items[j]->name());
      int both = 0, either = 0;
      for (size_t k = 0; k < measured[i].cover.size(); ++k) {
        const bool a = measured[i].cover[k] > 0.5f, b = measured[j].cover[k] > 0.5f;
        both += a && b;
        either += a || b;
      }
      EXPECT_LT(static_cast<float>(both) / static_cast<float>(either), 0.6f) << "their silhouettes differ";
      const Color a = measured[i].mean, b = measured[j].mean;
      EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 90) << "and their colours";
    }
}

// The desktop networks' house ads in an offscreen frame of the title screen: the banner across
// the bottom edge with the game above it untouched, the interstitial over everything.
TEST_F(RenderTest, HouseAdsDrawOverTheTitleScreen) {
  ctx.settings.ApplyAssignment("ads.admob.loadTime=0");
  InstallDesktopAds(ctx);
  game::StartGame(ctx, game::FirstScene::Main);
  Frames(5);
  const auto banner = ctx.services.ads.admob->CreateBannerView("unit", AdMobClient::AdSize::SmartBanner,
                                                               AdMobClient::AdPosition::Bottom, nullptr);
  banner->LoadAd({});
  Frames(2);
  Image img = Frame();
  for (const auto& [x, y] : {std::pair{5, 1182}, std::pair{715, 1277}, std::pair{20, 1250}})
    EXPECT_TRUE(Near(img.At(x, y), kHouseAdBannerColor)) << "banner at " << x << "," << y;
  EXPECT_FALSE(Near(img.At(5, 1176), kHouseAdBannerColor)) << "nothing above its 100 pixels";
  EXPECT_GT(img.At(330, 540)[0], 200) << "the start button still shows";

  const auto ad = ctx.services.ads.admob->CreateInterstitial("unit", nullptr);
  ad->LoadAd({});
  Frames(2);
  ad->Show();
  Frames(1);
  img = Frame();
  for (const auto& [x, y] : {std::pair{60, 640}, std::pair{330, 540}, std::pair{5, 1270}})
    EXPECT_TRUE(Near(img.At(x, y), kHouseAdScreenColor)) << "covered at " << x << "," << y;
}

// The loading cover hides the whole screen while it is up, and gives it back when it comes down.
TEST_F(RenderTest, TheLoadingCoverHidesTheScreen) {
  game::StartGame(ctx, game::FirstScene::Main);
  Frames(5);
  game::LoadingScreenManager::Instance()->OnLoadingScreenCover(true);
  Frames(1);
  Image img = Frame();
  for (const auto& [x, y] : {std::pair{330, 540}, std::pair{60, 640}, std::pair{600, 1100}}) {
    const uint8_t* p = img.At(x, y);
    EXPECT_LT(p[0] + p[1] + p[2], 120) << "nothing of the title shows through at " << x << "," << y;
  }
  game::LoadingScreenManager::Instance()->OnLoadingScreenCover(false);
  Frames(1);
  img = Frame();
  EXPECT_GT(img.At(330, 540)[0], 200) << "the start button is back";
}

// A save that cannot be read, deep in folders: the notice at the title names the long path it was
// kept aside at.
struct DamagedSaveFolder {
  TempFolder root{"rebound-notice"};
  const std::string path =
      root.string() + "/a-rather-long-folder-name/for-the-players-own-data/that-goes-on-and-on/rebound";
  DamagedSaveFolder() {
    std::filesystem::create_directories(path);
    std::ofstream(path + "/GameInfo.dat") << "not a save";
  }
};

class NoticeTest : public ::testing::Test, public DamagedSaveFolder, public Session {
 protected:
  NoticeTest() : Session(nullptr, path) {
    AddAssetRoots();
    renderer = InstallRenderer(ctx);
    game::InstallGame(ctx);
    game::StartGame(ctx, game::FirstScene::Main);
    Frames(3);
  }
  ~NoticeTest() override { ctx.world.DestroyAll(); }
  GlesRenderer* renderer = nullptr;
};

// The notice's text stays in its own box, clear of the title and the button, and the panel hides
// the title screen behind it.
TEST_F(NoticeTest, ALongMessageStaysInsideItsBoxOnThePanel) {
  GameObject* popup = ctx.world.Find("UI_Root(Clone)")->Find("Popup_Alert");
  ASSERT_TRUE(popup && popup->activeInHierarchy()) << "no notice of the damaged save";
  const std::string text = popup->Find("desc")->GetComponent<Label>()->text;
  ASSERT_NE(text.find(path), std::string::npos) << text;
  const UiRect panel = RectOf(popup->Find("panel")), title = RectOf(popup->Find("title")),
               desc = RectOf(popup->Find("desc")), button = RectOf(popup->Find("button_alertConfirm"));
  renderer->Render();
  const Image img = renderer->ReadFrame();
  const auto white = [&](int x, int y) {
    const uint8_t* p = img.At(x, y);
    return p[0] > 160 && p[1] > 160 && p[2] > 160;
  };
  // Text cut off at its box would touch the box's edges.
  const UiRect inner{desc.x + 3, desc.y + 3, desc.w - 6, desc.h - 6};
  int inDesc = 0, onEdge = 0, strayOnPanel = 0, offPanel = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      if (!white(x, y)) continue;
      const Vec2 p{static_cast<float>(x), static_cast<float>(y)};
      if (desc.Contains(p))
        ++(inner.Contains(p) ? inDesc : onEdge);
      else if (button.Contains(p))
        continue;  // its OK
      else if (panel.Contains(p))
        ++strayOnPanel;
      else
        ++offPanel;
    }
  EXPECT_GT(inDesc, 1000) << "the message is not drawn";
  EXPECT_EQ(onEdge, 0) << "the message is cut off at its box";
  EXPECT_EQ(strayOnPanel, 0) << "text outside its box: into the title or the button";
  EXPECT_EQ(offPanel, 0) << "text off the panel, or the screen behind showing through";
  int gold = 0;
  for (int y = static_cast<int>(title.y); y < static_cast<int>(title.y + title.h); ++y)
    for (int x = static_cast<int>(title.x); x < static_cast<int>(title.x + title.w); ++x)
      gold += img.At(x, y)[0] > 200 && img.At(x, y)[2] < 140;
  EXPECT_GT(gold, 300) << "the title is not drawn whole";
}

// Fonts come from the resource roots: a missing or broken file is one logged error per weight,
// and text in that weight draws nothing while the rest of the frame draws as usual.
class RenderFontsTest : public EngineTest {
 protected:
  // A folder of its own: a fixed name under the shared temporary folder would be wiped by any
  // other run of this test on the machine while this one reads it.
  RenderFontsTest() {
    std::filesystem::create_directories(fontRoot / "fonts");
    ctx.resources.AddRoot(fontRoot.string());
  }
  ~RenderFontsTest() override { ctx.world.DestroyAll(); }
  void AddLabel(float y, bool bold) {
    GameObject* go = ctx.world.CreateObject("label");
    go->AddComponent<RectTransform>()->sizeDelta = {400, 120};
    go->SetLocalPosition({0, y, 0});
    auto* l = go->AddComponent<Label>();
    l->text = "1234";
    l->fontSize = 80;
    l->bold = bold;
  }
  const TempFolder fontFolder{"rebound-fonts"};
  const std::filesystem::path fontRoot = fontFolder.path();
};

enum class FontFile { Missing, Shipped, Garbage };

struct FontCase {
  const char* name;
  FontFile regular, bold;
};

TEST_F(RenderFontsTest, LabelsDrawOnlyInFontsTheAssetsHold) {
  const std::filesystem::path shipped = std::filesystem::path(REBOUND_GENERATED_ASSETS_DIR) / "fonts";
  ASSERT_TRUE(std::filesystem::exists(shipped / "DejaVuSans.ttf")) << "the build copies the fonts";
  ASSERT_TRUE(std::filesystem::exists(shipped / "DejaVuSans-Bold.ttf"));
  const std::pair<const char*, bool> weights[] = {{"DejaVuSans.ttf", false}, {"DejaVuSans-Bold.ttf", true}};
  for (const FontCase c : {FontCase{"both", FontFile::Shipped, FontFile::Shipped},
                           FontCase{"no bold", FontFile::Shipped, FontFile::Missing},
                           FontCase{"no regular", FontFile::Missing, FontFile::Shipped},
                           FontCase{"neither is a font", FontFile::Garbage, FontFile::Garbage}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(fontRoot / "fonts");
    std::filesystem::create_directories(fontRoot / "fonts");
    for (const auto& [file, bold] : weights) {
      const FontFile kind = bold ? c.bold : c.regular;
      if (kind == FontFile::Shipped) std::filesystem::copy_file(shipped / file, fontRoot / "fonts" / file);
      if (kind == FontFile::Garbage) std::ofstream(fontRoot / "fonts" / file) << "not a font";
    }
    // A fresh renderer per case: it reads each font file once.
    ctx.renderer.reset();
    GlesRenderer* renderer = InstallRenderer(ctx);
    ctx.world.DestroyAll();
    ctx.log.ClearCaptured();
    GameObject* cam = ctx.world.CreateObject("Main Camera");
    cam->SetLocalPosition({0, 0, -10});
    cam->AddComponent<Camera>()->background = {0, 0, 0, 1};
    AddLabel(200, false);  // canvas rows 380..500
    AddLabel(-200, true);  // canvas rows 780..900
    Frames(1);
    renderer->Render();
    renderer->Render();
    const Image img = renderer->ReadFrame();
    auto litIn = [&img](int y0, int y1) {
      int lit = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = 160; x < 560; ++x) lit += img.At(x, y)[0] > 128 ? 1 : 0;
      return lit;
    };
    for (const auto& [file, bold] : weights) {
      const bool drawable = (bold ? c.bold : c.regular) == FontFile::Shipped;
      const int lit = bold ? litIn(780, 900) : litIn(380, 500);
      if (drawable)
        EXPECT_GT(lit, 500) << file;
      else
        EXPECT_EQ(lit, 0) << file;
      EXPECT_EQ(LogCount(std::string("fonts/") + file), drawable ? 0 : 1) << file;
    }
  }
}

}  // namespace
}  // namespace rebound::testing
