/*
 * Counts the bus's member tables at compile time and holds the raisers that do more than pass a
 * call on. Those raisers check or scale an amount, report a missing answerer, or reshape
 * arguments, and then hand over to Raise, Request or Press on the static member. The two coin
 * raisers share one replaceable game-data source, which has to be installed before coins can be
 * added or subtracted; until then they log an error and answer with the default.
 */
#include "foundation/events/EventBroker.h"

#include "foundation/common/DebuggingFunctions.h"
#include "foundation/data/GameData.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <cmath>

namespace {

// How many members each table holds, and how many of them are requests.
#define BUS_NOTICE(member, ...) +1
#define BUS_REQUEST(member, ...) +1
#define BUS_NOTICE_OWN_RAISER(member, ...) +1
#define BUS_REQUEST_OWN_RAISER(member, ...) +1
#define BUS_NOTICE_NO_RAISER(member, ...) +1
#define BUS_FIELD(member, ...) +1
#define BUS_BACK_STACK(member) +1
// Each table entry expands to +1, so the included table completes the sum: three entries give 0 +1
// +1 +1, and the semicolon after the include ends it.
constexpr int kPlayerDataMembers = 0
#include "foundation/events/EventBrokerMembers_PlayerData.inc"
    ;
constexpr int kMenuMembers = 0
#include "foundation/events/EventBrokerMembers_Menu.inc"
    ;
constexpr int kLevelScreenMembers = 0
#include "foundation/events/EventBrokerMembers_LevelScreen.inc"
    ;
constexpr int kBoardMembers = 0
#include "foundation/events/EventBrokerMembers_Board.inc"
    ;
#include "foundation/events/EventBrokerMembersEnd.inc"

// Second pass over the same tables: only the two request kinds add 1 now, the other kinds expand
// to nothing.
#define BUS_NOTICE(member, ...)
#define BUS_REQUEST(member, ...) +1
#define BUS_NOTICE_OWN_RAISER(member, ...)
#define BUS_REQUEST_OWN_RAISER(member, ...) +1
#define BUS_NOTICE_NO_RAISER(member, ...)
#define BUS_FIELD(member, ...)
#define BUS_BACK_STACK(member)
constexpr int kRequests = 0
#include "foundation/events/EventBrokerMembers_PlayerData.inc"
#include "foundation/events/EventBrokerMembers_Menu.inc"
#include "foundation/events/EventBrokerMembers_LevelScreen.inc"
#include "foundation/events/EventBrokerMembers_Board.inc"
    ;
#include "foundation/events/EventBrokerMembersEnd.inc"

// A member added to or removed from a table stops the build here until the expected number is
// changed with it.
static_assert(kPlayerDataMembers == 54, "player data, progress and sound: 54 members");
static_assert(kMenuMembers == 60, "menu, map, ads, back key and garage story: 60 members");
static_assert(kLevelScreenMembers == 52, "level screen, level animations and end panels: 52 members");
static_assert(kBoardMembers == 44, "board turn, reactions, level-load defaults and board effects: 44 members");
static_assert(kRequests == 22, "22 of the members are requests");

// A local static is built on first use, so a source can be installed during another file's static
// initialization whatever the order. It starts empty, which the coin raisers test for.
EventBroker::GameDataSource& Source() {
  static EventBroker::GameDataSource source;
  return source;
}

// 2^31: a product at or above it has no int.
constexpr float kIntLimit = 2147483648.0f;

}  // namespace

void EventBroker::SetGameDataSource(GameDataSource source) { Source() = std::move(source); }

