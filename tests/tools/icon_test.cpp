// The application icon as the build draws it: the ball wears the character's colours, and a
// material the painter cannot read stops it with the file named and no icon written.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/TempFolder.h"

namespace {

// Scales the first three components from 0..1 to 0..255 and rounds to nearest, so 0.4 becomes 102.
// A file that cannot be opened makes the parse throw.
std::array<int, 3> MaterialColor(const std::string& name) {
  std::ifstream in(std::string(REBOUND_ASSETS_DIR) + "/Materials/" + name + ".json");
  const nlohmann::json color = nlohmann::json::parse(in)["color"];
  return {static_cast<int>(std::lround(color[0].get<double>() * 255)),
          static_cast<int>(std::lround(color[1].get<double>() * 255)),
          static_cast<int>(std::lround(color[2].get<double>() * 255))};
}

// The painter's exit status and what it said.
int RunPainter(const std::string& args, std::string& said) {
  // popen captures standard output only; 2>&1 adds the error messages the tests look for. Output
  // is appended to `said`, so callers pass an empty string.
  FILE* p = ::popen((std::string(REBOUND_ICON_BINARY) + " " + args + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) said.append(buf, n);
  const int status = ::pclose(p);
  // A process that did not exit normally gives -1, which no real exit status equals.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(IconTest, TheBallWearsTheCharactersBodyAndStripeColours) {
  const std::string file = std::string(REBOUND_ICON_DIR) + "/hicolor/256x256/apps/" REBOUND_APP_ID ".png";
  int w = 0, h = 0, n = 0;
  // The final 4 asks for RGBA whatever the file stores, which is why pixels are four bytes apart
  // below.
  stbi_uc* px = stbi_load(file.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr) << file;
  ASSERT_EQ(w, 256);
  struct Case {
    const char* what;
    double x, y;  // in the unit square, where the ball is fully lit
    std::array<int, 3> expected;
  };
  for (const Case& c : {Case{"body", 0.60, 0.31, MaterialColor("character")},
                        Case{"stripe", 0.60, 0.36, MaterialColor("character_stripe")}}) {
    SCOPED_TRACE(c.what);
    // Rows are stored top first. In a 256 by 256 image the body sample (0.60, 0.31) truncates to
    // column 153, row 79, at byte (79 * 256 + 153) * 4 = 81508; the stripe sample is in row 92.
    const stbi_uc* at = px + (static_cast<int>(c.y * h) * w + static_cast<int>(c.x * w)) * 4;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(at[i], c.expected[i], 3) << "channel " << i;
    EXPECT_EQ(at[3], 255);
  }
  stbi_image_free(px);
}

TEST(IconTest, AMaterialItCannotReadStopsThePainterWithTheFileNamed) {
  const rebound::testing::TempFolder dir("rebound-icon");
  const std::string stripe = std::string(REBOUND_ASSETS_DIR) + "/Materials/character_stripe.json";
  struct Case {
    const char* name;
    const char* text;
    const char* said;
  };
  // The first text is cut off JSON, the second is valid but lacks the key, and the third has 9 as
  // its second component.
  for (const Case& c : {Case{"damaged", "{\"color\": [0.4, 0.9", "no \"color\""},
                        Case{"no colour", "{\"name\": \"character\"}", "no \"color\""},
                        Case{"out of range", "{\"color\": [0.4, 9, 0.3]}", "not a number from 0 to 1"}}) {
    SCOPED_TRACE(c.name);
    const std::string material = (dir.path() / "character.json").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // painter starts. Each case overwrites the previous one's file.
    std::ofstream(material) << c.text;
    std::string said;
    EXPECT_EQ(RunPainter((dir.path() / "out").string() + " icon " + material + " " + stripe + " 32", said),
              1);
    EXPECT_NE(said.find(material), std::string::npos) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out")) << "no icon from a material it could not read";
  }
  std::string said;
  // A file that does not exist gets a different message from one that was read but is unusable.
  EXPECT_EQ(RunPainter((dir.path() / "out").string() + " icon " + (dir.path() / "missing.json").string() +
                           " " + stripe + " 32",
                       said),
            1);
  EXPECT_NE(said.find("cannot read"), std::string::npos) << said;
}

}  // namespace
