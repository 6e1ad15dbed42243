/*
 * Works out world-space transforms on demand by walking up the parent chain, and turns world-space
 * writes into local values through the current parent. Each transform change bumps the object's
 * own version counter, never its children's. Activation, enabling and re-parenting store the new
 * state first, then have the world refresh what depends on it.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Context.h"

namespace rebound {

GameObject* Component::gameObject() const { return owner_.Get(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  world_->RefreshComponent(this);
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on || destroyed_) return;
  activeSelf_ = on;
  world_->RefreshActive(this);
}

Vec3 GameObject::TransformPoint(Vec3 p) const {
  const Vec3 inParent = localPosition_ + Mat3::FromEuler(localEulerAngles()) * Scale(localScale_, p);
  const GameObject* par = parent_.Get();
  return par ? par->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint from the outermost parent inwards. Under an unrotated root parent at
// (10,0,0) with scale 2, world (14,0,0) becomes local (2,0,0).
Vec3 GameObject::InverseTransformPoint(Vec3 w) const {
  const GameObject* par = parent_.Get();
  const Vec3 inParent = par ? par->InverseTransformPoint(w) : w;
  const Vec3 r = Mat3::FromEuler(localEulerAngles()).Transposed() * (inParent - localPosition_);
  // A zero scale has no inverse, so that axis comes back as 0.
  auto div = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
  return {div(r.x, localScale_.x), div(r.y, localScale_.y), div(r.z, localScale_.z)};
}

Vec3 GameObject::position() const {
  const GameObject* par = parent_.Get();
  return par ? par->TransformPoint(localPosition_) : localPosition_;
}

void GameObject::SetPosition(Vec3 w) {
  const GameObject* par = parent_.Get();
  SetLocalPosition(par ? par->InverseTransformPoint(w) : w);
}

Mat3 GameObject::rotation() const {
  const GameObject* par = parent_.Get();
  const Mat3 local = Mat3::FromEuler(localEulerAngles());
  return par ? par->rotation() * local : local;
}

void GameObject::SetEulerAngles(Vec3 e) {
  const GameObject* par = parent_.Get();
  SetLocalEulerAngles(par ? (par->rotation().Transposed() * Mat3::FromEuler(e)).ToEuler() : e);
}

void GameObject::SetPose(Vec3 p, const Mat3& r) {
  if (parent_.Get()) {
    SetPosition(p);
    SetEulerAngles(r.ToEuler());
    return;
  }
  // Without a parent, world and local pose are the same, so the matrix can be stored unconverted
  // until localEulerAngles() needs it.
  localPosition_ = p;
  pendingRotation_ = r;
  eulerPending_ = true;
  ++transformVersion_;
}

void GameObject::TakePendingRotation() const {
  localEuler_ = pendingRotation_.ToEuler();
  eulerPending_ = false;
}

Vec3 GameObject::lossyScale() const {
  const GameObject* par = parent_.Get();
  return par ? Scale(par->lossyScale(), localScale_) : localScale_;
}

void GameObject::SetParent(GameObject* p, bool worldPositionStays) {
  if (p == parent_.Get() || destroyed_) return;
  // The walk starts at p itself, so parenting an object to itself is refused too; a loop would
  // make the upward walks endless.
  for (GameObject* a = p; a; a = a->parent_.Get())
    if (a == this) {
      world_->context().log.Error("SetParent: " + name_ + " cannot become a child of its own descendant");
      return;
    }
  // Read before parent_ changes, because these values are composed through the old parent.
  const Vec3 wp = position();
  const Mat3 wr = rotation();
  const Vec3 ws = lossyScale();
  if (GameObject* old = parent_.Get()) std::erase(old->children_, Ref<GameObject>(this));
  parent_ = p;
  if (p) p->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(wp);
    SetLocalEulerAngles(p ? (p->rotation().Transposed() * wr).ToEuler() : wr.ToEuler());
    const Vec3 ps = p ? p->lossyScale() : Vec3::One();
    auto div = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
    SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
  }
  // Needed when the local values are kept: no setter ran, yet the world pose may differ under the
  // new parent.
  ++transformVersion_;
  world_->RefreshActive(this);
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    const GameObject* next = nullptr;
    // The first child with the name wins, with no backtracking: given two children called A, "A/B"
    // fails if only the second has a B.
    for (const Ref<GameObject>& c : at->children_)
      if (const GameObject* g = c.Get(); g && g->name_ == head) {
        next = g;
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  // An empty path skips the loop and gives null, not this object.
  return at == this ? nullptr : const_cast<GameObject*>(at);
}

GameObject* GameObject::root() {
  GameObject* g = this;
  while (GameObject* p = g->parent_.Get()) g = p;
  return g;
}

}  // namespace rebound
