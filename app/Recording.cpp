#include "app/Recording.h"

#include <string>

#include "engine/platform/Files.h"

namespace rebound::app {

std::unique_ptr<InputRecorder> StartRecording(Context& ctx, const AppOptions& o, const Settings& defaults,
                                              InputSource* source) {
  if (o.record.empty()) return nullptr;
  std::string header = RecordingHeader(ctx.random.seed(), ctx.settings, defaults);
  WriteFileAtomic(o.record, header);
  return std::make_unique<InputRecorder>(ctx, source, std::move(header));
}

void FinishRecording(const AppOptions& o, const InputRecorder* recorder) {
  if (recorder) WriteFileAtomic(o.record, recorder->Text());
}

}  // namespace rebound::app
