#include "engine/base/Log.h"

#include <cstdio>

namespace rebound {

void Log::Write(Level level, std::string_view text) {
  if (level == Level::Error) ++errors_;
  const char* prefix = level == Level::Info ? "" : level == Level::Warning ? "warning: " : "error: ";
  if (capture_) captured_.push_back(std::string(prefix) + std::string(text));
  if (enabled_ && echo_) std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
}

}  // namespace rebound
