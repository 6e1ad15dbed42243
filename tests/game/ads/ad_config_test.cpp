// The remote ad configuration chain, driven by the frame loop with the geo-IP and spreadsheet
// doubles: the lookup and its paced retries and time-outs, the two tables and the network lists
// built from them, the ends without configuration, what reaches the save file, and the boot
// waiting for the chain.
#include <cmath>
#include <optional>

#include "game/data/DataManager.h"
#include "support/GameFixture.h"
#include "support/NamedCase.h"
#include "support/PlayerFiles.h"

namespace game::testing {
namespace {

using rebound::Device;
using rebound::GeoIpDouble;
using rebound::SheetConnectorDouble;
using rebound::testing::NumberField;
using Answer = rebound::GeoIpService::Answer;
using Entries = std::vector<std::pair<std::string, int>>;

// Table texts as the connector delivers them.
std::string Array(const std::vector<std::string>& rows) {
  // An output longer than the opening bracket means a row is already in, so the comma goes before
  // later rows only. No rows give "[]", the text of an empty table.
  std::string out = "[";
  for (const std::string& r : rows) out += (out.size() > 1 ? "," : "") + r;
  return out + "]";
}
// `iso` goes into the text as it stands, without JSON escaping. A caller that wants control
// characters in the value must pass them already escaped, as the hostile-answer test does.
std::string CountryRow(const std::string& iso, int tier) {
  return R"({"COUNTRY":"Somewhere","ISO_CODES_1":")" + iso + R"(","TEAR":)" + std::to_string(tier) + "}";
}
// One ad kind's part of an "AdsProcess" row: `serves` becomes the row's boolean and `percent` its
// whole number. They are separate so that a row can carry a share that must not reach a list.
struct Share {
  bool serves;
  int percent;
};
// Builds one "AdsProcess" row. `v` feeds the video list, `p` the interstitial list and `b` the
// banner list; `vp` is the value expected in AdsVideoPercent. AdsRow(1, "GA", 60, {true, 30}, ...)
// starts {"tear":1,"vp":60,"type":"GA","vs":true,"v":30. `type` is not escaped, so a quote inside
// it must come with its backslash.
std::string AdsRow(int tear, const std::string& type, int vp, Share v, Share p, Share b) {
  const auto share = [](const char* s, const char* k, Share x) {
    return std::string(",\"") + s + "\":" + (x.serves ? "true" : "false") + ",\"" + k +
           "\":" + std::to_string(x.percent);
  };
  return R"({"tear":)" + std::to_string(tear) + R"(,"vp":)" + std::to_string(vp) + R"(,"type":")" + type +
         "\"" + share("vs", "v", v) + share("ps", "p", p) + share("bs", "b", b) + "}";
}
// An answer that did arrive over HTTP: the transport error stays at its default, unlike the
// TransportError case below, which fills it. The default of -1 stands for an answer without
// Retry-After.
Answer Status(int httpStatus, std::string body, double retryAfter = -1) {
  Answer a;
  a.httpStatus = httpStatus;
  a.body = std::move(body);
  a.retryAfterSeconds = retryAfter;
  return a;
}
// A readable JSON object that reports failure in its own status field. The chain asks again after
// it, whereas an HTTP error status such as 503 ends the lookup.
const Answer kFail = GeoIpDouble::Ok(R"({"status":"fail","message":"private range"})");

// Reduces a network list to comparable pairs. A template because the lists are told apart by
// element type only as far as `type` and `percent` go. The order is kept, so a comparison also
// checks the sorting.
template <class E>
Entries Pairs(const std::vector<E>& list) {
  Entries out;
  for (const E& e : list) out.emplace_back(e.type, e.percent);
  return out;
}

constexpr Device::ReachabilityMode kOnline = Device::ReachabilityMode::Online;
// What a test class can vary before the game starts. The defaults describe a new player, online,
// on the title screen; without `save` no file is written.
struct Launch {
  Device::ReachabilityMode network = Device::ReachabilityMode::Online;
  std::optional<GameInfoData> save{};  // a returning player's file
  FirstScene first = FirstScene::Main;
};

class AdConfigTest : public GameTest {
 protected:
  // The geo-IP lookup holds every request until the test answers it (or scripts answers); the
  // connector answers nothing until Serve.
  explicit AdConfigTest(Launch launch = {})
      : GameTest(
            7,
            [this, launch](const std::string& dir) {
              // This runs in the set-up step given to GameTest, so the network state, save file
              // and doubles are in place for the game's first request. Changing them in a test
              // body would come after that request.
              ctx.device.reachabilityMode = launch.network;
              if (launch.save) WriteSave(dir, *launch.save);
              InstallPlayGamesDouble(ctx).hold = true;
              InstallRemoteConfigDoubles(ctx);
            },
            launch.first) {}

  // The casts hold because the set-up installed these doubles. A test that puts another service in
  // the context must not use these accessors.
  GeoIpDouble& geo() { return static_cast<GeoIpDouble&>(*ctx.services.geoIp); }
  SheetConnectorDouble& sheets() { return static_cast<SheetConnectorDouble&>(*ctx.services.sheets); }
  DataManager& data() { return *DataManager::Instance(); }

