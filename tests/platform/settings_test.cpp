// The settings: defaults, the user's file and assignments in layers, secrets never shown, and
// every value checked against its key's type and range with the key named.
#include "engine/platform/Settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/HostileInput.h"
#include "support/ShippedSettings.h"
#include "support/TempFolder.h"

namespace rebound {
namespace {

using testing::ErrorOf;
using testing::ExpectShortClearLine;
using testing::kHugeToken;

// The layers apply key by key, the later one winning: net.timeout goes from 5 to the file's 7,
// name from x to the assigned text, and save.aesKey keeps its default because neither later layer
// mentions it.
TEST(Settings, LayerDefaultsUserFileAndAssignmentsAndMaskSecrets) {
  const testing::TempFolder dir("rebound-settings");
  const auto P = [&](const char* name) { return (dir.path() / name).string(); };
  Settings s;
  // This text has no "types" object and still loads. Once that object is present, a setting left
  // out of it is an error, as a later test shows.
  s.LoadDefaultsText(
      R"({"settings":{"save.aesKey":"k123","net.timeout":5,"name":"x"},"secret":["save.aesKey"]})",
      "defaults");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the next line reads it.
  std::ofstream(P("user.json")) << R"({"net.timeout": 7})";
  s.LoadOverrides(P("user.json"));
  s.LoadOverrides(P("none.json"));  // no user file is fine
  // The first equals sign ends the key, and any after it belong to the value: this sets name to
  // y=z.
  s.ApplyAssignment("name=y=z");
  EXPECT_EQ(s.GetInt("net.timeout"), 7);
  EXPECT_EQ(s.Get("name"), "y=z");
  EXPECT_EQ(s.Describe().find("k123"), std::string::npos) << "secrets never printed";
  EXPECT_NE(s.Describe().find("save.aesKey = <secret>"), std::string::npos);

  // An assignment can only change a key the defaults declare, and it must contain an equals sign.
  // The user's file is held to the same list of keys.
  EXPECT_THROW(s.ApplyAssignment("typo=1"), std::runtime_error);
  EXPECT_THROW(s.ApplyAssignment("novalue"), std::runtime_error);
  std::ofstream(P("bad.json")) << R"({"unknown": 1})";
  EXPECT_THROW(s.LoadOverrides(P("bad.json")), std::runtime_error);
  // The JSON here is valid, but its top level is an array where an object is needed.
  EXPECT_THROW(s.LoadDefaultsText("[1]", "x"), std::runtime_error);

  // A mistyped secret must not come back in the error text.
  EXPECT_EQ(ErrorOf([&] { s.ApplyAssignment("k123secret"); }).find("k123secret"), std::string::npos);
  // The syntax error comes right after the secret's value, where a message quoting the nearby text
  // would give the secret away.
  std::ofstream(P("broken.json")) << R"({"save.aesKey": "k123secret" oops})";
  const std::string broken = ErrorOf([&] { s.LoadOverrides(P("broken.json")); });
  EXPECT_NE(broken.find("not valid JSON"), std::string::npos) << broken;
  EXPECT_EQ(broken.find("k123secret"), std::string::npos) << broken;
}

// The shipped defaults, so the cases check the game's own table of keys.
class SettingsTableTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so a value changed in one test does not reach
  // the next.
  SettingsTableTest() { testing::LoadShippedSettings(s); }
  Settings s;
  testing::TempFolder temp{"rebound-settings"};
};

// The rejected values cover text that is no finite number, an overflow (1e999), trailing letters,
// an empty value, a leading space, a number above the range's top of 0 (9.81) and a word outside a
// fixed choice.
TEST_F(SettingsTableTest, SetRejectsValuesOutsideTheKeysTypeAndRangeNamingTheKey) {
  struct Case {
    const char* assignment;
    const char* key;
  } cases[] = {
      {"physics.gravity=nan", "physics.gravity"},    {"physics.gravity=inf", "physics.gravity"},
      {"physics.gravity=-9.81x", "physics.gravity"}, {"physics.gravity=1e999", "physics.gravity"},
      {"physics.gravity=", "physics.gravity"},       {"physics.gravity=9.81", "physics.gravity"},
      {"physics.gravity= -9", "physics.gravity"},    {"network.reachability=maybe", "network.reachability"},
  };
  for (const Case& c : cases) {
    // All cases run against the same settings object, so the check after the loop would notice if
    // any of them had left a value behind.
    const std::string m = ErrorOf([&] { s.ApplyAssignment(c.assignment); });
    EXPECT_NE(m.find(std::string("setting ") + c.key + " must be"), std::string::npos)
        << c.assignment << ": " << m;
    ExpectShortClearLine(m);
  }
  EXPECT_FLOAT_EQ(s.GetFloat("physics.gravity"), -9.81f) << "a rejected value changes nothing";
  s.ApplyAssignment("physics.gravity=-4");
  s.ApplyAssignment("network.reachability=offline");
  EXPECT_FLOAT_EQ(s.GetFloat("physics.gravity"), -4.0f);
  // Set is the direct route that skips the parsing of key=value, and it must apply the same rule.
  EXPECT_THROW(s.Set("physics.gravity", "nan"), std::runtime_error)
      << "code that sets a value is checked too";
}

// The first setting has a type and the second has none, so loading must fail on the second. The
// message begins with the name given as the second argument.
TEST_F(SettingsTableTest, EveryShippedKeyHasARuleAndAKeyWithoutOneIsAnError) {
  Settings t;
  const std::string m = ErrorOf([&] {
    t.LoadDefaultsText(R"({"settings":{"a":1,"b":2},"types":{"a":{"type":"int"}}})", "defaults.json");
  });
  EXPECT_NE(m.find("defaults.json: setting \"b\" has no entry in \"types\""), std::string::npos) << m;
  // The shipped file loaded in the fixture, so each of its keys has a rule its default obeys.
}

// JSON values carry their own type, so a string, true or a number of the wrong kind is refused,
// not converted. The overflow 1e999 is reported differently from -1000: its message gives the last
// key before the number, while -1000 is a readable number that breaks the key's range.
TEST_F(SettingsTableTest, UserFileWithAWrongTypeOrOverflowNamesTheFileAndKey) {
  struct Case {
    const char* text;
    const char* wants;
  } cases[] = {
      {R"({"physics.gravity": "fast"})", "setting physics.gravity has the wrong type (a string)"},
      {R"({"physics.gravity": true})", "setting physics.gravity has the wrong type"},
      {R"({"physics.gravity": 1e999})", "a number is out of range (after key \"physics.gravity\")"},
      {R"({"physics.gravity": -1000})", "setting physics.gravity must be a number from -100 to 0"},
      {R"({"network.reachability": 1})", "setting network.reachability has the wrong type"},
  };
  const std::string file = (temp.path() / "settings.json").string();
  for (const Case& c : cases) {
    // Opening the stream empties the file, so each case replaces the text of the one before.
    std::ofstream(file) << c.text;
    const std::string m = ErrorOf([&] { s.LoadOverrides(file); });
    EXPECT_NE(m.find(file + ": "), std::string::npos) << m;
    EXPECT_NE(m.find(c.wants), std::string::npos) << c.text << ": " << m;
    ExpectShortClearLine(m);
  }
}

TEST_F(SettingsTableTest, MessagesQuoteAtMostEightyBytesAndNeverASecretsValue) {
  const std::string longKey(100 * 1024, 'k');
  // The key is 102,400 bytes long; the message may hold its first 80 followed by three dots.
  const std::string m = ErrorOf([&] { s.ApplyAssignment(longKey + "=1"); });
  EXPECT_NE(m.find("unknown setting \"" + std::string(80, 'k') + "...\""), std::string::npos)
      << m.substr(0, 300);
  ExpectShortClearLine(m);

  Settings t;
  // The default 1234 obeys the int rule, so the load succeeds and only the assignment below is
  // refused.
  t.LoadDefaultsText(
      R"({"settings":{"net.pin":1234},"secret":["net.pin"],"types":{"net.pin":{"type":"int"}}})", "defaults");
  // The value starts with digits but is no whole number. The message names the key and the
  // expected type and leaves the value out, because the key is listed as secret.
  const std::string secret = ErrorOf([&] { t.ApplyAssignment("net.pin=12ab34"); });
  EXPECT_NE(secret.find("setting net.pin must be a whole number"), std::string::npos) << secret;
  EXPECT_EQ(secret.find("12ab34"), std::string::npos) << secret;
  const std::string shown = ErrorOf([&] { s.ApplyAssignment("physics.gravity=" + kHugeToken); });
  EXPECT_NE(shown.find(", got \"xxx"), std::string::npos) << "a plain setting's value is shown, cut";
  ExpectShortClearLine(shown);
}

// The keys a replay may set: named settings, never a secret; and of the shipped ones none is an
// address, an id, a key or the version, which belong to the machine that plays a replay back.
TEST_F(SettingsTableTest, OnlySettingsThatShapePlayAreReplayable) {
  struct Case {
    const char* defaults;
    const char* error;
  };
  // Each text breaks one rule: the list must be an array, each entry must name a declared setting,
  // and none may be secret. The number 1 is no key, and the message shows it as text.
  const Case cases[] = {
      {R"({"settings":{"a":1},"replayable":"a"})", "defaults.json: \"replayable\" must be an array of keys"},
      {R"({"settings":{"a":1},"replayable":["a","b"]})",
       "defaults.json: \"replayable\" names no setting: \"b\""},
      {R"({"settings":{"a":1},"replayable":[1]})", "defaults.json: \"replayable\" names no setting: \"1\""},
      {R"({"settings":{"pin":1},"secret":["pin"],"replayable":["pin"]})",
       "defaults.json: the secret pin cannot be replayable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaults);
    Settings t;
    const std::string m = ErrorOf([&] { t.LoadDefaultsText(c.defaults, "defaults.json"); });
    EXPECT_NE(m.find(c.error), std::string::npos) << m;
  }
  int replayable = 0;
  for (const std::string& key : s.Keys()) {
    if (!s.IsReplayable(key)) continue;
    ++replayable;
    // The match is case-sensitive and finds the word anywhere in the key, which is why both Id and
    // ID are listed. A replayable key containing Idle would fail as well.
    for (const char* word : {"Url", "Id", "ID", "Key", "IV", "version", "Password"})
      EXPECT_EQ(key.find(word), std::string::npos) << key;
    EXPECT_EQ(s.Get(key).find("://"), std::string::npos) << key << " holds an address";
  }
  // Without this the loop above would pass even if no shipped key were replayable.
  EXPECT_GT(replayable, 0);
  EXPECT_TRUE(s.IsReplayable("physics.gravity"));
  EXPECT_FALSE(s.IsReplayable("ads.geoIpUrl"));
}

}  // namespace
}  // namespace rebound
