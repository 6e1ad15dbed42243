/*
 * Loads a run's input script and, after its frames, writes the screenshot and captured sound.
 */
#include "app/RunLoops.h"

namespace rebound::app {

InputScript LoadInputScript(const AppOptions& o) {
  return o.script.empty() ? InputScript() : InputScript(LoadScript(o.script));
}

void WriteOutputs(const AppOptions& o, Renderer* screen, const Mixer* mix) {
  // A screen alone does not mean a screenshot was asked for: --frames-dir and windowed runs have
  // one too.
  if (screen && !o.screenshot.empty()) {
    screen->Render();
    screen->SaveScreenshot(o.screenshot);
  }
  if (mix && !o.audioCapture.empty()) WriteWav(o.audioCapture, mix->captured(), Mixer::kSampleRate, 2);
}

}  // namespace rebound::app
