// The window as a desktop player meets it, driven by SDL events pushed into the window's own
// event queue: keys as the finger, focus loss as the app going to the background, F11, the
// window's place kept between runs, and the screen settings the game's boot asks for.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/WindowGeometry.h"
#include "engine/render/gles/GlesRenderer.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Widgets.h"
#include "support/GameFixture.h"
#include "support/PresentationFixture.h"
#include "tests/render/InstallRenderer.h"

namespace rebound::testing {
namespace {

void Push(const SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event*>(&e)), 1) << SDL_GetError(); }

void Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = key;
  Push(e);
}

// The left mouse button down or up at a window point.
void MouseButton(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  Push(e);
}

void WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  Push(e);
}

// ---- keys as the finger, at the input: where the finger goes and what it does not click ----

class WindowKeysTest : public PresentationTest, public ::testing::WithParamInterface<SDL_Keycode> {
 protected:
  WindowKeysTest() : renderer(InstallRenderer(ctx)) {
    renderer->SetDrawEachFrame(false);
    engine.SetInputSource(&renderer->windowInput());
  }
  ~WindowKeysTest() override { engine.SetInputSource(nullptr); }
  // A control right where the keys put the finger: a key must never click it.
  GameObject* AddControlUnderTheKeyFinger() {
    GameObject* go = ctx.world.CreateObject("control");
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = {200, 200};
    go->SetLocalPosition({kKeyFingerPoint.x, -kKeyFingerPoint.y, 0});
    go->AddComponent<Sprite>();
    go->AddComponent<TouchArea>();
    ClickListener::Get(go)->onClick = [this](GameObject*) { ++clicks; };
    return go;
  }
  TouchPhase Phase() const { return ctx.input.GetTouch(0).phase; }
  GlesRenderer* const renderer;
  int clicks = 0;
};

TEST_P(WindowKeysTest, AKeyIsAFingerThatClicksNothing) {
  const SDL_Keycode key = GetParam();
  AddControlUnderTheKeyFinger();
  Key(SDL_KEYDOWN, key);
  Frames(1);
  ASSERT_EQ(ctx.input.touchCount(), 1);
  EXPECT_EQ(Phase(), TouchPhase::Began);
  EXPECT_EQ(ctx.input.GetTouch(0).position.x, kKeyFingerPoint.x);
  EXPECT_EQ(ctx.input.GetTouch(0).position.y, kKeyFingerPoint.y);
  Key(SDL_KEYDOWN, key, true);  // the key's own repeat while held
  Frames(1);
  ASSERT_EQ(ctx.input.touchCount(), 1);
  EXPECT_EQ(Phase(), TouchPhase::Stationary) << "a repeat is not a new touch";
  Key(SDL_KEYUP, key);
  Frames(1);
  ASSERT_EQ(ctx.input.touchCount(), 1);
  EXPECT_EQ(Phase(), TouchPhase::Ended);
  Frames(1);
  EXPECT_EQ(ctx.input.touchCount(), 0);
  EXPECT_EQ(clicks, 0) << "the control under the key finger was clicked";

  // Pressed and let go within one poll: the game still sees the touch begin.
  Key(SDL_KEYDOWN, key);
  Key(SDL_KEYUP, key);
  Frames(1);
  ASSERT_EQ(ctx.input.touchCount(), 1);
  EXPECT_EQ(Phase(), TouchPhase::Began);
  Frames(1);
  EXPECT_EQ(Phase(), TouchPhase::Ended);
}

INSTANTIATE_TEST_SUITE_P(FingerKeys, WindowKeysTest,
                         ::testing::Values(SDLK_SPACE, SDLK_RETURN, SDLK_KP_ENTER, SDLK_UP));

