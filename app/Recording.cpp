#include "app/Recording.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/Files.h"

namespace rebound::app {

std::unique_ptr<Recording> StartRecording(Context& ctx, const AppOptions& o, const Settings& defaults,
                                          InputSource* source) {
  if (o.record.empty()) return nullptr;
  std::vector<std::string> leftOut;
  std::string header = RecordingHeader(ctx.random.seed(), ctx.settings, defaults, &leftOut);
  if (!leftOut.empty()) {
    std::string keys;
    for (const std::string& k : leftOut) keys += (keys.empty() ? "" : ", ") + k;
    header += "# not recorded, give them with --set to play back the same way: " + keys + "\n";
    std::fprintf(stderr,
                 "rebound: --record: %s not recorded: a replay carries only the settings that shape play "
                 "(give them with --set to play it back the same way)\n",
                 keys.c_str());
  }
  StartState start = ReadStartState(ctx);
  for (const std::string& part : start.notCarried)
    std::fprintf(stderr, "rebound: --record: %s is not carried; the replay starts without it\n",
                 part.c_str());
  header += start.lines;
  // Until the run ends the file is this header alone, which no replay reads as a run: a run that
  // fails or is killed leaves nothing that would pass for its recording.
  WriteFileAtomic(o.record, "# a run is being recorded here; until it ends this is no replay\n" + header);
  return std::make_unique<Recording>(ctx, source, std::move(header), std::move(start));
}

void FinishRecording(const Context& ctx, const AppOptions& o, const Recording* recording) {
  if (recording) WriteFileAtomic(o.record, recording->recorder.Text(PrefsLine(recording->start, ctx.prefs)));
}

}  // namespace rebound::app
