// The ad mediation entry point, as far as the game flow uses it: the title screen requests the
// banner once. The network adapters and the percentage draws live with the ads subsystem.
#pragma once

namespace game {

class TotalAdsManager {
 public:
  enum class AdsType { Banner = 0, Panel = 1, Video = 2 };
  enum class AdsModuleType { GA = 0, FA = 1 };

  static TotalAdsManager& Instance();

  bool IsActiveBanner = false;

  void ShowAds(AdsType type, bool isOn);
  void ShowBanner(bool isOn);
};

}  // namespace game
