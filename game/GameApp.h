// The game's entry points, called by the app and by the headless test fixture.
#pragma once

namespace rebound {
class ComponentRegistry;
class Context;
}  // namespace rebound

namespace game {

// Every behaviour type the game's templates and scenes name, in one place.
void RegisterGameComponents(rebound::ComponentRegistry& registry);
// Registers the engine's and the game's component types, the click routing, the held controls'
// tracking and the physics system with the context; once per context.
void InstallGame(rebound::Context& ctx);
inline constexpr const char* kBootScene = "Boot";
enum class FirstScene {
  Boot,  // the player's start: sign-in, the wait for the ad configuration, then "Main"
  Main,  // the boot's set-up of the managers only, then straight to "Main" (tests and tools)
};
// Opens the boot scene, which starts the process-wide managers.
void StartGame(rebound::Context& ctx, FirstScene first = FirstScene::Boot);
// The physics world's gravity along y (units per second squared), from the setting
// "physics.gravity"; read when the game is installed.
float PhysicsGravity(const rebound::Context& ctx);

}  // namespace game
