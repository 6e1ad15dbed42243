/*
 * Copies the three links from the settings once, at construction, so a setting changed later does
 * not reach the instance already made.
 */
#include "game/boot/CommonData.h"

#include "engine/core/Context.h"
#include "game/core/Singleton.h"

namespace game {

CommonData::CommonData(const rebound::Context& ctx) {
  const rebound::Settings& s = ctx.settings;
  AppOneLinkUrl = s.Get("CommonData.AppOneLinkUrl");
  AppDetialsUrl = s.Get("CommonData.AppDetialsUrl");
  FacebookUrl = s.Get("CommonData.FacebookUrl");
}

CommonData& CommonData::Instance() { return Singleton::Plain<CommonData>(); }

}  // namespace game
