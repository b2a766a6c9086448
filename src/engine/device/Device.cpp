/*
 * Fills in the device's details from settings and gives it an identifier that lasts between runs
 * by way of the secure store. The constructor reuses a stored identifier if it has the right form,
 * otherwise it makes one and tries to save it. Later changes of reachability are announced through
 * reachabilityChanged_, while version changes are not announced.
 */
#include "engine/device/Device.h"

#include "engine/core/Log.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <random>
#include <stdexcept>

namespace engine {

namespace {

// Accepts exactly the form MakeIdentifier produces, 32 lowercase hex digits; uppercase is refused.
bool IsIdentifier(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

const char* ToString(InternetReachability reachability) {
  switch (reachability) {
    case InternetReachability::NotReachable: return "not reachable";
    case InternetReachability::Reachable: return "reachable";
  }
  return "?";
}

std::string Device::MakeIdentifier() {
  std::array<unsigned char, 16> bytes{};
  size_t filled = 0;
  while (filled < bytes.size()) {
    // May return fewer bytes than asked, so each call fills from where the last one stopped.
    ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    filled += static_cast<size_t>(n);
  }
  if (filled < bytes.size()) {
    // getrandom is always there on the systems we run on; std::random_device reads the same source.
    std::random_device source;
    // Replaces all sixteen bytes, including those getrandom had already filled.
    for (auto& b : bytes) b = static_cast<unsigned char>(source());
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(32);
  for (unsigned char b : bytes) {
    // High half first: the byte 0xaf becomes "af".
    text.push_back(kHex[b >> 4]);
    text.push_back(kHex[b & 0x0f]);
  }
  return text;
}

Device::Device(const Settings& settings, SecureStore& store) {
  osRelease_ = settings.GetString("device.osRelease", "13");
  reachability_ = settings.GetBool("device.internetReachable", true) ? InternetReachability::Reachable
                                                                       : InternetReachability::NotReachable;
  applicationIdentifier_ = settings.GetString("app.identifier", kApplicationIdentifier);
  versionName_ = settings.GetString("app.versionName", "");
  versionCode_ = settings.GetInt("app.versionCode", 0);

  std::optional<std::string> stored = store.Get(kDeviceIdKey);
  // A stored value of any other form is replaced, and the new one overwrites it in the store.
  if (stored && IsIdentifier(*stored)) {
    uniqueIdentifier_ = *stored;
    return;
  }
  if (stored) Log::Warning("device: the stored device identifier is not usable; making a new one");
  uniqueIdentifier_ = MakeIdentifier();
  if (!store.Set(kDeviceIdKey, uniqueIdentifier_)) {
    Log::Error("device: the device identifier could not be stored; this run uses one that the next will not know");
  }
}

void Device::SetInternetReachability(InternetReachability reachability) {
  if (reachability == reachability_) return;
  // Stored before the notice goes out, so a callback that sets the same value again ends at the
  // check above.
  reachability_ = reachability;
  Log::Info("device: internet {}", ToString(reachability));
  reachabilityChanged_(reachability);
}

void Device::SetVersion(std::string name, int code) {
  versionName_ = std::move(name);
  versionCode_ = code;
}

}  // namespace engine
