#pragma once
// The lock of a timed coin gift (the free coins, the coin ad): the moment of the last gift, kept
// in the save file as a UTC instant in ISO 8601 ("2026-12-27T15:14:18Z"), whatever the device's
// zone or daylight-saving time. A missing, empty or unreadable text (an older local-time text
// among them) counts as never given.

#include "engine/time/DateTime.h"

#include <optional>
#include <string>

namespace CoinGiftLock {

void Save(const std::string& key, const engine::DateTime& moment);
std::optional<engine::DateTime> Load(const std::string& key);

// The moment the gift unlocks, or nothing when it is ready: locked while the saved moment plus
// `periodSeconds` is not before `now` (at exactly the period it is still locked). A saved moment
// after `now` (a clock set back) never locks for longer than one period from `now`.
std::optional<engine::DateTime> LockedUntil(const std::string& key, const engine::DateTime& now, double periodSeconds);

// The countdown to `until` in whole seconds rounded up: hours, minutes and seconds, two digits
// each, in reading order.
std::string CountdownText(const engine::DateTime& until, const engine::DateTime& now);

}  // namespace CoinGiftLock
