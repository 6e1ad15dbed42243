// Loading a part of the engine that is built as a module of its own (a shared object opened on
// demand), so that a run that does not need it never loads the libraries behind it: the window
// and GL renderer, the OpenAL mixer, the HTTP client's libcurl side. A module is looked for beside
// the executable, then in <prefix>/lib/rebound for an installed <prefix>/bin/rebound. It stays
// loaded to the end.
//
// A phone has neither: its program is one library that Java loads, with no executable to look
// beside and no /proc/self/exe. Built with REBOUND_ONE_LIBRARY, the parts are linked into the
// program instead, and ModuleEntry hands out the entry point linked in, never opening a file.
#pragma once
#include <string>

namespace rebound {

// The entry point `symbol` of module `file` (e.g. "librebound-gles.so"); throws std::runtime_error
// naming the module, the places looked in and the loader's reason when it cannot be had (linked
// in: naming the module the program was built without).
void* ModuleEntry(const std::string& file, const std::string& symbol);

}  // namespace rebound
