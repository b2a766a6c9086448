#pragma once
// The start-up screen: takes the game from the start-up scene to the open main menu.
//
// When it is made it registers the run-long services. Just before its first frame it schedules
// the start of its loading animation, whose clip calls GotoScene. GotoScene tells a returning
// player ("PLAYER-STARTED-THE-GAME" saved) from a new one: a returning player renews the back-end
// tokens (or signs up), has missing save keys repaired and its menu tutorial and progress loaded;
// a new player signs up and is seeded (open level 0, 10 coins, 5 hearts, the four special cars
// locked, first boss level 14, the onboarding flags). Both then get the golden reserve seeded
// once, the notification permission asked once (Android 13 and later), the come-back reminders
// planned again, the loading bar filled, the menu scene loaded, the back end's configuration
// asked for and the first tab opened: the garage below open level 5, else the campaign map.
//
// What GotoScene saves (the seeding or the repairs, the golden reserve, the notification marks)
// is one change set of the save file: one write. Seeding sets its values (a coin balance, heart
// count or car count left by an earlier seeding is brought to the seeded value, never added to),
// with "PLAYER-STARTED-THE-GAME" in the same write, only when every seeded value was taken; until
// then every start seeds again. Purchases an earlier run left are settled after that write
// (IAPManager::OwnersLoaded), once every owner holds the player's data.
//
// The screen's object survives the change to the menu scene and destroys itself once the first
// tab has opened; the back-end client and the server clock it registers live on objects of their
// own.

#include "foundation/data/SharedEnums.h"
#include "foundation/services/IService.h"

#include "engine/animation/AnimationEventReceiver.h"
#include "engine/core/Handle.h"
#include "engine/ui/Image.h"
#include "engine/core/Object.h"
#include "engine/time/Routine.h"

#include <functional>
#include <memory>
#include <string>

class ServerConnection;
class TimeManager;

class StartGameLoadingScreen : public engine::AnimationEventReceiver {
 public:
  static constexpr int openLevelAtStart = 0;
  static constexpr int coinCountAtStart = 10;
  static constexpr int garageCurrencyCountAtStart = 0;
  static constexpr int energyAtStart = 5;
  static constexpr int jokerAtStart = -1;
  static constexpr int clownAtStart = -1;
  static constexpr int policeAtStart = -1;
  static constexpr int towTruckAtStart = -1;
  static constexpr int firstBossToBeat = 14;
  static constexpr const char* signUpKey = "signed";
  static constexpr const char* playerStartedKey = "PLAYER-STARTED-THE-GAME";
  static constexpr const char* askedForNotificationKey = "ASKED-FOR-NOTIFICATION";
  static constexpr const char* menuTutorialKey = "MenuTutorial";
  // The animator trigger that starts the loading animation, and the clip event that ends it.
  static constexpr const char* loadingTrigger = "Loading";
  static constexpr const char* gotoSceneEvent = "GotoScene";

  // ---- set by the scene that carries it
  engine::Handle<ServerConnection> serverConnection;
  engine::Handle<TimeManager> timeManager;
  std::string MenuScene = "MainMenu";
  std::string GameScene = "Game";
  engine::Handle<engine::Image> loadingBar;
  engine::ObjectHandle canvasLoadingScreen;

  // Makes the purchase service of a build whose store is Bazaar or Myket (the store's handler and
  // the purchase manager). By default IAPManager::ForMarket; tests install their own, and an
  // empty factory puts the default back.
  using PurchaseServiceFactory = std::function<std::shared_ptr<IService>(Ulvren::Market market)>;
  static void SetPurchaseServiceFactory(PurchaseServiceFactory factory);

  // Registers the run-long services, in their fixed order.
  void InitializeServices();
  // Starts the loading animation.
  void StartGame();
  // Seeds or restores the player and starts the way to the menu; runs once.
  void GotoScene();
  // Seeds the golden reserve of a player who has none: 3 base coins per opened level.
  void OldPlayerGoldenReserve();
  // Asks once per installation; only Android 13 and later get the question.
  void AskForNotificationPermission();
  // Fills the bar and loads the level scene at level 0 (nothing calls it).
  void LoadGame();

 protected:
  void Awake() override;
  void Start() override;

 private:
  void SeedNewPlayer();
  void RestoreReturningPlayer();
  bool SeedCoins();
  bool SeedHearts();
  bool SeedSpecialCar(Ulvren::SpecialCarType type, int count);
  static void TrackBoth(const std::string& event);

  engine::Routine FillLoadingBar();
  engine::Routine LoadMenu();
  engine::Routine RequestNotificationPermission();
  void WaitForAframe(std::function<void()> action);
  void OnMenuLoaded();
  void DestroySelf();

  static inline PurchaseServiceFactory purchaseServiceFactory_;
  bool gotoSceneRan_ = false;
};
