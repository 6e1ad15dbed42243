// The saved-games half of SocialManager: the chooser, and the write and read chains over the one
// saved game "ZandleSavedData". The chains start in DataManager (CloudSave) and in the chooser's
// result, and end in DataManager's handlers (LoadSuccess, ErrorCallback).
//
// Hazard: results come back through the client's callbacks, one frame or more after the call.
// The callbacks look the manager up again instead of keeping `this`, so a context that is torn
// down while an answer is still queued never reaches freed memory.
#include <cstdio>
#include <exception>

#include "engine/core/Context.h"
#include "engine/platform/Files.h"
#include "engine/platform/Nrbf.h"
#include "game/boot/LoadingScreenManager.h"
#include "game/data/DataManager.h"
#include "game/data/TimeText.h"
#include "game/social/SocialManager.h"
#include "game/ui/ShowToast.h"

namespace game {

using rebound::PlayGamesClient;

namespace {

void Cover(bool state) {
  if (LoadingScreenManager* cover = LoadingScreenManager::Instance()) cover->OnLoadingScreenCover(state);
}

// The description's date and time: the general date-and-time pattern of the invariant culture.
std::string GeneralDateTime(const LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute,
                t.second);
  return text;
}

WallClock::time_point Now() {
  const DataManager* data = DataManager::Instance();
  return data ? data->wallClock() : WallClock::now();
}

}  // namespace

void SocialManager::ShowSelectUI(bool isSaving) {
  _isSaving = isSaving;
  PlayGamesClient::ChooserOptions options;
  options.title = isSaving ? kSaveChooserTitle : kLoadChooserTitle;
  options.maxEntries = 2;
  options.allowCreate = false;
  options.allowDelete = isSaving;
  Client().ShowSelectSavedGameUI(options, [](SelectStatus status, const SavedGame& game) {
    Instance().OnSavedGameSelected(status, game);
  });
}

void SocialManager::OnSavedGameSelected(SelectStatus status, const SavedGame& /*game*/) {
  switch (status) {
    case SelectStatus::Closed:
      return;
    case SelectStatus::Selected: {
      // The pick is not used: every request opens kSavedGameName.
      DataManager* data = DataManager::Instance();
      if (!data) return;
      const auto onError = [](const std::string& msg) {
        if (DataManager* d = DataManager::Instance()) d->ErrorCallback(msg);
      };
      if (_isSaving)
        SaveToCloud(nullptr, onError);
      else
        LoadFromCloud(
            [](const std::string& value) {
              if (DataManager* d = DataManager::Instance()) d->LoadSuccess(value);
            },
            onError);
      if (IsCloudRequestRunning()) Cover(true);
      return;
    }
    default: {
      const std::string msg = kChooserError + std::string(rebound::ToString(status));
      CloudEnded(_isSaving, msg);
      if (DataManager* data = DataManager::Instance()) data->ErrorCallback(msg);
      return;
    }
  }
}

void SocialManager::SaveToCloud(std::function<void(bool)> callback,
                                std::function<void(const std::string&)> errorCallback) {
  if (!IsLoggedIn()) {
    CloudEnded(true, kNotLoggedIn);
    if (errorCallback) errorCallback(kNotLoggedIn);
    return;
  }
  _savedCallback = std::move(callback);
  _errorCallback = std::move(errorCallback);
  OpenSavedGame(kSavedGameName, true);
}

void SocialManager::LoadFromCloud(std::function<void(const std::string&)> callback,
                                  std::function<void(const std::string&)> errorCallback) {
  if (!IsLoggedIn()) {
    CloudEnded(false, kNotLoggedIn);
    if (errorCallback) errorCallback(kNotLoggedIn);
    return;
  }
  _LoadCallback = std::move(callback);
  _errorCallback = std::move(errorCallback);
  OpenSavedGame(kSavedGameName, false);
}

void SocialManager::OpenSavedGame(const std::string& filename, bool bSave) {
  _cloudRequestRunning = true;
  Client().OpenSavedGame(filename, PlayGamesClient::ConflictPolicy::LongestPlaytime,
                         [bSave](RequestStatus status, const SavedGame& game) {
                           if (bSave)
                             Instance().OnSavedGameOpenedToSave(status, game);
                           else
                             Instance().OnSavedGameOpenedToRead(status, game);
                         });
}

