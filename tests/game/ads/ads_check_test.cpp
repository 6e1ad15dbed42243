// `rebound ads check DIR`: what the game makes of the two ad tables, and a non-zero exit for
// tables it cannot use.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/ads/AdsCheck.h"
#include "support/TempFolder.h"

namespace {

// The first country name is quoted because it holds a comma. Each country has its own tier, so
// every tier of kAds is used by exactly one country, which is the "1 countries" of the report.
const char* kCountries = "COUNTRY,ISO_CODES_1,TEAR\n\"Korea, Republic of\",KR,2\nUnited States,US,1\n";
// Four data rows, two for each tier, ending in a newline so that a test can append a row of its
// own by plain concatenation.
const char* kAds =
    "tear,vp,type,vs,v,ps,p,bs,b\n"
    "1,100,GA,TRUE,30,TRUE,70,TRUE,50\n"
    "1,100,FA,TRUE,70,TRUE,30,TRUE,50\n"
    "2,40,GA,TRUE,60,TRUE,40,TRUE,80\n"
    "2,40,FA,TRUE,60,FALSE,0,FALSE,0\n";

struct CheckRun {
  int code;
  std::string out, err;
};

// Runs the command on a fresh folder. A null table is not written at all, which is how a missing
// file is made. Each stream is a temporary that closes at the end of its statement, so the text is
// on disk before the command reads it.
CheckRun Check(const char* countries, const char* ads) {
  rebound::testing::TempFolder dir("ads-check");
  if (countries) std::ofstream(dir.path() / "CountryCodes.csv") << countries;
  if (ads) std::ofstream(dir.path() / "AdsProcess.csv") << ads;
  std::ostringstream out, err;
  const int code = game::RunAdsCommand({"ads", "check", dir.string()}, out, err);
  return {code, out.str(), err.str()};
}

TEST(AdsCheck, ReportsEachTiersListsAndTheSharesTheMediationFixes) {
  const CheckRun r = Check(kCountries, kAds);
  ASSERT_EQ(r.code, 0) << r.err;
  // Tier 1: the video list highest first (FA before GA); the shares in module order.
  EXPECT_NE(r.out.find("tier 1: 2 rows, 1 countries, video share 100%"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("video:        FA 70, GA 30  ->  GA 30, FA 70 (total 100)"), std::string::npos)
      << r.out;
  // Tier 2: 60 and 60 are fixed to 50 and 50; a network that serves no banner is not listed.
  EXPECT_NE(r.out.find("video:        GA 60, FA 60  ->  GA 50, FA 50 (total 100)"), std::string::npos)
      << r.out;
  // Only GA serves a banner in tier 2, so its 80 out of 80 becomes 100. FA drops out of the list
  // on the left but keeps a share of 0 on the right.
  EXPECT_NE(r.out.find("banner:       GA 80  ->  GA 100, FA 0 (total 100)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the game can use these tables"), std::string::npos);
}

TEST(AdsCheck, AnUnknownNetworkKeyIsAWarningOnly) {
  // Rows are counted from 1 without the header: kAds holds four, so the appended one is row 5.
  const CheckRun r = Check(kCountries, (std::string(kAds) + "1,100,XX,TRUE,10,TRUE,10,TRUE,10\n").c_str());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("warning: unknown network key \"XX\" in AdsProcess row 5"), std::string::npos)
      << r.out;
}

TEST(AdsCheck, TablesTheGameCannotUseExitNonZeroNamingTheFault) {
  const std::string ads = kAds;
  // Each case breaks one thing and leaves the rest usable; wants is a piece of the error text that
  // names that fault.
  const struct {
    const char* name;
    const char* countries;
    std::string ads;
    const char* wants;
  } cases[] = {
      {"missing file", kCountries, "", "AdsProcess"},
      {"damaged file", kCountries, ads + "1,\"unclosed\n", "line"},
      {"missing column", kCountries, "tear,vp,type\n1,100,GA\n", "AdsProcess: no column \"vs\""},
      {"wrong type", kCountries, ads + "1,100,FA,yes,70,TRUE,30,TRUE,50\n", "\"vs\" is a string"},
      {"country without a tier", "COUNTRY,ISO_CODES_1,TEAR\nJapan,JP,\n", ads, "country without a tier: JP"},
      {"tier without rows", "COUNTRY,ISO_CODES_1,TEAR\nJapan,JP,0\n", ads,
       "tier without rows: 0 (countries JP)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty ads text becomes null here, so the file is absent rather than present with no
    // content.
    const CheckRun r = Check(c.countries, c.ads.empty() ? nullptr : c.ads.c_str());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.wants), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the game cannot use the tables"), std::string::npos) << r.err;
  }
}

TEST(AdsCheck, BadUsageIsTold) {
  std::ostringstream out, err;
  // Bad usage exits with 2, apart from the 1 given for tables the game cannot use.
  EXPECT_EQ(game::RunAdsCommand({"ads", "check"}, out, err), 2);
  EXPECT_NE(err.str().find("usage: rebound ads check DIR"), std::string::npos);
}

}  // namespace
