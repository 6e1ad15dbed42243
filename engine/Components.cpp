/*
 * Pairs component types with string names in the registry it is given. The names are literals
 * written apart from the types, so renaming a class leaves its registered name unchanged until the
 * string is edited too, and this function registers nothing that is not listed here.
 */
#include "engine/Components.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"

namespace rebound {

void RegisterEngineComponents(ComponentRegistry& registry) {
  registry.Register<MeshRenderer>("MeshRenderer");
  registry.Register<Camera>("Camera");
  registry.Register<Rigidbody>("Rigidbody");
  registry.Register<SphereCollider>("SphereCollider");
  registry.Register<BoxCollider>("BoxCollider");
  registry.Register<AudioSource>("AudioSource");
  registry.Register<Canvas>("Canvas");
  registry.Register<RectTransform>("RectTransform");
  registry.Register<Sprite>("Sprite");
  registry.Register<Label>("Label");
  registry.Register<TouchArea>("TouchArea");
  registry.Register<ClickListener>("ClickListener");
  registry.Register<Grid>("Grid");
  registry.Register<Spinner>("Spinner");
}

}  // namespace rebound
