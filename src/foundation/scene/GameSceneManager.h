#pragma once
// The run-long manager of the scene flow: it holds the configuration and the level records for
// everybody, knows which level is being played, loads the menu and the level scenes, refreshes
// the menu after every return to it, decides what greets the player after a won level, and spends
// or checks hearts at level start and restart. It also carries a few per-run flags that the menu
// and the shop read and clear.
//
// Scene loads are asynchronous; their completion steps run on the main thread in the frame the
// load completes. While one load runs, every further load request (level start, restart, return
// to the menu, next level) is ignored and logged, so a double tap never loads twice or spends two
// hearts.
//
// The first instance becomes Instance() and keeps its object across scenes; a later one removes
// its own component.

#include "foundation/data/ConfigRecords.h"
#include "foundation/data/GameData.h"
#include "foundation/data/LevelData.h"
#include "puzzle/level/LevelsType.h"

#include "engine/core/Component.h"
#include "engine/time/DateTime.h"
#include "engine/core/Handle.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GameSceneManager : public engine::Component {
 public:
  enum class Scenes : int { Game = 0, menu = 1 };
  // Nothing uses it.
  enum class LevelLoadMode : int { Normal = 0, Event = 1 };

  // Level numbers at which menu features open.
  static constexpr int garageUnlockLevel = 7;
  static constexpr int goldenReserveUnlockLevelIndex = 17;
  static constexpr int dailyRewardUnlockLevel = 5;
  static constexpr int winstreakUnlock = 49;
  static constexpr int miniGameUnlock = 22;
  static constexpr const char* rateUsTimeKey = "RateUsTimeKey";
  static constexpr const char* playerRatedKey = "PLAYER-RATED-FOR-THE-GAME";

  // ---- configured when the manager is made (content)
  GameData gameData;
  // The single instance, or nullptr while there is none.
  static GameSceneManager* Instance();
  // The level records by level index; null where a level's record file is missing.
  std::vector<std::shared_ptr<LevelsType>> levelSettings;
  // The menu-tutorial steps; replaced at start-up by a returning player's saved list.
  std::vector<Ulvren::TutorialMenuData> menuTutorialData;
  std::string gameScene = "Game";
  std::string menuScene = "MainMenu";

  // ---- the running state
  // Index of the level being played or about to be played; 0 after every return to the menu.
  int currentLevel = 0;
  // Mirror of the player's open level; only the level-progress owner writes it.
  int currentOpenLevel = 0;
  // The level-list entry of currentLevel; none after every return to the menu.
  std::optional<Ulvren::LevelData> currentLevelData;
  // The saved quality scale was applied in this process.
  static inline bool set = false;
  // Level numbers (index + 1) after whose win the rate-us panel may show, and whose first win
  // flags the special offer.
  std::vector<int> showRateUsAt;
  std::vector<int> showSpecialOfferAt;
  // The number of level records.
  int lastLevelIndex = 0;
  // The scene that was loaded last.
  Scenes activeScene = Scenes::Game;
  bool reuseCollisionCallbacks = true;
  // Per-run flags of the menu's golden-reserve, special-offer and special-shop-item screens and
  // of the shop client.
  bool showGoldReserve = true;
  bool showSpecialOffer = true;
  bool showShopSpecialItem = true;
  bool getShop = true;

  // True when the menu is the scene loaded last (false while there is no manager).
  static bool MenuIsActive();

  // ---- operations
  // OnSetTargetLevel: the level to play and its list entry.
  void SetTargetLevel(int targetLevel);
  // Starts the current level when the player has a heart (none is spent here); without one the
  // out-of-hearts panel is raised and nothing loads.
  void LoadGameSceneAt(int movesReward);
  // Returns to the menu; `onComplete` (may be empty) runs in place of hiding the loading screen.
  void LoadMenuScene(int mapScrollTo, std::function<void()> onComplete = {});
  // The menu refresh after start-up's own menu load.
  void LoadMenuCompleted(int mapScrollTo);
  // Spends a heart and loads the level again, with `movesReward` moves added; without a heart,
  // back to the menu's map with the out-of-hearts panel.
  void RestartLevel(int movesReward = 0);
  // Back to the menu after a win, greeting the player with the next level's popup, the rate-us
  // panel or the special offer.
  void GoToNextLevel(std::function<void()> onCompelete = {});
  // The once-a-day throttle of the rate-us panel: true (storing now) when it may show.
  bool checkIfCanShowRateUs();
  // The stored rate-us time; false (and the zero time) when missing or unreadable.
  bool GetLastRateTime(engine::DateTime& lastTime) const;
  void SaveLastRateTime();
  // Ends the application.
  void QuitGame();
  // Runs `action` after two frames and the end of the third.
  void WaitForAframe(std::function<void()> action);

  // True while a scene load started here has not completed.
  bool isLoading() const { return loading_; }

  // The level number of the level-load analytics: two digits below 10 ("05"), plain from 10 on.
  static std::string LevelNumberText(int levelNumber);
  // The level-load analytics of the current level.
  void SendLevelLoadAnalytics() const;

  // Reads the level records of a level list, by level index; a missing file leaves a null entry
  // (one warning names them all), a faulty one too (its errors are logged).
  static std::vector<std::shared_ptr<LevelsType>> ReadLevelRecords(size_t levelCount);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // True (and logged) when a load is running, so that `what` must be ignored.
  bool RefuseWhileLoading(const char* what) const;
  // True when the scene can be loaded; an error in the log otherwise.
  bool SceneInBuild(const std::string& scene);
  // Loads `scene` in place of the current one and runs `onLoaded` when it is there; false
  // (logged) for a scene that is not in the build.
  bool StartLoad(const std::string& scene, std::function<void()> onLoaded);
  // The steps that end every scene change to the menu.
  void RefreshMenu(int scrollTarget, int zoneLevel);
  static void ShowLoading();
  static void HideLoading();

  bool loading_ = false;
  static engine::Handle<GameSceneManager> instance_;
};
