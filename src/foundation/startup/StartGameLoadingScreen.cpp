/*
 * Carries the game from its first scene to the open menu as a chain of delayed steps. Awake fills
 * the service registry, Start schedules StartGame, and the loading clip's event, or StartGame
 * itself when there is no animation, enters GotoScene. That restores or seeds the player inside
 * one save batch and starts LoadMenu, whose completion callback opens the first tab and then
 * destroys the screen. The order matters: the later steps look services up in the registry and
 * read the progress that restoring or seeding has put in place.
 */
#include "foundation/startup/StartGameLoadingScreen.h"

#include "foundation/currency/GoldenReserveManager.h"
#include "foundation/data_managers/DataManager.h"
#include "foundation/events/EventBroker.h"
#include "foundation/loading/LoadingScreenManager.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"
#include "foundation/time/TimeManager.h"
#include "lucky_bonus/LuckyBonusManager.h"
#include "menu/StatManager.h"
#include "menu/WinStreakManager.h"
#include "online/AnalyticsEventManager.h"
#include "online/AndroidVersionManager.h"
#include "online/IAPManager.h"
#include "online/NotificationManager.h"
#include "online/OnlinePlatform.h"
#include "online/ServerConnection.h"

#include "engine/animation/Animator.h"
#include "engine/device/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/Storage.h"

#include <fmt/format.h>

#include <utility>
#include <vector>

using Ulvren::SpecialCarType;

namespace {

constexpr int kGoldenReserveLowerLimit = 60;
constexpr int kGoldenReserveUpperLimit = 90;
// Below this open level the first tab is the garage.
constexpr int kCampaignMapFromOpenLevel = 5;

engine::SaveFile& Save() { return engine::Storage::Save(); }

}  // namespace

// The factory is static and read when InitializeServices runs, so it has to be installed before
// the screen awakes.
void StartGameLoadingScreen::SetPurchaseServiceFactory(PurchaseServiceFactory factory) {
  purchaseServiceFactory_ = std::move(factory);
}

// ---------------------------------------------------------------- lifecycle

void StartGameLoadingScreen::Awake() {
  engine().DontDestroyOnLoad(gameObject());
  // Registered before StartGame can set the trigger, so the clip's event finds its handler.
  RegisterAnimationEvent(gotoSceneEvent, [this] { GotoScene(); });
  InitializeServices();
}

void StartGameLoadingScreen::Start() {
  engine::Application::SetTargetFrameRate(60);
  if (engine::Object* overlay = canvasLoadingScreen.Get()) {
    overlay->SetActive(true);
    overlay->SetActive(false);
  }
  Invoke("StartGame", 0.1f, [this] { StartGame(); });
}

void StartGameLoadingScreen::InitializeServices() {
  // Has to come first, since registering without a registry throws. If a registry already exists,
  // its services stay and lookups keep answering those earlier ones.
  ServiceLocator::Init();
  ServiceLocator::Register(std::make_shared<NotificationManager>());
  ServiceLocator::Register(std::make_shared<AndroidVersionManager>());
  ServiceLocator::Register(std::make_shared<GoldenReserveManager>(kGoldenReserveLowerLimit, kGoldenReserveUpperLimit));
  // The registry does not own this component or the clock below; it only refers to them. A missing
  // one is logged and start-up goes on without it.
  if (ServerConnection* server = serverConnection.Get()) ServiceLocator::Register(*server);
  else engine::Log::Error("StartGameLoadingScreen: no back-end client to register");
  if (TimeManager* clock = timeManager.Get()) ServiceLocator::Register(*clock);
  else engine::Log::Error("StartGameLoadingScreen: no server clock to register");
  ServiceLocator::Register(std::make_shared<StatManager>());
  ServiceLocator::Register(std::make_shared<WinStreakManager>());  // finds StatManager
  ServiceLocator::Register(std::make_shared<LuckyBonusManager>());

  // The purchase service comes last because only it depends on the scene flow. Returning early
  // from here on leaves all the services above registered.
  GameSceneManager* scene = GameSceneManager::Instance();
  if (scene == nullptr) {
    engine::Log::Error("StartGameLoadingScreen: no scene flow to read the build's store from; no purchase service");
    return;
  }
  const Ulvren::Market market = scene->gameData.market;
  if (market != Ulvren::Market::Bazaar && market != Ulvren::Market::Myket) return;
  const PurchaseServiceFactory make = purchaseServiceFactory_ ? purchaseServiceFactory_ : &IAPManager::ForMarket;
  // The factory may answer null. Nothing is registered then, and GotoScene, which looks the
  // purchase manager up with TryFind, skips it without an error in the log.
  if (std::shared_ptr<IService> purchases = make(market)) ServiceLocator::Register(std::move(purchases));
}

