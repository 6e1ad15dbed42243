// The HTTP spreadsheet connector and geo-IP backends against the real development server on
// loopback, with each of its faults, both request methods and right, wrong and missing
// passwords. The password must reach the server only in its header: it is in no line the server
// logs (which shows every field of the address and the body) and no line of the game's log.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/net/HttpGeoIp.h"
#include "engine/services/net/HttpSheetConnector.h"
#include "support/DevServer.h"
#include "support/Session.h"
#include "support/TempFolder.h"

namespace rebound {
namespace {

// Serves as both the server's password and the game's. The tests search both logs for this exact
// text, so it must not turn up there for another reason, such as being part of a table name or a
// path.
constexpr const char* kPassword = "s3cret-pw";
using Settings = std::vector<std::pair<std::string, std::string>>;

class RemoteConfigHttpTest : public testing::EngineTest {
 protected:
  // The copy is taken before a test changes anything, so Serve can return to these values however
  // many times one test calls it.
  RemoteConfigHttpTest() : defaults_(ctx.settings) {}

  // A server with `args`, the build's settings pointing at it, then `settings` on top.
  testing::DevServer& Serve(std::vector<std::string> args, const Settings& settings = {}) {
    // The new server is running before the assignment destroys the old one, so for a moment both
    // exist. Connectors made for the old server should be gone by then; the loops ensure this by
    // declaring them inside the body.
    server = std::make_unique<testing::DevServer>(std::move(args));
    // Puts back what an earlier case changed, for example a time-out of 0.3 s or an emptied sheet
    // id. Only keys present in the copy are restored.
    for (const std::string& key : defaults_.Keys()) ctx.settings.Set(key, defaults_.Get(key));
    ctx.settings.Set("ads.sheetUrl", server->Url("/sheet"));
    ctx.settings.Set("ads.geoIpUrl", server->Url("/geoip"));
    ctx.settings.Set("ads.sheetPassword", kPassword);
    // Applied last so that a case can replace even the address and password set just above, as
    // "the server down" and the wrong-password cases do.
    for (const auto& [k, v] : settings) ctx.settings.Set(k, v);
    return *server;
  }

  std::vector<std::string> ConnectorLines() const { return LogLines("sheet connector: "); }

  // Needs a running server, since it reads that server's log. LogLines gets the password as its
  // filter, so the expected result is an empty list, and a failure prints the offending lines.
  void ExpectNoPasswordAnywhere() const {
    EXPECT_EQ(server->Log().find(kPassword), std::string::npos) << server->Log();
    EXPECT_EQ(LogLines(kPassword), std::vector<std::string>{});
  }

  std::unique_ptr<testing::DevServer> server;

