/*
 * Demangles a type's name and puts dots between its scopes, or does so to the raw name on failure.
 */
#include "engine/base/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace rebound {

std::string TypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates with malloc; the caller frees.
  const std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Reaches template arguments too: a::B<c::D> becomes a.B<c.D>.
  for (size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at))
    name.replace(at, 2, ".");
  return name;
}

}  // namespace rebound