void StartGameLoadingScreen::StartGame() {
  engine::Animator* animator = GetComponent<engine::Animator>();
  // The parameter is tested first because GotoScene is otherwise reached only through the clip's
  // event; without a clip to play, the game would stay on this screen.
  if (animator != nullptr && animator->HasParameter(loadingTrigger)) {
    animator->SetTrigger(loadingTrigger);
    return;
  }
  engine::Log::Warning("StartGameLoadingScreen: no loading animation; going on at once");
  GotoScene();
}

// ---------------------------------------------------------------- GotoScene

void StartGameLoadingScreen::GotoScene() {
  // A clip event can fire again, for instance when its clip repeats. The flag is set before any
  // work, so a second call cannot seed again or start a second menu load.
  if (gotoSceneRan_) return;
  gotoSceneRan_ = true;

  {
    // What start-up saves here (the seeding or the repairs, the golden reserve, the notification
    // marks) is one write.
    engine::SaveFile::Batch startup(Save());
    // Read before either branch, because SeedNewPlayer writes this very key. The kept answer also
    // picks the right message if the commit fails.
    const bool returning = Save().HasKey(playerStartedKey);
    if (returning) RestoreReturningPlayer();
    else SeedNewPlayer();

    // While the bar still has room to fill, this routine waits between its steps, so the rest of
    // this function runs before the menu scene is requested.
    StartRoutine([this] { return LoadMenu(); });
    // Needs the player's open level, so it has to follow the restoring or seeding above.
    OldPlayerGoldenReserve();
    if (!Save().HasKey(askedForNotificationKey)) AskForNotificationPermission();
    if (NotificationManager* notifications = ServiceLocator::FindOrLog<NotificationManager>()) {
      notifications->CheckDayThreeNotification();
      notifications->CheckDaySevenNotification();
    }
    // A failed commit is only logged; the menu still loads and the player goes on with the values
    // in memory.
    if (!startup.Commit()) {
      if (returning) engine::Log::Error("start-up: the repairs of the player's data could not be saved");
      else engine::Log::Info("start-up: the new player's data could not all be saved (the save file); the next start seeds it again");
    }
  }
  // Every owner holds the player's data now: purchases an earlier run left are paid into it.
  if (ServiceLocator::IsInited())
    if (IAPManager* purchases = ServiceLocator::TryFind<IAPManager>()) purchases->OwnersLoaded();
}

// Sends one event to both the general and the regional channel. Without a hub the event is dropped
// with a warning, so start-up does not depend on analytics.
void StartGameLoadingScreen::TrackBoth(const std::string& event) {
  AnalyticsEventManager* analytics = AnalyticsEventManager::Instance();
  if (analytics == nullptr) {
    engine::Log::Warning("StartGameLoadingScreen: no analytics hub; \"{}\" is not sent", event);
    return;
  }
  analytics->TrackEvent(event);
  analytics->TrackRegionalEvent(event);
}

void StartGameLoadingScreen::RestoreReturningPlayer() {
  if (ServerConnection* server = serverConnection.Get()) {
    // Having started the game before does not prove a finished sign-up, so a returning player
    // without this key signs up now instead of renewing tokens.
    if (Save().HasKey(signUpKey)) server->RefreshAccessToken();
    else server->DoSignUp();
  }
  DataManager* data = DataManager::Find("StartGameLoadingScreen");
  // Repairs come before the reads below, so the tutorial data and the progress are loaded from
  // completed save data.
  if (data != nullptr) data->CheckGameData();
  TrackBoth("app_open");
  if (GameSceneManager* scene = GameSceneManager::Instance()) {
    // Cleared even when no data manager is found or the load fails, so entries from before cannot
    // pass for this player's.
    scene->menuTutorialData.clear();
    if (data != nullptr) {
      auto loaded = data->LoadMenuTutorialDataWithID(menuTutorialKey);
      if (loaded.success) scene->menuTutorialData = std::move(loaded.value);
    }
  }
  EventBroker::CallLoadLevelData();
}

