// Every component type the engine offers to templates and scenes, registered by name in one place.
#pragma once

namespace rebound {

class ComponentRegistry;

// Registers the engine's component types; once per registry (a second call throws).
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace rebound