  // The connector answers the country lookup with `countries` and the ads table with `ads`; an
  // absent one is never answered.
  void Serve(std::optional<std::vector<std::string>> countries, std::optional<std::vector<std::string>> ads) {
    // The handler outlives this call, so it takes the texts by value. Call Serve before releasing
    // a geo-IP answer, since that answer is what sets off the table queries.
    sheets().respond =
        [countries,
         ads](const SheetConnectorDouble::Request& r) -> std::optional<SheetConnectorDouble::Reply> {
      // A request for a table other than "CountryCodes" gets the ads texts. An absent optional
      // returns nullopt, which leaves the request unanswered, while "[]" is an answer with no
      // rows.
      const auto& texts = r.table == "CountryCodes" ? countries : ads;
      if (!texts) return std::nullopt;
      return SheetConnectorDouble::ReplyTo(r, *texts);
    };
  }
  void AnswerGeo(const Answer& a) {
    // Needs a request that the double still holds. A failed assertion here leaves this helper but
    // not the calling test, which runs on.
    ASSERT_TRUE(geo().Release(a)) << "no geo-IP request is waiting";
    // The counts cover the whole run, so this wait works for a test's first answer. After that a
    // line is already there and the condition holds at once; later answers are therefore released
    // directly and waited for in the test.
    RunUntil([&] { return Count("adconfig") > 0 || Count("geoip") > 0; }, 1);
    Frames(5);  // the tables' answers
  }
  // The first flag belongs to this run; the second is also written to the save file. They can
  // differ for a player configured in an earlier run, so this check fits new players and those
  // saved with ConfiguredBefore(false).
  void ExpectFlags(bool set) {
    EXPECT_EQ(data().IsAdsDataLoadComplete, set);
    EXPECT_EQ(data().FirstAdsDataLoadComplete, set);
  }
};

class OfflineAtStart : public AdConfigTest {
 protected:
  OfflineAtStart() : AdConfigTest({.network = Device::ReachabilityMode::Offline}) {}
};

TEST_F(OfflineAtStart, MakesNoRequestAndKeepsTheNewPlayersValues) {
  // Longer than the ten seconds after which a hanging lookup would start a further attempt, so
  // zero requests also rules out a delayed one.
  Seconds(15);
  EXPECT_EQ(geo().requests, 0);
  EXPECT_TRUE(sheets().requests.empty());
  ExpectFlags(false);
  EXPECT_EQ(data().CurrentAdsTearNumber, 1);
  EXPECT_EQ(data().AdsVideoPercent, 100);
  EXPECT_TRUE(data().VideoAdsDataList.empty());
  EXPECT_EQ(Count("geoip") + Count("adconfig"), 0);
}

// The country's tier picks its rows of "AdsProcess"; rows of other tiers are left out.
struct TierCase {
  // The expected lists are in sorted order, highest percent first. The rows in `ads` are single
  // objects; the test joins them into one array text.
  const char* name;
  int tier;
  std::vector<std::string> ads;
  int videoPercent;  // AdsVideoPercent afterwards
  Entries video, interstitial, banner;
};

class TierRows : public AdConfigTest, public ::testing::WithParamInterface<TierCase> {};

// The percent is deliberately not zero: if a kind that is switched off were listed all the same,
// an 80 would show up in the list.
const Share kOff{false, 80};
// The shares give each list its own order: video puts FA first (70 to 30), interstitial GA first
// (70 to 30), and the banner tie at 50 keeps the row order, GA then FA. The `vp` values differ, 60
// and 10, so the expected 60 shows whose value is taken.
std::vector<std::string> GaFa(int tear) {
  return {AdsRow(tear, "GA", 60, {true, 30}, {true, 70}, {true, 50}),
          AdsRow(tear, "FA", 10, {true, 70}, {true, 30}, {true, 50})};
}
// Puts one foreign row before the tier's rows and one after, so that neither the first nor the
// last place is special. Their shares of 99 and 98 would lead the lists if they slipped through.
// Given no rows, it makes a table that has rows but none of the tier.
std::vector<std::string> WithOtherTiers(std::vector<std::string> rows) {
  rows.insert(rows.begin(), AdsRow(9, "XX", 1, {true, 99}, {true, 99}, {true, 99}));
  rows.push_back(AdsRow(8, "YY", 2, {true, 98}, {true, 98}, {true, 98}));
  return rows;
}

TEST_P(TierRows, BuildTheListsHighestFirst) {
  const TierCase& c = GetParam();
  Serve(std::vector<std::string>{Array({CountryRow("KR", c.tier)})}, std::vector<std::string>{Array(c.ads)});
  AnswerGeo(GeoIpDouble::Success("KR"));
  // Stops here if a query is missing, because the lines below index both requests. The country
  // lookup comes first, as its row gives the tier by which the ads rows are chosen.
  ASSERT_EQ(sheets().requests.size(), 2u);
  const SheetConnectorDouble::Request& country = sheets().requests[0];
  EXPECT_EQ(country.query, SheetConnectorDouble::Query::GetObjects);
  EXPECT_EQ(country.table + " " + country.field + " " + country.value, "CountryCodes ISO_CODES_1 KR");
  EXPECT_EQ(sheets().requests[1].query, SheetConnectorDouble::Query::GetTable);
  EXPECT_EQ(sheets().requests[1].table, "AdsProcess");
  EXPECT_EQ(data().CurrentAdsTearNumber, c.tier);
  EXPECT_EQ(data().CountryCode, "KR");
  EXPECT_EQ(data().CurrentCountryCodeData.TEAR, c.tier);
  EXPECT_EQ(data().AdsVideoPercent, c.videoPercent);
  EXPECT_EQ(Pairs(data().VideoAdsDataList), c.video);
  EXPECT_EQ(Pairs(data().PanelAdsDataList), c.interstitial);
  EXPECT_EQ(Pairs(data().BannerAdsDataList), c.banner);
  // Holds for the tier 5 case too: its rows match the tier, so the chain completes although the
  // three lists stay empty. A table with no row of the tier sets no flag, as the NoRowOfTheTier
  // case shows.
  ExpectFlags(true);
  const std::vector<std::string> lines = Events("adconfig");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"tier\":" + std::to_string(c.tier) + ",\"country\":\"KR\""), std::string::npos);
}