// Brings the balance to exactly coinCountAtStart. With 10 coins left over, 0 is saved, the owner
// reads it back and 10 are added, giving 10 and not 20. A failed reset returns false before
// anything is credited.
bool StartGameLoadingScreen::SeedCoins() {
  if (EventBroker::CallGetCoinRequest() != 0) {
    // What an earlier seeding that did not finish left is taken back first, so that the seed is
    // set, not added again. The owner reads the balance anew before the seed is credited.
    DataManager* data = DataManager::Find("StartGameLoadingScreen");
    if (data == nullptr) return false;
    const std::string coin = Ulvren::EnumToText(Ulvren::ICurrencyActions::CurrencyTypes::Coin);
    if (!data->SaveCurrencyWithID(0, coin).success) return false;
    EventBroker::CallGetCoinRequest();
  }
  return EventBroker::CallAddCoinRequest(coinCountAtStart).success;
}

// Adds only what is missing: 3 hearts get 2 more, while 5 or more count as seeded and are left
// alone.
bool StartGameLoadingScreen::SeedHearts() {
  const int hearts = EventBroker::CallGetEnergyRequest();
  if (hearts >= energyAtStart) return true;
  return EventBroker::CallAddEnergyRequest(energyAtStart - hearts).success;
}

// Adds the signed difference, so a count can also go down: from 2 to the locked value of -1 it
// adds -3. Success is judged by reading the count again, not by the result of the add.
bool StartGameLoadingScreen::SeedSpecialCar(SpecialCarType type, int count) {
  const int now = EventBroker::CallGetSpecialCar(type);
  if (now != count) EventBroker::CallAddSpecialCar(count - now, type);
  return EventBroker::CallGetSpecialCar(type) == count;
}

void StartGameLoadingScreen::SeedNewPlayer() {
  if (ServerConnection* server = serverConnection.Get()) server->DoSignUp();

  // Every seeded value in one change set: one write, all of it or nothing.
  engine::SaveFile::Batch seeding(Save());
  // Names of the values that were not taken. Most steps run even after an earlier one failed, so
  // the log can list several failures; the list must be empty for the player to count as started.
  std::vector<std::string> failed;
  auto check = [&failed](bool saved, const std::string& what) {
    if (!saved) failed.push_back(what);
  };

  EventBroker::CallSetOpenLevelAtIndex(openLevelAtStart);
  check(SeedCoins(), "coins");
  check(SeedHearts(), "hearts");
  EventBroker::CallAddGarageCurrencyRequest(garageCurrencyCountAtStart);  // 0: nothing is stored
  check(SeedSpecialCar(SpecialCarType::Joker, jokerAtStart), "Joker");
  check(SeedSpecialCar(SpecialCarType::Clown, clownAtStart), "Clown");
  check(SeedSpecialCar(SpecialCarType::Police, policeAtStart), "Police");
  check(SeedSpecialCar(SpecialCarType::TowTruck, towTruckAtStart), "TowTruck");

  AnalyticsEventManager* analytics = AnalyticsEventManager::Instance();
  // Without an analytics hub the code is 0 and the key becomes "LastVersion0".
  const int versionCode = analytics != nullptr ? analytics->bundleVersionCode : 0;
  const std::string versionKey = fmt::format("LastVersion{}", versionCode);
  check(Save().SetBool(versionKey, true), versionKey);

  // No result is used here or where the open level is set above; both are checked together by
  // reading them back.
  EventBroker::CallSetBossLevelToBeat(firstBossToBeat);
  // The progress record is saved whole: it holds both values only when it reached the disk.
  check(EventBroker::CallReturnOpenLevel() == openLevelAtStart &&
            EventBroker::CallReturnBossToBeatIndex() == firstBossToBeat,
        DataManager::gameProgressDataID);

  DataManager* data = DataManager::Find("StartGameLoadingScreen");
  GameSceneManager* scene = GameSceneManager::Instance();
  check(data != nullptr && scene != nullptr &&
            data->SaveMenuTutorialDataWithID(scene->menuTutorialData, menuTutorialKey).success,
        menuTutorialKey);

  TrackBoth("first_app_open");
  TrackBoth("tutorial_start");

  check(Save().SetBool("PLAYER-IS-UP-FOR-NEW-ONBOARDING", true), "PLAYER-IS-UP-FOR-NEW-ONBOARDING");
  // The onboarding flags: one failed write skips the rest.
  const bool flags = Save().SetBool("GarageUnlocked", false) && Save().SetBool("DialySpinUnlocked", false) &&
                     Save().SetString("DialySpinTime", "READY") && Save().SetBool("CURRENT-KEY-ANIMATED", true) &&
                     Save().SetString("ENERGY-INFINITE-TIME", "");
  check(flags, "onboarding flags");

  // The player counts as returning only once everything above is saved, in the same write.
  if (failed.empty()) check(Save().SetBool(playerStartedKey, true), playerStartedKey);
  // Commit is tried only when every check passed. If the hearts fail, for example,
  // playerStartedKey is not written and the batch is cancelled, so the next start finds no key and
  // comes back to this function.
  if (failed.empty() && !seeding.Commit()) failed.push_back("the save file");
  if (!failed.empty()) {
    seeding.Cancel();
    std::string list;
    for (const std::string& what : failed) list += (list.empty() ? "" : ", ") + what;
    engine::Log::Info("start-up: the new player's data could not all be saved ({}); the next start seeds it again", list);
  }
}

