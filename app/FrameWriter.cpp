/*
 * Counts every Draw call, but renders and saves a picture only on each Nth.
 */
#include "app/FrameWriter.h"

#include <cstdio>
#include <stdexcept>

#include "engine/platform/Files.h"

namespace rebound::app {

FrameWriter::FrameWriter(Renderer& screen, std::string folder, uint32_t every)
    : screen_(screen), folder_(std::move(folder)), every_(every) {
  try {
    CreateDirectories(folder_);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("--frames-dir: ") + e.what());
  }
}

void FrameWriter::Draw() {
  // The count rises on skipped calls too: with every_ at 6, calls 0, 6 and 12 become pictures 0, 1
  // and 2.
  if (frame_++ % every_ != 0) return;
  screen_.Render();
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%05u.png", written_++);
  screen_.SaveScreenshot(folder_ + name);
}

}  // namespace rebound::app