TEST_F(WindowKeysTest, OtherKeysAreNoFingerAndOneFingerHoldsAtATime) {
  for (SDL_Keycode other : {SDLK_a, SDLK_DOWN, SDLK_LEFT, SDLK_F1}) {
    Key(SDL_KEYDOWN, other);
    Frames(1);
    EXPECT_EQ(ctx.input.touchCount(), 0) << SDL_GetKeyName(other);
    Key(SDL_KEYUP, other);
  }
  // A repeat arriving with the finger up (its press was seen before a focus change) presses nothing.
  Key(SDL_KEYDOWN, SDLK_SPACE, true);
  Frames(1);
  EXPECT_EQ(ctx.input.touchCount(), 0);

  // Space holds the finger: Up neither presses again nor lifts it; only Space's release does.
  Key(SDL_KEYDOWN, SDLK_SPACE);
  Frames(1);
  Key(SDL_KEYDOWN, SDLK_UP);
  Key(SDL_KEYUP, SDLK_UP);
  Frames(1);
  ASSERT_EQ(ctx.input.touchCount(), 1);
  EXPECT_EQ(Phase(), TouchPhase::Stationary);
  // Nor does the mouse take it over.
  MouseButton(SDL_MOUSEBUTTONUP, 100, 100);
  Frames(1);
  ASSERT_EQ(ctx.input.touchCount(), 1);
  EXPECT_EQ(Phase(), TouchPhase::Stationary);
  Key(SDL_KEYUP, SDLK_SPACE);
  Frames(1);
  EXPECT_EQ(Phase(), TouchPhase::Ended);
}

// ---- the real game through the window ----

// Counts what the frame loop asks of the sound system.
struct RecordingAudio : AudioSystem {
  std::vector<bool> pauses;
  double stepped = 0;
  void Step(float dt) override { stepped += dt; }
  void SetPaused(bool p) override { pauses.push_back(p); }
};

class WindowGameTest : public game::testing::GameTest {
 protected:
  WindowGameTest() {
    GlesRenderer* renderer = InstallRenderer(ctx);
    renderer->SetDrawEachFrame(false);
    window = &renderer->windowInput();
    auto a = std::make_unique<RecordingAudio>();
    audio = a.get();
    ctx.audio = std::move(a);
    engine.SetInputSource(window);
  }
  ~WindowGameTest() override { engine.SetInputSource(nullptr); }
  InputSource* window = nullptr;
  RecordingAudio* audio = nullptr;
};

TEST_F(WindowGameTest, EachFingerKeyMakesTheCharacterJump) {
  StartRun();
  Frames(20);  // past the first fifth of a second, when taps are ignored
  for (SDL_Keycode key : {SDLK_SPACE, SDLK_RETURN, SDLK_KP_ENTER, SDLK_UP}) {
    const int before = Count("tap");
    Key(SDL_KEYDOWN, key);
    Frames(1);
    EXPECT_EQ(Count("tap"), before + 1) << SDL_GetKeyName(key);
    for (int i = 0; i < 20; ++i) {  // held and repeating past the jump interval: one jump only
      Key(SDL_KEYDOWN, key, true);
      Frames(1);
    }
    Key(SDL_KEYUP, key);
    Frames(1);
    EXPECT_EQ(Count("tap"), before + 1) << SDL_GetKeyName(key);
    ASSERT_EQ(gm().CurrentModeState, game::GameManager::ModeStates::GamePlay);
  }
}

// Wall time as the window's clock sees it: what passed since it was last asked, at most one
// clamped frame.
struct WallClock : Clock {
  double elapsed = 0;
  float NextFrame() override {
    const auto d = static_cast<float>(std::min<double>(elapsed, kMaxFrameTime));
    elapsed = 0;
    return d;
  }
};

