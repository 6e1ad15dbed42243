// The few values of the data store that the UI and sound managers read and write: the mute
// setting, the best score and the save. Kept behind these functions so that the managers do not
// depend on how the store is reached.
#pragma once

namespace ui_data {

bool StoredSoundMute();
void SetStoredSoundMute(bool mute);
int StoredTopScore();
void SaveGameInfo();

}  // namespace ui_data