void EventBroker::ResetAllForTests() {
// Clear is protected in Event and reachable here because Event makes EventBroker a friend. A raise
// already under way still finishes the sequence it took.
#define BUS_NOTICE(member, ...) member.Clear();
#define BUS_REQUEST(member, ...) member.Clear();
#define BUS_NOTICE_OWN_RAISER(member, ...) member.Clear();
#define BUS_REQUEST_OWN_RAISER(member, ...) member.Clear();
#define BUS_NOTICE_NO_RAISER(member, ...) member.Clear();
#define BUS_FIELD(member, ...) member.Clear();
// The back-button stack has no Clear, so it expands to nothing here and its vector is emptied
// directly below.
#define BUS_BACK_STACK(member)
#include "foundation/events/EventBrokerMembers_PlayerData.inc"
#include "foundation/events/EventBrokerMembers_Menu.inc"
#include "foundation/events/EventBrokerMembers_LevelScreen.inc"
#include "foundation/events/EventBrokerMembers_Board.inc"
#include "foundation/events/EventBrokerMembersEnd.inc"
  BackButtonPressed.clear();
  Source() = nullptr;
}

// ---------------------------------------------------------------- wrenches and hearts

Ulvren::CurrencyRespone EventBroker::CallAddGarageCurrencyRequest(int amount) {
  // Request is not public on Event, so callers cannot go round this check: with 0 or -5 the
  // answerer is never run.
  if (amount < 1) return {};
  return AddGarageCurrencyRequest.Request(amount);
}

Ulvren::CurrencyRespone EventBroker::CallSubtractGarageCurrencyRequest(int amount) {
  if (amount < 1) return {};
  return SubtractGarageCurrencyRequest.Request(amount);
}

Ulvren::CurrencyRespone EventBroker::CallAddEnergyRequest(int amount) {
  if (amount < 1) return {};
  return AddEnergyRequest.Request(amount);
}

Ulvren::CurrencyRespone EventBroker::CallSubtractEnergyRequest() {
  engine::Log::Info("<color=red>------------Substract-------------------</color>");
  return SubtractEnergyRequest.Request();
}

// ---------------------------------------------------------------- coins

std::optional<float> EventBroker::ScaledCoins(float amount) {
  // The source is tested before it is called, because calling an empty std::function throws. It is
  // asked again on each request, so a changed modifier counts from the next one.
  const GameData* data = Source() ? Source()() : nullptr;
  if (!data) {
    engine::Log::Error("EventBroker: no game data to read the coin modifier from; coin request refused");
    return std::nullopt;
  }
  return static_cast<float>(data->coinModifier) * amount;
}

Ulvren::CurrencyRespone EventBroker::CallAddCoinRequest(double amount) {
  const GameData* data = Source() ? Source()() : nullptr;
  if (!data) {
    engine::Log::Error("EventBroker: no game data to read the coin modifier from; coin request refused");
    return {};
  }
  // In double precision, a hair above the product: 0.205 base coins at 1000 are 205 coins, not 204.
  const double v = static_cast<double>(data->coinModifier) * amount;
  // Written as a negated comparison because v <= 0.0 is false for not a number, which would then
  // reach the conversion to int.
  if (!(v > 0.0)) return {};  // 0 or less, or not a number
  // Also catches infinity. For smaller products the tiny amount added before floor lifts one that
  // fell just short of a whole number: 204.9999999 gives 205, while 204.5 still gives 204.
  if (v >= kIntLimit) {
    engine::Log::Error(fmt::format("EventBroker: coin amount {} is out of range; add refused", v));
    return {};
  }
  // A product between 0 and 1 is raised as 0.
  return AddCoinRequest.Request(static_cast<int>(std::floor(v + 1e-6)));
}

Ulvren::CurrencyRespone EventBroker::CallSubtractCoinRequest(float amount) {
  auto scaled = ScaledCoins(amount);
  // ScaledCoins has already logged the reason.
  if (!scaled) return {};
  float v = *scaled;
  engine::Log::Info(fmt::format("-------------subtract= {}", v));
  // Request would give the same default answer; leaving here also skips the out-of-range error
  // when nobody is subscribed.
  if (!SubtractCoinRequest.HasSubscribers()) return {};
  // Below 1 the truncated price is 0, which would succeed without paying anything: refused like
  // 0 or less, and like not a number.
  if (!(v >= 1.0f)) return {};
  // Converting a float of 2^31 or more to int is undefined. The largest float below it,
  // 2147483520, still fits.
  if (v >= kIntLimit) {
    engine::Log::Error(fmt::format("EventBroker: coin amount {} is out of range; subtract refused", v));
    return {};
  }
  // Drops the fraction: with a modifier of 10, 0.25 base coins scale to 2.5 and 2 are subtracted,
  // while 0.05 scale to 0.5 and were refused above.
  return SubtractCoinRequest.Request(static_cast<int>(v));
}

