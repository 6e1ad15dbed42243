/*
 * Turns each analytics call into one line of JSON and appends it to a local file. A call starts
 * from Line, which sets time, service and call in that order, adds its own arguments, and passes
 * through Dump to JsonLinesFile::Append. The file is opened and closed again for each line, so
 * nothing is held between calls. The clients ignore Append's result; a failure can be read
 * afterwards through LastError.
 */
#include "engine/services/desktop/DesktopAnalytics.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace rebound {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// The text is 19 characters for a four-digit year, so it fits the buffer with its ending null.
std::string LocalTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

Json Line(const char* service, const char* call) {
  Json j;
  j["time"] = LocalTimeText();
  j["service"] = service;
  j["call"] = call;
  return j;
}

// Invalid UTF-8 in a text is replaced rather than thrown: a log line must never fail to form.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

JsonLinesFile::JsonLinesFile(std::string path, size_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes) {}

bool JsonLinesFile::Append(std::string_view line) {
  std::error_code ec;
  const auto size = fs::file_size(path_, ec);
  // The 1 is the newline. With maxBytes 100 and 90 bytes on disk, a 9-byte line makes exactly 100
  // and stays, while a 10-byte line makes 101 and rotates first. A file whose size cannot be read,
  // such as one not yet created, skips rotation, and so does an empty one, which lets an oversized
  // line through.
  if (!ec && size > 0 && size + line.size() + 1 > maxBytes_) {
    fs::rename(path_, path_ + ".1", ec);
    // Without the rename the line is dropped, since appending would break the size bound.
    if (ec) {
      lastError_ = "cannot rotate " + path_ + ": " + ec.message();
      return false;
    }
  }
  std::FILE* f = std::fopen(path_.c_str(), "ab");
  if (!f) {
    lastError_ = "cannot open " + path_ + ": " + std::strerror(errno);
    return false;
  }
  const bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fputc('\n', f) != EOF;
  // Closing flushes the buffered bytes, so a full disk may show up only here. It runs even after a
  // failed write, to release the handle.
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) {
    lastError_ = "cannot write " + path_;
    return false;
  }
  return true;
}

DesktopFlurryClient::DesktopFlurryClient(std::string path, size_t maxBytes)
    : file_(std::move(path), maxBytes) {}

void DesktopFlurryClient::Start(const StartOptions& o) {
  Json j = Line("flurry", "start");
  j["apiKeySet"] = !o.apiKey.empty();
  j["crashReporting"] = o.crashReporting;
  j["logEnabled"] = o.logEnabled;
  j["logLevel"] = ToString(o.logLevel);
  file_.Append(Dump(j));
}

void DesktopFlurryClient::SetAge(int age) {
  Json j = Line("flurry", "setAge");
  j["age"] = age;
  file_.Append(Dump(j));
}

void DesktopFlurryClient::SetGender(Gender gender) {
  Json j = Line("flurry", "setGender");
  j["gender"] = ToString(gender);
  file_.Append(Dump(j));
}

void DesktopFlurryClient::SetReportLocation(bool on) {
  Json j = Line("flurry", "setReportLocation");
  j["on"] = on;
  file_.Append(Dump(j));
}

void DesktopFlurryClient::LogEvent(std::string_view name, const FlurryParams& params) {
  Json j = Line("flurry", "logEvent");
  j["event"] = name;
  // Starts as an object so that an event without parameters is written as {} and not as null.
  Json p = Json::object();
  for (const auto& [k, v] : params) p[k] = v;
  j["params"] = std::move(p);
  file_.Append(Dump(j));
}

DesktopEngineAnalytics::DesktopEngineAnalytics(std::string path, size_t maxBytes)
    : file_(std::move(path), maxBytes) {}

void DesktopEngineAnalytics::SetUserId(std::string_view id) {
  Json j = Line("analytics", "setUserId");
  j["userId"] = id;
  file_.Append(Dump(j));
}

void DesktopEngineAnalytics::CustomEvent(std::string_view name, const AnalyticsMap& data) {
  Json j = Line("analytics", "customEvent");
  j["event"] = name;
  Json p = Json::object();
  for (const auto& [k, v] : data) {
    if (const auto* s = std::get_if<std::string>(&v)) {
      p[k] = *s;
    } else if (const auto* i = std::get_if<int32_t>(&v)) {
      p[k] = *i;
    } else {
      // A value that is neither text nor a 32-bit integer keeps its key and is written as null.
      p[k] = nullptr;
    }
  }
  j["params"] = std::move(p);
  file_.Append(Dump(j));
}

void InstallDesktopAnalytics(AnalyticsServices& services, const std::string& dataFolder) {
  // Both clients append to this one path. Append measures the file on disk each time, so the lines
  // of both count towards the same bound.
  const std::string path = dataFolder + "/" + std::string(kAnalyticsFileName);
  services.flurry = std::make_unique<DesktopFlurryClient>(path);
  services.engine = std::make_unique<DesktopEngineAnalytics>(path);
}

}  // namespace rebound