// Tier 0 fills the interstitial and banner lists but not video; tier 5 fills none, yet still takes
// the 60. In the last case GA's video share of 90 is off, which leaves FA 100 alone, and the
// banner list holds just FA 20.
INSTANTIATE_TEST_SUITE_P(
    Tiers, TierRows,
    ::testing::Values(TierCase{"Tier1",
                               1,
                               WithOtherTiers(GaFa(1)),
                               60,
                               {{"FA", 70}, {"GA", 30}},
                               {{"GA", 70}, {"FA", 30}},
                               {{"GA", 50}, {"FA", 50}}},
                      TierCase{"Tier2",
                               2,
                               GaFa(2),
                               60,
                               {{"FA", 70}, {"GA", 30}},
                               {{"GA", 70}, {"FA", 30}},
                               {{"GA", 50}, {"FA", 50}}},
                      TierCase{"Tier0FillsNoVideo",
                               0,
                               WithOtherTiers(GaFa(0)),
                               60,
                               {},
                               {{"GA", 70}, {"FA", 30}},
                               {{"GA", 50}, {"FA", 50}}},
                      TierCase{"Tier5FillsNothingButTakesTheVideoShare", 5, GaFa(5), 60, {}, {}, {}},
                      TierCase{"BannerOffAddsNoBanner",
                               1,
                               {AdsRow(1, "GA", 25, {false, 90}, {true, 100}, kOff),
                                AdsRow(1, "FA", 0, {true, 100}, kOff, {true, 20})},
                               25,
                               {{"FA", 100}},
                               {{"GA", 100}},
                               {{"FA", 20}}}),
    rebound::testing::CaseName());

TEST_F(AdConfigTest, TheDebugLineAndTheTraceShowTheListsAndTheSaveKeepsTheTier) {
  Serve(std::vector<std::string>{Array({CountryRow("KR", 1)})}, std::vector<std::string>{Array(GaFa(1))});
  AnswerGeo(GeoIpDouble::Success("KR"));
  // The three lines are the video, interstitial and banner lists in that order, each entry
  // numbered from 0 in its sorted place.
  EXPECT_TRUE(
      LogHas(" TEAR :: [ 1 ]\n"
             "0 :: <color=cyan> FA :: 70 </color> / 1 :: <color=cyan> GA :: 30 </color> / \n"
             "0 :: <color=cyan> GA :: 70 </color> / 1 :: <color=cyan> FA :: 30 </color> / \n"
             "0 :: <color=cyan> GA :: 50 </color> / 1 :: <color=cyan> FA :: 50 </color> / "));
  EXPECT_TRUE(TraceHas(R"("event":"geoip","attempt":1,"result":"success")"));
  EXPECT_TRUE(TraceHas(R"("event":"adconfig","tier":1,"country":"KR",)"
                       R"("video":[{"type":"FA","percent":70},{"type":"GA","percent":30}],)"
                       R"("interstitial":[{"type":"GA","percent":70},{"type":"FA","percent":30}],)"
                       R"("banner":[{"type":"GA","percent":50},{"type":"FA","percent":50}]})"));
  // The chain's values are checked in the file, so something has to make the game write it first;
  // the mute button does.
  Click("button_soundMute");  // a save
  const GameInfoData saved = ReadSave(dataDir.string());
  EXPECT_EQ(saved.CurrentAdsTearNumber, 1);
  EXPECT_EQ(saved.CountryCode, "KR");
  EXPECT_EQ(saved.AdsVideoPercent, 60);
  EXPECT_TRUE(saved.FirstAdsDataLoadComplete);
}

