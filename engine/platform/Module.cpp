#include "engine/platform/Module.h"

#include <stdexcept>

#if REBOUND_ONE_LIBRARY

// The modules' entry points as each part's ModuleEntry file publishes them (as data, so that this
// file needs none of their types), taken as weak references: a program that links a part in has
// its entry, one built without it (a test that needs only the HTTP client) reads null. A weak
// reference pulls nothing out of a static library, so the program links the parts' objects
// itself (rebound_add_module in cmake/Rebound.cmake).
extern "C" {
__attribute__((weak)) extern void* const rebound_linked_renderer;
__attribute__((weak)) extern void* const rebound_linked_mixer;
__attribute__((weak)) extern void* const rebound_linked_http_transport;
}

namespace rebound {

void* ModuleEntry(const std::string& file, const std::string& symbol) {
  struct Linked {
    const char* symbol;
    void* const* entry;
  };
  const Linked linked[] = {{"rebound_open_renderer", &rebound_linked_renderer},
                           {"rebound_open_mixer", &rebound_linked_mixer},
                           {"rebound_open_http_transport", &rebound_linked_http_transport}};
  for (const Linked& l : linked)
    if (symbol == l.symbol && l.entry) return *l.entry;
  throw std::runtime_error("the module " + file + " is not linked into this program");
}

}  // namespace rebound

#else

#include <dlfcn.h>

#include <filesystem>
#include <vector>

namespace rebound {

void* ModuleEntry(const std::string& file, const std::string& symbol) {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::vector<std::filesystem::path> places;
  if (!ec) places = {exe.parent_path(), exe.parent_path().parent_path() / "lib" / "rebound"};
  std::string why = ec ? "the executable's folder is unknown" : "";
  for (const std::filesystem::path& dir : places) {
    const std::filesystem::path path = dir / file;
    if (!std::filesystem::exists(path, ec)) continue;
    // RTLD_LOCAL: the libraries behind it stay its own; RTLD_NOW: a missing symbol fails here.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* error = ::dlerror();
      throw std::runtime_error("cannot load " + path.string() + ": " + (error ? error : "unknown error"));
    }
    if (void* entry = ::dlsym(module, symbol.c_str())) return entry;
    throw std::runtime_error(path.string() + " has no " + symbol);
  }
  std::string looked;
  for (const std::filesystem::path& dir : places) looked += (looked.empty() ? "" : ", ") + dir.string();
  throw std::runtime_error("cannot find the module " + file + " (looked in " +
                           (looked.empty() ? why : looked) + ")");
}

}  // namespace rebound

#endif
