// --frames-dir: keeps every Nth frame of a headless run as a numbered PNG (frame-00000.png,
// frame-00001.png, ...): numbered by picture, not by frame, so an image sequence reader finds no
// gaps. Frames in between are not drawn at all, which is what keeps a software renderer's run
// short.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/Renderer.h"

namespace rebound::app {

class FrameWriter : public RenderSystem {
 public:
  // Makes the folder; throws std::runtime_error when it cannot.
  FrameWriter(Renderer& screen, std::string folder, uint32_t every);
  void Draw() override;

 private:
  Renderer& screen_;
  std::string folder_;
  uint32_t every_;
  uint64_t frame_ = 0;
  uint32_t written_ = 0;
};

// Draws nothing itself: owns the renderer while the frame writer decides which frames it draws.
struct FramesThenRenderer : RenderSystem {
  std::unique_ptr<Renderer> screen;
  std::unique_ptr<FrameWriter> writer;
  void Draw() override { writer->Draw(); }
};

}  // namespace rebound::app
