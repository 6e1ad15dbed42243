// rebound-devserver: stands in for the spreadsheet web service and the geo-IP service during
// development and in tests. Listens on 127.0.0.1 only.
//
//   rebound-devserver [--port N] [--tables DIR] [--password-file FILE | --password P] [--country CC]
//                     [--fault geo:KIND | --fault sheet:KIND ...] [--delay S] [--retry-after S]
//
// The sheet's password comes from the first line of --password-file, or from the environment
// (REBOUND_DEVSERVER_PASSWORD) when no option gives one; --password P is there too, but a command
// line is visible to every user of the machine.
//
// /sheet answers the connector's protocol (engine/services/net/SheetProtocol.h) from DIR/<table>.csv
// (engine/services/net/SheetTables.h); /geoip answers {"status":"success","countryCode":CC,...}.
// A fault KIND: ok, slow (answers after --delay seconds), garbage (not JSON), empty (an empty
// body), status (status "fail"), 429 (Too Many Requests with Retry-After), hang (never answers),
// reset (closes the connection mid-answer). Several faults of one endpoint are used one per
// request in the order given, the last one for every request after them: "--fault geo:status
// --fault geo:ok" fails the first lookup only.
//
// Each request is one line on stderr naming each field of its address and of its body once; the
// password and the spreadsheet id never are.
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/QuoteInput.h"
#include "engine/platform/Files.h"
#include "engine/services/net/SheetProtocol.h"
#include "engine/services/net/SheetTables.h"

