/*
 * Builds the achievement banner once and fills in its name line for each unlock. Of assembles the
 * tree of panel, trophy disc and two labels, then hides it; the queue and timing come from
 * TimedNotices, which calls Lay and shows the root.
 */
#include "engine/services/desktop/UnlockBanner.h"

#include <utility>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/services/desktop/ScreenParts.h"

namespace rebound {

using namespace screen_parts;

namespace {
constexpr int kBannerOrder = 20000;  // over the service's screens (200), under the toast
const Color kBannerPanel{0.96f, 0.96f, 0.97f, 1};
const Color kBannerText{0.1f, 0.11f, 0.14f, 1};
const Color kBannerCaption{0.35f, 0.38f, 0.44f, 1};
const Color kTrophy{0.98f, 0.72f, 0.1f, 1};
}  // namespace

UnlockBanner& UnlockBanner::Of(Context& ctx, Ref<UnlockBanner>& kept) {
  // The caller's `kept` decides: while it still refers to a banner that one is returned, otherwise
  // a new tree is built and stored in it.
  if (UnlockBanner* b = kept.Get()) return *b;
  GameObject* root = Root(ctx, "gamesBanner", kBannerOrder);
  GameObject* panel = Centred(root, "panel", {0, -40}, {620, 132});
  auto* rect = panel->GetComponent<RectTransform>();
  // Anchors and pivot at the top middle tie the panel to the window's top edge instead of its
  // centre.
  rect->anchorMin = rect->anchorMax = {0.5f, 1};
  rect->pivot = {0.5f, 1};
  RoundedBox(panel, kBannerPanel);
  // The panel runs from -310 to 310 across. The icon takes -286 to -194 and the labels -160 to
  // 280, which leaves 34 pixels between them.
  GameObject* icon = Centred(panel, "icon", {-240, 0}, {92, 92});
  auto* disc = icon->AddComponent<Sprite>();
  disc->shape = Sprite::Shape::Circle;
  disc->color = kTrophy;
  GameObject* star = Filling(icon, "star");
  auto* glyph = star->AddComponent<Sprite>();
  glyph->glyph = "\u2605";
  glyph->glyphSize = 60;
  glyph->color = {1, 1, 1, 1};
  Text(Centred(panel, "caption", {60, 28}, {440, 44}), kUnlockBannerCaption, 26, false, kBannerCaption,
       Label::Align::Left);
  Label* name =
      Text(Centred(panel, "name", {60, -20}, {440, 56}), "", 36, true, kBannerText, Label::Align::Left);
  auto* banner = root->AddComponent<UnlockBanner>();
  banner->name_ = name;
  root->SetActive(false);  // up only while it announces
  kept = banner;
  return *banner;
}

void UnlockBanner::Lay(std::string name) {
  // The label is held by a Ref, so if it is gone the text is dropped.
  if (Label* l = name_.Get()) l->text = std::move(name);
}

}  // namespace rebound