void SocialManager::CloudEnded(bool saving, const std::string& result) {
  ctx_.trace.Emit("cloud").Str("op", saving ? "save" : "load").Str("result", result);
  const bool ok = result == "ok";
  if (ok && !saving) return;
  // Signed out (the chooser's authentication error included), the buttons' own words say why.
  ShowToast::Instance().OnMessage(ok              ? kCloudSavedToast
                                  : !IsLoggedIn() ? kNotLoggiedInToast
                                  : saving        ? kCloudSaveFailedToast
                                                  : kCloudLoadFailedToast);
}

void SocialManager::CloudFail(bool saving, const std::string& msg) {
  _cloudRequestRunning = false;
  CloudEnded(saving, msg);
  if (_errorCallback)
    _errorCallback(msg);
  else
    Cover(false);
}

// ---- the write chain ----

void SocialManager::OnSavedGameOpenedToSave(RequestStatus status, const SavedGame& game) {
  if (status != RequestStatus::Success) {
    CloudFail(true, kOpenToSaveError + std::string(rebound::ToString(status)));
    return;
  }
  // The last state saved locally, exactly as the file holds it.
  std::string savedText;
  const DataManager* data = DataManager::Instance();
  if (data && !data->GameInfoPath.empty() && rebound::FileExists(data->GameInfoPath)) {
    try {
      // Within the save's cap: anything larger is no save the game could load back.
      if (const auto bytes = rebound::ReadFile(data->GameInfoPath, rebound::kSaveFileCap))
        savedText = rebound::nrbf::ReadStringStream(*bytes);
    } catch (const std::exception& e) {
      // Nothing readable to send: the same ending as an empty file, with the reason logged.
      ctx_.log.Error(std::string("cloud save: the local save file is not readable: ") + e.what());
    }
  }
  if (savedText.empty()) {
    CloudFail(true, kSavedDataEmpty + savedText);
    return;
  }
  const LocalDateTime now = ToLocalDateTime(Now());
  const double timeOfDay =
      now.hour * 3600.0 + now.minute * 60.0 + now.second + static_cast<double>(now.millisecond) / 1000.0;
  SaveGame(game, std::vector<uint8_t>(savedText.begin(), savedText.end()), timeOfDay);
}

void SocialManager::SaveGame(const SavedGame& game, std::vector<uint8_t> savedData, double totalPlaytime) {
  const std::string description = "Saved game at " + GeneralDateTime(ToLocalDateTime(Now()));
  Client().CommitSavedGame(
      game, description, totalPlaytime, std::move(savedData),
      [](RequestStatus status, const SavedGame& written) { Instance().OnSavedGameWritten(status, written); });
}

void SocialManager::OnSavedGameWritten(RequestStatus status, const SavedGame& /*game*/) {
  ctx_.log.Info(std::string("OnSavedGameWritten :: ") + rebound::ToString(status));
  if (status != RequestStatus::Success) {
    if (_savedCallback) _savedCallback(false);
    CloudFail(true, kWrittenError + std::string(rebound::ToString(status)));
    return;
  }
  _cloudRequestRunning = false;
  // Held in memory only: it reaches the file with the next local save, so the file stays what
  // was just sent.
  if (DataManager* data = DataManager::Instance()) data->CloudSaveSuccesed = true;
  CloudEnded(true, "ok");
  if (_savedCallback) _savedCallback(true);
  // A save reports success only to its save handler, which the chooser passes as none: the
  // cover it raised comes down here.
  Cover(false);
}

// ---- the read chain ----

void SocialManager::OnSavedGameOpenedToRead(RequestStatus status, const SavedGame& game) {
  if (status != RequestStatus::Success) {
    CloudFail(false, kOpenToReadError + std::string(rebound::ToString(status)));
    return;
  }
  LoadGameData(game);
}

void SocialManager::LoadGameData(const SavedGame& game) {
  Client().ReadSavedGame(game, [](RequestStatus status, const std::vector<uint8_t>& data) {
    Instance().OnSavedGameDataRead(status, data);
  });
}

void SocialManager::OnSavedGameDataRead(RequestStatus status, const std::vector<uint8_t>& data) {
  if (status != RequestStatus::Success) {
    CloudFail(false, kDataReadError + std::string(rebound::ToString(status)));
    return;
  }
  _cloudRequestRunning = false;
  // The payload is ASCII (Base64), so taking its bytes as UTF-8 gives the same text.
  const std::string text(data.begin(), data.end());
  if (_LoadCallback) _LoadCallback(text);
}

}  // namespace game