TEST_F(WindowGameTest, LosingFocusStopsTheGameAndItsSoundAndRegainingItGoesOnWithoutAJump) {
  StartRun();
  auto owned = std::make_unique<WallClock>();
  WallClock* wall = owned.get();
  Engine loop(ctx, std::move(owned));
  loop.SetInputSource(window);
  const auto frames = [&](int n) {  // each frame a sixtieth of a second of wall time
    for (int i = 0; i < n; ++i) {
      wall->elapsed += 1.0 / 60.0;
      loop.Frame();
    }
  };
  frames(30);
  Key(SDL_KEYDOWN, SDLK_SPACE);  // held when the focus goes
  frames(1);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  frames(1);  // the frame that sees the loss runs to its end
  const double t = ctx.time.time;
  const uint64_t frame = ctx.time.frameCount;
  const Vec3 at = pc()->gameObject()->position();
  const std::string traced = trace.str();
  const double stepped = audio->stepped;
  frames(120);
  EXPECT_EQ(ctx.time.time, t);
  EXPECT_EQ(ctx.time.frameCount, frame);
  EXPECT_TRUE(pc()->gameObject()->position() == at) << "the character moved while the game was away";
  EXPECT_EQ(trace.str(), traced);
  EXPECT_EQ(audio->stepped, stepped);
  EXPECT_EQ(audio->pauses, std::vector<bool>{true});
  EXPECT_EQ(ctx.input.touchCount(), 0) << "the held finger let go when the focus went";

  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  frames(1);
  EXPECT_EQ(ctx.time.time, t);
  // Play goes on after a count-down, 3, 2, 1, half a second of wall time each, not at once.
  std::vector<int> counted{ctx.device.resumeCountdown};
  int held = 0;
  for (; ctx.device.halted() && held < 1000; ++held) {
    frames(1);
    if (counted.back() != ctx.device.resumeCountdown) counted.push_back(ctx.device.resumeCountdown);
  }
  EXPECT_EQ(counted, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(held, 90);
  EXPECT_EQ(ctx.time.time, t);
  EXPECT_EQ(audio->stepped, stepped);
  EXPECT_EQ(audio->pauses, std::vector<bool>{true}) << "the sound waits for the count-down too";
  frames(1);
  EXPECT_FLOAT_EQ(ctx.time.deltaTime, 1.0f / 60.0f) << "one frame's time, not the time away";
  EXPECT_EQ(ctx.time.time, t + ctx.time.deltaTime);
  EXPECT_EQ(audio->pauses, (std::vector<bool>{true, false}));
  EXPECT_FALSE(pc()->gameObject()->position() == at);
  Key(SDL_KEYUP, SDLK_SPACE);  // the key that went down before the pause lifts nothing now
  frames(1);
  EXPECT_EQ(ctx.input.touchCount(), 0);
}

// ---- the hold: the focus pause shown, the background drawing nothing, a lost context made again ----

void AppEvent(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  Push(e);
}

// The real game in the offscreen window, drawn every frame as a window is.
class HeldWindowTest : public WindowGameTest {
 protected:
  HeldWindowTest() {
    renderer().SetDrawEachFrame(true);
    StartRun();
    Frames(30);
  }
  GlesRenderer& renderer() { return static_cast<GlesRenderer&>(*ctx.renderer); }
  uint64_t presented() { return renderer().framesPresented(); }
  // Pixels in the middle band (where the notice's text is) much brighter than the frame under
  // the shade would be.
  static int Lit(const Image& held, const Image& playing) {
    int lit = 0;
    for (int y = 520; y < 760; ++y)
      for (int x = 80; x < 640; ++x) lit += held.At(x, y)[0] > playing.At(x, y)[0] * 0.45 + 60 ? 1 : 0;
    return lit;
  }
  // Sampled pixels (in columns [x0, x1), away from the middle band) where `a` is not `b` times
  // `shade`.
  static int Unlike(const Image& a, const Image& b, double shade, int x0 = 0, int x1 = kCanvasWidth) {
    int off = 0;
    for (int y = 0; y < kCanvasHeight; y += 37)
      for (int x = x0; x < x1; x += 7) {
        if (y >= 500 && y < 780) continue;
        for (int ch = 0; ch < 3; ++ch) off += std::abs(a.At(x, y)[ch] - b.At(x, y)[ch] * shade) > 3 ? 1 : 0;
      }
    return off;
  }
};

TEST_F(HeldWindowTest, LosingFocusShowsPausedOnceAndPlayGoesOnAfterACountDownOfItsOwnFrames) {
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Frames(1);  // the frame that sees the loss is an ordinary one
  const Image playing = renderer().ReadFrame();
  const uint64_t before = presented();
  const double t = ctx.time.time;
  Frames(120);
  EXPECT_EQ(presented(), before + 1) << "drawn once when the pause began, then not again";
  const Image paused = renderer().ReadFrame();
  EXPECT_EQ(Unlike(paused, playing, 0.45), 0) << "the paused frame is the last one, dimmed";
  EXPECT_GT(Lit(paused, playing), 2000) << "PAUSED is written over it";
  WindowEvent(SDL_WINDOWEVENT_EXPOSED);  // uncovered: drawn again, once
  Frames(10);
  EXPECT_EQ(presented(), before + 2);
  EXPECT_TRUE(renderer().ReadFrame().rgba == paused.rgba);

  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  std::vector<Image> digits;
  for (int n = 0; n < 200 && ctx.device.halted(); ++n) {
    const uint64_t drawn = presented();
    Frames(1);
    if (presented() != drawn) digits.push_back(renderer().ReadFrame());
    EXPECT_EQ(ctx.time.time, t);
  }
  ASSERT_EQ(digits.size(), 3u) << "one frame for each of 3, 2 and 1";
  for (size_t i = 0; i < digits.size(); ++i) {
    EXPECT_GT(Lit(digits[i], playing), 500) << i;
    EXPECT_NE(digits[i].rgba, (i + 1 < digits.size() ? digits[i + 1] : paused).rgba) << i;
  }
  const uint64_t counted = presented();
  Frames(3);
  EXPECT_EQ(presented(), counted + 3) << "playing again, every frame is drawn";
  EXPECT_GT(ctx.time.time, t);
  const Image again = renderer().ReadFrame();
  EXPECT_EQ(Unlike(again, playing, 1.0, 0, 40) + Unlike(again, playing, 1.0, 680), 0)
      << "the walls are lit as before: no shade once play goes on";
}

// Sent to the background, the app draws nothing and its game and sound stand still; a phone may
// take its GL context meanwhile. Back in front, the frame it shows is the one it showed before,
// pixel for pixel, whether the context stayed or had to be made again with everything in it; and
// so it is when SDL says it made the context anew (SDL_RENDER_DEVICE_RESET) with no background.
TEST_F(HeldWindowTest, TheBackgroundDrawsNothingAndTheFrameComesBackWithOrWithoutItsContext) {
  struct Case {
    const char* name;
    bool background, lose;
  };
  for (const Case c : {Case{"the context stayed", true, false}, Case{"the context was lost", true, true},
                       Case{"SDL made it anew", false, true}}) {
    SCOPED_TRACE(c.name);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frames(2);
    const Image paused = renderer().ReadFrame();
    const double t = ctx.time.time;
    const double stepped = audio->stepped;
    const uint64_t away = presented();
    if (c.background) {
      AppEvent(SDL_APP_WILLENTERBACKGROUND);
      AppEvent(SDL_APP_DIDENTERBACKGROUND);
      Frames(60);
      EXPECT_EQ(presented(), away) << "nothing is drawn in the background";
      EXPECT_EQ(ctx.time.time, t);
      EXPECT_EQ(audio->stepped, stepped);
      EXPECT_TRUE(audio->pauses.back()) << "the sound is held";
    }
    if (c.lose) {
      SDL_GLContext gl = SDL_GL_GetCurrentContext();
      ASSERT_NE(gl, nullptr);
      SDL_GL_DeleteContext(gl);  // as a phone's driver may, with every object in it
    }
    if (c.background) {
      AppEvent(SDL_APP_WILLENTERFOREGROUND);
      AppEvent(SDL_APP_DIDENTERFOREGROUND);
    } else {
      AppEvent(SDL_RENDER_DEVICE_RESET);
    }
    Frames(1);
    EXPECT_EQ(presented(), away + 1) << "back in front, the frame is drawn again";
    EXPECT_TRUE(renderer().ReadFrame().rgba == paused.rgba) << "not the frame it showed before";
    EXPECT_EQ(ctx.time.time, t) << "still paused: the window has no focus";

    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    for (int n = 0; n < 200 && ctx.device.halted(); ++n) Frames(1);
    Frames(10);
    EXPECT_GT(ctx.time.time, t) << "play goes on";
    EXPECT_FALSE(audio->pauses.back());
  }
}

// A phone's SDL stops in its poll while the app is away and hands the whole stay over at once: the
// game, which never saw itself held, still waits for a count-down before it goes on.
TEST_F(HeldWindowTest, AStayInTheBackgroundSeenInOnePollStillEndsInACountDown) {
  for (Uint32 e : {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND, SDL_APP_WILLENTERFOREGROUND,
                   SDL_APP_DIDENTERFOREGROUND})
    AppEvent(e);
  Frames(1);
  const double t = ctx.time.time;
  int held = 0;
  for (; held < 200 && (held == 0 || ctx.device.halted()); ++held) {
    Frames(1);
    EXPECT_EQ(ctx.time.time, t);
  }
  EXPECT_EQ(held, 91) << "the frame that sees the return, then the count-down's 90";
  Frames(1);
  EXPECT_GT(ctx.time.time, t);
}

// ---- the window's place ----

TEST(WindowGeometry, ReadsOnlyCleanValuesThatLandOnADisplay) {
  const std::vector<WindowGeometry> displays{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* text;
    bool ok;
  };
  for (const Case& c : std::vector<Case>{
           {"100,50,400,700", true},
           {"-200,-100,400,700", true},  // partly off the left and top, enough still on
           {"2000,100,400,700", true},   // on the second display
           {"1800,900,400,700", true},   // 120 x 180 of it on the first
           {"1801,900,400,700", true},   // its right part is on the second
           {"3150,100,400,700", false},  // 50 px left on the second display
           {"", false},
           {"garbage", false},
           {"100,50,400", false},
           {"100,50,400,700,1", false},
           {"100,50,400,700,", false},
           {"100;50;400;700", false},
           {" 100,50,400,700", false},
           {"100,50,400,700x", false},
           {"+100,50,400,700", false},
           {"100,50,99999999999,700", false},
           {"100,50,100,700", false},     // too narrow to use
           {"100,50,400,20000", false},   // taller than any screen
           {"5000,5000,400,700", false},  // where no display is
           {"-390,100,400,700", false},   // 10 px left on the first display
           {"100,1040,400,700", false},   // 40 px left at the bottom
           {"2147483000,0,16384,700", false},
       }) {
    EXPECT_EQ(ParseWindowGeometry(c.text, displays).has_value(), c.ok) << c.text;
  }
  EXPECT_FALSE(ParseWindowGeometry("100,50,400,700", {}).has_value()) << "no display at all";
  const std::optional<WindowGeometry> g =
      ParseWindowGeometry(FormatWindowGeometry({-5, 7, 400, 700}), displays);
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(*g, (WindowGeometry{-5, 7, 400, 700}));
}

// A real window on SDL's offscreen video driver: its place comes from the preferences and goes
// back into them when it closes.
class WindowPlaceTest : public PresentationTest {
 protected:
  WindowPlaceTest() { SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen"); }
  GlesRenderer* Open() {
    RendererOptions o;  // a window, not the offscreen canvas
    GlesRenderer* p = InstallRenderer(ctx, o);
    engine.SetInputSource(&p->windowInput());
    return p;
  }
  void Close() {
    engine.SetInputSource(nullptr);
    ctx.renderer.reset();
  }
};

TEST_F(WindowPlaceTest, TheWindowReopensWhereItWasEvenWhenClosedInFullScreen) {
  WindowGeometry first = Open()->placement();
  Close();
  EXPECT_EQ(ctx.prefs.GetString(kWindowGeometryKey), FormatWindowGeometry(first))
      << "a first run keeps its place";

  ctx.prefs.SetString(kWindowGeometryKey, "40,30,400,700");
  GlesRenderer* w = Open();
  EXPECT_EQ(w->placement(), (WindowGeometry{40, 30, 400, 700}));
  Key(SDL_KEYDOWN, SDLK_F11);
  Key(SDL_KEYUP, SDLK_F11);
  Frames(1);
  ASSERT_TRUE(w->fullscreen());
  // The canvas keeps its shape in full screen: letterboxed, not stretched.
  const Image img = w->ReadFrame();
  EXPECT_NEAR(static_cast<double>(img.width) / img.height, 720.0 / 1280.0, 0.01);
  EXPECT_NE(img.width, 400);
  Close();
  EXPECT_EQ(ctx.prefs.GetString(kWindowGeometryKey), "40,30,400,700")
      << "the windowed place, not the full screen";
  EXPECT_EQ(Open()->placement(), (WindowGeometry{40, 30, 400, 700}));
  Key(SDL_KEYDOWN, SDLK_F11);
  Frames(1);
  Key(SDL_KEYDOWN, SDLK_F11);
  Frames(1);
  EXPECT_FALSE(static_cast<GlesRenderer*>(ctx.renderer.get())->fullscreen()) << "F11 again goes back";
  EXPECT_EQ(static_cast<GlesRenderer*>(ctx.renderer.get())->placement(), (WindowGeometry{40, 30, 400, 700}));
  Close();
}

// SDL's offscreen video driver, like X with no window manager, takes full screen as done while
// the window keeps its size (SDL believes it is the display's). The picture must still be the
// whole canvas, letterboxed into the window as it really is, and the finger must land on it.
TEST_F(WindowPlaceTest, FullScreenThatLeavesTheWindowAsItWasStillShowsTheWholeCanvas) {
  ctx.prefs.SetString(kWindowGeometryKey, "40,30,400,700");
  GlesRenderer* w = Open();
  GameObject* cam = ctx.world.CreateObject("Main Camera");
  cam->SetLocalPosition({0, 0, -10});
  cam->AddComponent<Camera>()->background = {0, 0, 0, 1};
  // A marker in each corner of the canvas, and a control in the middle.
  const struct Corner {
    float x, y;
    Color c;
  } corners[] = {
      {0, 0, {1, 0, 0, 1}}, {620, 0, {0, 1, 0, 1}}, {0, 1180, {0, 0, 1, 1}}, {620, 1180, {1, 1, 0, 1}}};
  for (const Corner& k : corners) {
    GameObject* go = ctx.world.CreateObject("corner");
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
    rt->sizeDelta = {100, 100};
    go->SetLocalPosition({k.x, -k.y, 0});
    go->AddComponent<Sprite>()->color = k.c;
  }
  int clicks = 0;
  GameObject* control = ctx.world.CreateObject("control");
  control->AddComponent<RectTransform>()->sizeDelta = {200, 200};
  control->AddComponent<Sprite>();
  control->AddComponent<TouchArea>();
  ClickListener::Get(control)->onClick = [&clicks](GameObject*) { ++clicks; };
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "full screen" : "windowed");
    if (full) {
      Key(SDL_KEYDOWN, SDLK_F11);
      Key(SDL_KEYUP, SDLK_F11);
      Frames(1);
      ASSERT_TRUE(w->fullscreen());
      int sdlW = 0, sdlH = 0;
      SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &sdlW, &sdlH);
      ASSERT_NE(sdlW, 400) << "SDL no longer believes the window took the display's size: this case "
                              "tests nothing";
    }
    w->Render();
    const Image img = w->ReadFrame();
    EXPECT_LE(img.width, 400);
    EXPECT_LE(img.height, 700);
    EXPECT_NEAR(static_cast<double>(img.width) / img.height, 720.0 / 1280.0, 0.01);
    for (const Corner& k : corners) {
      const int x = static_cast<int>((k.x + 50) / 720 * img.width),
                y = static_cast<int>((k.y + 50) / 1280 * img.height);
      const uint8_t* p = img.At(x, y);
      EXPECT_TRUE(p[0] == std::lround(k.c.r * 255) && p[1] == std::lround(k.c.g * 255) &&
                  p[2] == std::lround(k.c.b * 255))
          << "the corner at " << k.x << "," << k.y << " is not on the picture: " << int{p[0]} << ","
          << int{p[1]} << "," << int{p[2]};
    }
    // A click in the middle of the window is a click in the middle of the canvas.
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      MouseButton(type, 200, 350);
      Frames(1);
    }
    Frames(1);
    EXPECT_EQ(clicks, full ? 2 : 1);
  }
  Close();
}

