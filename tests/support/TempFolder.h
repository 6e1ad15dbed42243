// The tests' and benchmarks' temporary folders are the engine's (engine/platform/TempFolder.h).
#pragma once
#include "engine/platform/TempFolder.h"

namespace rebound::testing {

using rebound::TempFolder;

}  // namespace rebound::testing
