/*
 * Gives the vendor show results readable names, with Failed for a value outside the enum, and
 * forwards each result to the mediation's handler.
 */
#include "game/ads/VendorAdsManager.h"

#include "game/ads/TotalAdsManager.h"

namespace game {

const char* VendorAdsManager::ToString(ShowResult result) {
  switch (result) {
    case ShowResult::Failed:
      return "Failed";
    case ShowResult::Skipped:
      return "Skipped";
    case ShowResult::Finished:
      return "Finished";
  }
  return "Failed";
}

void VendorAdsManager::VendorAdsResultCallback(ShowResult result) {
  TotalAdsManager::Instance().VendorAdsResultCallback(result);
}

}  // namespace game
