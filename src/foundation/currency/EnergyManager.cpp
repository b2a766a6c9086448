/*
 * Runs the player's hearts: spending, timed regeneration and periods of infinite hearts. The ends
 * of both kinds of period are stored as dates in the save file, and the two timers only count down
 * to them, so time spent away is credited at the next check. currentState selects which timer
 * Update ticks and shows. CheckEnergy decides between infinite time and regeneration, while the
 * timers' finish handlers credit hearts and either start the next period or show the hearts as
 * full.
 */
#include "foundation/currency/EnergyManager.h"

#include "foundation/data_managers/DataManager.h"
#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"
#include "menu/StatManager.h"
#include "online/AnalyticsEventManager.h"
#include "online/NotificationManager.h"

#include "engine/time/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using Ulvren::CurrencyRespone;

namespace {

constexpr double kPeriodSeconds = EnergyManager::kPeriodMinutes * 60.0;

// `source` is true for hearts gained and false for hearts spent.
void SendHeartEvent(bool source, const char* reason) {
  AnalyticsEventManager* analytics = AnalyticsEventManager::Instance();
  if (analytics == nullptr) {
    engine::Log::Warning("EnergyManager: no analytics hub; the heart event \"{}\" is not sent", reason);
    return;
  }
  analytics->SendResourceEvent(source, AnalyticsEventManager::ResourceType::heart, 1, reason);
}

double MinutesBetween(engine::DateTime from, engine::DateTime to) { return to.SecondsSince(from) / 60.0; }

}  // namespace

EnergyManager::EnergyManager() {
  // Bound once, so one end of a period is handled once however often a check restarts its timer.
  EnergyTimer.TimerFinished.Connect([this] { OnEnergyPeriodEnd(); });
  infiniteTimer.TimerFinished.Connect([this] { OnInfinitePeriodEnd(); });
}

void EnergyManager::Awake() {
  engine().DontDestroyOnLoad(gameObject());
  // The cast picks the overload without an amount, the one that spends a single heart.
  EventBroker::SubtractEnergyRequest.Subscribe(this, static_cast<CurrencyRespone (EnergyManager::*)()>(&EnergyManager::Subtract));
  EventBroker::AddEnergyRequest.Subscribe(this, &EnergyManager::Add);
  EventBroker::GetEnergyRequest.Subscribe(this, &EnergyManager::GetCurrencyBalance);
  EventBroker::AddInfiniteEnergy.Subscribe(this, &EnergyManager::SetInfiniteWithTime);
  EventBroker::CheckEnergy.Subscribe(this, &EnergyManager::CheckEnergy);
  EventBroker::CheckInfiniteEnergy.Subscribe(this, &EnergyManager::CheckInfiniteTimer);
  EventBroker::OnGetWhenEnergyFull.Subscribe(this, &EnergyManager::GetWhenEnergyFull);
}

void EnergyManager::OnDestroy() {
  EventBroker::SubtractEnergyRequest.Unsubscribe(this,
                                                 static_cast<CurrencyRespone (EnergyManager::*)()>(&EnergyManager::Subtract));
  EventBroker::AddEnergyRequest.Unsubscribe(this, &EnergyManager::Add);
  EventBroker::GetEnergyRequest.Unsubscribe(this, &EnergyManager::GetCurrencyBalance);
  EventBroker::AddInfiniteEnergy.Unsubscribe(this, &EnergyManager::SetInfiniteWithTime);
  EventBroker::CheckEnergy.Unsubscribe(this, &EnergyManager::CheckEnergy);
  EventBroker::CheckInfiniteEnergy.Unsubscribe(this, &EnergyManager::CheckInfiniteTimer);
  EventBroker::OnGetWhenEnergyFull.Unsubscribe(this, &EnergyManager::GetWhenEnergyFull);
}

void EnergyManager::Start() { GetCurrencyBalance(); }