 private:
  // Written with its namespace because the alias Settings above hides the engine's class of the
  // same name here.
  rebound::Settings defaults_;
};

// One listener call, copied so that it can be checked after the callback has returned.
struct Heard {
  SheetConnector::Query query;
  std::vector<std::string> tables, data;
};

// Every case ends in exactly one of two ways: a single answer to the listener and no log line, or
// a single log line and no answer. Each gets its own server and connector, so no fault or setting
// carries over.
TEST_F(RemoteConfigHttpTest, ConnectorAnswersOrLogsOneLineForEachFault) {
  // Compared as a whole string, so the order of the keys, the unquoted number and the enclosing
  // array are all part of what is checked.
  const std::string koreaRow = R"([{"COUNTRY":"Korea, Republic of","ISO_CODES_1":"KR","TEAR":2}])";
  struct Case {
    const char* name;
    std::vector<std::string> server;
    Settings settings;
    bool answered;
    // An empty string is found in any line, so "reset" and "the server down" check only that there
    // is one line and that it starts correctly, not the reason it gives.
    std::string logged;  // a part of the one log line, when not answered
  };
  const std::vector<std::string> guarded{"--password", kPassword};
  // Takes its list by value and puts the password arguments in front: {"--fault", "sheet:garbage"}
  // becomes --password, the password, --fault, sheet:garbage. The fault cases thus still send a
  // correct password and fail for the fault alone.
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), guarded.begin(), guarded.end());
    return more;
  };
  const Case cases[] = {
      {"GET", guarded, {{"ads.sheetMethod", "GET"}}, true, ""},
      {"POST", guarded, {{"ads.sheetMethod", "POST"}}, true, ""},
      {"GET, wrong password",
       guarded,
       {{"ads.sheetPassword", "guess"}},
       false,
       "HTTP status 403 (\"wrong password\")"},
      {"POST, wrong password",
       guarded,
       {{"ads.sheetMethod", "POST"}, {"ads.sheetPassword", "guess"}},
       false,
       "HTTP status 403 (\"wrong password\")"},
      {"no password", guarded, {{"ads.sheetPassword", ""}}, false, "HTTP status 401 (\"no password\")"},
      {"no spreadsheet id", guarded, {{"ads.sheetId", ""}}, false, "HTTP status 400 (\"no spreadsheet id\")"},
      {"slow, within the time-out", with({"--fault", "sheet:slow", "--delay", "0.2"}), {}, true, ""},
      {"slow, past the time-out",
       with({"--fault", "sheet:slow", "--delay", "30"}),
       {{"ads.sheetTimeout", "0.3"}},
       false,
       "timed out"},
      {"garbage", with({"--fault", "sheet:garbage"}), {}, false, "not valid JSON"},
      {"empty", with({"--fault", "sheet:empty"}), {}, false, "not valid JSON"},
      {"status", with({"--fault", "sheet:status"}), {}, false, "not for a getObjects query"},
      {"429", with({"--fault", "sheet:429"}), {}, false, "HTTP status 429"},
      {"hang", with({"--fault", "sheet:hang"}), {{"ads.sheetTimeout", "0.3"}}, false, "timed out"},
      {"reset", with({"--fault", "sheet:reset"}), {{"ads.sheetMethod", "POST"}}, false, ""},
      {"the server down", guarded, {{"ads.sheetUrl", "http://127.0.0.1:1/sheet"}}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the line logged by the previous failing case would end the wait below at once
    // and be counted against this case.
    ctx.log.ClearCaptured();
    Serve(c.server, c.settings);
    HttpSheetConnector connector(ctx);
    std::vector<Heard> heard;
    connector.AddListener([&](SheetConnector::Query q, const std::vector<std::string>& tables,
                              const std::vector<std::string>& data) {
      heard.push_back({q, tables, data});
    });
    connector.GetObjects("CountryCodes", "ISO_CODES_1", "KR");
    // Waits for either outcome, so a case that goes the wrong way fails on the checks below, with
    // its details, and not by running out the wait.
    ASSERT_TRUE(WaitFor([&] { return !heard.empty() || !ConnectorLines().empty(); }));
    Frames(2);  // nothing more comes
    if (c.answered) {
      ASSERT_EQ(heard.size(), 1u);
      EXPECT_EQ(heard[0].query, SheetConnector::Query::GetObjects);
      EXPECT_EQ(heard[0].tables, std::vector<std::string>{"CountryCodes"});
      EXPECT_EQ(heard[0].data, std::vector<std::string>{koreaRow});
      EXPECT_TRUE(ConnectorLines().empty());
    } else {
      EXPECT_TRUE(heard.empty());
      ASSERT_EQ(ConnectorLines().size(), 1u);
      const std::string line = ConnectorLines()[0];
      EXPECT_NE(line.find("sheet connector: getObjects \"CountryCodes\": "), std::string::npos) << line;
      EXPECT_NE(line.find(c.logged), std::string::npos) << line;
    }
    ExpectNoPasswordAnywhere();
  }
}

// An answer goes to all listeners of the connector, while a failed request goes to none of them
// and only leaves a log line.
TEST_F(RemoteConfigHttpTest, ConnectorReadsWholeTablesAndReportsMissingOnes) {
  Serve({"--password", kPassword}, {{"ads.sheetMethod", "POST"}});
  HttpSheetConnector connector(ctx);
  std::vector<Heard> first, second;
  connector.AddListener([&](auto q, const auto& t, const auto& d) { first.push_back({q, t, d}); });
  connector.AddListener([&](auto q, const auto& t, const auto& d) { second.push_back({q, t, d}); });
  connector.GetTable("AdsProcess");
  ASSERT_TRUE(WaitFor([&] { return !first.empty(); }));
  // Only the first list was waited for, so this also requires that both listeners are called
  // before the wait can see the answer.
  ASSERT_EQ(second.size(), 1u);  // every listener hears every answer
  EXPECT_EQ(first[0].query, SheetConnector::Query::GetTable);
  EXPECT_EQ(first[0].tables, std::vector<std::string>{"AdsProcess"});
  ASSERT_EQ(first[0].data.size(), 1u);
  // Only the start and the end of the table are compared. The start fixes the key order and that
  // numbers and booleans come unquoted; the end shows that the array was closed.
  EXPECT_TRUE(first[0].data[0].starts_with(
      R"([{"tear":0,"vp":0,"type":"GA","vs":false,"v":0,"ps":true,"p":60,"bs":true,"b":100},)"))
      << first[0].data[0];
  EXPECT_TRUE(first[0].data[0].ends_with("}]"));

  connector.GetTable("Nope");
  ASSERT_TRUE(WaitFor([&] { return !ConnectorLines().empty(); }));
  EXPECT_NE(ConnectorLines()[0].find("getTable \"Nope\": HTTP status 404"), std::string::npos);
  // Still the one answer from AdsProcess: the 404 did not reach the listener.
  EXPECT_EQ(first.size(), 1u);
  ExpectNoPasswordAnywhere();
}

