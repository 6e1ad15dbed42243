// The boot scene's controller. On creation it fixes the screen and frame settings and starts the
// process-wide managers in their fixed order; on its first frame it signs the player in (when the
// device is online), then waits a bounded time for the advertising configuration, keeps the boot
// screen up at least 5 seconds, plays the title jingle and switches to "Main". It lives only as
// long as the boot scene; the managers it started live on.
#pragma once
#include <string>

#include "engine/base/Ref.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/ui/Widgets.h"

namespace game {

class LoginManager : public rebound::Behaviour {
 public:
  void Awake() override;
  void Start() override;

  void Set_UI();
  void OnLog(const std::string& log);
  rebound::Task SocialLogin();
  rebound::Task LoginComplete();

  rebound::Ref<rebound::GameObject> _loadingIcon;
  rebound::Ref<rebound::Label> _version;
  rebound::Ref<rebound::Label> _log;
  rebound::WaitForSeconds _delay_halfSec{0.5f};

 private:
  // A new player's first sign-in: the boot goes on only once its result is in.
  void OnNewUserSignIn(bool success);
};

}  // namespace game
