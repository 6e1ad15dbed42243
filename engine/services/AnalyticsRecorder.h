// Test double of both analytics services: one object records every call of either service, in
// the order made, so a test sees both what was sent and to whom first.
#pragma once
#include <string>
#include <vector>

#include "engine/services/Analytics.h"

namespace rebound {

class AnalyticsRecorder final : public FlurryClient, public EngineAnalyticsClient {
 public:
  struct Call {
    std::string service;  // "flurry" or "analytics"
    std::string op;       // "start", "setAge", "setGender", "setReportLocation", "logEvent",
                          // "setUserId", "customEvent"
    std::string text;     // event name, user id, or the gender's/level's name
    int number = 0;       // age, or 1/0 for flags
    StartOptions start;   // for "start"
    FlurryParams params;  // for Flurry's "logEvent"
    AnalyticsMap data;    // for "customEvent"
  };

  void Start(const StartOptions& o) override { calls.push_back({"flurry", "start", {}, 0, o, {}, {}}); }
  void SetAge(int age) override { calls.push_back({"flurry", "setAge", {}, age, {}, {}, {}}); }
  void SetGender(Gender g) override { calls.push_back({"flurry", "setGender", ToString(g), 0, {}, {}, {}}); }
  void SetReportLocation(bool on) override {
    calls.push_back({"flurry", "setReportLocation", {}, on ? 1 : 0, {}, {}, {}});
  }
  void LogEvent(std::string_view name, const FlurryParams& p) override {
    calls.push_back({"flurry", "logEvent", std::string(name), 0, {}, p, {}});
  }
  void SetUserId(std::string_view id) override {
    calls.push_back({"analytics", "setUserId", std::string(id), 0, {}, {}, {}});
  }
  void CustomEvent(std::string_view name, const AnalyticsMap& d) override {
    calls.push_back({"analytics", "customEvent", std::string(name), 0, {}, {}, d});
  }

  std::vector<Call> calls;
};

}  // namespace rebound
