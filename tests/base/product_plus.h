#pragma once

namespace rebound::testing {

// a * b + c as our code writes it, compiled with the project's own flags at -O2.
float ProductPlus(float a, float b, float c);

}  // namespace rebound::testing
