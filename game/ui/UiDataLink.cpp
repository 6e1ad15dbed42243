// Stand-in until the data store (DataManager) exists: the values live in a plain per-context
// record and saving only counts, so the managers behave the same in the meantime.
#include "game/ui/UiDataLink.h"

#include "engine/core/Context.h"

namespace ui_data {
namespace {
struct StandInStore {
  bool soundMute = false;
  int topScore = 0;
  int saves = 0;
};
StandInStore& Store() { return rebound::Context::Current().Plain<StandInStore>(); }
}  // namespace

bool StoredSoundMute() { return Store().soundMute; }
void SetStoredSoundMute(bool mute) { Store().soundMute = mute; }
int StoredTopScore() { return Store().topScore; }
void SaveGameInfo() { ++Store().saves; }

}  // namespace ui_data