TEST_F(WindowPlaceTest, ADamagedOrLostPlaceGivesTheDefaultOneAndIsReplaced) {
  const WindowGeometry standard = Open()->placement();
  Close();
  for (const char* bad : {"garbage", "40,30,400", "40,30,60,60", "90000,90000,400,700"}) {
    ctx.prefs.SetString(kWindowGeometryKey, bad);
    ctx.log.ClearCaptured();
    EXPECT_EQ(Open()->placement(), standard) << bad;
    EXPECT_TRUE(LogHas(std::string("\"") + bad + "\" is damaged or off every display")) << bad;
    Close();
    EXPECT_EQ(ctx.prefs.GetString(kWindowGeometryKey), FormatWindowGeometry(standard)) << bad;
  }
}

// ---- the screen settings the boot asks for: full screen, no vertical sync, 60 frames a second ----

// The steady clock a window paces by, moved only by the waits it asks for and by the test.
struct FakePacing {
  double now = 0;
  std::vector<double> waits;
  PacingClock Clock() {
    return {[this] { return now; },
            [this](double s) {
              waits.push_back(s);
              now += s;
            }};
  }
};

// What the fixture opens before the game starts; a base of it, so that it is there first.
struct BootWindow : FakePacing {
  explicit BootWindow(bool offscreen) : offscreen(offscreen) {}
  bool offscreen;
};