void EnergyManager::Update() {
  // Full and None have no timer, so in those states a tick does nothing.
  auto running = [this]() -> MinutesTimer* {
    if (currentState == CurrencyState::NotFull) return &EnergyTimer;
    if (currentState == CurrencyState::Infinite) return &infiniteTimer;
    return nullptr;
  };
  MinutesTimer* timer = running();
  if (timer == nullptr) return;
  if (timer->IsActive()) timer->UpdateTimer(engine().time().deltaTime);
  // An end handled in this tick may have moved on to another state.
  timer = running();
  if (timer == nullptr || !GameSceneManager::MenuIsActive()) return;
  // The minutes are a total, split here for display: 135 becomes 2 hours and 15 minutes.
  int minutes = timer->GetMinutesValue();
  EventBroker::CallShowEnergyTimer(minutes / 60, minutes % 60, timer->GetSecondsValue(), currentState);
}

// ---------------------------------------------------------------- balance

int EnergyManager::GetCurrencyBalance() {
  // Infinite time answers a fixed number; the stored hearts are neither loaded nor changed by
  // this.
  if (currentState == CurrencyState::Infinite) return kInfiniteBalance;
  return _energy.Load();
}

CurrencyRespone EnergyManager::Add(int amount) {
  // An amount that does not fit is refused whole, not trimmed: with room for one heart, adding 2
  // adds none. The sum is widened so a huge amount cannot wrap past the test.
  if (static_cast<int64_t>(_energy.value()) + amount > kMaxEnergy) {
    engine::Log::Info("Energy going more than 5");
    return CurrencyRespone(false, _energy.value(), overFullReport);
  }
  CurrencyRespone saved = _energy.Change(amount);
  if (saved.success) engine::Storage::Save().AfterCommit([] { EventBroker::CallDisplayEnergy(); });
  return saved;
}

CurrencyRespone EnergyManager::Subtract() {
  const int openLevel = EventBroker::CallReturnOpenLevel();
  GameSceneManager* scene = GameSceneManager::Instance();
  // Comes before the early returns below, so the streak call is made even when the attempt costs
  // no heart or is refused.
  if (scene != nullptr && scene->currentLevel == openLevel)
    if (StatManager* stats = ServiceLocator::FindOrLog<StatManager>()) stats->StartStreak(WinStreakStats::WinsForWinStreak);

  if (currentState == CurrencyState::Infinite) return CurrencyRespone(true, kInfiniteBalance);
  // Early levels are free: the answer is the maximum, not the stored balance, and nothing is
  // saved.
  if (openLevel < kFreePlayBelowLevel) return CurrencyRespone(true, kMaxEnergy);
  if (_energy.value() <= 0) return CurrencyRespone(false, _energy.value(), notEnoughReport);

  CurrencyRespone saved = _energy.Change(-1);
  if (!saved.success) return saved;
  SendHeartEvent(false, "LoseOrRestart");
  engine::Storage::Save().AfterCommit([] { EventBroker::CallDisplayEnergy(); });
  return saved;
}

CurrencyRespone EnergyManager::Subtract(int /*amount*/) {
  engine::Log::Error("EnergyManager: hearts are spent one at a time; Subtract(amount) does nothing");
  return CurrencyRespone();
}

int EnergyManager::GetWhenEnergyFull() {
  if (currentState == CurrencyState::Full || currentState == CurrencyState::Infinite) return 0;
  // The running period counts in full, so two missing hearts answer two whole periods however soon
  // the next heart is due.
  return (fullEnergyAmount - _energy.value()) * kPeriodMinutes;
}

bool EnergyManager::WriteTimeToDrive(const std::string& value, const std::string& key) {
  if (engine::Storage::Save().SetString(key, value)) return true;
  engine::Log::Error("{}: \"{}\" could not be saved", DataManager::saveLoadError, key);
  return false;
}

// Tells three cases apart: no time set (a missing key or an empty text), a parsed date, and a
// stored value that cannot be used, which is logged. Callers treat the last two differently, so
// they must test the kind before using `at`.
EnergyManager::StoredTime EnergyManager::ReadTime(const char* key) {
  StoredTime stored;
  engine::SaveRead<std::string> text = engine::Storage::Save().GetString(key);
  if (text.missing() || (text.ok() && text.value.empty())) return stored;
  std::optional<engine::DateTime> at = text.ok() ? engine::DateTime::Parse(text.value) : std::nullopt;
  if (!at) {
    engine::Log::Error("{}: \"{}\" does not hold a date ({})", DataManager::saveLoadError, key,
                       text.ok() ? "\"" + text.value + "\"" : std::string(engine::ToString(text.status)));
    stored.kind = StoredTime::Kind::Unreadable;
    return stored;
  }
  stored.kind = StoredTime::Kind::At;
  stored.at = *at;
  return stored;
}

