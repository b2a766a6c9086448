#pragma once
// Answers the device's Android release text ("13"), from which start-up decides whether it must
// ask for the permission to post notifications. A run-long service, registered second at
// start-up; the release comes from the installed OnlinePlatform's device.

#include "foundation/services/IService.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Device;
}

class AndroidVersionManager : public IService {
 public:
  static constexpr std::string_view ServiceName = "AndroidVersionManager";

  // Binds the device's build-version information.
  AndroidVersionManager();

  // The release shown to the user ("13"); empty without a device.
  virtual std::string RELEASE() const;

  // True when the release reads as a whole number above 12 (Android 13 and later ask the player
  // before posting notifications): "13" and "14" do, "12", "8.1.0" and "" do not.
  static bool AsksNotificationPermission(std::string_view release);
  bool AsksNotificationPermission() const { return AsksNotificationPermission(RELEASE()); }

 private:
  std::shared_ptr<engine::Device> versionInfo;
};