// The real boot scene drawn by a window opened before the game starts, as the app opens it: a
// shown window on SDL's offscreen video driver, kept at 40,30,400,700 from an earlier run (or,
// given `offscreen`, the offscreen canvas of a headless run), pacing by the fake clock.
class WindowBootTest : public BootWindow, public game::testing::GameTest {
 protected:
  explicit WindowBootTest(bool offscreen = false)
      : BootWindow(offscreen),
        GameTest(
            5,
            [this](const std::string&) {
              SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
              ctx.prefs.SetString(kWindowGeometryKey, "40,30,400,700");
              RendererOptions o;
              o.offscreen = this->offscreen;
              o.pacing = Clock();
              auto r = GlesRenderer::Create(ctx, o);
              engine.SetInputSource(&r->windowInput());
              ctx.renderer = std::move(r);
            },
            game::FirstScene::Boot) {}
  ~WindowBootTest() override { engine.SetInputSource(nullptr); }
  GlesRenderer& window() { return static_cast<GlesRenderer&>(*ctx.renderer); }
};

TEST_F(WindowBootTest, TheBootPutsTheWindowInFullScreenAndF11TakesItBackWhereItWas) {
  ASSERT_TRUE(window().fullscreen()) << "the boot's full screen was not taken up by the first frame";
  EXPECT_NE(window().ReadFrame().width, 400);
  Key(SDL_KEYDOWN, SDLK_F11);
  Key(SDL_KEYUP, SDLK_F11);
  Frames(1);
  EXPECT_FALSE(window().fullscreen());
  EXPECT_FALSE(ctx.device.fullScreen) << "the game is told what the player chose";
  EXPECT_EQ(window().placement(), (WindowGeometry{40, 30, 400, 700}));
  Frames(30);
  EXPECT_FALSE(window().fullscreen()) << "the window went back to what the boot asked for";

  Key(SDL_KEYDOWN, SDLK_F11);
  Frames(1);
  ASSERT_TRUE(window().fullscreen());
  EXPECT_TRUE(ctx.device.fullScreen);
  engine.SetInputSource(nullptr);
  ctx.renderer.reset();
  EXPECT_EQ(ctx.prefs.GetString(kWindowGeometryKey), "40,30,400,700")
      << "the windowed place, not the full screen";
}

