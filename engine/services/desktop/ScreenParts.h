// The pieces the desktop backends build their screens from with the UI toolkit: the Play Games
// screens and the house ads. Positions and sizes are canvas pixels, y up, from the centre of the
// parent's rectangle (Widgets.h). Main thread only, like the world they build in.
#pragma once
#include <functional>
#include <string>

#include "engine/base/Math.h"
#include "engine/ui/Widgets.h"

namespace rebound {

class Context;
class GameObject;

namespace screen_parts {

inline const Color kText{1, 1, 1, 1};

// A child with a RectTransform of the default size at the parent's centre.
GameObject* Node(GameObject* parent, const std::string& name);
// `size` canvas pixels, centred at `pos` from the parent's centre.
GameObject* Centred(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size);
// Covering the whole of the parent.
GameObject* Filling(GameObject* parent, const std::string& name);
// A label on `go`, wrapped at its width.
Label* Text(GameObject* go, const std::string& text, float size, bool bold, Color color,
            Label::Align align = Label::Align::Center);
// A rounded rectangle of `color` as `go`'s picture.
void RoundedBox(GameObject* go, Color color);
// Makes `go` a control: its touch area and its one click handler (an empty `onClick` still takes
// the tap, and does nothing with it).
void Control(GameObject* go, std::function<void()> onClick);
// A rounded control `size` at `pos` with `text` centred on it (its child "label").
GameObject* Button(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& text,
                   Color color, std::function<void()> onClick);
// A root canvas drawn (and hit) over the trees of lower orders, surviving scene changes.
GameObject* Root(Context& ctx, const std::string& name, int order);
// "<root's name>_backdrop": `color` over the whole of `root`, taking the taps meant for what lies
// under it.
GameObject* Backdrop(GameObject* root, Color color);

}  // namespace screen_parts
}  // namespace rebound
