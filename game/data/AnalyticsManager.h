// Analytics events: forwards named events with their maps to the engine's analytics service, then to
// Flurry. The backends are the context's AnalyticsServices (do-nothing unless installed). No game flow
// sends these events yet.
#pragma once
#include <string>

#include "engine/services/Analytics.h"
#include "game/core/Singleton.h"

namespace game {

class AnalyticsManager : public Singleton::SB<AnalyticsManager> {
 public:
  std::string FLURRY_API_KEY = "FLURRY_API_KEY_PLACEHOLDER";

  bool IsInitialized() const { return _isInitialized; }
  // Starts Flurry once with the setting "ConstantsKeys.Flurry_AndroidApiKey".
  void Initialize();
  // Throws std::invalid_argument, before anything is sent, when the map has no "user_id".
  void EventLog_UserInfo(const rebound::AnalyticsMap& dataDic);
  // A null or empty map sends nothing and writes the warning line.
  void EventLog_LoggedIn(const rebound::AnalyticsMap* dataDic);
  void EventLog_BuyItem(const rebound::AnalyticsMap* dataDic);
  void EventLog_LoggedOut(const rebound::AnalyticsMap* dataDic);
  void EventLog_LoggedIn(const rebound::AnalyticsMap& d) { EventLog_LoggedIn(&d); }
  void EventLog_BuyItem(const rebound::AnalyticsMap& d) { EventLog_BuyItem(&d); }
  void EventLog_LoggedOut(const rebound::AnalyticsMap& d) { EventLog_LoggedOut(&d); }

 private:
  void Send(const char* operation, const char* eventName, const rebound::AnalyticsMap* dataDic);
  bool _isInitialized = false;
};

}  // namespace game
