// Registers the presentation's component types (render, UI, audio, decorations) by the names
// templates use, and routes clicks to the UI. Call once per context before any content loads.
#pragma once

namespace rebound {
class Context;
}

namespace game {
void InstallPresentation(rebound::Context& ctx);
}
