#pragma once
// The event bus: nearly all components talk to each other through it.
//
// Every member is a list of handlers of one fixed signature, and each has a static raiser named
// Call followed by the member's name (CallPlaySound raises PlaySound), unless the member tables
// name another. Components subscribe one of their operations when they are created or enabled
// and unsubscribe the same operation when they are destroyed or disabled:
//
//   void CoinCounter::OnEnable()  { EventBroker::DisplayCoin.Subscribe(this, &CoinCounter::Redraw); }
//   void CoinCounter::OnDisable() { EventBroker::DisplayCoin.Unsubscribe(this, &CoinCounter::Redraw); }
//   ...
//   EventBroker::CallDisplayCoin();
//
// A raise runs, oldest first, every handler subscribed when it began: one subscribed meanwhile
// first runs on the next raise, one unsubscribed meanwhile still runs in this one. A handler
// whose scene object has been destroyed is skipped. A notice has no result. A request has one
// answerer, the owner of the data; its raiser returns the answer, or the default of the result
// type when nobody answers (0, false, none, a CurrencyRespone with success false, balance 0 and
// no report). The bus catches nothing: a handler that throws stops the raise there.
//
// The members are listed by subject in the EventBrokerMembers_*.inc tables; the raisers that do
// more than raise are written out below them.

#include "foundation/events/BackButtonStack.h"
#include "foundation/events/BusEvent.h"
#include "foundation/events/EventBrokerTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct GameData;

class EventBroker {
 public:
  EventBroker() = delete;

  // The handler type of the back-button stack: no arguments, no result.
  using backPressed = bus::BusHandler<void()>;
  // The back-button stack itself; OnBackButtonPressed pushes onto it and removes from it.
  static inline std::vector<backPressed> BackButtonPressed;

#define BUS_NOTICE(member, raiser, params, args) \
  static inline bus::Event<void params> member;  \
  static void raiser params { member.Raise args; }
#define BUS_REQUEST(member, raiser, result, params, args) \
  static inline bus::Event<result params> member;         \
  static result raiser params { return member.Request args; }
#define BUS_NOTICE_OWN_RAISER(member, params) static inline bus::Event<void params> member;
#define BUS_REQUEST_OWN_RAISER(member, result, params) static inline bus::Event<result params> member;
#define BUS_NOTICE_NO_RAISER(member, params) static inline bus::Event<void params> member;
#define BUS_FIELD(member, raiser, params, args)         \
  static inline bus::HandlerField<void params> member; \
  static void raiser params { member.Raise args; }
#define BUS_BACK_STACK(member) static inline bus::BackButtonStack member{&BackButtonPressed};

#include "foundation/events/EventBrokerMembers_PlayerData.inc"
#include "foundation/events/EventBrokerMembers_Menu.inc"
#include "foundation/events/EventBrokerMembers_LevelScreen.inc"
#include "foundation/events/EventBrokerMembers_Board.inc"

#include "foundation/events/EventBrokerMembersEnd.inc"

  // ---- raisers with rules of their own

  // Wrenches and hearts: an amount below 1 is refused with the default answer, nothing raised.
  static Ulvren::CurrencyRespone CallAddGarageCurrencyRequest(int amount);
  static Ulvren::CurrencyRespone CallSubtractGarageCurrencyRequest(int amount);
  static Ulvren::CurrencyRespone CallAddEnergyRequest(int amount);
  // Spends one heart; logs a marker line first.
  static Ulvren::CurrencyRespone CallSubtractEnergyRequest();

  // Coins: `amount` is in base coins. The add raiser multiplies it by the configuration's coin
  // modifier in double precision and raises the product truncated toward zero (the subtract
  // raiser in single precision). A product of 0
  // or less (or not a number) is refused with the default answer. Adding a product between 0 and
  // 1 raises 0; subtracting one is refused, so a price is never paid with nothing. Subtracting
  // always logs the product first.
  static Ulvren::CurrencyRespone CallAddCoinRequest(double amount);
  static Ulvren::CurrencyRespone CallSubtractCoinRequest(float amount);
  // The stored coin balance, unscaled, like CallGetCoinRequest.
  static int CallGetModifiedCoinRequest();

  // Requests that leave a trace when nobody answers.
  static int CallGetSpecialCar(Ulvren::SpecialCarType type);
  static bus::Compilation CallReturnLevelCompilation(int levelIndex);
  static int CallReturnOpenLevel();
  static bool CallIsSoundPlaying(const std::string& name);
  static int CallGetLevelLoseCount(int index);
  static int CallGetLevelLoseWithOutHelpCount(int index);
  static int CallReturnNextUnlockBossIndex(int levelIndex);

  // Raisers that change their arguments or result.
  // True when a car was subscribed when the raise began, even if every car left during it.
  static bool CallMoveCars(BoardDirection direction);
  static void CallCheckInfiniteEnergy();                  // raises with 0
  static void CallMoveCounterTrail(engine::Vec3 position);  // passes x and y
  static void CallMoveObjectAnimation(engine::Vec3 targetTrf, bus::Objective objective, int scale);
  // Runs the most recently pushed back-button handler; false when the stack is empty.
  static bool CallOnBackButtonPressed();

  // ---- set-up

  // Where the coin raisers read the coin modifier: the scene flow installs the configuration it
  // holds for the whole run.
  using GameDataSource = std::function<const GameData*()>;
  static void SetGameDataSource(GameDataSource source);

  // Empties every member, the back-button stack and the data source. For tests.
  static void ResetAllForTests();

 private:
  static std::optional<float> ScaledCoins(float amount);
};
