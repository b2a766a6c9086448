#pragma once
// The menu scene's controller: the header (coins, hearts with their countdown, wrenches), the
// icons of features that unlock as the player advances (daily wheel, garage, golden reserve), the
// popups due when the menu is entered, the routing of every level request of the menu (the menu
// tutorial first, else the level popup one frame later), the play button, buying 5 hearts with
// coins, the flight of a collected zone key to its chest and the shop's side offer.
//
// Entering the menu (its first frame): the icons and the heart button are refreshed, the map
// buttons and hearts re-checked, the balances drawn; the update reward opens (open level above 4,
// once per build), the rewarded ads of the menu are prepared, the win-streak introduction opens
// (open level 49, once); one frame later the daily rewards are checked against the server's time
// (a new local calendar day since the last claim and open level 5 or more) and the Lucky Bonus
// panel opens (open level 22, once). Popups queue in the order opened.
//
// One per menu scene; it talks to the rest of the game through the bus and opens screens through
// the screen coordinator. The builder sets the fields below.

#include "menu/popups/Modal_NoInternet.h"

#include "foundation/data/SharedEnums.h"
#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/time/DateTime.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <optional>
#include <string>

class MainMenuManager : public engine::Component {
 public:
  static constexpr const char* lastVersionKeyFormat = "LastVersion{0}";
  static constexpr const char* lastDailyRewardKey = "LastDayilyRewardTime";
  static constexpr const char* cameraTargetKey = "CameraTargetPosition";
  static constexpr const char* dailySpinUnlockedKey = "DialySpinUnlocked";
  static constexpr const char* garageUnlockedKey = "GarageUnlocked";
  static constexpr const char* goldReserveUnlockedKey = "GoldReserveUnlocked";
  static constexpr const char* noInternetMessage = Modal_NoInternet::kMessage;
  static constexpr float noInternetSeconds = Modal_NoInternet::kSeconds;
  static constexpr int updateRewardAboveLevel = 4;
  static constexpr int dailyRewardsFromLevel = 5;
  static constexpr int winStreakIntroLevel = 49;
  static constexpr int luckyBonusLevel = 22;
  static constexpr int playButtonMapFromLevel = 5;
  static constexpr int heartsBought = 5;
  static constexpr float playAfterMapOpens = 0.2f;
  static constexpr float keySize = 120;

  // ---- header
  engine::Handle<engine::Text> coinText, energyText, garageCurrencyText, energyTimer, energyPriceText;
  engine::ObjectHandle fullTextOBJ, normalEnergyImage, infiniteEnergyImage, buttonPlusEnergy, coinImage;
  // ---- feature icons
  engine::ObjectHandle dailySpinMapIcon, dailySpinButton, garageIcon, garageRayIcon, goldReserverIcon, goldReserverRayIcon;
  // ---- shop side offer
  engine::ObjectHandle shopButtonRibbon, coinRibbon, shopOfferSideButton;
  engine::Handle<engine::Image> shopOfferSideButtonIcon;
  // ---- panels
  engine::ObjectHandle OutOFEnergyPanel, adEnergyButton, NextLevelPanel, rateUsPanel, panelChest;
  // ---- zone key
  engine::ObjectHandle keyAnimationTarget;
  float keyAnimationTime = 1.0f;
  // ---- map camera
  engine::ObjectHandle cMVCamTransform;
  // ---- unlock panels: template keys, built on demand (UnlockPanels)
  std::string jokerUnlockPanel, clownUnlockPanel, policeUnlockPanel, towTruckUnlockPanel, garageUnlockPanel;
  // The field that keeps the value's panel key; nullptr for a value with no panel.
  std::string* UnlockPanelKey(Ulvren::LockedUiElements unlock);

  std::string WinStreakOpenedKey;
  std::string MiniGameOpenedKey;
  bool isWinStreakOpened = false;
  bool isMiniGameOpened = false;

  // ---- bus handlers
  void ShowOutOFEnergyPanel();
  void RequestlevelData(int index);
  void ShowEnergyTimer(int hours, int minutes, int seconds, bus::CurrencyState state);
  void DisplayCoin();
  void DisplayGarageCurrency();
  void DisplayEnergy();
  void ShowPanel();
  void ShowUnlockPanel(Ulvren::LockedUiElements unlock);
  void CollectKey(const bus::SceneObject& key);
  void CheckMenuElements();
  void ShowNoInternet();
  void showRateUsPanel();
  void SetUpSpecialShopItemUi(const bus::SpriteRef& reward);

  // ---- the menu's buttons
  void OpenNextLevelPanel();
  void BuyHealth();
  void ShowOutOFEnergyPanelBTN();
  void ShowAd(const std::string& placement);
  void LoadLevel();
  void OpenStorePage();
  void QuitGame();
  void SaveMapScroll();
  void Click1();
  void Click2();
  void Changelanguage() {}

  // The heart countdown: hours when there are any, minutes and seconds, two digits each, in
  // reading order ("12:05", "01:12:05").
  static std::string EnergyTimerText(int hours, int minutes, int seconds);
  // The level the play button asks for: the open level, or the last level once every level is
  // won; nothing when there are no levels.
  static std::optional<int> PlayableLevel(int openLevel, int levelCount);
  // The daily-rewards rule: true when `today` (a local midnight) is a later calendar day than the
  // saved day (the day of the last claim); an unreadable saved day counts as the earliest date.
  static bool DailyRewardsDue(const std::string& savedDay, const engine::DateTime& today, engine::DateTime& lastDay);

  std::string Describe() const override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void EnterMenu();
  void CheckUpdateReward();
  void CheckWinStreakIntro();
  void CheckDailyRewards();
  void OnServerTime(const std::string& text);
  void CheckLuckyBonus();
  void FrameLater(std::function<void()> action);
  static void SetActive(const engine::ObjectHandle& object, bool active);
  static void SetText(const engine::Handle<engine::Text>& label, const std::string& text);

  bool sideOfferHandled_ = false;
};
