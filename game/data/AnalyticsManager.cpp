/*
 * Turns login, purchase and logout maps into calls on two analytics backends fetched from the
 * world's context at each call. The three event methods differ only in the names they hand to
 * Send, which does the checking, logging and forwarding. User identity takes a separate path that
 * bypasses Send. Neither path checks that Initialize has run, so that order is the caller's to
 * keep.
 */
#include "game/data/AnalyticsManager.h"

#include <stdexcept>

#include "engine/core/Context.h"

namespace game {

using rebound::AnalyticsServices;
using rebound::Context;
using rebound::FlurryClient;

void AnalyticsManager::Initialize() {
  if (_isInitialized) return;
  Context& ctx = world().context();
  FLURRY_API_KEY = ctx.settings.Get("ConstantsKeys.Flurry_AndroidApiKey");
  ctx.services.analytics.flurry->Start({FLURRY_API_KEY, true, true, FlurryClient::LogLevel::Verbose});
  // Set last: if the setting lookup or Start throws, the flag stays false and a later call tries
  // again.
  _isInitialized = true;
}

void AnalyticsManager::EventLog_UserInfo(const rebound::AnalyticsMap& dataDic) {
  // Looked up before either backend is touched, so a refused map leaves both unchanged.
  const rebound::AnalyticsValue* id = dataDic.Find("user_id");
  if (!id) throw std::invalid_argument("EventLog_UserInfo: the map has no \"user_id\" entry");
  auto& services = world().context().services.analytics;
  services.engine->SetUserId(rebound::AnalyticsValueText(*id));
  services.flurry->SetAge(24);
  services.flurry->SetGender(FlurryClient::Gender::Female);
  services.flurry->SetReportLocation(true);
}

void AnalyticsManager::EventLog_LoggedIn(const rebound::AnalyticsMap* d) {
  Send("EventLog_LoggedIn", "LogIn", d);
}
void AnalyticsManager::EventLog_BuyItem(const rebound::AnalyticsMap* d) {
  Send("EventLog_BuyItem", "BuyItem", d);
}
void AnalyticsManager::EventLog_LoggedOut(const rebound::AnalyticsMap* d) {
  Send("EventLog_LoggedOut", "LogOut", d);
}

void AnalyticsManager::Send(const char* operation, const char* eventName,
                            const rebound::AnalyticsMap* dataDic) {
  Context& ctx = world().context();
  ctx.log.Info(std::string(" >>>>  ") + operation + " :: " + std::to_string(dataDic ? dataDic->size() : 0));
  // Null and empty end alike, after the line above has logged a count of 0 for both.
  if (!dataDic || dataDic->empty()) {
    ctx.log.Warning(" dataDic is Null !!");
    return;
  }
  auto& services = ctx.services.analytics;
  ctx.log.Info(std::string(" -- Analytics ") + eventName);
  services.engine->CustomEvent(eventName, *dataDic);
  ctx.log.Info(" -- Flurry ");
  // The engine takes the map as it is; Flurry takes text pairs, so each value is converted, in the
  // map's iteration order.
  rebound::FlurryParams params;
  params.reserve(dataDic->size());
  for (const auto& [key, value] : *dataDic) params.emplace_back(key, rebound::AnalyticsValueText(value));
  services.flurry->LogEvent(eventName, params);
}

}  // namespace game
