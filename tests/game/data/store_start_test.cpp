// What the store does when it starts: the save key from the settings, the device id, and the
// leftovers of an interrupted save.
#include <nlohmann/json.hpp>
#include <regex>

#include "game/data/SaveTool.h"
#include "game/data/TimeText.h"
#include "support/NamedCase.h"
#include "tests/game/data/DataFixture.h"

namespace game::testing {
namespace {

// A save file of an existing player, written by a previous launch.
void SaveExistingPlayer(DataManager& d) {
  d.TopScore = 42;
  d.Save_GameInfo();
}

struct KeyCase {
  const char* name;
  const char* setting;
  std::string value;  // "" leaves the setting empty, as a missing one reads
  const char* wants;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class SaveKeySettingTest : public DataTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SaveKeySettingTest, IsAClearErrorThatTouchesNoFileAndShowsNoSecret) {
  const KeyCase& c = GetParam();
  SaveExistingPlayer(Boot());
  const std::string file = ReadAll(SavePath());
  const std::string prefs = ReadAll(folder + "/prefs.json");
  Restart();
  ctx->settings.Set(c.setting, c.value);
  try {
    Boot();
    ADD_FAILURE() << "started with " << c.name;
  } catch (const SaveFileError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(c.setting), std::string::npos) << what;
    EXPECT_NE(what.find(c.wants), std::string::npos) << what;
    if (!c.value.empty()) {
      EXPECT_EQ(what.find(c.value), std::string::npos) << "the secret is shown: " << what;
    }
  }
  EXPECT_EQ(ReadAll(SavePath()), file);  // not read as unreadable, not kept aside, not replaced
  EXPECT_FALSE(rebound::FileExists(SavePath() + ".bad"));
  EXPECT_EQ(ReadAll(folder + "/prefs.json"), prefs);
  EXPECT_EQ(dm().TopScore, 0);
  if (!c.value.empty()) {
    EXPECT_EQ(session->LogLines(c.value), std::vector<std::string>{});
  }

  // The save tool refuses the same settings the same way.
  std::ostringstream out, err;
  EXPECT_EQ(RunSaveCommand({"save", "decode", SavePath()}, ctx->settings, out, err), 1);
  EXPECT_NE(err.str().find(c.setting), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SaveKeySettingTest,
    ::testing::Values(KeyCase{"key_missing", "save.aesKey", "", "not set"},
                      KeyCase{"iv_missing", "save.aesIV", "", "not set"},
                      KeyCase{"key_short", "save.aesKey", "secret-15-bytes", "must be 16 bytes, it has 15"},
                      KeyCase{"iv_long", "save.aesIV", "secret-is-17-byte", "must be 16 bytes, it has 17"}),
    rebound::testing::CaseName());

// Settings that do not hold the key or the IV at all (not even empty): no built-in pair steps in.
TEST_F(DataTest, WithoutTheKeySettingsTheStoreDoesNotStart) {
  const struct {
    bool key, iv;
    const char* wants;
  } cases[] = {{false, false, "save.aesKey"}, {false, true, "save.aesKey"}, {true, false, "save.aesIV"}};
  const auto shipped = nlohmann::json::parse(ReadAll(std::string(REBOUND_ASSETS_DIR) + "/settings.json"));
  for (const auto& c : cases) {
    Restart();
    nlohmann::json defaults = shipped;
    for (const auto& [setting, keep] : {std::pair{"save.aesKey", c.key}, std::pair{"save.aesIV", c.iv}})
      if (!keep) {
        defaults["settings"].erase(setting);
        defaults["types"].erase(setting);
      }
    rebound::Settings only;
    only.LoadDefaultsText(defaults.dump(), "settings.json");
    ctx->settings = only;
    try {
      Boot();
      ADD_FAILURE() << "started without " << c.wants;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.wants), std::string::npos) << e.what();
    }
    EXPECT_FALSE(rebound::FileExists(SavePath()));
    std::ostringstream out, err;
    EXPECT_EQ(RunSaveCommand({"save", "decode", SavePath()}, ctx->settings, out, err), 1);
    EXPECT_NE(err.str().find(c.wants), std::string::npos) << err.str();
  }
}

