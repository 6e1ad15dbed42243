#include "game/boot/CommonData.h"

#include "engine/core/Context.h"

namespace game {

CommonData::CommonData() {
  const rebound::Settings& s = rebound::Context::Current().settings;
  AppOneLinkUrl = s.Get("CommonData.AppOneLinkUrl");
  AppDetialsUrl = s.Get("CommonData.AppDetialsUrl");
  FacebookUrl = s.Get("CommonData.FacebookUrl");
}

CommonData& CommonData::Instance() { return rebound::Context::Current().Plain<CommonData>(); }

}  // namespace game