// `always` shows the full state even when the menu is not active.
void EnergyManager::ShowFull(bool always) {
  currentState = CurrencyState::Full;
  if (always || GameSceneManager::MenuIsActive()) EventBroker::CallShowEnergyTimer(0, 0, 0, CurrencyState::Full);
}

// ---------------------------------------------------------------- checks

void EnergyManager::CheckEnergy() {
  StoredTime infinite = ReadTime(infiniteKeyName);
  if (infinite.kind == StoredTime::Kind::Unreadable) {
    // Written only by this manager: an end that cannot be read is dropped, and the hearts go on
    // as with no infinite time.
    WriteTimeToDrive("", infiniteKeyName);
  }
  // Passing 0 resumes the stored infinite period without extending it; an end already passed is
  // settled there too.
  if (infinite.kind == StoredTime::Kind::At) CheckInfiniteTimer(0);
  else CheckRegeneration();

  if (NotificationManager* notifications = ServiceLocator::FindOrLog<NotificationManager>())
    notifications->CheckEnergyNotification();
}

void EnergyManager::CheckRegeneration() {
  if (fullEnergyAmount - _energy.value() <= 0) ShowFull(true);
  else CheckEnergyTime();
}

void EnergyManager::CheckEnergyTime() {
  // Update leaves the timers alone until the outcome is known. The early return below keeps
  // whichever state CreditPeriodsSince has set.
  currentState = CurrencyState::None;
  const engine::DateTime now = engine::Clock::Get().UtcNow();
  StoredTime reset = ReadTime(timeKeyName);
  double minutes = kPeriodMinutes;
  // The stored period is still running, so only its remainder goes on the timer.
  if (reset.kind == StoredTime::Kind::At && reset.at > now) {
    minutes = MinutesBetween(now, reset.at);
  } else if (reset.kind == StoredTime::Kind::At) {
    std::optional<double> next = CreditPeriodsSince(reset.at, now, true);
    if (!next) return;
    minutes = *next;
  } else {
    // No period runs (or its end cannot be read): a new one starts now.
    WriteTimeToDrive(now.AddMinutes(kPeriodMinutes).ToIso8601(), timeKeyName);
  }
  EnergyTimer.StartTimer(static_cast<float>(minutes));
  currentState = CurrencyState::NotFull;
}

// Credits the hearts earned since `end`, stores the end of the next period and answers the minutes
// until then. An end 2.5 periods ago owes 1 + 2 = 3 hearts, and the next end, 3 periods after the
// old one, is half a period away. No value means that no period should run, because the hearts are
// full or a save failed; state and timer are already settled then, so callers must not start the
// timer.
std::optional<double> EnergyManager::CreditPeriodsSince(engine::DateTime end, engine::DateTime now,
                                                        bool displayWhenFull) {
  // The period that ended at `end`, and every whole period since.
  const int64_t owed = 1 + static_cast<int64_t>(std::floor(std::max(0.0, now.SecondsSince(end)) / kPeriodSeconds));
  const int room = std::min(fullEnergyAmount, kMaxEnergy) - _energy.value();
  // The limit is applied in 64 bits before the narrowing, so a very long absence cannot overflow
  // int.
  const int credit = static_cast<int>(std::clamp<int64_t>(std::min<int64_t>(owed, room), 0, kMaxEnergy));
  int credited = 0;
  while (credited < credit && Add(1).success) ++credited;

  if (credited < credit) {
    engine::Log::Error("EnergyManager: {} of {} hearts owed could not be saved; the next check tries again",
                       credit - credited, credit);
    // Moves the end past the hearts already given so they are not credited twice: with 1 of 3
    // saved, it advances one period and the next check owes 2.
    if (credited > 0) WriteTimeToDrive(end.AddMinutes(credited * kPeriodMinutes).ToIso8601(), timeKeyName);
    EnergyTimer.StopTimer();
    currentState = CurrencyState::None;
    return std::nullopt;
  }
  if (fullEnergyAmount - _energy.value() <= 0) {
    EnergyTimer.StopTimer();
    // Full hearts have no running period; an old end left here would later be credited as elapsed
    // time.
    WriteTimeToDrive("", timeKeyName);
    ShowFull(displayWhenFull);
    return std::nullopt;
  }
  // Counted from the old end and not from now, so the part of the current period that has already
  // passed is kept.
  const engine::DateTime next = end.AddMinutes(static_cast<double>(credited) * kPeriodMinutes);
  WriteTimeToDrive(next.ToIso8601(), timeKeyName);
  return MinutesBetween(now, next);
}

