#include "engine/core/MainThreadQueue.h"
#include "engine/services/Advertising.h"
#include "engine/services/PlayGames.h"

namespace rebound {
namespace {
// A null backend still answers as a service does: later, on the main thread.
template <class F>
void Later(MainThreadQueue& queue, F&& f) {
  queue.Post(std::forward<F>(f));
}
}  // namespace

const char* ToString(PlayGamesClient::Status status) {
  using S = PlayGamesClient::Status;
  switch (status) {
    case S::Success:
      return "Success";
    case S::TimeoutError:
      return "TimeoutError";
    case S::InternalError:
      return "InternalError";
    case S::AuthenticationError:
      return "AuthenticationError";
    case S::BadInputError:
      return "BadInputError";
  }
  return "InternalError";
}

const char* ToString(PlayGamesClient::SelectStatus status) {
  using S = PlayGamesClient::SelectStatus;
  using R = PlayGamesClient::Status;
  switch (status) {
    case S::Selected:
      return "Selected";
    case S::Closed:
      return "Closed";
    case S::TimeoutError:
      return ToString(R::TimeoutError);
    case S::InternalError:
      break;
    case S::AuthenticationError:
      return ToString(R::AuthenticationError);
    case S::BadInputError:
      return ToString(R::BadInputError);
  }
  return ToString(R::InternalError);
}

void NullPlayGames::Authenticate(Done done) {
  if (done) Later(queue_, [done] { done(false); });
}
void NullPlayGames::LoadFriends(Done done) { Authenticate(std::move(done)); }
void NullPlayGames::ReportProgress(const std::string&, double, Done done) { Authenticate(std::move(done)); }
void NullPlayGames::IncrementAchievement(const std::string&, int, Done done) {
  Authenticate(std::move(done));
}
void NullPlayGames::ReportScore(int64_t, const std::string&, Done done) { Authenticate(std::move(done)); }

void NullPlayGames::ShowSelectSavedGameUI(const ChooserOptions&,
                                          std::function<void(SelectStatus, SavedGame)> done) {
  if (done) Later(queue_, [done] { done(SelectStatus::AuthenticationError, SavedGame{}); });
}
void NullPlayGames::OpenSavedGame(const std::string&, ConflictPolicy,
                                  std::function<void(Status, SavedGame)> done) {
  if (done) Later(queue_, [done] { done(Status::AuthenticationError, SavedGame{}); });
}
void NullPlayGames::ReadSavedGame(const SavedGame&, std::function<void(Status, std::vector<uint8_t>)> done) {
  if (done) Later(queue_, [done] { done(Status::AuthenticationError, {}); });
}
void NullPlayGames::CommitSavedGame(const SavedGame&, const std::string&, double, std::vector<uint8_t>,
                                    std::function<void(Status, SavedGame)> done) {
  if (done) Later(queue_, [done] { done(Status::AuthenticationError, SavedGame{}); });
}

void NullAdNetwork::Load(Kind kind, const std::string&) {
  if (listener_) Later(queue_, [l = listener_, kind] { l(kind, Event::FailedToLoad, "no ad network"); });
}

}  // namespace rebound
