// libFuzzer target for the template and scene loader: any text gives object definitions or one
// runtime_error line of bounded length, never a stack overflow (nesting is limited) nor a float
// that is not finite in a transform.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/core/Template.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

bool Finite(const rebound::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void Walk(const rebound::ObjectDef& d) {
  Require(Finite(d.position) && Finite(d.rotation) && Finite(d.scale));
  for (const rebound::ComponentDef& c : d.components) {
    Require(std::isfinite(c.properties.Float("speed")));
    (void)c.properties.Int("count");
    (void)c.properties.Vector3("position");
    (void)c.properties.Floats("values");
  }
  for (const rebound::ObjectDef& child : d.children) Walk(child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string in(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    if (data[0] % 2 == 0)
      Walk(rebound::ParseObjectDef(in, "fuzz.json"));
    else
      for (const rebound::ObjectDef& d : rebound::ParseSceneDef(in, "fuzz.json")) Walk(d);
  } catch (const std::runtime_error& e) {
    const std::string m = e.what();
    Require(m.size() <= 400 && m.find('\n') == std::string::npos);
  }
  return 0;
}