// The stored end decides, not the timer, which only adds up frame times.
void EnergyManager::OnEnergyPeriodEnd() {
  const engine::DateTime now = engine::Clock::Get().UtcNow();
  StoredTime reset = ReadTime(timeKeyName);
  if (reset.kind == StoredTime::Kind::At && reset.at > now) {
    // The frame time ran slightly ahead of the clock: wait for the rest of the period.
    EnergyTimer.StartTimer(static_cast<float>(MinutesBetween(now, reset.at)));
    return;
  }
  // Without a usable stored end the period is taken to end now, which credits one heart.
  // CheckEnergyTime instead starts a new period without a credit.
  std::optional<double> next = CreditPeriodsSince(reset.kind == StoredTime::Kind::At ? reset.at : now, now, false);
  if (!next) return;
  EnergyTimer.StartTimer(static_cast<float>(*next));
  currentState = CurrencyState::NotFull;
}

void EnergyManager::SetInfiniteWithTime(int minutes) { CheckInfiniteTimer(minutes); }

// Starts, extends or resumes infinite hearts. A stored end is extended from itself and not from
// now: with 10 minutes left, adding 30 gives 40, and if it passed 10 minutes ago, 20 remain.
void EnergyManager::CheckInfiniteTimer(int infiniteTime) {
  const engine::DateTime now = engine::Clock::Get().UtcNow();
  StoredTime stored = ReadTime(infiniteKeyName);
  if (stored.kind == StoredTime::Kind::Unreadable) {
    // Dropped, and the hearts go on as with no infinite time.
    WriteTimeToDrive("", infiniteKeyName);
    if (infiniteTime <= 0) {
      CheckRegeneration();
      return;
    }
    stored.kind = StoredTime::Kind::None;
  }

  engine::DateTime end;
  double minutes = 0;
  if (stored.kind == StoredTime::Kind::At) {
    end = stored.at.AddMinutes(infiniteTime);
    minutes = MinutesBetween(now, end);
  } else {
    end = now.AddMinutes(infiniteTime);
    minutes = infiniteTime;
  }
  // A plain resume leaves the stored end as it is, so a save failure cannot stop it.
  const bool unchanged = stored.kind == StoredTime::Kind::At && infiniteTime == 0;
  if (!unchanged && !WriteTimeToDrive(end.ToIso8601(), infiniteKeyName)) {
    engine::Log::Error("EnergyManager: {} minutes of infinite hearts could not be saved; nothing changes", infiniteTime);
    return;
  }

  // In a change set the period runs once the set has landed.
  engine::Storage::Save().AfterCommit([self = engine::MakeHandle(this), minutes] {
    // The commit may come after this object is gone, so it is reached through a handle and not a
    // raw pointer.
    EnergyManager* energy = self.Get();
    if (energy == nullptr) return;
    energy->EnergyTimer.StopTimer();
    // Must be set before the timer starts: if the period is already over, its finish handler sets
    // the final state during that call, and a later assignment would overwrite it.
    energy->currentState = CurrencyState::Infinite;
    // A period whose end has passed ends within this call.
    energy->infiniteTimer.StartTimer(static_cast<float>(minutes));
  });
}

void EnergyManager::OnInfinitePeriodEnd() {
  // Tops the stored hearts up to full in one addition.
  CurrencyRespone refill = Add(fullEnergyAmount - _energy.value());
  if (!refill.success) {
    engine::Log::Error("EnergyManager: the hearts of an ended infinite period could not be saved; the next check tries again");
    // Both stored times are kept, so the next CheckEnergy finds the passed infinite end and comes
    // back here.
    currentState = CurrencyState::None;
    return;
  }
  SendHeartEvent(true, "GainAfterInfiniteTimer");
  // Cleared only after the refill is saved. The regeneration end goes too, since it may date from
  // before the infinite period and full hearts need none.
  WriteTimeToDrive("", timeKeyName);
  WriteTimeToDrive("", infiniteKeyName);
  ShowFull(true);
}
