// The system language's name, which starts every device id.
#include "engine/platform/Device.h"

#include <gtest/gtest.h>

namespace rebound {
namespace {

TEST(Device, LanguageNamesFromLocales) {
  // Encoding and "@" suffixes do not change the result. Chinese is split by region: CN, SG or no
  // region gives Simplified, TW and HK Traditional. C and POSIX count as English, but an empty
  // locale is Unknown.
  const std::pair<const char*, const char*> cases[] = {
      {"en_GB.UTF-8", "English"},
      {"C.UTF-8", "English"},
      {"POSIX", "English"},
      {"ko_KR.UTF-8", "Korean"},
      {"zh_CN.UTF-8", "ChineseSimplified"},
      {"zh_SG", "ChineseSimplified"},
      {"zh", "ChineseSimplified"},
      {"zh_TW.UTF-8", "ChineseTraditional"},
      {"zh_HK.UTF-8@stroke", "ChineseTraditional"},
      {"nb_NO.UTF-8", "Norwegian"},
      {"de_DE@euro", "German"},
      {"xx_YY", "Unknown"},
      {"", "Unknown"},
  };
  for (auto [locale, name] : cases) EXPECT_EQ(LanguageFromLocale(locale), name) << locale;
}

}  // namespace
}  // namespace rebound
