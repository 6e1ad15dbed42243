// Test double of both analytics services: one recorder keeps every call of either service in the
// order made, so a test sees both what was sent and to whom first. InstallInto puts two clients
// that record into it in the context's services; the recorder must outlive their use.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/services/Analytics.h"

namespace rebound {

class AnalyticsRecorder {
 public:
  struct Call {
    std::string service;               // "flurry" or "analytics"
    std::string op;                    // "start", "setAge", "setGender", "setReportLocation", "logEvent",
                                       // "setUserId", "customEvent"
    std::string text;                  // event name, user id, or the gender's name
    int number = 0;                    // age, or 1/0 for flags
    FlurryClient::StartOptions start;  // for "start"
    FlurryParams params;               // for Flurry's "logEvent"
    AnalyticsMap data;                 // for "customEvent"
  };

  void InstallInto(AnalyticsServices& services) {
    services.flurry = std::make_unique<Flurry>(*this);
    services.engine = std::make_unique<Engine>(*this);
  }

  std::vector<Call> calls;

 private:
  // Fields are set one by one: g++ -O3 warns falsely on nested braced temporaries of Call.
  Call& Add(const char* service, const char* op) {
    Call& c = calls.emplace_back();
    c.service = service;
    c.op = op;
    return c;
  }

  class Flurry final : public FlurryClient {
   public:
    explicit Flurry(AnalyticsRecorder& r) : r_(r) {}
    void Start(const StartOptions& o) override { r_.Add("flurry", "start").start = o; }
    void SetAge(int age) override { r_.Add("flurry", "setAge").number = age; }
    void SetGender(Gender g) override { r_.Add("flurry", "setGender").text = ToString(g); }
    void SetReportLocation(bool on) override { r_.Add("flurry", "setReportLocation").number = on ? 1 : 0; }
    void LogEvent(std::string_view name, const FlurryParams& p) override {
      Call& c = r_.Add("flurry", "logEvent");
      c.text = std::string(name);
      c.params = p;
    }

   private:
    AnalyticsRecorder& r_;
  };

  class Engine final : public EngineAnalyticsClient {
   public:
    explicit Engine(AnalyticsRecorder& r) : r_(r) {}
    void SetUserId(std::string_view id) override { r_.Add("analytics", "setUserId").text = std::string(id); }
    void CustomEvent(std::string_view name, const AnalyticsMap& d) override {
      Call& c = r_.Add("analytics", "customEvent");
      c.text = std::string(name);
      c.data = d;
    }

   private:
    AnalyticsRecorder& r_;
  };
};

}  // namespace rebound