// ---------------------------------------------------------------- the common steps

void StartGameLoadingScreen::OldPlayerGoldenReserve() {
  // The presence of the key decides, not its value, so a reserve that stands at 0 is not seeded
  // again.
  if (Save().HasKey(GoldenReserveManager::s_goldenReserveValue)) return;
  if (!Save().SetInt(GoldenReserveManager::s_goldenReserveValue, 0))
    engine::Log::Info("start-up: the golden reserve could not be saved");
  // A player at open level 12 is credited 36 coins; one just seeded at level 0 gets 0, yet the key
  // saved above still marks the reserve as seeded.
  const int openLevel = EventBroker::CallReturnOpenLevel();
  if (GoldenReserveManager* reserve = ServiceLocator::FindOrLog<GoldenReserveManager>()) reserve->AddCoin(openLevel * 3);
}

void StartGameLoadingScreen::AskForNotificationPermission() {
  AndroidVersionManager* version = ServiceLocator::FindOrLog<AndroidVersionManager>();
  if (version != nullptr && version->AsksNotificationPermission()) StartRoutine([this] { return RequestNotificationPermission(); });
  // Saved when the question is put, not when it is answered, and also on versions that do not ask.
  // A failed write leaves the key absent, so the next start comes here again.
  if (!Save().SetBool(askedForNotificationKey, true))
    engine::Log::Info("start-up: \"{}\" could not be saved; the question may come again", askedForNotificationKey);
}

engine::Routine StartGameLoadingScreen::RequestNotificationPermission() {
  // The routine holds its own share of the platform, which keeps it alive through the frames spent
  // waiting for the answer.
  std::shared_ptr<OnlinePlatform> platform = OnlinePlatform::Current();
  if (!platform || !platform->notifications) {
    engine::Log::Info("start-up: no notification service to ask for the permission");
    co_return;
  }
  // Shared with the callback because the answer may arrive after this routine has ended with its
  // screen; a reference to a local would dangle then. Either answer ends the wait, as only its
  // arrival is recorded.
  auto answered = std::make_shared<bool>(false);
  platform->notifications->RequestPermission([answered](engine::NotificationPermission) { *answered = true; });
  while (!*answered) co_await engine::NextFrame();
}

engine::Routine StartGameLoadingScreen::FillLoadingBar() {
  while (true) {
    // Looked up anew in each round, since the image can vanish during a wait. A missing bar ends
    // the routine at once, so the caller goes on to load its scene.
    engine::Image* bar = loadingBar.Get();
    if (bar == nullptr || bar->fillAmount() >= 1.0f) co_return;
    // Each step adds one hundredth after which a random pause follows. An empty bar takes about
    // 100 steps, so the pauses add up to somewhere between 1 and 5 seconds, about 3 on average,
    // plus the rounding to whole frames.
    const float wait = engine::Random::Global().Range(0.01f, 0.05f);
    bar->SetFillAmount(bar->fillAmount() + 0.01f);
    co_await engine::WaitForSeconds(wait);
  }
}

