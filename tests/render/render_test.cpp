// Offscreen frames read back at known places: the playfield, the UI over it, queue order, the
// PNG output, and the title screen of the real game; taps through the window's own input.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>

#include "engine/render/MeshRenderer.h"
#include "engine/render/gles/GlesRenderer.h"
#include "engine/services/desktop/DesktopToast.h"
#include "engine/services/desktop/HouseAds.h"
#include "engine/ui/Widgets.h"
#include "game/GameApp.h"
#include "game/boot/LoadingScreenManager.h"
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

// The renderer skips the far side of closed opaque meshes: what it keeps must still hide a marker
// inside them, turned or mirrored; a quad has no inside and covers what is behind it from either side.
TEST_F(RenderTest, OpaqueMeshesHideWhatIsBehindTheirNearSide) {
  struct Case {
    const char* name;
    MeshKind kind;
    Vec3 scale, euler;
  };
  const Case cases[] = {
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
    AddMesh("marker", MeshKind::Box, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, kBlue);
    const Vec3 at = c.kind == MeshKind::Quad ? Vec3{0, 0, -1} : Vec3{0, 0, 0};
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

// Fonts come from the resource roots: a missing or broken file is one logged error per weight,
// and text in that weight draws nothing while the rest of the frame draws as usual.
class RenderFontsTest : public EngineTest {
 protected:
  // A folder of its own: a fixed name would be shared with the same test of another build tree.
  RenderFontsTest() : fontFolder("rebound-fonts"), fontRoot(fontFolder.path()) {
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
  TempFolder fontFolder;
  std::filesystem::path fontRoot;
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