// Unlike the sheet connector, this backend calls back on failure too. An HTTP error such as 429
// arrives as a status with an empty error, while a transfer that broke off has status 0 and an
// error text.
TEST_F(RemoteConfigHttpTest, GeoIpDeliversEachFaultAsItCame) {
  struct Case {
    const char* fault;
    double timeout;
    int status;
    std::string body;  // a part of the body
    // -1 stands for an answer without a retry time. All cases start the server with --retry-after
    // 3, yet only the 429 answer is expected to carry it.
    double retryAfter;
    std::string error;  // a part of the error, when the transfer failed
  };
  const Case cases[] = {
      {"ok", 5, 200, R"("status":"success","countryCode":"JP")", -1, ""},
      {"slow", 5, 200, R"("countryCode":"JP")", -1, ""},
      {"garbage", 5, 200, "<html>", -1, ""},
      {"empty", 5, 200, "", -1, ""},
      {"status", 5, 200, R"("status":"fail")", -1, ""},
      {"429", 5, 429, "", 3, ""},
      {"hang", 0.3, 0, "", -1, "timed out"},
      {"reset", 5, 0, "", -1, "transfer closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Serve({"--country", "JP", "--fault", std::string("geo:") + c.fault, "--delay", "0.2", "--retry-after",
           "3"});
    // The time-out is 0.3 s for "hang", so that case ends quickly, and 5 s elsewhere, well above
    // the 0.2 s delay given to the server.
    HttpGeoIp geo(ctx, c.timeout);
    std::optional<GeoIpService::Answer> got;
    geo.Get([&](const GeoIpService::Answer& a) { got = a; });
    ASSERT_TRUE(WaitFor([&] { return got.has_value(); }));
    // An empty expectation needs its own comparison, because searching for an empty string
    // succeeds in any text and would let a real error through.
    if (c.error.empty()) {
      EXPECT_EQ(got->error, "");
    } else {
      EXPECT_NE(got->error.find(c.error), std::string::npos) << got->error;
    }
    EXPECT_EQ(got->httpStatus, c.status);
    EXPECT_NE(got->body.find(c.body), std::string::npos) << got->body;
    // The search above accepts any body when the expected part is empty, so the case that must
    // have no body is checked exactly.
    if (std::string(c.fault) == "empty") {
      EXPECT_EQ(got->body, "");
    }
    EXPECT_EQ(got->retryAfterSeconds, c.retryAfter);
  }
}

// Three faults and four requests: the first gets "status" (200 with a failing body), the second
// 429, the third "ok", and the fourth "ok" again because the last fault stays.
TEST_F(RemoteConfigHttpTest, FaultsOfOneEndpointTakeTurnsAndTheLastStays) {
  Serve({"--fault", "geo:status", "--fault", "geo:429", "--fault", "geo:ok"});
  HttpGeoIp geo(ctx);
  std::vector<int> statuses;
  std::vector<std::string> results;
  for (int i = 0; i < 4; ++i) {
    std::optional<GeoIpService::Answer> got;
    geo.Get([&](const GeoIpService::Answer& a) { got = a; });
    // Each answer is awaited before the next request, which fixes which request meets which fault.
    ASSERT_TRUE(WaitFor([&] { return got.has_value(); }));
    statuses.push_back(got->httpStatus);
    // Anything without "success" in its body counts as "fail", which is why the 429 answer does
    // too.
    results.push_back(got->body.find("\"success\"") != std::string::npos ? "success" : "fail");
  }
  EXPECT_EQ(statuses, (std::vector<int>{200, 429, 200, 200}));
  EXPECT_EQ(results, (std::vector<std::string>{"fail", "fail", "success", "success"}));
}

TEST_F(RemoteConfigHttpTest, DestroyingTheBackendsWhileTheServerHangsEndsAtOnceWithoutAnswers) {
  Serve({"--fault", "geo:hang", "--fault", "sheet:hang"});
  // Declared outside the inner block so that it outlives both backends and can still be read, or
  // wrongly set by a late callback, after they are destroyed.
  bool called = false;
  {
    HttpGeoIp geo(ctx);
    HttpSheetConnector connector(ctx);
    connector.AddListener([&](auto, const auto&, const auto&) { called = true; });
    geo.Get([&](const GeoIpService::Answer&) { called = true; });
    connector.GetTable("AdsProcess");
    // The server's log shows that both requests have arrived, so the block ends with them in
    // flight and not before they were sent.
    ASSERT_TRUE(WaitFor([&] {
      const std::string log = server->Log();
      return log.find("/geoip") != std::string::npos && log.find("/sheet") != std::string::npos;
    }));
  }
  // Gives a callback left in some queue the chance to run before the check.
  Frames(3);
  EXPECT_FALSE(called);
}

