// A scene object: name, tag, active flag, transform (parent, children, local position, rotation in
// degrees, scale) and components. Created and destroyed through the World; hold it as Ref<GameObject>.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/core/Component.h"

namespace rebound {

class World;

class GameObject : public Object {
 public:
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);

  // Transform. World-space getters compose the parent chain.
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    ++transformVersion_;
  }
  Vec3 localEulerAngles() const {
    if (eulerPending_) TakePendingRotation();
    return localEuler_;
  }
  void SetLocalEulerAngles(Vec3 e) {
    localEuler_ = e;
    eulerPending_ = false;
    ++transformVersion_;
  }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    ++transformVersion_;
  }
  Vec3 position() const;
  void SetPosition(Vec3 world);
  Mat3 rotation() const;  // world rotation
  Vec3 eulerAngles() const { return rotation().ToEuler(); }
  void SetEulerAngles(Vec3 worldEuler);
  // Position and rotation in world space at once, the rotation as a matrix: the same as
  // SetPosition then SetEulerAngles(worldRotation.ToEuler()), but for an object without a parent
  // the angles are worked out only when something reads them (physics writes every moving
  // body's pose each step, and most are never read back as angles).
  void SetPose(Vec3 worldPosition, const Mat3& worldRotation);
  Vec3 lossyScale() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  // Bumped by every change of this object's own transform (not its parent's).
  uint32_t transformVersion() const { return transformVersion_; }

  GameObject* parent() const { return parent_.Get(); }
  // Re-parents; with worldPositionStays the world position, rotation and scale are kept.
  void SetParent(GameObject* p, bool worldPositionStays = true);
  size_t childCount() const { return children_.size(); }
  GameObject* GetChild(size_t i) const { return children_[i].Get(); }
  // Descendant by child path ("Login/label_log"), active or not; null when missing.
  GameObject* Find(std::string_view path) const;
  GameObject* root();

  template <class T>
  T* GetComponent() const {
    for (const Ref<Component>& c : components_)
      if (T* t = ComponentAs<T>(c.Get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  const std::vector<Ref<Component>>& components() const { return components_; }

  World& world() const { return *world_; }

 private:
  friend class World;
  // What a frame reads first (the flags, the local transform), names and lists last.
  World* world_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool dontDestroyOnLoad_ = false;
  bool destroyed_ = false;
  Vec3 localPosition_;
  uint32_t transformVersion_ = 0;
  void TakePendingRotation() const;
  mutable Vec3 localEuler_;
  mutable bool eulerPending_ = false;  // localEuler_ is still to be derived from pendingRotation_
  Mat3 pendingRotation_;
  Vec3 localScale_ = Vec3::One();
  // The rotation matrix of localEuler_, kept for the angles it was made from (bit for bit):
  // world positions are asked for far more often than objects turn.
  const Mat3& LocalRotation() const;
  mutable Mat3 localRotation_;
  mutable Vec3 localRotationEuler_;
  mutable bool localRotationMade_ = false;
  Ref<GameObject> parent_;
  std::string name_;
  std::string tag_ = "Untagged";
  std::vector<Ref<GameObject>> children_;
  std::vector<Ref<Component>> components_;
};

}  // namespace rebound

#include "engine/core/World.h"

namespace rebound {

inline GameObject* Component::gameObject() const { return ownerLive_ ? ownerLive_ : GameObjectRef().Get(); }

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  auto owned = world_->arena().template Make<T>(std::forward<Args>(args)...);
  T* raw = owned.get();
  world_->Attach(this, std::move(owned), true);
  return raw;
}

template <class T>
T* GameObject::GetComponentInChildren() const {
  if (!activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (const Ref<GameObject>& c : children_)
    if (GameObject* g = c.Get())
      if (T* t = g->GetComponentInChildren<T>()) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (const Ref<Component>& c : components_)
    if (T* t = ComponentAs<T>(c.Get())) out.push_back(t);
  for (const Ref<GameObject>& c : children_)
    if (GameObject* g = c.Get()) g->GetComponentsInChildren(out, includeInactive);
}

}  // namespace rebound