// A preference "ID" that is not a non-empty string is no id: a new one is made and stored.
class BadPreferenceIdTest : public DataTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadPreferenceIdTest, IsReplacedByANewId) {
  Stop();
  rebound::WriteFileAtomic(folder + "/prefs.json", std::string(R"({"ID": )") + GetParam() + "}");
  Launch();
  DataManager& d = Boot();
  EXPECT_TRUE(std::regex_match(d.DeviceID, std::regex("English-LinuxPlayer-[0-9A-F]+-[0-9A-F]+-[0-9A-F]+")))
      << d.DeviceID;
  EXPECT_EQ(d.UserID, d.DeviceID);
  EXPECT_EQ(SavedRecord().DeviceID, d.DeviceID);
  const std::string id = d.DeviceID;
  Restart();  // the new id is what the preference file now holds
  EXPECT_EQ(ctx->prefs.GetString("ID"), id);
}

INSTANTIATE_TEST_SUITE_P(Values, BadPreferenceIdTest,
                         ::testing::Values(R"("")", "5", "2.5", "true", "null", "[]"));

TEST_F(DataTest, TheDeviceIdFollowsTheSeedAndTheWallClock) {
  auto idFor = [&](uint32_t seed) {
    Stop();
    std::filesystem::remove_all(folder);  // a fresh installation each time
    std::filesystem::create_directories(folder);
    Launch();
    ctx->random.Seed(seed);
    dm().wallClock = [] { return WallClock::from_time_t(1700000000); };
    return Boot().DeviceID;
  };
  const std::string first = idFor(7);
  // 1700000000 - 8 h = 0x65538080 seconds; game time 0.
  EXPECT_EQ(first.rfind("English-LinuxPlayer-65538080-0-", 0), 0u) << first;
  EXPECT_EQ(idFor(7), first);
  const std::string eight = idFor(8);
  EXPECT_NE(eight, first);
  // The id's last part is the seeded source's first draw, and nothing else drew meanwhile.
  rebound::Random fresh(8);
  EXPECT_TRUE(eight.ends_with("-" + game::HexUpper(fresh.Range(0, 1000000000)))) << eight;
  EXPECT_EQ(ctx->random.Range(0, 1000000), fresh.Range(0, 1000000));
}

TEST_F(DataTest, TemporariesOfAnInterruptedSaveGoAtStartAndNothingElseDoes) {
  SaveExistingPlayer(Boot());
  Restart();
  namespace fs = std::filesystem;
  const std::vector<std::string> stale = {"GameInfo.dat.tmp.Ab12Cd", "GameInfo.dat.tmp.zz9Q0x"};
  const std::vector<std::string> kept = {"GameInfo.dat.bad",    "GameInfo.dat.tmp",
                                         "GameInfo.dat.tmpXYZ", "prefs.json.tmp.Ab12Cd",
                                         "notes.txt",           "XGameInfo.dat.tmp.Ab12Cd"};
  for (const auto& name : stale) rebound::WriteFileAtomic(folder + "/" + name, "half a save");
  for (const auto& name : kept) rebound::WriteFileAtomic(folder + "/" + name, name);
  fs::create_directories(folder + "/GameInfo.dat.tmp.folder/inside");

  EXPECT_EQ(Boot().TopScore, 42);
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(folder + "/" + name)) << name;
  for (const auto& name : kept) EXPECT_EQ(ReadAll(folder + "/" + name), name);
  EXPECT_TRUE(fs::exists(folder + "/GameInfo.dat.tmp.folder/inside"));
}

}  // namespace
}  // namespace game::testing