TEST_F(WindowBootTest, WithoutVerticalSyncTheWindowHoldsEachFrameToTheTargetFrameRate) {
  ASSERT_EQ(ctx.device.vSyncCount, 0);
  ASSERT_EQ(ctx.device.targetFrameRate, 60);
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0) << "the swap still waits for the display";
  const auto expectWaits = [&](const std::vector<double>& expected, const char* what) {
    ASSERT_EQ(waits.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_NEAR(waits[i], expected[i], 1e-9) << what << ", frame " << i;
    waits.clear();
  };
  const double frame = 1.0 / 60;
  waits.clear();
  Frames(3);
  expectWaits({frame, frame, frame}, "frames that took no time");
  now += frame / 4;  // a frame that used a quarter of its share
  Frames(1);
  expectWaits({frame * 3 / 4}, "the rest of a frame");
  now += 0.25;  // a stall: let go at once, and the rate holds from its end, with no burst after it
  Frames(3);
  expectWaits({frame, frame}, "after a stall");
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Frames(2);
  EXPECT_TRUE(ctx.device.paused);
  expectWaits({frame, frame}, "while the game is away");
  // Held frames, drawn (the notice's changes) or not, keep the rate all the same.
  Frames(3);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  int held = 0;
  for (Frames(1); ctx.device.halted() && held < 1000; ++held) Frames(1);
  expectWaits(std::vector<double>(held + 4, frame), "through the pause and its count-down");
  ctx.device.targetFrameRate = 30;
  Frames(2);
  expectWaits({1.0 / 30, 1.0 / 30}, "at 30 frames a second");
  ctx.device.targetFrameRate = 0;
  Frames(2);
  expectWaits({}, "with no target frame rate");

  // Vertical sync on: the swap waits for the display, and the window adds no wait of its own;
  // off again, a new schedule starts at the first frame.
  ctx.device.targetFrameRate = 60;
  ctx.device.vSyncCount = 1;
  Frames(3);
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 1);
  expectWaits({}, "the swap paces the frames");
  EXPECT_FALSE(LogHas("no vertical sync")) << "this driver gives vertical sync";
  ctx.device.vSyncCount = 0;
  Frames(3);
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
  expectWaits({frame, frame}, "vertical sync off again");
}