int EventBroker::CallGetModifiedCoinRequest() { return GetCoinRequest.Request(); }

// ---------------------------------------------------------------- requests that report a missing answerer

int EventBroker::CallGetSpecialCar(Ulvren::SpecialCarType type) {
  // Request alone would also answer 0, which looks like a real count, so the missing answerer is
  // reported first. A list holding only destroyed owners counts as having none.
  if (!GetSpecialCar.HasSubscribers()) {
    Ulvren::DebuggingFunctions::SendAnalyticsInfo("Returned 0 for special car: " + Ulvren::EnumToText(type) +
                                                  " From the EventBroker");
    return 0;
  }
  return GetSpecialCar.Request(type);
}

bus::Compilation EventBroker::CallReturnLevelCompilation(int levelIndex) {
  if (!ReturnLevelCompilation.HasSubscribers()) {
    Ulvren::DebuggingFunctions::SendAnalyticsInfo(
        "Return Level Compilation returned `NONE` ==> no listner was found for this event");
    return bus::Compilation::None;
  }
  return ReturnLevelCompilation.Request(levelIndex);
}

int EventBroker::CallReturnOpenLevel() {
  if (!ReturnOpenLevel.HasSubscribers()) {
    Ulvren::DebuggingFunctions::SendAnalyticsInfo("Return open level returned `NONE` ==> no listner was found for this event");
    return 0;
  }
  return ReturnOpenLevel.Request();
}

bool EventBroker::CallIsSoundPlaying(const std::string& name) {
  if (!IsSoundPlaying.HasSubscribers()) {
    Ulvren::DebuggingFunctions::SendAnalyticsInfo("Returned is sound playing from broker with false");
    // False can mean not playing or nobody to ask; only the analytics line tells them apart.
    return false;
  }
  return IsSoundPlaying.Request(name);
}

int EventBroker::CallGetLevelLoseCount(int index) {
  if (!GetLevelLoseCount.HasSubscribers()) {
    engine::Log::Info("getlevellosecount is null");
    return 0;
  }
  return GetLevelLoseCount.Request(index);
}

int EventBroker::CallGetLevelLoseWithOutHelpCount(int index) {
  if (!GetLevelLoseWithHelpCount.HasSubscribers()) {
    engine::Log::Info("GetLevelLoseWithHelpCount is null");
    return 0;
  }
  return GetLevelLoseWithHelpCount.Request(index);
}

int EventBroker::CallReturnNextUnlockBossIndex(int levelIndex) {
  if (!ReturnNextUnlockBossIndex.HasSubscribers()) {
    engine::Log::Info("Returned next boss nlock from broker");
    return 0;
  }
  engine::Log::Info(fmt::format("index xheck zone in broker: {}", levelIndex));
  return ReturnNextUnlockBossIndex.Request(levelIndex);
}

// ---------------------------------------------------------------- raisers that change arguments or result

bool EventBroker::CallMoveCars(BoardDirection direction) { return MoveCars.Raise(direction); }

void EventBroker::CallCheckInfiniteEnergy() { CheckInfiniteEnergy.Raise(0); }

void EventBroker::CallMoveCounterTrail(engine::Vec3 position) { MoveCounterTrail.Raise(position.xy()); }

void EventBroker::CallMoveObjectAnimation(engine::Vec3 targetTrf, bus::Objective objective, int scale) {
  // The handlers take scale before objective, the reverse of this raiser's own parameters.
  MoveObjectAnimation.Raise(targetTrf, scale, objective);
}

// The handler that runs stays on the stack unless it unsubscribes, so a second press would run it
// again.
bool EventBroker::CallOnBackButtonPressed() { return OnBackButtonPressed.Press(); }
