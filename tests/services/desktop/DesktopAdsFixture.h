// A session (support/Session.h) with the desktop ad backends: controls are worked by scripted
// clicks or by taps through the window's pointer, and what the networks report is recorded with
// the frame it reached the main thread in.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/services/desktop/HouseAds.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Widgets.h"
#include "support/FrameInput.h"
#include "support/Session.h"

namespace rebound::testing {

struct AdsSession : Session {
  explicit AdsSession(uint32_t seed = 7) {
    ctx.random.Seed(seed);
    InstallUiClickRouting(ctx);
  }
  // Settings first, then the backends, as the app does.
  void Install(const std::vector<std::string>& assignments = {}) {
    for (const std::string& a : assignments) ctx.settings.ApplyAssignment(a);
    InstallDesktopAds(ctx);
  }

  // A scripted "click NAME" in the next frame.
  void Click(const std::string& name) {
    FrameWithInput(engine, [&](Input& in) { in.QueueClick(name); });
  }
  // A finger down at `p` (canvas pixels) in the next frame and up in the one after.
  void TapAt(Vec2 p) {
    PointerFrame([&](Input& in) { pointer.Press(ctx, in, p); });
    PointerFrame([&](Input& in) { pointer.Release(ctx, in, p); });
  }
  // A tap on the middle of the topmost active control named `name`; false when there is none.
  bool Tap(const std::string& name) {
    LayoutUi(ctx);
    GameObject* go = Control(name);
    if (!go) return false;
    const UiRect r = RectOf(go);
    TapAt({r.x + r.w / 2, r.y + r.h / 2});
    return true;
  }
  GameObject* Control(const std::string& name) {
    std::vector<TouchArea*> areas;
    for (GameObject* root : ctx.world.RootObjects()) root->GetComponentsInChildren(areas);
    GameObject* found = nullptr;
    for (TouchArea* area : areas)
      if (area->gameObject()->name() == name) found = area->gameObject();
    return found;
  }

  // What reached the main thread: "<frame> <what>".
  void Note(const std::string& what) {
    onMain = onMain && std::this_thread::get_id() == mainThread;
    notes.push_back(std::to_string(ctx.time.frameCount) + " " + what);
  }
  std::vector<std::string> Take() { return std::exchange(notes, {}); }

  Pointer pointer;
  std::vector<std::string> notes;
  const std::thread::id mainThread = std::this_thread::get_id();
  bool onMain = true;

  template <class F>
  void PointerFrame(F&& act) {
    FrameWithInput(engine, [&](Input& in) {
      pointer.BeginPoll(in);
      act(in);
    });
  }
};

class AdsTest : public ::testing::Test, public AdsSession {};

}  // namespace rebound::testing
