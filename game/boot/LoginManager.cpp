/*
 * Runs the boot as a chain of tasks. Awake prepares the device and the managers, and Start
 * launches SocialLogin, which checks the network and signs the player in. A new user's boot
 * continues in OnNewUserSignIn once the answer arrives; a known user or an offline device goes
 * straight on. All paths meet in LoginComplete, which waits for the ad configuration, holds the
 * screen for its minimum time and loads Main.
 */
#include "game/boot/LoginManager.h"

#include "engine/core/Context.h"
#include "game/audio/SoundManager.h"
#include "game/boot/CommonData.h"
#include "game/boot/LoadingScreenManager.h"
#include "game/data/DataManager.h"
#include "game/social/SocialManager.h"
#include "game/ui/ShowToast.h"

namespace game {

using rebound::Context;
using rebound::GameObject;

namespace {
constexpr double kAdsDataWaitLimit = 10.0;  // seconds of polling for the ad configuration
constexpr double kBootScreenMinimum = 5.0;  // seconds the screen stays after "DATA LOADING..."
}  // namespace

void LoginManager::Awake() {
  Context& ctx = world().context();
  // From here on the game's debug lines are dropped (--log keeps them).
  ctx.log.SetEnabled(false);
  ctx.device.SetResolution(rebound::kCanvasWidth, rebound::kCanvasHeight, true);
  ctx.device.sleepTimeout = rebound::Device::kNeverSleep;
  ctx.device.vSyncCount = 0;
  ctx.device.targetFrameRate = 60;
  // The labels must be found before the first OnLog, or its text would reach only the trace.
  Set_UI();
  if (LoadingScreenManager* cover = LoadingScreenManager::Instance()) cover->Initialize();
  OnLog("SYSTEM INITIALIZE...");
  ShowToast::Instance().Initialize();
  CommonData::Instance().Initialize();
  // Reads the save file: LoggedUser and the mute setting below come from it.
  if (DataManager* data = DataManager::Instance()) data->Initialize();
  if (SoundManager* sound = SoundManager::Instance()) sound->Initialize();
  SocialManager::Instance().Initialize();
}

void LoginManager::Start() { StartTask("SocialLogin", SocialLogin()); }

void LoginManager::Set_UI() {
  Context& ctx = world().context();
  GameObject* root = ctx.world.Find("UI_Login");
  // Without the screen the Refs stay empty; OnLog and LoginComplete check them, so the boot goes
  // on without its display.
  if (!root) {
    ctx.log.Error("LoginManager: the boot screen UI_Login is missing");
    return;
  }
  _loadingIcon = root->Find("Login/Loading_icon");
  GameObject* version = root->Find("Login/label_version");
  GameObject* log = root->Find("Login/label_log");
  _version = version ? version->GetComponent<rebound::Label>() : nullptr;
  _log = log ? log->GetComponent<rebound::Label>() : nullptr;
  if (rebound::Label* label = _version.Get()) label->text = "Ver " + ctx.device.version;
}

void LoginManager::OnLog(const std::string& log) {
  world().context().trace.Emit("status").Str("text", log);
  if (rebound::Label* label = _log.Get()) label->text = log;
}

rebound::Task LoginManager::SocialLogin() {
  OnLog("LOGIN...");
  co_await _delay_halfSec;
  DataManager* data = DataManager::Instance();
  if (!data || !data->IsNetworkConnected()) {
    OnLog("Network Connection Fail !");
    ShowToast::Instance().OnMessage("Network Connection Fail !");
    // Being offline does not stop the boot; it goes on without a sign-in.
    StartTask("LoginComplete", LoginComplete());
    co_return;
  }
  OnLog("LOGIN... Network Connected");
  if (!data->LoggedUser) {
    OnLog("New User");
    // The handler may come after this scene has gone (a test may switch scenes); the Ref reads
    // empty then and the boot's rest is skipped.
    rebound::Ref<LoginManager> self = this;
    SocialManager::Instance().SignIn([self](bool ok) {
      if (LoginManager* login = self.Get()) login->OnNewUserSignIn(ok);
    });
    co_return;
  }
  OnLog("Logged User");
  // A known user does not wait for the answer: no callback is passed and the boot continues at
  // once.
  SocialManager::Instance().SignIn(nullptr);
  StartTask("LoginComplete", LoginComplete());
}

void LoginManager::OnNewUserSignIn(bool success) {
  DataManager* data = DataManager::Instance();
  SocialManager& social = SocialManager::Instance();
  if (success) {
    OnLog("Login Success !");
    if (data) data->LoggedUser = true;
    OnLog("LoggedUser !");
    if (data) data->CurrentLogin = true;
    OnLog("CurrentLogin !");
    const std::string id = social.GetID();
    OnLog("SocialManager.Instance.GetID() !  " + id);
    // An empty id is not handed on, so it cannot replace one set earlier.
    if (data && !id.empty()) data->SetUserId(id);
    OnLog("GetID !");
  } else {
    OnLog("Login Failed !");
    ShowToast::Instance().OnMessage("Login Failed !");
    world().context().log.Info(" Google Play Game Services - [ Login Fail ] ");
    social.SignOut();
    social.SignIn(nullptr);  // one more try in the background; CallbackSign hears it
  }
  // Reached after success and failure alike, so a refused sign-in does not hold the player on the
  // boot screen.
  StartTask("LoginComplete", LoginComplete());
}

rebound::Task LoginManager::LoginComplete() {
  co_await _delay_halfSec;
  OnLog("DATA LOADING...");
  Context& ctx = world().context();
  double t = 0.0;
  const DataManager* data = DataManager::Instance();
  if (!data || !data->FirstAdsDataLoadComplete) {
    for (;;) {
      data = DataManager::Instance();
      if (data && data->IsAdsDataLoadComplete) break;
      // Frame time adds up until it passes the limit, so ad data that does not arrive delays the
      // boot but cannot block it.
      t += ctx.time.deltaTime;
      if (t > kAdsDataWaitLimit) break;
      co_await rebound::NextFrame();
    }
  }
  // Time spent polling counts toward the minimum: after 2 s of polling 3 s remain, after 6 s none.
  // If the first load was already complete, t is still 0 and the full 5 s apply.
  if (t < kBootScreenMinimum) {
    const rebound::WaitForSeconds rest(static_cast<float>(kBootScreenMinimum - t));
    co_await rest;
  }
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaybackSound(SoundManager::SoundType::Title, 0);
  if (GameObject* icon = _loadingIcon.Get()) icon->SetActive(false);
  ctx.LoadScene("Main");
}

}  // namespace game
