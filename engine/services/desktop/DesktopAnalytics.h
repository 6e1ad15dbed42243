// Desktop backends of the two analytics services: each call becomes one JSON object on one line
// of a file in the data folder (default "analytics.jsonl"), so a person can follow what the game
// would have sent. Lines carry "time" (local, yyyy-MM-dd HH:mm:ss), "service" ("flurry" or
// "analytics"), "call" and the call's arguments; event maps keep their order.
//
// Implements: every call of FlurryClient and EngineAnalyticsClient. Not implemented: sending
// anything anywhere. The Flurry API key is a secret and is never written (only whether one is
// set). A failed write is kept in LastError() and otherwise ignored: analytics never disturb play.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/services/Analytics.h"

namespace rebound {

inline constexpr std::string_view kAnalyticsFileName = "analytics.jsonl";
inline constexpr size_t kAnalyticsMaxBytes = 1 << 20;

// Appends lines to a size-bounded file: when the next line would take the file past maxBytes,
// the file becomes "<path>.1" (replacing an older one) and a new file starts. A single line
// longer than maxBytes is still written, alone in its file.
class JsonLinesFile {
 public:
  explicit JsonLinesFile(std::string path, size_t maxBytes = kAnalyticsMaxBytes);
  bool Append(std::string_view line);  // `line` without its newline
  const std::string& path() const { return path_; }
  const std::string& LastError() const { return lastError_; }

 private:
  std::string path_;
  size_t maxBytes_;
  std::string lastError_;
};

class DesktopFlurryClient final : public FlurryClient {
 public:
  explicit DesktopFlurryClient(std::string path, size_t maxBytes = kAnalyticsMaxBytes);
  void Start(const StartOptions& options) override;
  void SetAge(int age) override;
  void SetGender(Gender gender) override;
  void SetReportLocation(bool on) override;
  void LogEvent(std::string_view name, const FlurryParams& params) override;
  const std::string& LastError() const { return file_.LastError(); }

 private:
  JsonLinesFile file_;
};

class DesktopEngineAnalytics final : public EngineAnalyticsClient {
 public:
  explicit DesktopEngineAnalytics(std::string path, size_t maxBytes = kAnalyticsMaxBytes);
  void SetUserId(std::string_view id) override;
  void CustomEvent(std::string_view name, const AnalyticsMap& data) override;
  const std::string& LastError() const { return file_.LastError(); }

 private:
  JsonLinesFile file_;
};

// Puts both desktop backends in `services`, writing to "<dataFolder>/analytics.jsonl".
void InstallDesktopAnalytics(AnalyticsServices& services, const std::string& dataFolder);

}  // namespace rebound
