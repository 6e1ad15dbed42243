// The game's entry points, called by the app and by the headless test fixture.
#pragma once

namespace rebound {
class Context;
}

namespace game {

// Registers the game's behaviour types and its click routing with the context.
void InstallGame(rebound::Context& ctx);
// Opens the first scene.
void StartGame(rebound::Context& ctx);
// The physics world's gravity along y (units per second squared), from the setting
// "physics.gravity"; read when the game is installed.
float PhysicsGravity(const rebound::Context& ctx);

}  // namespace game
