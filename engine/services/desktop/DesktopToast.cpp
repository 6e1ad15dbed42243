/*
 * Draws toasts with the UI toolkit. Show hands each text to an overlay that is built on first use
 * and kept through a handle, so a lost overlay is simply rebuilt. The base class TimedNotices
 * holds the waiting texts, while Lay fits the panel and label to one text by estimating its width
 * from its character count.
 */
#include "engine/services/desktop/DesktopToast.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

namespace rebound {
namespace {

constexpr float kPadX = 32, kPadY = 18;
constexpr float kMaxPanelWidth = 640;
constexpr float kLineHeight = kToastFontSize * 1.25f;
// DejaVu Sans averages a little over half an em per character in mixed-case text.
constexpr float kAdvance = kToastFontSize * 0.56f;

// Counts characters, not bytes, so accented text does not widen the panel: "é" is two bytes in
// UTF-8 but counts once.
size_t CodePoints(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // not a continuation byte
  }));
}

}  // namespace

// With 16.8 pixels per character and 576 inside the padding, 34 characters fit one line. Fifty
// need 840, so two lines: a panel 640 wide and 111 high. An empty text still gets one line.
void ToastOverlay::Lay(std::string text) {
  const float natural = static_cast<float>(CodePoints(text)) * kAdvance;
  const float maxInner = kMaxPanelWidth - 2 * kPadX;
  const float lines = std::max(1.0f, std::ceil(natural / maxInner));
  const float inner = std::max(kToastFontSize, std::min(natural, maxInner));
  if (RectTransform* panel = panel_.Get())
    panel->sizeDelta = {inner + 2 * kPadX, lines * kLineHeight + 2 * kPadY};
  if (Label* label = label_.Get()) {
    label->text = std::move(text);
    label->wrap = lines > 1;
  }
}

void DesktopToast::Show(const std::string& text) { Overlay().Enqueue(text); }

ToastOverlay& DesktopToast::Overlay() {
  if (ToastOverlay* o = overlay_.Get()) return *o;
  GameObject* root = world_.CreateObject("Toast");
  world_.DontDestroyOnLoad(root);
  root->AddComponent<Canvas>()->sortingOrder = kToastSortingOrder;

  GameObject* panel = world_.CreateObject("panel");
  panel->SetParent(root, false);
  auto* rect = panel->AddComponent<RectTransform>();
  rect->anchorMin = rect->anchorMax = {0.5f, 0};
  rect->pivot = {0.5f, 0};
  panel->SetLocalPosition({0, kToastBottomOffset, 0});
  auto* sprite = panel->AddComponent<Sprite>();
  sprite->shape = Sprite::Shape::Rounded;
  sprite->cornerRadius = 28;
  sprite->color = kToastBackground;

  GameObject* text = world_.CreateObject("label");
  text->SetParent(panel, false);
  auto* textRect = text->AddComponent<RectTransform>();
  textRect->anchorMin = {0, 0};
  textRect->anchorMax = {1, 1};
  // The anchors stretch the label over the panel, so this negative size is the padding, and Lay
  // need only resize the panel.
  textRect->sizeDelta = {-2 * kPadX, -2 * kPadY};
  auto* label = text->AddComponent<Label>();
  label->fontSize = kToastFontSize;
  label->color = kToastTextColor;

  auto* overlay = root->AddComponent<ToastOverlay>();
  overlay->panel_ = rect;
  overlay->label_ = label;
  root->SetActive(false);  // up only while a text shows
  overlay_ = overlay;
  return *overlay;
}

}  // namespace rebound
