// The desktop backends' screen parts, built in the context's world (main thread).
#include "engine/services/desktop/ScreenParts.h"

#include <utility>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"

namespace rebound::screen_parts {

// Centred and Filling both start from this, and rely on the RectTransform added here when they use
// GetComponent's result without a null test.
GameObject* Node(GameObject* parent, const std::string& name) {
  GameObject* go = parent->world().CreateObject(name);
  go->SetParent(parent, false);
  go->AddComponent<RectTransform>();
  return go;
}

GameObject* Centred(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
  GameObject* go = Node(parent, name);
  go->GetComponent<RectTransform>()->sizeDelta = size;
  go->SetLocalPosition({pos.x, pos.y, 0});
  return go;
}

GameObject* Filling(GameObject* parent, const std::string& name) {
  GameObject* go = Node(parent, name);
  auto* rt = go->GetComponent<RectTransform>();
  // Anchors on opposite corners of the parent span all of it, and a zero sizeDelta adds nothing to
  // that span, so the size comes from the parent and not from a number here.
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  return go;
}

Label* Text(GameObject* go, const std::string& text, float size, bool bold, Color color, Label::Align align) {
  auto* l = go->AddComponent<Label>();
  l->text = text;
  l->fontSize = size;
  l->bold = bold;
  l->color = color;
  l->alignment = align;
  l->wrap = true;
  return l;
}

void RoundedBox(GameObject* go, Color color) {
  auto* s = go->AddComponent<Sprite>();
  s->shape = Sprite::Shape::Rounded;
  s->cornerRadius = 20;
  s->color = color;
}

void Control(GameObject* go, std::function<void()> onClick) {
  go->AddComponent<TouchArea>();
  // Assigned, not added: a second Control on the same object replaces the first handler. The
  // wrapper owns the callback and tests it at each click, so an empty function may be passed.
  ClickListener::Get(go)->onClick = [onClick = std::move(onClick)](GameObject*) {
    if (onClick) onClick();
  };
}

GameObject* Button(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& text,
                   Color color, std::function<void()> onClick) {
  GameObject* b = Centred(parent, name, pos, size);
  RoundedBox(b, color);
  Control(b, std::move(onClick));
  // The label sits on a child that fills the button, so its text wraps at the button's width while
  // the rounded Sprite stays on the button itself.
  Text(Filling(b, "label"), text, 34, true, kText);
  return b;
}

GameObject* Root(Context& ctx, const std::string& name, int order) {
  GameObject* root = ctx.world.CreateObject(name);
  // `order` decides what covers what: a root of order 20000 lies over one of order 200.
  root->AddComponent<Canvas>()->sortingOrder = order;
  ctx.world.DontDestroyOnLoad(root);
  return root;
}

GameObject* Backdrop(GameObject* root, Color color) {
  GameObject* backdrop = Filling(root, root->name() + "_backdrop");
  backdrop->AddComponent<Sprite>()->color = color;
  // The null handler becomes an empty function, which Control's wrapper skips. This call must come
  // before the next line, since it adds the TouchArea changed there.
  Control(backdrop, nullptr);
  backdrop->GetComponent<TouchArea>()->showsHeld = false;  // a cover, not a button
  return backdrop;
}

}  // namespace rebound::screen_parts