// Outside text as a hostile or broken server could send it: huge, with terminal control codes.
TEST_F(AdConfigTest, HostileAnswersReachTheLogAndTheTraceOnlyBoundedAndClean) {
  // Terminal sequences that set the window title and clear the screen. Printed raw, they would act
  // on the terminal of whoever reads the log.
  const std::string codes = "\x1b]0;owned\x07\x1b[2J";
  const std::string jsonCodes = R"(\u001b]0;owned\u0007\u001b[2J)";  // the same, inside a JSON text
  const std::string padding(600 * 1024, 'K');
  // The hostile text sits in the country code and in a network key, while both tiers stay 1. The
  // chain therefore runs to its end and carries the text into the adconfig line.
  Serve(
      std::vector<std::string>{Array({CountryRow(jsonCodes + padding, 1)})},
      std::vector<std::string>{Array({AdsRow(1, jsonCodes + padding, 60, {true, 70}, {true, 70}, {true, 70}),
                                      AdsRow(1, "GA", 10, {true, 30}, {true, 30}, {true, 30})})});
  // Queued before the first answer is released, so the request that follows the one-second pause
  // finds its answer ready.
  geo().script.push_back({GeoIpDouble::Success("KR")});
  AnswerGeo(GeoIpDouble::Ok(codes + padding));  // unreadable: asked again after a pause
  Seconds(2);
  // The hostile row and GA both belong to the tier, so both are listed: the key is kept as data,
  // and only its printed form is cut and escaped.
  ASSERT_EQ(Pairs(data().VideoAdsDataList).size(), 2u) << "the hostile key is the sheet's to give";
  ASSERT_EQ(Count("adconfig"), 1);
  ASSERT_TRUE(LogHas("Unsuccessful geo data request"));
  // Checks each line for length and for the escape and bell bytes. A failure prints at most 200
  // characters of the line, so the test's own output stays short.
  const auto expectClean = [](const std::vector<std::string>& lines, size_t bound) {
    for (const std::string& line : lines) {
      EXPECT_LT(line.size(), bound) << line.substr(0, 200);
      EXPECT_EQ(line.find_first_of("\x1b\x07"), std::string::npos) << line.substr(0, 200);
    }
  };
  expectClean(ctx.log.Captured(), 1024);
  expectClean(rebound::testing::LinesWith(trace.str(), ""), 2048);
  // Each control byte is written as text such as \x1B, and JSON then doubles the backslash, hence
  // two in this raw string. Three K's of the padding remain before the excerpt is cut.
  EXPECT_TRUE(TraceHas(R"("type":"\\x1B]0;owned\\x07\\x1B[2JKKK)")) << "the key's excerpt";
}

// Later answers reach the same receivers; answers about other tables go nowhere.
TEST_F(AdConfigTest, ALaterAnswerOfATableIsHandledAgainAndOtherTablesAreIgnored) {
  Serve(std::vector<std::string>{Array({CountryRow("KR", 1)})}, std::vector<std::string>{Array(GaFa(1))});
  AnswerGeo(GeoIpDouble::Success("KR"));
  ASSERT_EQ(Count("adconfig"), 1);
  const std::string onlyFa = Array({AdsRow(1, "FA", 5, {true, 10}, {true, 10}, {true, 10})});
  // Three answers that must be ignored: another table's name, the right name under the wrong kind
  // of query, and no table name at all. Had one been taken, its `vp` of 5 would have replaced the
  // 60.
  sheets().Send({SheetConnectorDouble::Query::GetTable, {"Other"}, {onlyFa}});
  sheets().Send({SheetConnectorDouble::Query::GetObjects, {"AdsProcess"}, {onlyFa}});
  sheets().Send({SheetConnectorDouble::Query::GetTable, {}, {onlyFa}});
  Frames(2);
  EXPECT_EQ(Count("adconfig"), 1);
  EXPECT_EQ(data().AdsVideoPercent, 60);
  // The same rows, now with the matching query and name. The new answer replaces the lists and
  // does not add to them: FA 10 is all that is left.
  sheets().Send({SheetConnectorDouble::Query::GetTable, {"AdsProcess"}, {onlyFa}});
  Frames(2);
  EXPECT_EQ(Count("adconfig"), 2);
  EXPECT_EQ(data().AdsVideoPercent, 5);
  EXPECT_EQ(Pairs(data().VideoAdsDataList), (Entries{{"FA", 10}}));
}

// The answer texts are read as JSON arrays of row objects, whatever their values hold.
struct SplitCase {
  // `texts` are the separate answer texts of one reply, in order; `banner` is the list expected
  // from all of them together.
  const char* name;
  std::vector<std::string> texts;
  Entries banner;
  const char* logged;  // a debug line that names the problem, or null
};

class RowSplit : public AdConfigTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(RowSplit, GivesOneRecordPerRowObject) {
  const SplitCase& c = GetParam();
  Serve(std::vector<std::string>{Array({CountryRow("KR", 1)})}, c.texts);
  AnswerGeo(GeoIpDouble::Success("KR"));
  EXPECT_EQ(Pairs(data().BannerAdsDataList), c.banner);
  // Compares parsed rows with listed banners, which works because every row in these cases serves
  // banners. A case with a banner switched off would need a count of its own.
  EXPECT_EQ(SheetManager::Instance().AdsInfoDataArray.size(), c.banner.size());
  ExpectFlags(true);  // an empty table ends the chain as well
  if (c.logged) {
    EXPECT_TRUE(LogHas(c.logged)) << c.logged;
  }
}

const Share kNo{false, 0};
// Rows from several texts land in one sorted list. The separator case carries `},{` inside a
// quoted value, which cutting the text at that mark would split into a broken extra row. A text
// that is not an array of objects gives no records and a debug line naming the text by its index.
INSTANTIATE_TEST_SUITE_P(
    Texts, RowSplit,
    ::testing::Values(
        SplitCase{
            "TwoRows",
            {Array({AdsRow(1, "GA", 0, kNo, kNo, {true, 10}), AdsRow(1, "FA", 0, kNo, kNo, {true, 20})})},
            {{"FA", 20}, {"GA", 10}},
            nullptr},
        SplitCase{"OneRow", {Array({AdsRow(1, "GA", 0, kNo, kNo, {true, 10})})}, {{"GA", 10}}, nullptr},
        SplitCase{"RowsOverTwoTexts",
                  {Array({AdsRow(1, "GA", 0, kNo, kNo, {true, 10})}), "",
                   Array({AdsRow(1, "FA", 0, kNo, kNo, {true, 20})})},
                  {{"FA", 20}, {"GA", 10}},
                  nullptr},
        SplitCase{"EmptyArray", {"[]"}, {}, nullptr},
        SplitCase{"AValueHoldingTheRowSeparator",
                  {Array({AdsRow(1, "GA},{\\\"x\\\":1", 0, kNo, kNo, {true, 10}),
                          AdsRow(1, "FA", 0, kNo, kNo, {true, 20})})},
                  {{"FA", 20}, {"GA},{\"x\":1", 10}},
                  nullptr},
        SplitCase{"NotJson", {R"([{"tear":1,"type":"GA")"}, {}, "answer text 0: not valid JSON at byte"},
        SplitCase{"AnObjectNotAnArray",
                  {AdsRow(1, "GA", 0, kNo, kNo, {true, 10})},
                  {},
                  "answer text 0 is an object"},
        SplitCase{"AnArrayOfNumbers", {"[1,2]"}, {}, "answer text 0: element 0 is a number"}),
    rebound::testing::CaseName());

// A key of another type than its field's leaves the field's default.
TEST_F(AdConfigTest, AKeyOfTheWrongTypeLeavesItsDefault) {
  // The ads rows use tier 0 because that is what the country row yields: "TEAR" is a string, so
  // the field keeps its default of 0.
  Serve(
      std::vector<std::string>{Array({R"({"ISO_CODES_1":"KR","TEAR":"2","COUNTRY":7})"})},
      std::vector<std::string>{Array({R"({"tear":0,"type":"GA","ps":"yes","p":70,"bs":true,"b":2.5})",
                                      R"({"tear":0,"type":["FA"],"ps":true,"p":30.0,"bs":true,"b":1e12})"})});
  AnswerGeo(GeoIpDouble::Success("KR"));
  EXPECT_EQ(data().CurrentAdsTearNumber, 0) << "\"TEAR\":\"2\" is no number";
  EXPECT_EQ(data().CurrentCountryCodeData.COUNTRY, "");
  // GA is missing since "yes" is no boolean and its switch stays off. The second row's type is an
  // array, so its key is empty, but 30.0 is a whole number and is taken as 30.
  EXPECT_EQ(Pairs(data().PanelAdsDataList), (Entries{{"", 30}}));
  // Both banners are on, but neither percent fits an int32: 2.5 has a fraction and 1e12 is out of
  // range. Both fall back to 0, and the tie keeps the row order.
  EXPECT_EQ(Pairs(data().BannerAdsDataList), (Entries{{"GA", 0}, {"", 0}}));
  EXPECT_TRUE(
      LogHas("SheetManager: CountryCodes row 0: \"TEAR\" is a string, not an int32; left at its default"));
  EXPECT_TRUE(LogHas("SheetManager: AdsProcess row 1: \"b\" is a number, not an int32"));
}

// Ends that leave the configuration as it was: the saved tier stays in force, now and in the file.
struct EndCase {
  // An absent table is never answered, unlike "[]", which is an answer without rows.
  // `adconfigLines` is separate from `flags` because a chain can trace its end without setting
  // them.
  const char* name;
  Answer geo;
  std::optional<std::vector<std::string>> countries, ads;
  bool flags;  // both completion flags set
  int adconfigLines;
  const char* geoResult;
  const char* logged;
};

class EndsWithoutConfiguration : public AdConfigTest, public ::testing::WithParamInterface<EndCase> {
 protected:
  // The saved tier 2 and video share 40 differ from a new player's 1 and 100, so the test can tell
  // kept values from reset ones.
  EndsWithoutConfiguration() : AdConfigTest({kOnline, ConfiguredBefore(false)}) {}
};

TEST_P(EndsWithoutConfiguration, KeepTheSavedTier) {
  const EndCase& c = GetParam();
  Serve(c.countries, c.ads);
  AnswerGeo(c.geo);
  // Longer than the first retry pause of one second, so a retry would have shown up as a second
  // request by now.
  Seconds(3);
  ExpectFlags(c.flags);
  EXPECT_EQ(data().CurrentAdsTearNumber, 2);
  EXPECT_EQ(data().CountryCode, "KR");
  EXPECT_EQ(data().AdsVideoPercent, 40);
  EXPECT_TRUE(data().VideoAdsDataList.empty() && data().PanelAdsDataList.empty() &&
              data().BannerAdsDataList.empty());
  EXPECT_EQ(geo().requests, 1) << "not retried";
  EXPECT_TRUE(TraceHas(std::string(R"("event":"geoip","attempt":1,"result":")") + c.geoResult + "\""));
  EXPECT_EQ(Count("adconfig"), c.adconfigLines);
  if (c.logged) {
    EXPECT_TRUE(LogHas(c.logged)) << c.logged;
  }
  Click("button_soundMute");  // a save
  const GameInfoData saved = ReadSave(dataDir.string());
  EXPECT_EQ(saved.CurrentAdsTearNumber, 2);
  EXPECT_EQ(saved.CountryCode, "KR");
  EXPECT_EQ(saved.AdsVideoPercent, 40);
  EXPECT_EQ(saved.FirstAdsDataLoadComplete, c.flags);
}

// The tier equals the saved one, so the shared check for tier 2 holds whether or not the country
// row has been taken over.
const std::vector<std::string> kKorea{Array({CountryRow("KR", 2)})};
// A transport error, an HTTP error status and an empty body end the chain at the lookup, with both
// flags set. With no row of the tier the adconfig line comes without flags; with a silent
// connector there is neither.
INSTANTIATE_TEST_SUITE_P(
    Ends, EndsWithoutConfiguration,
    ::testing::Values(
        EndCase{"TransportError",
                Answer{"Connection refused", 0, "", -1},
                {},
                {},
                true,
                1,
                "error",
                "<color=red>Connection refused</color>"},
        EndCase{"HttpErrorStatus",
                Status(503, "<html>busy</html>"),
                {},
                {},
                true,
                1,
                "http",
                "<color=red>geo-IP answer: HTTP status 503</color>"},
        EndCase{
            "EmptyBody", GeoIpDouble::Ok(""), {}, {}, true, 1, "empty", "geo-IP answer: the body is empty"},
        EndCase{"NoCountryRow",
                GeoIpDouble::Success("ZZ"),
                std::vector<std::string>{"[]"},
                {},
                true,
                1,
                "success",
                nullptr},
        EndCase{"EmptyAdsTable", GeoIpDouble::Success("KR"), kKorea, std::vector<std::string>{"[]"}, true, 1,
                "success", nullptr},
        // No flag: the boot waits until its own limit.
        EndCase{"NoRowOfTheTier", GeoIpDouble::Success("KR"), kKorea,
                std::vector<std::string>{Array(WithOtherTiers({}))}, false, 1, "success", nullptr},
        EndCase{
            "TheConnectorNeverAnswers", GeoIpDouble::Success("KR"), {}, {}, false, 0, "success", nullptr}),
    rebound::testing::CaseName());

// Answers that are tried again, after a pause of game time that grows.
struct RetryCase {
  // `first` is the answer under test; the request after it succeeds. `geoResult` is the word the
  // trace gives that first answer.
  const char* name;
  Answer first;
  const char* geoResult;
  bool flags;  // set by the first answer already
  const char* logged;
};

class RetriedAnswers : public AdConfigTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(RetriedAnswers, AreAskedAgainAfterAPauseAndTheChainGoesOn) {
  const RetryCase& c = GetParam();
  Serve(std::vector<std::string>{Array({CountryRow("KR", 1)})}, std::vector<std::string>{Array(GaFa(1))});
  geo().script.push_back({GeoIpDouble::Success("KR")});
  AnswerGeo(c.first);
  EXPECT_TRUE(
      TraceHas(std::string(R"("event":"geoip","attempt":1,"result":")") + c.geoResult + R"(","pause":1})"));
  ExpectFlags(c.flags);
  if (c.logged) {
    EXPECT_TRUE(LogHas(c.logged)) << c.logged;
  }
  EXPECT_TRUE(LogHas(c.first.httpStatus == 429 ? "rate-limited"
                                               : "<color=cyan>Unsuccessful geo data request: </color>"));
  EXPECT_EQ(geo().requests, 1) << "no request at once";
  // AnswerGeo has already run some frames of the one-second pause, so a full second more is sure
  // to pass its end.
  Seconds(1);
  EXPECT_EQ(geo().requests, 2);
  Frames(5);
  EXPECT_EQ(Pairs(data().VideoAdsDataList), (Entries{{"FA", 70}, {"GA", 30}}));
  ExpectFlags(true);
}

// Unreadable bodies set the completion flags at once although the lookup goes on. A status that is
// not a success, or a 429, leaves them unset until a later attempt succeeds.
INSTANTIATE_TEST_SUITE_P(
    Answers, RetriedAnswers,
    ::testing::Values(
        RetryCase{"StatusFail", kFail, "status", false, nullptr},
        RetryCase{"StatusOfTheWrongType", GeoIpDouble::Ok(R"({"status":true})"), "status", false, nullptr},
        RetryCase{"NotJson", GeoIpDouble::Ok("<html>oops</html>"), "unreadable", true,
                  "<color=cyan>Could not get geo data: </color>geo-IP answer: not valid JSON at byte 1"},
        RetryCase{"NotAnObject", GeoIpDouble::Ok(R"(["success"])"), "unreadable", true,
                  "<color=cyan>Could not get geo data: </color>geo-IP answer: an array, not an object"},
        RetryCase{"RateLimitedWithoutRetryAfter", Status(429, ""), "429", false, nullptr}),
    rebound::testing::CaseName());

TEST_F(AdConfigTest, UnsuccessfulAnswersWaitLongerEachTimeUpToAMinuteWithoutACountLimit) {
  Serve(std::vector<std::string>{Array({CountryRow("KR", 1)})}, std::vector<std::string>{Array(GaFa(1))});
  // A rate-limit answer that asks for less than the current pause waits the pause.
  for (const Answer& a : {kFail, Status(429, "", 1), kFail, kFail, kFail, kFail, kFail})
    geo().script.push_back({a});
  geo().script.push_back({GeoIpDouble::Success("KR")});
  // With the seven scripted answers above this makes eight failures before the ninth request
  // succeeds. The 429 is the third answer: it asks for 1 s while the pause has reached 4 s.
  ASSERT_TRUE(geo().Release(kFail));
  // The pauses double from 1 s and stay at 64 s. Together they come to 191 s, well within the 300
  // s allowed here.
  RunUntil([&] { return geo().requests == 9; }, 300);
  ExpectFlags(false);
  RunUntil([&] { return data().IsAdsDataLoadComplete; }, 1);
  ExpectFlags(true);
  const std::vector<std::string> lines = Events("geoip");
  // Must stop on a mismatch, because the loop reads one line past each pause, up to lines[8].
  ASSERT_EQ(lines.size(), 9u);
  const std::vector<double> pauses{1, 2, 4, 8, 16, 32, 64, 64};
  for (size_t i = 0; i < pauses.size(); ++i) {
    EXPECT_EQ(NumberField(lines[i], "attempt"), static_cast<double>(i + 1));
    EXPECT_EQ(NumberField(lines[i], "pause"), pauses[i]) << lines[i];
    // The next attempt's answer comes a pause and a frame or two (request, answer) later.
    EXPECT_NEAR(NumberField(lines[i + 1], "t") - NumberField(lines[i], "t"), pauses[i] + 2.0 / 60, 1.5 / 60)
        << lines[i + 1];
  }
  EXPECT_NE(lines[2].find(R"("result":"429")"), std::string::npos);
  EXPECT_NE(lines[8].find(R"("result":"success")"), std::string::npos);
}

// The server's Retry-After, honoured within bounds.
struct RetryAfterCase {
  const char* name;
  double retryAfter;
  double pause;
};

class RateLimited : public AdConfigTest, public ::testing::WithParamInterface<RetryAfterCase> {};

TEST_P(RateLimited, WaitsTheServersRetryAfterWithinBounds) {
  const RetryAfterCase& c = GetParam();
  // Released directly and not through AnswerGeo, whose extra frames would use up most of the 0.1 s
  // margin of the checks below.
  ASSERT_TRUE(geo().Release(Status(429, "Too Many Requests", c.retryAfter)));
  RunUntil([&] { return Count("geoip") > 0; }, 1);
  const std::vector<std::string> lines = Events("geoip");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(NumberField(lines[0], "pause"), c.pause) << lines[0];
  if (c.pause > 60) return;  // the bound is in the trace; no need to wait it out
  // Looks just before and just after the end of the pause: for a pause of 1 s, at about 0.9 s and
  // 1.1 s.
  Seconds(c.pause - 0.1);
  EXPECT_EQ(geo().requests, 1);
  Seconds(0.2);
  EXPECT_EQ(geo().requests, 2);
}

// The pause is the larger of the server's wish and the current 1 s pause, capped at 600 s. NaN
// compares false with any number, so it has its own case to show that it ends at 1 s as well.
INSTANTIATE_TEST_SUITE_P(RetryAfter, RateLimited,
                         ::testing::Values(RetryAfterCase{"Honoured", 30, 30},
                                           RetryAfterCase{"BelowThePauseWaitsThePause", 0.2, 1},
                                           RetryAfterCase{"Absent", -1, 1},
                                           RetryAfterCase{"NotANumber", NAN, 1},
                                           RetryAfterCase{"HugeIsCappedAtTenMinutes", 1e12, 600}),
                         rebound::testing::CaseName());

TEST_F(AdConfigTest, ARequestOverTenSecondsStartsAnotherAndItsLateAnswerIsStillHandled) {
  Serve(std::vector<std::string>{Array({CountryRow("KR", 1)})}, std::vector<std::string>{Array(GaFa(1))});
  // The script serves requests still to come. The one made at the start stays held, which lets the
  // end of the test answer it late.
  geo().script.push_back({GeoIpDouble::Success("KR"), 0});
  Seconds(9.9);
  EXPECT_EQ(geo().requests, 1);
  Seconds(0.2);
  EXPECT_EQ(geo().requests, 2) << "a second attempt past 10 s";
  EXPECT_TRUE(TraceHas(R"("event":"geoip","attempt":1,"result":"timeout")"));
  Frames(5);
  ExpectFlags(true);
  const Entries video{{"FA", 70}, {"GA", 30}};
  EXPECT_EQ(Pairs(data().VideoAdsDataList), video);
  Seconds(30);
  EXPECT_EQ(geo().requests, 2) << "one further attempt per time-out, not one every frame after it";

  // The first request's answer comes after all: the chain runs again and builds the same lists.
  ASSERT_TRUE(geo().Release(GeoIpDouble::Success("KR")));
  Frames(6);
  EXPECT_TRUE(TraceHas(R"("event":"geoip","attempt":1,"result":"success")"));
  EXPECT_EQ(Count("adconfig"), 2);
  // Two queries, country and ads, for each of the two chain runs.
  EXPECT_EQ(sheets().requests.size(), 4u);
  EXPECT_EQ(Pairs(data().VideoAdsDataList), video) << "not doubled";
  EXPECT_EQ(Pairs(data().BannerAdsDataList), (Entries{{"GA", 50}, {"FA", 50}}));
}

// Every answer takes 25 s: each attempt still uses its own, and none starts another after that.
TEST_F(AdConfigTest, AnswersSlowerThanTheLimitAreStillUsed) {
  Serve(std::vector<std::string>{Array({CountryRow("KR", 1)})}, std::vector<std::string>{Array(GaFa(1))});
  // Delays are in frames, 60 to the second. `otherwise` covers the later attempts, while the
  // request already waiting needs its own Release with the same delay.
  geo().otherwise = {GeoIpDouble::Success("KR"), 25 * 60};
  ASSERT_TRUE(geo().Release(GeoIpDouble::Success("KR"), 25 * 60));
  RunUntil([&] { return data().IsAdsDataLoadComplete; }, 40);
  ExpectFlags(true);
  // The first attempt's answer completes the chain at 25 s, although attempts were started at 10 s
  // and 20 s. Their answers follow at about 35 s and 45 s, within the minute run below.
  EXPECT_NEAR(ctx.time.time, 25.0, 0.2);
  EXPECT_EQ(Pairs(data().VideoAdsDataList), (Entries{{"FA", 70}, {"GA", 30}}));
  Seconds(60);
  EXPECT_EQ(geo().requests, 3) << "at 0, 10 and 20 s; none after the first answer";
  EXPECT_EQ(Count("adconfig"), 3) << "each late answer runs the chain again";
  EXPECT_EQ(Pairs(data().VideoAdsDataList), (Entries{{"FA", 70}, {"GA", 30}}));
}

TEST_F(AdConfigTest, HangingRequestsStartAFurtherAttemptEveryTenSeconds) {
  Seconds(35);
  // Requests at 0, 10, 20 and 30 s. The first three have timed out and left a trace line each, but
  // stay held and could still be answered.
  EXPECT_EQ(geo().requests, 4);
  EXPECT_EQ(geo().heldCount(), 4u);
  ExpectFlags(false);
  EXPECT_EQ(Count("geoip"), 3);
}

// The boot waits for this run's configuration at most 10 s after "DATA LOADING...", and keeps its
// screen at least 5 s.
struct BootCase {
  // The delay runs from the request, while the case names count from "DATA LOADING...", which
  // comes later: 4 * 60 frames is the case named for three seconds.
  const char* name;
  int geoDelayFrames;  // after the request; negative: never answered
  bool sheetsAnswer;
  double switchAfter;  // seconds from "DATA LOADING..." to "Main"; negative: when the configuration arrives
};

class BootWaits : public AdConfigTest, public ::testing::WithParamInterface<BootCase> {
 protected:
  // The save says that no configuration has ever been handled, which is what makes the boot wait
  // for one. ConfiguredEarlier below differs in that flag.
  BootWaits() : AdConfigTest({kOnline, ConfiguredBefore(false), FirstScene::Boot}) {}
};

TEST_P(BootWaits, TheTitleOpensOnTime) {
  const BootCase& c = GetParam();
  if (c.sheetsAnswer)
    Serve(std::vector<std::string>{Array({CountryRow("KR", 1)})}, std::vector<std::string>{Array(GaFa(1))});
  if (c.geoDelayFrames >= 0) {
    ASSERT_TRUE(geo().Release(GeoIpDouble::Success("KR"), c.geoDelayFrames));
  }
  // The 20 s allowed lie beyond the boot's own limit, so a boot that is late still reaches the
  // title and fails on the measured times.
  RunUntil([&] { return ctx.activeScene() == "Main"; }, 20);
  ASSERT_EQ(ctx.activeScene(), "Main");
  const double loading = TimeOf(R"("text":"DATA LOADING...")");
  const double main = TimeOf(R"("event":"scene","name":"Main")");
  const double config = TimeOf(R"("event":"adconfig")");
  ASSERT_GT(loading, 0);
  if (c.switchAfter < 0) {
    // The configuration has to arrive after the five-second minimum. Otherwise the minimum would
    // decide the moment of the switch, and the comparison with the arrival would prove nothing.
    ASSERT_GT(config, loading + 5);
    EXPECT_NEAR(main, config, 2.5 / 60) << "at once";
  } else {
    EXPECT_NEAR(main - loading, c.switchAfter, 0.05);
  }
  EXPECT_LE(main - loading, 10.05);
  EXPECT_EQ(gm().CurrentModeState, GameManager::ModeStates::Main);
}

INSTANTIATE_TEST_SUITE_P(Arrivals, BootWaits,
                         ::testing::Values(BootCase{"AfterThreeSeconds", 4 * 60, true, 5.0},
                                           BootCase{"AfterSevenSeconds", 8 * 60, true, -1},
                                           BootCase{"GeoIpNeverAnswers", -1, true, 10.0},
                                           BootCase{"TheTablesNeverAnswer", 0, false, 10.0}),
                         rebound::testing::CaseName());

// A later launch that ends without configuration keeps the boot's short wait.
class ConfiguredEarlier : public AdConfigTest {
 protected:
  ConfiguredEarlier() : AdConfigTest({kOnline, ConfiguredBefore(true), FirstScene::Boot}) {}
};

TEST_F(ConfiguredEarlier, TheBootDoesNotWaitAndTheSavedTierStays) {
  RunUntil([&] { return ctx.activeScene() == "Main"; }, 20);
  // The lookup is never answered here, so a boot that waited for it would take over 10 s. Below
  // 6.5 s there is room for the five-second minimum and the start-up before it.
  EXPECT_LT(ctx.time.time, 6.5);
  EXPECT_EQ(data().CurrentAdsTearNumber, 2);
  EXPECT_EQ(data().CountryCode, "KR");
  // The flag in the save does not carry over to this one, which stays unset until this run's own
  // chain ends.
  EXPECT_FALSE(data().IsAdsDataLoadComplete) << "the lookup still hangs";
}

}  // namespace
}  // namespace game::testing
