#pragma once
// What the game asks of the device it runs on: its unique identifier, whether the internet can be
// reached, the operating system's release text, and the application's identifier and version.
//
// This is no phone, so the answers come from settings:
//   "device.osRelease"          the release text shown to the user ("13")
//   "device.internetReachable"  whether the internet counts as reachable at start (true)
//   "app.identifier"            the application identifier ("com.kavonel.zurazor")
//   "app.versionName"           the version shown to the player
//   "app.versionCode"           the build's integer version code
// and each can be changed while the game runs (tests, the developer tool).
//
// The unique identifier is made once, from the system's random source, and kept in the credential
// store under "device_id", so it stays the same across runs. It is never written to the log.

#include "engine/storage/SecureStore.h"
#include "engine/storage/Settings.h"
#include "engine/core/Signal.h"

#include <string>

namespace engine {

enum class InternetReachability { NotReachable, Reachable };
const char* ToString(InternetReachability reachability);

class Device {
 public:
  static constexpr const char* kDeviceIdKey = "device_id";
  static constexpr const char* kApplicationIdentifier = "com.kavonel.zurazor";

  // Reads the settings and the stored identifier (making and storing one when there is none).
  Device(const Settings& settings, SecureStore& store);

  // 32 lower-case hexadecimal digits, the same on every run of this installation.
  const std::string& uniqueIdentifier() const { return uniqueIdentifier_; }

  InternetReachability internetReachability() const { return reachability_; }
  bool internetReachable() const { return reachability_ == InternetReachability::Reachable; }
  // Raises reachabilityChanged when the status changes.
  void SetInternetReachability(InternetReachability reachability);
  Signal<InternetReachability>& reachabilityChanged() { return reachabilityChanged_; }

  const std::string& osRelease() const { return osRelease_; }
  void SetOsRelease(std::string release) { osRelease_ = std::move(release); }

  const std::string& applicationIdentifier() const { return applicationIdentifier_; }
  const std::string& versionName() const { return versionName_; }
  int versionCode() const { return versionCode_; }
  void SetVersion(std::string name, int code);

  // A fresh identifier from the system's random source (32 hexadecimal digits).
  static std::string MakeIdentifier();

 private:
  std::string uniqueIdentifier_;
  InternetReachability reachability_ = InternetReachability::Reachable;
  Signal<InternetReachability> reachabilityChanged_;
  std::string osRelease_;
  std::string applicationIdentifier_;
  std::string versionName_;
  int versionCode_ = 0;
};

}  // namespace engine
