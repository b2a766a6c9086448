/*
 * Checks the two sources of a Device's answers. Its identifier is kept in a SecureStore and must
 * survive from one run to the next, while the version, the system release and the reachability
 * start from Settings. Reachability can also be changed while running, which raises a signal.
 */
#include "engine/device/Device.h"

#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(DeviceTest, TheIdentifierIsMadeOnceAndKeptAcrossRuns) {
  ScopedPaths paths;
  ScopedLogCapture log;
  Settings settings;
  std::string first;
  {
    // The block stands for the first run: this store is gone at its end, so the next one can know
    // the identifier only from what was saved.
    SecureStore store;
    Device device(settings, store);
    first = device.uniqueIdentifier();
    // The form required is 32 lower-case hexadecimal digits.
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(store.Get(Device::kDeviceIdKey), first);
  }
  SecureStore store;
  EXPECT_EQ(Device(settings, store).uniqueIdentifier(), first);
  EXPECT_EQ(Device(settings, store).uniqueIdentifier(), first);

  // Another installation gets another identifier; an unusable stored one is replaced.
  ScopedTemporaryFolder other;
  SecureStore elsewhere(other.path() / "credentials.json");
  ASSERT_TRUE(elsewhere.Set(Device::kDeviceIdKey, "not an id"));
  const std::string replaced = Device(settings, elsewhere).uniqueIdentifier();
  EXPECT_NE(replaced, first);
  // The replacement has to be stored too, or the next run would make yet another one.
  EXPECT_EQ(elsewhere.Get(Device::kDeviceIdKey), replaced);
  // The identifier must not show up in the log.
  EXPECT_FALSE(log->Contains(first));
}

TEST(DeviceTest, AnswersComeFromSettingsAndCanChange) {
  ScopedTemporaryFolder dir;
  SecureStore store(dir.path() / "credentials.json");
  Device defaults(Settings{}, store);
  EXPECT_EQ(defaults.osRelease(), "13");
  EXPECT_TRUE(defaults.internetReachable());
  EXPECT_EQ(defaults.applicationIdentifier(), "com.kavonel.zurazor");

  Settings settings = Settings::FromJson({{"device", {{"osRelease", "8.1.0"}, {"internetReachable", false}}},
                                          {"app", {{"versionName", "2.3"}, {"versionCode", 40}}}});
  Device device(settings, store);
  EXPECT_EQ(device.osRelease(), "8.1.0");
  EXPECT_EQ(device.internetReachability(), InternetReachability::NotReachable);
  EXPECT_EQ(device.versionName(), "2.3");
  EXPECT_EQ(device.versionCode(), 40);

  std::vector<InternetReachability> changes;
  // The settings start the device as not reachable, so the first call below is a change and the
  // second, with the same value, is not: one entry.
  device.reachabilityChanged().Connect([&](InternetReachability r) { changes.push_back(r); });
  device.SetInternetReachability(InternetReachability::Reachable);
  device.SetInternetReachability(InternetReachability::Reachable);
  EXPECT_EQ(changes, std::vector<InternetReachability>{InternetReachability::Reachable});
}

}  // namespace
}  // namespace engine
