// Built at -O2 whatever the build type (tests/base/CMakeLists.txt): the optimiser is what fuses a
// multiply and an add into one instruction, so a debug build would show nothing.
#include "tests/base/product_plus.h"

namespace rebound::testing {

float ProductPlus(float a, float b, float c) { return a * b + c; }

}  // namespace rebound::testing
