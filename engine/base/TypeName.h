// Readable C++ type names for object names and messages. The compiler's ABI demangler stays in
// TypeName.cpp, so code that names types (the singleton accessor) includes no compiler header.
#pragma once
#include <string>
#include <typeinfo>

namespace rebound {

// The demangled, namespace-qualified name with "." between scopes ("Game.GameManager"); the raw
// typeid name when demangling fails. Template arguments are renamed the same way.
std::string TypeName(const std::type_info& type);

}  // namespace rebound
