// Start-up of the persistence managers in the boot scene's order, for the app to call
// until the boot scene exists: the toast bridge, then the data store (which reads GameInfo.dat,
// or writes the new player's file), then the sound manager (which applies the saved mute).
#pragma once

namespace rebound {
class Context;
}

namespace game {

// Needs ctx.dataFolder set (the app's --data-dir or the default data folder).
void InitializePersistence(rebound::Context& ctx);

}  // namespace game
