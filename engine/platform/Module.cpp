#include "engine/platform/Module.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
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
