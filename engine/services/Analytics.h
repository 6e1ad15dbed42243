// The two analytics services as client interfaces: Flurry and the engine's own
// analytics service. Each has a do-nothing default here, a desktop backend that appends JSON
// lines to a file (engine/services/desktop/DesktopAnalytics.h) and a test double that records every call
// (AnalyticsRecorder.h). The game reads no result of any request, so nothing returns one.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace rebound {

// A value of an event map: a text, a 32-bit integer, or missing.
using AnalyticsValue = std::variant<std::monostate, std::string, int32_t>;

// Decimal for numbers, the text itself for texts, "" for a missing value.
std::string AnalyticsValueText(const AnalyticsValue& v);

// A key-value map that keeps insertion order (the records' tables are ordered), with unique
// keys like the dictionary it stands for.
class AnalyticsMap {
 public:
  using Entry = std::pair<std::string, AnalyticsValue>;
  // Adds a new key at the end; a key already present is replaced in place.
  void Set(std::string key, AnalyticsValue value);
  const AnalyticsValue* Find(std::string_view key) const;
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  friend bool operator==(const AnalyticsMap&, const AnalyticsMap&) = default;

 private:
  std::vector<Entry> entries_;
};

// Flurry's event parameters: text to text, in order.
using FlurryParams = std::vector<std::pair<std::string, std::string>>;

class FlurryClient {
 public:
  enum class LogLevel { Verbose, Debug, Info, Warn, Error, Assert };
  enum class Gender { Male, Female, Unknown };
  struct StartOptions {
    std::string apiKey;
    bool crashReporting = false;
    bool logEnabled = false;
    LogLevel logLevel = LogLevel::Warn;
  };
  virtual ~FlurryClient() = default;
  virtual void Start(const StartOptions& options) = 0;
  virtual void SetAge(int age) = 0;
  virtual void SetGender(Gender gender) = 0;
  virtual void SetReportLocation(bool on) = 0;
  virtual void LogEvent(std::string_view name, const FlurryParams& params) = 0;  // not timed
};

// The engine's analytics service (user id, custom events with the map unchanged).
class EngineAnalyticsClient {
 public:
  virtual ~EngineAnalyticsClient() = default;
  virtual void SetUserId(std::string_view id) = 0;
  virtual void CustomEvent(std::string_view name, const AnalyticsMap& data) = 0;
};

class NullFlurryClient final : public FlurryClient {
 public:
  void Start(const StartOptions&) override {}
  void SetAge(int) override {}
  void SetGender(Gender) override {}
  void SetReportLocation(bool) override {}
  void LogEvent(std::string_view, const FlurryParams&) override {}
};

class NullEngineAnalytics final : public EngineAnalyticsClient {
 public:
  void SetUserId(std::string_view) override {}
  void CustomEvent(std::string_view, const AnalyticsMap&) override {}
};

// The context's analytics backends, as ctx.services.analytics: do-nothing until the app
// or a test installs others.
struct AnalyticsServices {
  std::unique_ptr<FlurryClient> flurry = std::make_unique<NullFlurryClient>();
  std::unique_ptr<EngineAnalyticsClient> engine = std::make_unique<NullEngineAnalytics>();
};

const char* ToString(FlurryClient::LogLevel level);
const char* ToString(FlurryClient::Gender gender);

}  // namespace rebound