// The password kept off the command line, where every user of the machine can read it.
TEST_F(RemoteConfigHttpTest, TheServerTakesItsPasswordFromAFileOrTheEnvironment) {
  testing::TempFolder folder("password");
  const std::string file = folder.string() + "/password";
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // server reads it. The newline is not part of the password, or the right one would be refused.
  std::ofstream(file) << kPassword << "\n";
  struct Case {
    const char* name;
    std::vector<std::string> args, env;
  };
  // In the last case the two sources disagree: if the environment won, the server would expect
  // "other" and refuse kPassword.
  const Case cases[] = {
      {"a file", {"--password-file", file}, {}},
      {"the environment", {}, {std::string("REBOUND_DEVSERVER_PASSWORD=") + kPassword}},
      {"a file before the environment", {"--password-file", file}, {"REBOUND_DEVSERVER_PASSWORD=other"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The wrong password is tried as well, since a server that had taken no password at all might
    // accept the right one.
    for (const char* password : {kPassword, "guess"}) {
      ctx.log.ClearCaptured();
      // Built directly because Serve passes no environment, so the address and password are set by
      // hand here.
      server = std::make_unique<testing::DevServer>(c.args, c.env);
      ctx.settings.Set("ads.sheetUrl", server->Url("/sheet"));
      ctx.settings.Set("ads.sheetPassword", password);
      HttpSheetConnector connector(ctx);
      bool heard = false;
      connector.AddListener([&](auto, const auto&, const auto&) { heard = true; });
      connector.GetTable("CountryCodes");
      ASSERT_TRUE(WaitFor([&] { return heard || !ConnectorLines().empty(); }));
      // Compares pointers, not text. It holds because the first element of the loop's list is
      // kPassword itself.
      EXPECT_EQ(heard, password == kPassword);
      if (!heard) {
        EXPECT_NE(ConnectorLines()[0].find("HTTP status 403"), std::string::npos) << ConnectorLines()[0];
      }
      ExpectNoPasswordAnywhere();
    }
  }
}

TEST_F(RemoteConfigHttpTest, EachRequestIsOneLineNamingEachFieldOnce) {
  for (const char* method : {"GET", "POST"}) {
    SCOPED_TRACE(method);
    Serve({"--password", kPassword}, {{"ads.sheetMethod", method}});
    HttpSheetConnector connector(ctx);
    bool heard = false;
    connector.AddListener([&](auto, const auto&, const auto&) { heard = true; });
    connector.GetObjects("CountryCodes", "ISO_CODES_1", "KR");
    ASSERT_TRUE(WaitFor([&] { return heard; }));
    const std::string log = server->Log();
    // The server is new for each method, so its log holds this one request and nothing else; a
    // start-up message in it would break the count.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(log.rfind(std::string(method) + " /sheet ", 0), 0u) << log;
    for (const char* field : {R"("table"="CountryCodes")", R"("value"="KR")", R"("id"=<given>)"})
      EXPECT_EQ(testing::Occurrences(log, field), 1) << field << " in " << log;
  }
}

TEST(DevServerStart, APasswordGivenBadlyStopsTheStartWithOneClearLine) {
  testing::TempFolder folder("password");
  // A lone newline makes a file that exists and is not zero bytes long, but whose first line is
  // empty.
  std::ofstream(folder.string() + "/empty") << "\n";
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--password-file", folder.string() + "/missing"}, "/missing: no such file"},
      {{"--password-file", folder.string() + "/empty"}, "/empty: its first line is empty"},
      {{"--password-file", folder.string()}, "not a regular file"},
      {{"--password", "a", "--password-file", folder.string() + "/empty"}, "give the password once"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    try {
      testing::DevServer server(c.args);
      // Records the failure and goes on to the next case. The constructor is expected to throw
      // before this is reached.
      ADD_FAILURE() << "the server started";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(DevServerStart, ADamagedTableStopsTheStartWithTheFileAndLine) {
  testing::TempFolder tables("tables");
  std::ofstream(tables.string() + "/CountryCodes.csv") << "COUNTRY,ISO_CODES_1,TEAR\nKorea,KR,2\n";
  std::ofstream(tables.string() + "/AdsProcess.csv") << "tear,vp,type\n1,100,\"GA\n";
  try {
    testing::DevServer server({"--tables", tables.string()});
    FAIL() << "the server started";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("AdsProcess.csv: line 2: a quote is never closed"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace rebound
