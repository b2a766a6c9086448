/*
 * Binds the device of the platform installed at construction and judges its release text for the
 * notification prompt.
 */
#include "online/AndroidVersionManager.h"

#include "online/OnlinePlatform.h"

#include "engine/device/Device.h"

#include <charconv>

AndroidVersionManager::AndroidVersionManager() {
  if (std::shared_ptr<OnlinePlatform> platform = OnlinePlatform::Current()) versionInfo = platform->device;
}

std::string AndroidVersionManager::RELEASE() const { return versionInfo ? versionInfo->osRelease() : std::string(); }

bool AndroidVersionManager::AsksNotificationPermission(std::string_view release) {
  int value = 0;
  const char* first = release.data();
  const char* last = release.data() + release.size();
  auto [end, error] = std::from_chars(first, last, value);
  // For "8.1.0" the parse yields 8 and stops at the first dot, so end differs from last and the
  // answer is false.
  if (error != std::errc() || end != last || release.empty()) return false;
  return value > 12;
}
