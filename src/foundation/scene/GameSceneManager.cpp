/*
 * Drives the moves between the menu and the level scenes. The public operations refuse to act
 * while a load runs, check or spend hearts, and hand StartLoad a completion step that runs once
 * the new scene is there. Returns to the menu go through RefreshMenu, which raises the menu's
 * refresh events and then clears the current level, so whatever a completion step needs from the
 * won level must be taken beforehand. Awake also gives the event broker, the analytics and the
 * server connection small functions that look the manager up at call time. The rate-us throttle
 * keeps its last time in the save storage.
 */
#include "foundation/scene/GameSceneManager.h"

#include "menu/popups/Modal_NoInternet.h"

#include "foundation/events/EventBroker.h"
#include "foundation/loading/LoadingScreenManager.h"
#include "foundation/scene/RunningLevel.h"
#include "online/AnalyticsEventManager.h"
#include "online/ServerConnection.h"
#include "puzzle/level/LevelRecordLoader.h"

#include "engine/device/Application.h"
#include "engine/time/Clock.h"
#include "engine/scene/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics2D.h"
#include "engine/storage/Storage.h"

#include <algorithm>
#include <filesystem>
#include <utility>

engine::Handle<GameSceneManager> GameSceneManager::instance_;

namespace {

bool Contains(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

// The level numbers at which a menu feature opens: winning the level before one of them leaves
// the greeting to the menu's own rules.
bool IsFeatureUnlockLevel(int levelNumber) {
  // The argument is the won level's index plus one. Winning index 6 gives 7, which equals
  // garageUnlockLevel, so GoToNextLevel does not request the next level's popup.
  return levelNumber == GameSceneManager::dailyRewardUnlockLevel || levelNumber == GameSceneManager::garageUnlockLevel ||
         levelNumber == GameSceneManager::goldenReserveUnlockLevelIndex ||
         levelNumber == GameSceneManager::miniGameUnlock || levelNumber == GameSceneManager::winstreakUnlock;
}

}  // namespace

GameSceneManager* GameSceneManager::Instance() { return instance_.Get(); }

bool GameSceneManager::MenuIsActive() {
  GameSceneManager* manager = Instance();
  // activeScene changes in the steps that follow a finished load, so while the menu is still
  // loading this answers for the scene being left.
  return manager != nullptr && manager->activeScene == Scenes::menu;
}

// ---------------------------------------------------------------- lifecycle

void GameSceneManager::Awake() {
  lastLevelIndex = static_cast<int>(levelSettings.size());
  engine::Application::SetTargetFrameRate(60);
  // A second manager removes only its own component and returns before subscribing or registering
  // anything, so the first one's wiring stays in place.
  if (instance_.IsValid()) {
    engine().Destroy(this);
    return;
  }
  instance_ = engine::MakeHandle(this);
  engine().DontDestroyOnLoad(gameObject());
  EventBroker::OnSetTargetLevel.Subscribe(this, &GameSceneManager::SetTargetLevel);

  // It captures nothing and looks the manager up on each call. The receivers can therefore keep it
  // for longer than the manager lives and get nullptr afterwards, not a dangling pointer.
  auto configuration = []() -> const GameData* {
    GameSceneManager* manager = Instance();
    return manager != nullptr ? &manager->gameData : nullptr;
  };
  EventBroker::SetGameDataSource(configuration);
  AnalyticsEventManager::SetGameDataSource(configuration);
  ServerConnection::SceneFlow flow;
  flow.menuIsActive = [] { return MenuIsActive(); };
  // With no manager the answer is true, the same as the flag's initial value.
  flow.getShop = [] {
    GameSceneManager* manager = Instance();
    return manager == nullptr || manager->getShop;
  };
  flow.setGetShop = [](bool value) {
    if (GameSceneManager* manager = Instance()) manager->getShop = value;
  };
  flow.gameData = configuration;
  flow.showNoInternet = [](const std::string& message, float seconds) { Modal_NoInternet::Show(message, seconds); };
  ServerConnection::SetSceneFlow(std::move(flow));
}

void GameSceneManager::Start() { engine::Physics2D::reuseCollisionCallbacks = reuseCollisionCallbacks; }

void GameSceneManager::OnDestroy() {
  // A duplicate removed in Awake also ends up here. It never subscribed, and resetting the handle
  // would cut off the live manager, so it leaves both alone.
  if (instance_.Get() != this) return;
  EventBroker::OnSetTargetLevel.Unsubscribe(this, &GameSceneManager::SetTargetLevel);
  instance_.Reset();
}

// ---------------------------------------------------------------- content

std::vector<std::shared_ptr<LevelsType>> GameSceneManager::ReadLevelRecords(size_t levelCount) {
  std::vector<std::shared_ptr<LevelsType>> records(levelCount);
  std::vector<int> missing;
  for (size_t i = 0; i < levelCount; ++i) {
    const int index = static_cast<int>(i);
    auto path = engine::Content::PathOf(LevelRecordLoader::FileNameOf(index));
    std::error_code ec;
    // The error code overload keeps a file system failure from throwing; such a file counts as
    // missing.
    if (!path || !std::filesystem::exists(*path, ec)) {
      missing.push_back(index);
      continue;
    }
    // Records are stored by index and not appended, so a gap shifts nothing: with three levels and
    // no file for index 1, entries 0 and 2 keep their places and entry 1 stays null.
    records[i] = LevelRecordLoader::LoadLevel(index).record;
  }
  if (!missing.empty()) {
    std::string list;
    for (int index : missing) list += (list.empty() ? "" : ", ") + std::to_string(index);
    engine::Log::Warning("level records: no record file for {} of {} levels (level indices {})", missing.size(),
                         levelCount, list);
  }
  return records;
}

// ---------------------------------------------------------------- helpers

bool GameSceneManager::RefuseWhileLoading(const char* what) const {
  if (!loading_) return false;
  engine::Log::Warning("GameSceneManager: a scene is still loading; {} is ignored", what);
  return true;
}

bool GameSceneManager::SceneInBuild(const std::string& scene) {
  if (engine().HasScene(scene)) return true;
  engine::Log::Error("GameSceneManager: the scene '{}' is not in the build; nothing loads", scene);
  return false;
}

// Every scene load of this class passes through here. A scene that is not in the build returns
// false before loading_ is set, so later requests are not blocked by a load that never began.
bool GameSceneManager::StartLoad(const std::string& scene, std::function<void()> onLoaded) {
  if (!SceneInBuild(scene)) return false;
  loading_ = true;
  auto op = engine().LoadSceneAsync(scene);
  // The load can outlive the manager. The handle is tested before onLoaded runs, because the
  // callers' steps capture the raw this pointer.
  op->OnCompleted([self = engine::MakeHandle(this), onLoaded = std::move(onLoaded)] {
    GameSceneManager* manager = self.Get();
    if (manager == nullptr) return;
    // Cleared before onLoaded, so that the completion step may itself start another load without
    // being refused.
    manager->loading_ = false;
    if (onLoaded) onLoaded();
  });
  return true;
}

void GameSceneManager::ShowLoading() {
  // A missing loading screen is no error: the scene change goes on without a picture.
  if (LoadingScreenManager* loading = LoadingScreenManager::instance()) loading->ShowLoading(Ulvren::LoadingScreenType::InGame);
}

void GameSceneManager::HideLoading() {
  if (LoadingScreenManager* loading = LoadingScreenManager::instance()) loading->HideLoading();
}

std::string GameSceneManager::LevelNumberText(int levelNumber) {
  return levelNumber < 10 ? fmt::format("{:02}", levelNumber) : std::to_string(levelNumber);
}

void GameSceneManager::SendLevelLoadAnalytics() const {
  // Indices count from 0 and level numbers from 1. With currentLevel 4 the event is
  // "load_match_05", while the progression start receives the plain number 5.
  const int levelNumber = currentLevel + 1;
  const std::string digits = LevelNumberText(levelNumber);
  engine::Log::Info("Corrected index for Analytics: load_match_" + digits);
  AnalyticsEventManager* analytics = AnalyticsEventManager::Instance();
  if (analytics == nullptr) {
    engine::Log::Warning("GameSceneManager: no analytics hub; the load of level {} is not reported", levelNumber);
    return;
  }
  analytics->TrackEvent("load_match_" + digits);
  analytics->SendProgressionStart(levelNumber);
}

// Scroll target and zone level are separate because a win scrolls to the next level but checks the
// zone of the won one. Both arrive by value, so callers may pass currentLevel although it is reset
// below.
void GameSceneManager::RefreshMenu(int scrollTarget, int zoneLevel) {
  activeScene = Scenes::menu;
  EventBroker::CallPlaySound("menu");
  EventBroker::CallDisplayCoin();
  EventBroker::CallDisplayGarageCurrency();
  EventBroker::CallDisplayEnergy();
  EventBroker::CallCheckCampaignButtons();
  EventBroker::CallGetButtonRectAtIndex(scrollTarget);
  EventBroker::CallCheckUnlockZone(zoneLevel);
  // Cleared last. After this GoToNextLevel finds no won level until SetTargetLevel runs again.
  currentLevelData.reset();
  currentLevel = 0;
}

// ---------------------------------------------------------------- operations

void GameSceneManager::SetTargetLevel(int targetLevel) {
  currentLevel = targetLevel;
  currentLevelData = EventBroker::CallReturnLevelDataAtIndex(targetLevel);
}

void GameSceneManager::LoadGameSceneAt(int movesReward) {
  if (RefuseWhileLoading("the level start")) return;
  // The heart is only checked here, before any sound stops or the loading screen appears, so a
  // refusal leaves the menu as it was.
  if (EventBroker::CallGetEnergyRequest() < 1) {
    EventBroker::CallShowOutOFEnergyPanel();
    return;
  }
  SendLevelLoadAnalytics();
  ShowLoading();
  for (const char* music : {"menu", "CITY-BACKGROUND", "GARAGE-BACKGROUND", "GARAGE-MUSIC"}) EventBroker::CallStopSound(music);
  // The reward is set once the level scene is there, and also when it is 0; RestartLevel passes on
  // only a positive one.
  StartLoad(gameScene, [this, movesReward] {
    RunningLevel::SetAddedMoves(movesReward);
    activeScene = Scenes::Game;
    EventBroker::CallPlaySound("game");
  });
}

void GameSceneManager::LoadMenuScene(int mapScrollTo, std::function<void()> onComplete) {
  if (RefuseWhileLoading("the return to the menu")) return;
  EventBroker::CallStopSound("game");
  StartLoad(menuScene, [this, mapScrollTo, onComplete = std::move(onComplete)] {
    // currentLevel is read when the load completes, just before RefreshMenu resets it.
    RefreshMenu(mapScrollTo, currentLevel);
    if (onComplete) onComplete();
    else HideLoading();
  });
}

void GameSceneManager::LoadMenuCompleted(int mapScrollTo) {
  // Start-up has no level being played, so the zone check uses the player's open level in place of
  // currentLevel.
  RefreshMenu(mapScrollTo, currentOpenLevel);
  HideLoading();
}

void GameSceneManager::RestartLevel(int movesReward) {
  if (RefuseWhileLoading("the restart")) return;
  // The heart pays for a restart that happens: a load that cannot start costs nothing.
  if (!SceneInBuild(gameScene)) return;
  Ulvren::CurrencyRespone spent = EventBroker::CallSubtractEnergyRequest();
  if (spent.success) {
    // Read before the load and put back after it, so a level restarted after its first move still
    // counts that move as done, and the event is raised again.
    const bool firstMoveDone = RunningLevel::FirstMoveDone();
    ShowLoading();
    StartLoad(gameScene, [this, firstMoveDone, movesReward] {
      SendLevelLoadAnalytics();
      if (movesReward > 0) RunningLevel::SetAddedMoves(movesReward);
      if (firstMoveDone) {
        EventBroker::CallonFirstMoveDone();
        RunningLevel::SetFirstMoveDone(true);
      }
    });
    return;
  }
  ShowLoading();
  // A callback replaces LoadMenuScene's own hiding of the loading screen, so this one must call
  // HideLoading itself. It does so last, after the panel and the map tab are up.
  LoadMenuScene(currentLevel, [] {
    EventBroker::CallShowOutOFEnergyPanel();
    EventBroker::CallOnOpenTab(Ulvren::Tabs::CampaignMap, nullptr, false);
    HideLoading();
  });
}

void GameSceneManager::GoToNextLevel(std::function<void()> onCompelete) {
  if (RefuseWhileLoading("the way to the next level")) return;
  if (!currentLevelData) {
    // No won level to go on from: back to the menu at the current level, without a greeting.
    engine::Log::Warning("GameSceneManager: no level data for level {}; back to the menu without a greeting", currentLevel);
    LoadMenuScene(currentLevel, std::move(onCompelete));
    return;
  }
  const int won = currentLevelData->levelIndex;
  const int next = won + 1;
  // With 100 records the last index is 99. Winning it leaves no next level, so the menu opens at
  // 99 without a greeting.
  if (won >= lastLevelIndex - 1) {
    LoadMenuScene(lastLevelIndex - 1, std::move(onCompelete));
    return;
  }
  // Copied now, like next, because RefreshMenu has cleared currentLevelData by the time the
  // greeting is chosen.
  const bool hasUnlockEvent = currentLevelData->hasUnlockEvent;
  EventBroker::CallStopSound("game");
  StartLoad(menuScene, [this, next, hasUnlockEvent, onCompelete = std::move(onCompelete)] {
    // Kept before RefreshMenu sets currentLevel to 0. After winning index 6 the map scrolls to 7
    // and the zone check gets 6.
    const int level = currentLevel;
    RefreshMenu(level + 1, level);
    engine::Log::Info("{}", level);
    // The list test must come first: checkIfCanShowRateUs stores the current time whenever it
    // answers true, so calling it at other levels would use up the day's chance.
    const bool rate = Contains(showRateUsAt, next) && checkIfCanShowRateUs() &&
                      !engine::Storage::Save().HasKey(playerRatedKey);
    // The open level equals next only while the won level was the newest one, so replaying an
    // older level raises no offer.
    const bool offer = Contains(showSpecialOfferAt, next) && EventBroker::CallReturnOpenLevel() == next;
    engine::Log::Info("lastData.levelIndex + 1=" + std::to_string(next));
    // The popup needs all four conditions clear. Otherwise rate-us goes before the offer, and an
    // unlock event or feature level alone gets no greeting here.
    if (!hasUnlockEvent && !IsFeatureUnlockLevel(next) && !rate && !offer) {
      EventBroker::CallRequestLevelData(next);
      engine::Log::Info("level didnt have unlock event and isnt the garage unlock level and shouldnt show rate us panel");
      if (currentOpenLevel != 3) EventBroker::CallPlaySound("BANNER-GAME-NEXTLEVEL");
    } else if (rate) {
      EventBroker::CallOnShowRateUsPanel();
    } else if (offer) {
      showSpecialOffer = true;
    }
    if (onCompelete) onCompelete();
    // Hidden even when a callback ran, unlike in LoadMenuScene.
    HideLoading();
  });
}

bool GameSceneManager::checkIfCanShowRateUs() {
  engine::DateTime last;
  if (GetLastRateTime(last)) {
    // Measured in elapsed time, not calendar days: 12 hours give 43200 / 86400 = 0.5 and refuse,
    // 24 hours give 1.0 and pass. A missing or unreadable time skips the test.
    const double days = engine::Clock::Get().LocalNow().SecondsSince(last) / 86400.0;
    if (days < 1.0) return false;
  }
  SaveLastRateTime();
  return true;
}

bool GameSceneManager::GetLastRateTime(engine::DateTime& lastTime) const {
  lastTime = engine::DateTime();
  engine::SaveRead<std::string> text = engine::Storage::Save().GetString(rateUsTimeKey);
  if (!text.ok()) return false;
  std::optional<engine::DateTime> parsed = engine::DateTime::Parse(text.value);
  // lastTime is assigned only after a successful parse, so on failure the caller sees the zero
  // time set at the top.
  if (!parsed) return false;
  lastTime = *parsed;
  return true;
}

void GameSceneManager::SaveLastRateTime() {
  if (!engine::Storage::Save().SetDate(rateUsTimeKey, engine::Clock::Get().LocalNow()))
    engine::Log::Warning("GameSceneManager: the rate-us time could not be saved");
}

void GameSceneManager::QuitGame() { engine::Application::Quit(); }

void GameSceneManager::WaitForAframe(std::function<void()> action) {
  StartRoutine([action = std::move(action)]() -> engine::Routine {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    co_await engine::WaitForEndOfFrame();
    if (action) action();
  });
}
