// Loading a part of the engine that is built as a module of its own (a shared object opened on
// demand), so that a run that does not need it never loads the libraries behind it: the window
// and GL renderer, the OpenAL mixer, the HTTP client's libcurl side. A module is looked for beside
// the executable, then in <prefix>/lib/rebound for an installed <prefix>/bin/rebound. It stays
// loaded to the end.
#pragma once
#include <string>

namespace rebound {

// The entry point `symbol` of module `file` (e.g. "rebound-gles.so"); throws std::runtime_error
// naming the module, the places looked in and the loader's reason when it cannot be had.
void* ModuleEntry(const std::string& file, const std::string& symbol);

}  // namespace rebound
