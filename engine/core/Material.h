// A material: colour, optional texture and render queue. Loaded materials are shared; a mesh
// renderer that changes its own material works on a per-object copy.
#pragma once
#include <string>

#include "engine/base/Math.h"

namespace rebound {

struct Material {
  std::string name;
  Color color;
  std::string texture;     // path under assets/, empty for none
  int renderQueue = 2000;  // lower draws first
  bool transparent = false;
  bool unlit = false;
};

}  // namespace rebound
