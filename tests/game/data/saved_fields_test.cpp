// Each saved field on its own through the file: written under its key and read back into its own
// field, with every other field untouched. One field at a time, so two fields swapped or one left
// out of a single direction cannot hide behind the others.
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/game/data/DataFixture.h"

namespace game::testing {
namespace {

using Json = nlohmann::ordered_json;

// Every saved field of the store, named, in this test's own words (not the code's table).
std::string SavedFields(const DataManager& d) {
  std::ostringstream o;
  // Seventeen digits tell any two doubles apart. With the stream's default of six, 1700000000.25
  // would print as 1.7e+09 and a small change in the time stamp would go unnoticed.
  o.precision(17);
  o << "LoggedUser=" << d.LoggedUser << " DeviceID=" << d.DeviceID << " UserID=" << d.UserID
    << " TotalGamePlayCnt=" << d.TotalGamePlayCnt << " TopScore=" << d.TopScore
    << " SoundMute=" << d.SoundMute << " CountryCode=" << d.CountryCode
    << " CurrentAdsTearNumber=" << d.CurrentAdsTearNumber << " AdsVideoPercent=" << d.AdsVideoPercent
    << " TotalShowRewardAdsCount=" << d.TotalShowRewardAdsCount << " TotalPlayTime=" << d.TotalPlayTime
    << " LastLogOutTimeStamp=" << d.LastLogOutTimeStamp
    << " FirstAdsDataLoadComplete=" << d.FirstAdsDataLoadComplete
    << " CloudSaveSuccesed=" << d.CloudSaveSuccesed
    << " AchievementsClearList=" << DataManager::ConvertLIstToString(d.AchievementsClearList);
  return o.str();
}

// One field's round trip: `set` changes the store, `key` is the name expected in the file and
// `inFile` the JSON value expected under it. The two sides may differ in form, as for the
// achievements, which are a list in the store and a string in the file.
struct FieldCase {
  const char* key;
  std::function<void(DataManager&)> set;
  Json inFile;
};
// GoogleTest finds this by argument-dependent lookup and prints the key for a failed case instead
// of the raw bytes of the struct.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.key; }

class SavedFieldTest : public DataTest, public ::testing::WithParamInterface<FieldCase> {
 protected:
  // Decrypts the file and parses it as plain JSON, not through the record type, so a key that is
  // misspelt the same way in both directions still shows.
  Json FileJson() const {
    return Json::parse(
        DecodeSaveFile(ReadAll(SavePath()), {std::string(kDefaultAesKey), std::string(kDefaultAesIV)}));
  }
};

TEST_P(SavedFieldTest, TravelsUnderItsKeyAndComesBackIntoItsField) {
  const FieldCase& c = GetParam();
  Boot();  // a new player: the baseline file
  const Json before = FileJson();
  const std::string baseline = SavedFields(dm());
  c.set(dm());
  const std::string expected = SavedFields(dm());
  // If the value set were the one a new player already has, every later check would pass without
  // proving anything.
  ASSERT_NE(expected, baseline) << "the case must change a value";
  dm().Save_GameInfo();

  const Json after = FileJson();
  // This has to be fatal: `after` is const, and operator[] on a const JSON object must not be
  // given a missing key.
  ASSERT_TRUE(after.contains(c.key)) << after.dump();
  EXPECT_EQ(after[c.key], c.inFile);
  // An equal size means the save added no key; the loop then shows that the other values stayed as
  // they were.
  ASSERT_EQ(after.size(), before.size()) << after.dump();
  for (const auto& [key, value] : before.items())
    if (key != c.key) {
      EXPECT_EQ(after[key], value) << key << " changed too";
    }

  // The comparison covers all the listed fields after a new launch, so a value loaded into the
  // wrong field fails twice: once where it is missing and once where it landed.
  Restart();
  EXPECT_EQ(SavedFields(Boot()), expected);
}

// The numbers differ from case to case (3, 4, 2, 35, 6, 7), so a value found under another
// counter's key cannot match by chance. The key doubles as the test name, so it may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fields, SavedFieldTest,
    ::testing::Values(
        FieldCase{"LoggedUser", [](DataManager& d) { d.LoggedUser = true; }, true},
        FieldCase{"DeviceID", [](DataManager& d) { d.DeviceID = "dev-1"; }, "dev-1"},
        FieldCase{"UserID", [](DataManager& d) { d.UserID = "user-2"; }, "user-2"},
        FieldCase{"TotalGamePlayCnt", [](DataManager& d) { d.TotalGamePlayCnt = 3; }, 3},
        FieldCase{"TopScore", [](DataManager& d) { d.TopScore = 4; }, 4},
        FieldCase{"SoundMute", [](DataManager& d) { d.SoundMute = true; }, true},
        FieldCase{"CountryCode", [](DataManager& d) { d.CountryCode = "KR"; }, "KR"},
        FieldCase{"CurrentAdsTearNumber", [](DataManager& d) { d.CurrentAdsTearNumber = 2; }, 2},
        FieldCase{"AdsVideoPercent", [](DataManager& d) { d.AdsVideoPercent = 35; }, 35},
        FieldCase{"TotalShowRewardAdsCount", [](DataManager& d) { d.TotalShowRewardAdsCount = 6; }, 6},
        FieldCase{"TotalPlayTime", [](DataManager& d) { d.TotalPlayTime = 7; }, 7},
        FieldCase{"LastLogOutTimeStamp", [](DataManager& d) { d.LastLogOutTimeStamp = 1700000000.25; },
                  1700000000.25},
        FieldCase{"FirstAdsDataLoadComplete", [](DataManager& d) { d.FirstAdsDataLoadComplete = true; },
                  true},
        FieldCase{"CloudSaveSuccesed", [](DataManager& d) { d.CloudSaveSuccesed = true; }, true},
        FieldCase{"AchievementsClearListString",
                  [](DataManager& d) {
                    // Five entries, joined with "/" in list order, give "1/0/1/0/0"; the pattern
                    // is uneven enough to show a shifted entry.
                    d.AchievementsClearList = {1, 0, 1, 0, 0};
                  },
                  "1/0/1/0/0"}),
    [](const ::testing::TestParamInfo<FieldCase>& i) { return std::string(i.param.key); });

}  // namespace
}  // namespace game::testing
