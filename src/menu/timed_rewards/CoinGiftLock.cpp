#include "menu/timed_rewards/CoinGiftLock.h"

#include "engine/storage/Storage.h"
#include "engine/ui/TextFormat.h"

#include <algorithm>
#include <cmath>

namespace CoinGiftLock {

void Save(const std::string& key, const engine::DateTime& moment) { engine::Storage::Save().SetString(key, moment.ToUtc().ToIso8601()); }

std::optional<engine::DateTime> Load(const std::string& key) {
  const std::string text = engine::Storage::Save().GetString(key).valueOr("");
  std::optional<engine::DateTime> moment = engine::DateTime::Parse(text);
  // Only the form Save writes: a text without its zone would be read an offset off.
  if (!moment || moment->ToUtc().ToIso8601() != text) return std::nullopt;
  return moment;
}

std::optional<engine::DateTime> LockedUntil(const std::string& key, const engine::DateTime& now, double periodSeconds) {
  const std::optional<engine::DateTime> given = Load(key);
  if (!given) return std::nullopt;
  const engine::DateTime end = given->AddSeconds(periodSeconds);
  if (end < now) return std::nullopt;
  return std::min(end, now.AddSeconds(periodSeconds)).ToOffset(now.offsetMinutes());
}

std::string CountdownText(const engine::DateTime& until, const engine::DateTime& now) {
  // Whole seconds rounded up: the last second reads 00:00:01, the lock's start its full length.
  const auto seconds = static_cast<std::int64_t>(std::ceil(until.SecondsSince(now)));
  return engine::TextFormat::Countdown(std::max<std::int64_t>(seconds, 0), engine::CountdownParts::HoursMinutesSeconds);
}

}  // namespace CoinGiftLock
