// The app's fixed version and its links. The links are account and store settings
// ("CommonData.<name>" in the settings), read when the instance is made.
#pragma once
#include <string>

namespace rebound {
class Context;
}

namespace game {

class CommonData {
 public:
  explicit CommonData(const rebound::Context& ctx);
  static CommonData& Instance();  // the context's single instance (`_instance`)
  void Initialize() { _isInitialized = true; }
  bool IsInitialized() const { return _isInitialized; }

  // Not the version the game shows: nothing reads this. The boot screen shows "Ver " and the
  // build's version, app.version of the settings (the device's version string), which is also
  // the one `rebound --version` and the package give.
  static constexpr const char* AppVersion = "1.0.0";
  std::string AppOneLinkUrl;  // share link; nothing in the game opens it
  std::string AppDetialsUrl;  // the store listing, opened by the rating answer
  std::string FacebookUrl;    // the publisher's page

 private:
  bool _isInitialized = false;
};

}  // namespace game
