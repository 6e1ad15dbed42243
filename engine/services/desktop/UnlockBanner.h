// The desktop Play Games backend's announcement of an unlocked achievement, as the service makes
// it on a phone: a banner at the top of the window, "Achievement unlocked" over the achievement's
// name, for kUnlockBannerSeconds of game time. Unlocks that come together follow one another.
// The banner ("gamesBanner", over the game, its cover and the service's screens, under the
// toast) survives scene changes and takes no taps. Main thread only.
#pragma once
#include <cstddef>
#include <string>

#include "engine/base/Ref.h"
#include "engine/services/desktop/TimedNotices.h"

namespace rebound {

class Context;
class Label;

inline constexpr double kUnlockBannerSeconds = 3.0;
inline constexpr size_t kUnlockBannerQueueLimit = 25;
inline constexpr const char* kUnlockBannerCaption = "Achievement unlocked";

// Enqueue(name) announces an achievement.
class UnlockBanner : public TimedNotices {
 public:
  UnlockBanner() : TimedNotices("unlock banner", kUnlockBannerSeconds, kUnlockBannerQueueLimit) {}
  // The banner kept in `kept`, built in `ctx`'s world when there is none (hidden until it
  // announces).
  static UnlockBanner& Of(Context& ctx, Ref<UnlockBanner>& kept);

 private:
  void Lay(std::string name) override;
  Ref<Label> name_;
};

}  // namespace rebound