engine::Routine StartGameLoadingScreen::LoadMenu() {
  co_await FillLoadingBar();
  // Tested before loading, so a wrong scene name ends in a clear log line and the screen stays up.
  if (!engine().HasScene(MenuScene)) {
    engine::Log::Error("StartGameLoadingScreen: the menu scene '{}' is not in the build", MenuScene);
    co_return;
  }
  // The callback holds a handle rather than this, because the load can finish after the screen has
  // been destroyed; it then does nothing.
  engine().LoadSceneAsync(MenuScene)->OnCompleted([self = engine::MakeHandle(this)] {
    if (StartGameLoadingScreen* screen = self.Get()) screen->OnMenuLoaded();
  });
}

void StartGameLoadingScreen::OnMenuLoaded() {
  if (ServerConnection* server = serverConnection.Get()) server->GetConfiguration();
  if (GameSceneManager* scene = GameSceneManager::Instance()) scene->LoadMenuCompleted(scene->currentOpenLevel);
  if (engine::Object* overlay = canvasLoadingScreen.Get()) overlay->SetActive(true);
  if (LoadingScreenManager* loading = LoadingScreenManager::instance()) loading->HideLoading();
  const int openLevel = EventBroker::CallReturnOpenLevel();
  // A newly seeded player at level 0 gets the garage; level 4 still does, and level 5 is the first
  // to get the map.
  const Ulvren::Tabs tab = openLevel < kCampaignMapFromOpenLevel ? Ulvren::Tabs::Garage : Ulvren::Tabs::CampaignMap;
  engine::Log::Info("start-up: the menu is loaded; opening the {} tab", Ulvren::EnumToText(tab));
  // The screen goes away only from this callback, so it remains until the tab reports that it is
  // open. The handle covers a screen destroyed sooner by other means.
  EventBroker::CallOnOpenTab(tab, [self = engine::MakeHandle(this)] {
    if (StartGameLoadingScreen* screen = self.Get()) screen->DestroySelf();
  }, false);
}

// Destroys the whole object, not just this component, because Awake made the object outlive scene
// changes and no scene change will remove it.
void StartGameLoadingScreen::DestroySelf() { engine().Destroy(&gameObject()); }

void StartGameLoadingScreen::WaitForAframe(std::function<void()> action) {
  // The action lives in the lambda and not in the coroutine's own frame, so StartRoutine has to
  // keep the lambda alive until the routine ends.
  StartRoutine([action = std::move(action)]() -> engine::Routine {
    co_await engine::NextFrame();
    if (action) action();
  });
}

void StartGameLoadingScreen::LoadGame() {
  StartRoutine([this]() -> engine::Routine {
    co_await FillLoadingBar();
    // Set before the scene is requested, so the target level is already 0 when the level scene
    // loads.
    EventBroker::CallOnSetTargetLevel(0);
    if (!engine().HasScene(GameScene)) {
      engine::Log::Error("StartGameLoadingScreen: the level scene '{}' is not in the build", GameScene);
      co_return;
    }
    engine().LoadSceneAsync(GameScene)->OnCompleted([self = engine::MakeHandle(this)] {
      StartGameLoadingScreen* screen = self.Get();
      if (screen == nullptr) return;
      GameSceneManager* scene = GameSceneManager::Instance();
      if (scene != nullptr) scene->showShopSpecialItem = false;
      if (engine::Object* overlay = screen->canvasLoadingScreen.Get()) overlay->SetActive(true);
      if (LoadingScreenManager* loading = LoadingScreenManager::instance()) loading->HideLoading();
      if (scene != nullptr) scene->SendLevelLoadAnalytics();
      // The screen is destroyed one frame after the load callback, not inside it. The handle is
      // copied into the action and checked again, since the screen may be gone by that frame.
      screen->WaitForAframe([self] {
        if (StartGameLoadingScreen* s = self.Get()) s->DestroySelf();
      });
    });
  });
}
