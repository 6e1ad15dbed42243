// The game's entry points, called by the app and by the headless test fixture.
#pragma once

namespace rebound {
class ComponentRegistry;
class Context;
}  // namespace rebound

namespace game {

// Every behaviour type the game's templates and scenes name, in one place.
void RegisterGameComponents(rebound::ComponentRegistry& registry);
// Registers the engine's and the game's component types, the click routing and the physics
// system with the context; once per context.
void InstallGame(rebound::Context& ctx);
// Opens the first scene.
void StartGame(rebound::Context& ctx);
// The physics world's gravity along y (units per second squared), from the setting
// "physics.gravity"; read when the game is installed.
float PhysicsGravity(const rebound::Context& ctx);

}  // namespace game