namespace {

namespace proto = rebound::sheets::protocol;
using nlohmann::ordered_json;

enum class Fault { Ok, Slow, Garbage, Empty, Status, TooMany, Hang, Reset };

const std::map<std::string, Fault> kFaults = {
    {"ok", Fault::Ok},         {"slow", Fault::Slow},   {"garbage", Fault::Garbage}, {"empty", Fault::Empty},
    {"status", Fault::Status}, {"429", Fault::TooMany}, {"hang", Fault::Hang},       {"reset", Fault::Reset}};

const char* FaultName(Fault f) {
  for (const auto& [name, fault] : kFaults)
    if (fault == f) return name.c_str();
  return "?";
}

struct Options {
  int port = 8787;
  std::string tables;
  std::string password;
  std::string country = "KR";
  std::map<std::string, std::vector<Fault>> faults;  // "geo", "sheet"
  double delay = 3;
  int retryAfter = 2;
};

constexpr const char* kPasswordVariable = "REBOUND_DEVSERVER_PASSWORD";
constexpr size_t kPasswordFileCap = 4096;

constexpr const char* kUsage =
    "usage: rebound-devserver [--port N] [--tables DIR] [--password-file FILE | --password P] [--country "
    "CC]\n"
    "                         [--fault geo|sheet:ok|slow|garbage|empty|status|429|hang|reset ...]\n"
    "                         [--delay S] [--retry-after S]\n";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

double NumberArg(const std::string& flag, const std::string& text, double min, double max) {
  size_t used = 0;
  double v = 0;
  try {
    v = std::stod(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || !(v >= min && v <= max))
    throw UsageError(flag + " wants a number from " + std::to_string(int(min)) + " to " +
                     std::to_string(int(max)));
  return v;
}

// Beside the executable (the build tree links them there), else the installed tree's copy.
std::string DefaultTables(const char* argv0) {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path dir = ec ? std::filesystem::path(argv0).parent_path() : exe.parent_path();
  for (const auto& candidate : {dir / "tables", dir / ".." / "share" / "rebound" / "devserver" / "tables"})
    if (std::filesystem::is_directory(candidate, ec)) return candidate.string();
  return (dir / "tables").string();
}

// The first line of `path`, without its line break; never shown in a message.
std::string PasswordFromFile(const std::string& path) {
  std::optional<std::string> text;
  try {
    text = rebound::ReadFile(path, kPasswordFileCap);
  } catch (const std::exception& e) {  // names the file and why
    throw UsageError(std::string("--password-file: ") + e.what());
  }
  if (!text) throw UsageError("--password-file: " + path + ": no such file");
  std::string line = text->substr(0, text->find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) throw UsageError("--password-file: " + path + ": its first line is empty");
  return line;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  o.tables = DefaultTables(argv[0]);
  bool passwordGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (!flag.starts_with("--")) throw UsageError("unknown argument " + rebound::QuoteInput(flag));
    if (i + 1 >= argc) throw UsageError(flag + " wants a value");
    const std::string value = argv[++i];
    if (flag == "--port") {
      o.port = static_cast<int>(NumberArg(flag, value, 0, 65535));
    } else if (flag == "--tables") {
      o.tables = value;
    } else if (flag == "--password" || flag == "--password-file") {
      if (passwordGiven) throw UsageError("give the password once: --password-file FILE or --password P");
      passwordGiven = true;
      o.password = flag == "--password" ? value : PasswordFromFile(value);
    } else if (flag == "--country") {
      o.country = value;
    } else if (flag == "--delay") {
      o.delay = NumberArg(flag, value, 0, 3600);
    } else if (flag == "--retry-after") {
      o.retryAfter = static_cast<int>(NumberArg(flag, value, 0, 86400));
    } else if (flag == "--fault") {
      const size_t colon = value.find(':');
      const std::string endpoint = value.substr(0, colon);
      const auto kind = colon == std::string::npos ? kFaults.end() : kFaults.find(value.substr(colon + 1));
      if ((endpoint != "geo" && endpoint != "sheet") || kind == kFaults.end())
        throw UsageError(
            "--fault wants geo:KIND or sheet:KIND, KIND one of ok, slow, garbage, empty, status, "
            "429, hang, reset; got " +
            rebound::QuoteInput(value));
      o.faults[endpoint].push_back(kind->second);
    } else {
      throw UsageError("unknown argument " + rebound::QuoteInput(flag));
    }
  }
  if (const char* env = std::getenv(kPasswordVariable); !passwordGiven && env) o.password = env;
  return o;
}

class DevServer {
 public:
  explicit DevServer(Options options) : o_(std::move(options)) {
    server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
    server_.Get("/geoip", [this](const httplib::Request& req, httplib::Response& res) { Geo(req, res); });
    server_.Get("/sheet",
                [this](const httplib::Request& req, httplib::Response& res) { Sheet(req, req.params, res); });
    server_.Post("/sheet", [this](const httplib::Request& req, httplib::Response& res) {
      httplib::Params form;
      httplib::detail::parse_query_text(req.body, form);
      Sheet(req, form, res);
    });
    server_.set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (res.status == 404 && res.body.empty())  // no route: the endpoints' own 404 carries a reason
        LogLine(RequestLine(req, nullptr) + " -> 404 (no such endpoint)");
    });
  }

  int Bind() {
    if (o_.port == 0) return server_.bind_to_any_port("127.0.0.1");
    return server_.bind_to_port("127.0.0.1", o_.port) ? o_.port : -1;
  }
  bool Listen() { return server_.listen_after_bind(); }

  // From the signal thread: wakes the slow and hanging answers, then stops the server.
  void Stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    server_.stop();
  }

 private:
  Fault NextFault(const std::string& endpoint) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = o_.faults.find(endpoint);
    if (it == o_.faults.end()) return Fault::Ok;
    size_t& n = served_[endpoint];
    const Fault f = it->second[std::min(n, it->second.size() - 1)];
    ++n;
    return f;
  }

  // Waits `seconds` (forever when negative) or until the server stops; true when it stops.
  bool Sleep(double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (seconds < 0) {
      wake_.wait(lock, [&] { return stopping_; });
      return true;
    }
    return wake_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping_; });
  }

  // The request's one line: the method, the path and each field of the address and then of the
  // body (a POST's form, given apart from the address's) once; the spreadsheet id only as given.
  static std::string RequestLine(const httplib::Request& req, const httplib::Params* body) {
    std::string line = req.method + " " + rebound::InputExcerpt(req.path);
    const auto fields = [&](const httplib::Params& params) {
      for (const auto& [k, v] : params)
        line +=
            " " + rebound::QuoteInput(k, 32) + "=" + (k == proto::kId ? "<given>" : rebound::QuoteInput(v));
    };
    // Not req.params: the library fills that with the address's fields and a form body's alike.
    httplib::Params address;
    if (const size_t q = req.target.find('?'); q != std::string::npos)
      httplib::detail::parse_query_text(req.target.substr(q + 1), address);
    fields(address);
    if (body && !body->empty()) {
      line += " body";
      fields(*body);
    }
    return line;
  }

  void LogLine(const std::string& line) {
    const std::lock_guard<std::mutex> lock(logMutex_);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  }

  static void Json(httplib::Response& res, int status, const ordered_json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, ordered_json::error_handler_t::replace), "application/json");
  }

  // The faults both endpoints share. True when the fault has answered; a slow fault waits and
  // then lets the endpoint answer as usual.
  bool ApplyFault(Fault f, httplib::Response& res, const ordered_json& statusAnswer) {
    switch (f) {
      case Fault::Ok:
        return false;
      case Fault::Slow:
        Sleep(o_.delay);
        return false;
      case Fault::Garbage:
        res.set_content("<html><body>Service temporarily unavailable}],</body>", "text/html");
        return true;
      case Fault::Empty:
        res.set_content("", "application/json");
        return true;
      case Fault::Status:
        Json(res, 200, statusAnswer);
        return true;
      case Fault::TooMany:
        res.set_header("Retry-After", std::to_string(o_.retryAfter));
        Json(res, 429, {{"status", "fail"}, {"message", "too many requests"}});
        return true;
      case Fault::Hang:
        Sleep(-1);
        res.status = 503;
        return true;
      case Fault::Reset:
        // The status line and headers go out, then the connection closes inside the body.
        res.set_chunked_content_provider("application/json",
                                         [](size_t, httplib::DataSink&) { return false; });
        return true;
    }
    return false;
  }

  void Geo(const httplib::Request& req, httplib::Response& res) {
    const Fault f = NextFault("geo");
    LogLine(RequestLine(req, nullptr) + " fault=" + FaultName(f));
    if (ApplyFault(f, res, {{"status", "fail"}, {"message", "reserved range"}, {"query", req.remote_addr}}))
      return;
    Json(res, 200, {{"status", "success"}, {"countryCode", o_.country}, {"query", req.remote_addr}});
  }

  void Sheet(const httplib::Request& req, const httplib::Params& params, httplib::Response& res) {
    auto param = [&](const char* key) -> std::string {
      const auto it = params.find(key);
      return it == params.end() ? std::string() : it->second;
    };
    const std::string query = param(proto::kQuery), table = param(proto::kTable);
    const std::string field = param(proto::kField), value = param(proto::kValue);
    const bool hasPassword = req.has_header(proto::kPasswordHeader);
    const bool passwordOk =
        o_.password.empty() || req.get_header_value(proto::kPasswordHeader) == o_.password;
    const Fault f = NextFault("sheet");
    // Every field, so that anything sent outside the password header shows here.
    LogLine(RequestLine(req, &params != &req.params ? &params : nullptr) + " password=" +
            (passwordOk    ? "ok"
             : hasPassword ? "wrong"
                           : "missing") +
            " fault=" + FaultName(f));
    if (ApplyFault(f, res, {{"status", "fail"}, {"message", "the script is not deployed"}})) return;

    if (!passwordOk)
      return Json(res, hasPassword ? 403 : 401,
                  {{proto::kAnswerError, hasPassword ? "wrong password" : "no password"}});
    if (param(proto::kId).empty()) return Json(res, 400, {{proto::kAnswerError, "no spreadsheet id"}});
    if (query != proto::kGetTable && query != proto::kGetObjects)
      return Json(res, 400, {{proto::kAnswerError, "query must be getTable or getObjects"}});
    if (query == proto::kGetObjects && field.empty())
      return Json(res, 400, {{proto::kAnswerError, "getObjects needs a field"}});
    if (!rebound::sheets::IsTableName(table) ||
        !std::filesystem::exists(std::filesystem::path(o_.tables) / (table + ".csv")))
      return Json(res, 404, {{proto::kAnswerError, "no table " + rebound::QuoteInput(table)}});
    std::string rows;
    try {
      const rebound::sheets::Table t = rebound::sheets::LoadTable(o_.tables, table);
      rows = query == proto::kGetObjects ? rebound::sheets::RowsJson(t, rebound::sheets::Filter{field, value})
                                         : rebound::sheets::RowsJson(t);
    } catch (const std::exception& e) {
      LogLine(std::string("table error: ") + e.what());
      return Json(res, 500, {{proto::kAnswerError, e.what()}});
    }
    Json(res, 200,
         {{proto::kAnswerQuery, query}, {proto::kAnswerTables, {table}}, {proto::kAnswerData, {rows}}});
  }

  Options o_;
  httplib::Server server_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;                 // under mutex_
  std::map<std::string, size_t> served_;  // requests per endpoint, under mutex_
  std::mutex logMutex_;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = ParseOptions(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rebound-devserver: %s\n%s", e.what(), kUsage);
    return 2;
  }
  // Every thread starts with these blocked; one thread takes them and stops the server.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // The tables are read again on each request (edit them while it runs); a damaged one is
  // reported now rather than at the first request.
  for (const char* name : {"CountryCodes", "AdsProcess"}) {
    try {
      rebound::sheets::LoadTable(options.tables, name);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "rebound-devserver: %s\n", e.what());
      return 1;
    }
  }

  const int asked = options.port;
  DevServer server(std::move(options));
  const int port = server.Bind();
  if (port <= 0) {
    std::fprintf(stderr, "rebound-devserver: cannot listen on 127.0.0.1:%d\n", asked);
    return 1;
  }
  std::thread signals([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.Stop();
  });
  std::printf("listening on 127.0.0.1:%d\n", port);
  std::fflush(stdout);
  const bool ok = server.Listen();
  // Listen also returns when the socket fails: the signal thread is then woken by a signal of our own.
  kill(getpid(), SIGTERM);
  signals.join();
  return ok ? 0 : 1;
}