class CanvasBootTest : public WindowBootTest {
 protected:
  CanvasBootTest() : WindowBootTest(true) {}
};

// What a headless run draws into: the same screen settings change nothing there.
TEST_F(CanvasBootTest, AnOffscreenCanvasNeitherGoesFullScreenNorPaces) {
  Frames(5);
  EXPECT_TRUE(waits.empty());
  EXPECT_FALSE(window().fullscreen());
  const Image img = window().ReadFrame();
  EXPECT_EQ(img.width, kCanvasWidth);
  EXPECT_EQ(img.height, kCanvasHeight);
}

// The boot's loading sign turns while the boot waits for the sign-in and the ad configuration:
// no two looks a tenth of a second apart are the same, and it goes with the boot screen.
TEST_F(CanvasBootTest, TheLoadingIconTurnsWhileTheBootWaits) {
  GameObject* icon = ctx.world.Find("UI_Login")->Find("Login/Loading_icon");
  ASSERT_NE(icon, nullptr);
  const UiRect r = RectOf(icon);
  const auto look = [&] {
    window().Render();
    const Image img = window().ReadFrame();
    std::vector<uint8_t> px;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
        px.insert(px.end(), img.At(x, y), img.At(x, y) + 3);
    return px;
  };
  std::vector<uint8_t> last = look();
  const std::vector<uint8_t> empty(last.size(), last[0]);
  ASSERT_NE(last, empty) << "nothing is drawn where the loading icon is";
  for (int i = 0; i < 30; ++i) {  // three seconds of the boot's wait
    Frames(6);
    const std::vector<uint8_t> now = look();
    EXPECT_NE(now, last) << "the loading icon stood still at " << ctx.time.time << " s";
    last = now;
  }
  EXPECT_EQ(ctx.activeScene(), game::kBootScene) << "the boot ended before the test saw it wait";
}

}  // namespace
}  // namespace rebound::testing
