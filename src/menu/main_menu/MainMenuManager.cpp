/*
 * Runs the main menu: it answers the broker's display and panel events, and on entry refreshes the
 * header and offers whatever the player's level and saved flags allow. Awake subscribes and
 * OnDestroy undoes it; Start goes through EnterMenu, where some offers open at once and others a
 * frame later. The play button raises a level request that comes back to RequestlevelData, which
 * hands it to the tutorial, the level popup or a direct start. Features outside the class are
 * reached through MenuLinks, whose entries may be unset and are tested first.
 */
#include "menu/main_menu/MainMenuManager.h"

#include "menu/MenuLinks.h"
#include "menu/popups/Modal_NoInternet.h"
#include "menu/popups/Popup_UpdateReward.h"

#include "foundation/data_managers/DataManager.h"
#include "foundation/events/EventBroker.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"
#include "foundation/time/TimeManager.h"
#include "online/AdCounter.h"
#include "online/AdManager.h"
#include "online/AnalyticsEventManager.h"
#include "online/OnlinePlatform.h"
#include "online/ServerConnection.h"

#include "engine/ui/TextFormat.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Application.h"
#include "engine/scene/Assets.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "engine/time/Clock.h"
#include "engine/time/Routine.h"
#include "engine/time/Tweens.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

constexpr const char* kMenuAds[] = {"daily-spin", "energy", "move-before-start", "coin"};

// A missing key and a failed read both count as false, so the element stays locked.
bool SavedFlag(const std::string& key) {
  const engine::SaveFile& save = engine::Storage::Save();
  return save.HasKey(key) && save.GetBool(key).valueOr(false);
}

// A missing DataManager or a failed load gives 0, which the header then shows as the balance.
int SavedBalance(const char* id) {
  DataManager* data = DataManager::Find("MainMenuManager");
  if (data == nullptr) return 0;
  const Ulvren::CurrencyRespone answer = data->LoadCurrencyWithID(id);
  return answer.success ? answer.balance : 0;
}

// Points at the scene manager's own data, not a copy, and is null without a scene manager. Callers
// test it each time and do not keep it.
const GameData* Configuration() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr ? &scenes->gameData : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- life

void MainMenuManager::Awake() {
  // Both keys are set here because the checks started from Start read and write the save file with
  // them.
  WinStreakOpenedKey = "isWinStreakOpened";
  MiniGameOpenedKey = "MiniGameGetOpen";
  EventBroker::ShowOutOFEnergyPanel.Subscribe(this, &MainMenuManager::ShowOutOFEnergyPanel);
  EventBroker::RequestLevelData.Subscribe(this, &MainMenuManager::RequestlevelData);
  EventBroker::DisplayEnergyTimer.Subscribe(this, &MainMenuManager::ShowEnergyTimer);
  EventBroker::DisplayCoin.Subscribe(this, &MainMenuManager::DisplayCoin);
  EventBroker::DisplayGarageCurrency.Subscribe(this, &MainMenuManager::DisplayGarageCurrency);
  EventBroker::DisplayEnergy.Subscribe(this, &MainMenuManager::DisplayEnergy);
  EventBroker::ShowLevelPanel.Subscribe(this, &MainMenuManager::ShowPanel);
  EventBroker::ShowUnlockPanel.Subscribe(this, &MainMenuManager::ShowUnlockPanel);
  EventBroker::CollectKeyObj.Subscribe(this, &MainMenuManager::CollectKey);
  EventBroker::CheckMenuElements.Subscribe(this, &MainMenuManager::CheckMenuElements);
  EventBroker::AdWasntLoaded.Subscribe(this, &MainMenuManager::ShowNoInternet);
  EventBroker::ShowNoInternetPanel.Subscribe(this, &MainMenuManager::ShowNoInternet);
  EventBroker::OnShowRateUsPanel.Subscribe(this, &MainMenuManager::showRateUsPanel);
  EventBroker::OnSetUpSpecialShopItemUi.Subscribe(this, &MainMenuManager::SetUpSpecialShopItemUi);
}

void MainMenuManager::OnDestroy() {
  EventBroker::ShowOutOFEnergyPanel.Unsubscribe(this, &MainMenuManager::ShowOutOFEnergyPanel);
  EventBroker::RequestLevelData.Unsubscribe(this, &MainMenuManager::RequestlevelData);
  EventBroker::DisplayEnergyTimer.Unsubscribe(this, &MainMenuManager::ShowEnergyTimer);
  EventBroker::DisplayCoin.Unsubscribe(this, &MainMenuManager::DisplayCoin);
  EventBroker::DisplayGarageCurrency.Unsubscribe(this, &MainMenuManager::DisplayGarageCurrency);
  EventBroker::DisplayEnergy.Unsubscribe(this, &MainMenuManager::DisplayEnergy);
  EventBroker::ShowLevelPanel.Unsubscribe(this, &MainMenuManager::ShowPanel);
  EventBroker::ShowUnlockPanel.Unsubscribe(this, &MainMenuManager::ShowUnlockPanel);
  EventBroker::CollectKeyObj.Unsubscribe(this, &MainMenuManager::CollectKey);
  EventBroker::CheckMenuElements.Unsubscribe(this, &MainMenuManager::CheckMenuElements);
  EventBroker::AdWasntLoaded.Unsubscribe(this, &MainMenuManager::ShowNoInternet);
  EventBroker::ShowNoInternetPanel.Unsubscribe(this, &MainMenuManager::ShowNoInternet);
  EventBroker::OnShowRateUsPanel.Unsubscribe(this, &MainMenuManager::showRateUsPanel);
  // SetUpSpecialShopItemUi removes its own subscription after the first offer, and the flag keeps
  // it from being removed a second time here. A new subscription in Awake needs its counterpart in
  // this method.
  if (!sideOfferHandled_) EventBroker::OnSetUpSpecialShopItemUi.Unsubscribe(this, &MainMenuManager::SetUpSpecialShopItemUi);
}

void MainMenuManager::Start() { EnterMenu(); }

// ---------------------------------------------------------------- menu entry

void MainMenuManager::EnterMenu() {
  CheckMenuElements();
  EventBroker::CallCheckCampaignButtons();
  EventBroker::CallCheckEnergy();
  DisplayCoin();
  DisplayGarageCurrency();
  DisplayEnergy();
  CheckUpdateReward();
  if (AdManager* ads = AdManager::Instance())
    for (const char* placement : kMenuAds) ads->PrepareAd(placement);
  // Both checks wait for the next frame, so CheckWinStreakIntro runs before them although it
  // stands below.
  FrameLater([this] { CheckDailyRewards(); });
  FrameLater([this] { CheckLuckyBonus(); });
  CheckWinStreakIntro();
}

void MainMenuManager::FrameLater(std::function<void()> action) {
  StartRoutine([action = std::move(action)]() -> engine::Routine {
    co_await engine::NextFrame();
    action();
  });
}

void MainMenuManager::CheckUpdateReward() {
  AnalyticsEventManager* analytics = AnalyticsEventManager::Instance();
  // The reward is tied to the build number, with 0 standing in when analytics is absent. Another
  // build gives another key and so another offer.
  const int build = analytics != nullptr ? analytics->bundleVersionCode : 0;
  const std::string key = Popup_UpdateReward::KeyOf(build);
  // Only the key's presence counts, not its value, and this method does not write it. The level
  // must be strictly above the limit: a player exactly at updateRewardAboveLevel gets nothing.
  if (engine::Storage::Save().HasKey(key) || EventBroker::CallReturnOpenLevel() <= updateRewardAboveLevel) return;
  ClientCoordinator* screens = ClientCoordinator::Instance();
  if (screens == nullptr) return;
  if (Popup_UpdateReward* popup = screens->OpenPopup<Popup_UpdateReward>()) popup->Setup(coinImage);
}

void MainMenuManager::CheckWinStreakIntro() {
  engine::SaveFile& save = engine::Storage::Save();
  isWinStreakOpened = save.GetBool(WinStreakOpenedKey).valueOr(false);
  // The level must match exactly; a player below or above it is not shown the introduction. Once
  // the flag is saved it is not tried again.
  if (isWinStreakOpened || EventBroker::CallReturnOpenLevel() != winStreakIntroLevel) return;
  if (MenuLinks::Get().openWinStreakIntro) MenuLinks::Get().openWinStreakIntro();
  else engine::Log::Info("menu: the win-streak introduction is not there");
  save.SetBool(WinStreakOpenedKey, true);
}

void MainMenuManager::CheckDailyRewards() {
  ServerConnection* server = ServiceLocator::TryFind<ServerConnection>();
  if (server == nullptr) return;
  engine::Handle<MainMenuManager> self = engine::MakeHandle(this);
  server->GetTime([self](const std::string& text) {
    // An answer for a menu visit that has ended (a level was entered meanwhile) is dropped.
    if (MainMenuManager* menu = self.Get()) menu->OnServerTime(text);
  }, nullptr);
}

// Fills lastDay even when it returns false. A saved day that cannot be parsed becomes the first
// day of year 1, which makes the reward due. A claim on Monday gives 0 days and false later that
// Monday, and 1 day and true on Tuesday; a saved day later than today also gives false.
bool MainMenuManager::DailyRewardsDue(const std::string& savedDay, const engine::DateTime& today, engine::DateTime& lastDay) {
  lastDay = engine::DateTime::Parse(savedDay).value_or(engine::DateTime::Utc(1, 1, 1));
  // Calendar days, not 24-hour spans: a daylight-saving day of 23 hours is still a new day.
  return engine::DateTime::CalendarDaysBetween(lastDay, today) >= 1;
}

void MainMenuManager::OnServerTime(const std::string& text) {
  // The answer arrives some time after the request, so the menu is checked again before anything
  // opens.
  if (!GameSceneManager::MenuIsActive()) return;
  const std::optional<int64_t> seconds = TimeManager::ParseServerTimestamp(text);
  if (!seconds) return;
  const int offset = engine::Clock::Get().LocalNow().offsetMinutes();
  // The moment comes from the server and only the offset from the device, so the day changes at
  // the player's own midnight. With an offset of 210 minutes, 22:30 UTC on Monday is 02:00 on
  // Tuesday, and today is Tuesday.
  const engine::DateTime today = engine::DateTime::FromUnixSeconds(*seconds).ToOffset(offset).date();
  const std::string saved = engine::Storage::Save().GetString(lastDailyRewardKey).valueOr("");
  engine::DateTime lastDay;
  // DailyRewardsDue has to run before the popup opens, because it fills the lastDay passed on
  // below. The level limit is inclusive: dailyRewardsFromLevel itself qualifies.
  if (!DailyRewardsDue(saved, today, lastDay) || EventBroker::CallReturnOpenLevel() < dailyRewardsFromLevel) return;
  // The day is written by the popup's claim: a popup closed unclaimed comes again.
  if (MenuLinks::Get().openDailyRewards) MenuLinks::Get().openDailyRewards(lastDay, today);
  else engine::Log::Info("menu: the daily rewards are not there");
}

void MainMenuManager::CheckLuckyBonus() {
  engine::SaveFile& save = engine::Storage::Save();
  isMiniGameOpened = save.GetBool(MiniGameOpenedKey).valueOr(false);
  // Like the win-streak introduction, this is offered at one exact level and only until its flag
  // is saved.
  if (isMiniGameOpened || EventBroker::CallReturnOpenLevel() != luckyBonusLevel) return;
  if (MenuLinks::Get().openLuckyBonus) MenuLinks::Get().openLuckyBonus();
  else engine::Log::Info("menu: the Lucky Bonus panel is not there");
  save.SetBool(MiniGameOpenedKey, true);
}

// ---------------------------------------------------------------- header and icons

void MainMenuManager::SetActive(const engine::ObjectHandle& object, bool active) {
  if (engine::Object* o = object.Get()) o->SetActive(active);
}

void MainMenuManager::SetText(const engine::Handle<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.Get()) t->SetText(text);
}

void MainMenuManager::CheckMenuElements() {
  // These blocks only move an element from locked to unlocked; a flag that is not set leaves the
  // scene as it was built. The method can therefore run repeatedly, as it does on entry, on the
  // broker's event and after buying hearts.
  if (SavedFlag(dailySpinUnlockedKey)) {
    SetActive(dailySpinMapIcon, false);
    SetActive(dailySpinButton, true);
  }
  if (SavedFlag(garageUnlockedKey)) {
    SetActive(garageIcon, false);
    SetActive(garageRayIcon, false);
  }
  if (SavedFlag(goldReserveUnlockedKey)) {
    SetActive(goldReserverIcon, false);
    SetActive(goldReserverRayIcon, false);
  }
  const bool noHearts = EventBroker::CallGetEnergyRequest() == 0;
  if (noHearts) engine::Log::Info("Turninh energy plus button on");
  SetActive(buttonPlusEnergy, noHearts);
  // The label shows the price in display coins, while BuyHealth subtracts the raw price: 90 with a
  // modifier of 10 reads 900 and costs 90 units.
  if (const GameData* data = Configuration())
    SetText(energyPriceText, std::to_string(static_cast<long long>(data->energyPrice) * data->coinModifier));
}

void MainMenuManager::DisplayCoin() {
  // The display events can arrive while the menu is not active, so the label is written only when
  // it is.
  if (GameSceneManager::MenuIsActive()) SetText(coinText, std::to_string(EventBroker::CallGetCoinRequest()));
}

void MainMenuManager::DisplayGarageCurrency() {
  // Read from the saved balance through DataManager, unlike the coins above, which come from a
  // broker request. The hearts below are read the same way.
  if (GameSceneManager::MenuIsActive()) SetText(garageCurrencyText, std::to_string(SavedBalance("GarageCurrency")));
}

void MainMenuManager::DisplayEnergy() {
  if (GameSceneManager::MenuIsActive()) SetText(energyText, std::to_string(SavedBalance("Energy")));
}

std::string MainMenuManager::EnergyTimerText(int hours, int minutes, int seconds) {
  // The parts are joined into seconds first, so 1 h 5 min 9 s becomes 3909, and minutes above 59
  // carry over: 0 h 90 min becomes 5400.
  return engine::TextFormat::Countdown(static_cast<std::int64_t>(hours) * 3600 + minutes * 60 + seconds, engine::CountdownParts::HoursWhenAny);
}

void MainMenuManager::ShowEnergyTimer(int hours, int minutes, int seconds, bus::CurrencyState state) {
  using State = bus::CurrencyState;
  // Full has no countdown, so it hides the timer and returns. The other two known states go on to
  // the shared code below, which shows the timer again and writes the remaining time. An unknown
  // state changes nothing.
  switch (state) {
    case State::Full:
      SetActive(fullTextOBJ, true);
      SetActive(infiniteEnergyImage, false);
      SetActive(normalEnergyImage, true);
      if (engine::Text* timer = energyTimer.Get()) timer->gameObject().SetActive(false);
      return;
    case State::NotFull:
      SetActive(fullTextOBJ, false);
      SetActive(infiniteEnergyImage, false);
      SetActive(normalEnergyImage, true);
      break;
    case State::Infinite:
      SetActive(fullTextOBJ, false);
      if (engine::Object* infinite = infiniteEnergyImage.Get(); infinite && !infinite->activeSelf()) infinite->SetActive(true);
      SetActive(normalEnergyImage, false);
      break;
    default: return;
  }
  if (engine::Text* timer = energyTimer.Get()) {
    timer->gameObject().SetActive(true);
    timer->SetText(EnergyTimerText(hours, minutes, seconds));
  }
}

// ---------------------------------------------------------------- panels

void MainMenuManager::ShowOutOFEnergyPanel() {
  SetActive(OutOFEnergyPanel, true);
  EnergyAdManager* ads = EnergyAdManager::Instance();
  // The panel opens in any case; only its ad button depends on the ad manager being there and
  // agreeing to the time.
  SetActive(adEnergyButton, ads != nullptr && ads->CheckHeartAdTime());
}

void MainMenuManager::ShowOutOFEnergyPanelBTN() {
  // The button opens the panel only at zero hearts, while the broker's event opens it without this
  // check.
  if (EventBroker::CallGetEnergyRequest() == 0) ShowOutOFEnergyPanel();
}

void MainMenuManager::ShowPanel() { SetActive(NextLevelPanel, true); }

void MainMenuManager::showRateUsPanel() { SetActive(rateUsPanel, true); }

void MainMenuManager::ShowNoInternet() { Modal_NoInternet::Show(noInternetMessage, noInternetSeconds); }

// Returns the address of the member itself, so a caller can set the key as well as read it. Null
// means the element has no unlock panel at all, which ShowUnlockPanel passes over silently; an
// empty key means a panel is expected but not set, which it logs.
std::string* MainMenuManager::UnlockPanelKey(Ulvren::LockedUiElements unlock) {
  using L = Ulvren::LockedUiElements;
  switch (unlock) {
    case L::JokerBtn: return &jokerUnlockPanel;
    case L::ClownBtn: return &clownUnlockPanel;
    case L::PoliceBtn: return &policeUnlockPanel;
    case L::TowTruckBtn: return &towTruckUnlockPanel;
    case L::Garage: return &garageUnlockPanel;
    default: return nullptr;
  }
}

void MainMenuManager::ShowUnlockPanel(Ulvren::LockedUiElements unlock) {
  const std::string* key = UnlockPanelKey(unlock);
  if (key == nullptr) return;
  if (key->empty()) {
    engine::Log::Warning("menu: no unlock panel is set for {}", static_cast<int>(unlock));
    return;
  }
  engine().assets().Instantiate(*key);
}

// ---------------------------------------------------------------- levels

void MainMenuManager::RequestlevelData(int index) {
  MenuLinks& links = MenuLinks::Get();
  // A pending tutorial takes the request over, and the level popup does not open for it.
  if (links.tutorialPendingFor && links.tutorialPendingFor(index)) {
    if (links.setupTutorial) links.setupTutorial(index);
    return;
  }
  // The index is captured by value because the action runs a frame later, after this call has
  // returned. Without a level popup the level starts directly.
  FrameLater([index] {
    if (MenuLinks::Get().openLevelPopup) MenuLinks::Get().openLevelPopup(index);
    else MenuLinks::StartLevelDirectly(index);
  });
}

// Limits the open level to the list: with 50 levels, 50 becomes 49 and -1 becomes 0. The count is
// tested first because std::clamp needs its upper bound to be no less than its lower, and zero
// levels would make it -1.
std::optional<int> MainMenuManager::PlayableLevel(int openLevel, int levelCount) {
  if (levelCount <= 0) return std::nullopt;
  return std::clamp(openLevel, 0, levelCount - 1);
}

void MainMenuManager::OpenNextLevelPanel() {
  EventBroker::CallOnCloseTutorialDialogue();
  GameSceneManager* scenes = GameSceneManager::Instance();
  const int count = scenes != nullptr ? static_cast<int>(scenes->levelSettings.size()) : 0;
  const std::optional<int> level = PlayableLevel(EventBroker::CallReturnOpenLevel(), count);
  if (!level) {
    engine::Log::Warning("menu: there is no level to play");
    return;
  }
  const int index = *level;
  // The raw open level picks the route, while the level requested is the limited index. Below
  // playButtonMapFromLevel the request goes out at once; from that level on the campaign map opens
  // first.
  if (EventBroker::CallReturnOpenLevel() < playButtonMapFromLevel) {
    EventBroker::CallPlaySound("BANNER-GAME-NEXTLEVEL");
    EventBroker::CallRequestLevelData(index);
    return;
  }
  // The tab's callback may come after the menu is gone, so it carries a handle and starts the
  // delay only if the menu still exists.
  engine::Handle<MainMenuManager> self = engine::MakeHandle(this);
  EventBroker::CallOnOpenTab(Ulvren::Tabs::CampaignMap, [self, index] {
    MainMenuManager* menu = self.Get();
    if (menu == nullptr) return;
    menu->Invoke("PlayAfterMap", playAfterMapOpens, [index] {
      EventBroker::CallPlaySound("BANNER-GAME-NEXTLEVEL");
      EventBroker::CallGetButtonRectAtIndex(index);
      EventBroker::CallRequestLevelData(index);
    });
  }, true);
}

void MainMenuManager::LoadLevel() {
  EventBroker::CallPlaySound("CLICK-1");
  if (GameSceneManager* scenes = GameSceneManager::Instance()) scenes->LoadGameSceneAt(0);
}

// ---------------------------------------------------------------- hearts

void MainMenuManager::BuyHealth() {
  const GameData* data = Configuration();
  if (data == nullptr) return;
  // Only the hearts that fit are sold: with a full row (or unlimited hearts) nothing is charged.
  const int hearts = EventBroker::CallGetEnergyRequest();
  // With heartsBought at 5, a player with 2 hearts gets 3, and one with 5 or 7 gets 0. The price
  // does not depend on the room: one missing heart costs as much as a whole row.
  const int room = std::clamp(heartsBought - hearts, 0, heartsBought);
  if (room == 0) {
    engine::Log::Info("menu: the hearts are full; nothing bought");
    return;
  }
  // The charge and the hearts land in one write: a refused one of either changes nothing.
  {
    engine::SaveFile::Batch buy(engine::Storage::Save());
    const Ulvren::CurrencyRespone paid = EventBroker::CallSubtractCoinRequest(static_cast<float>(data->energyPrice));
    if (!paid.success) {
      // The change set is dropped before the shop opens, so nothing done in the shop can become
      // part of it.
      buy.Cancel();
      // The shop is a tab under the menu's panels: the out-of-hearts panel steps aside for it.
      SetActive(OutOFEnergyPanel, false);
      EventBroker::CallOnOpenTab(Ulvren::Tabs::Shop, {}, true);
      return;
    }
    const Ulvren::CurrencyRespone granted = EventBroker::CallAddEnergyRequest(room);
    if (!granted.success) {
      // The change set puts the save file's balance back; an owner outside it gets its coins back.
      EventBroker::CallAddCoinRequest(static_cast<float>(data->energyPrice));
      buy.Cancel();
      engine::Log::Warning("menu: the hearts were refused ({}); nothing is charged", granted.report.value_or(""));
      return;
    }
    // Success is reported only after the write: the sound, the analytics event and the refresh
    // below are all skipped if it fails.
    if (!buy.Commit()) {
      engine::Log::Warning("menu: the hearts could not be saved; nothing is charged");
      return;
    }
  }
  EventBroker::CallPlaySound("coin-spend");
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance())
    analytics->SendResourceEvent(false, AnalyticsEventManager::ResourceType::heart, static_cast<float>(room), "RefillWithCoin");
  // The refresh stands outside the block, after the commit, because DisplayEnergy reads the saved
  // balance. CheckMenuElements then hides the plus button if there are hearts again.
  EventBroker::CallCheckEnergy();
  EventBroker::CallDisplayEnergy();
  CheckMenuElements();
}

// ---------------------------------------------------------------- zone key and side offer

void MainMenuManager::CollectKey(const bus::SceneObject& key) {
  engine::Object* object = key.Get();
  if (object == nullptr) return;
  // The key flies over the menu on the canvas of the chest it flies to (the menu's own object is
  // on no canvas, where the key would not be drawn).
  const engine::Object* target = keyAnimationTarget.Get();
  engine::Transform* flightLayer = target != nullptr ? target->transform().parent() : nullptr;
  object->transform().SetParent(flightLayer != nullptr ? flightLayer : &transform());
  EventBroker::CallPlaySound("CHEST-OPEN");
  engine::RectTransform::Of(*object).SetSize({keySize, keySize});
  // Without a target the key moves to where it already is; the tween still ends, so the chest
  // panel opens and the key is removed as usual.
  const engine::Vec3 end = target != nullptr ? target->transform().position() : object->transform().position();
  engine::Handle<MainMenuManager> self = engine::MakeHandle(this);
  engine::ObjectHandle keyHandle = key;
  // The menu and the key are tested separately at the end, so the key is destroyed even if the
  // menu has gone, and the panel opens even if the key has.
  engine::Tweens::Move(*object, end, keyAnimationTime).OnComplete([self, keyHandle] {
    if (MainMenuManager* menu = self.Get()) SetActive(menu->panelChest, true);
    if (engine::Object* k = keyHandle.Get()) k->engine().Destroy(k);
  });
}

void MainMenuManager::SetUpSpecialShopItemUi(const bus::SpriteRef& reward) {
  SetActive(shopButtonRibbon, true);
  SetActive(coinRibbon, true);
  SetActive(shopOfferSideButton, true);
  if (engine::Image* icon = shopOfferSideButtonIcon.Get()) icon->SetSprite(reward);
  GameSceneManager* scenes = GameSceneManager::Instance();
  // The ribbons and the side button appear for the offer in any case; the offer's own window also
  // needs the scene manager's flag. Clearing the flag keeps a later menu visit from opening the
  // window again until it is set anew.
  if (scenes != nullptr && scenes->showShopSpecialItem) {
    if (MenuLinks::Get().openSpecialShopItem) MenuLinks::Get().openSpecialShopItem(reward);
    scenes->showShopSpecialItem = false;
  }
  // Later offers of this menu visit change nothing.
  EventBroker::OnSetUpSpecialShopItemUi.Unsubscribe(this, &MainMenuManager::SetUpSpecialShopItemUi);
  // Tells OnDestroy that this subscription is already gone.
  sideOfferHandled_ = true;
}

// ---------------------------------------------------------------- plain buttons

void MainMenuManager::ShowAd(const std::string& placement) {
  if (AdManager* ads = AdManager::Instance()) ads->ShowAd(placement);
}

void MainMenuManager::OpenStorePage() {
  const GameData* data = Configuration();
  if (data == nullptr) return;
  // The market selects the store's part of the settings key; a market without a store here ends
  // the method without a message.
  const char* store = data->market == Ulvren::Market::Myket ? "myket" : data->market == Ulvren::Market::Bazaar ? "bazaar" : nullptr;
  if (store == nullptr) return;
  std::shared_ptr<OnlinePlatform> platform = OnlinePlatform::Current();
  // A missing platform or missing settings gives an empty address, handled like an unset one: a
  // warning and no page.
  const std::string host = platform && platform->settings ? platform->settings->GetString(fmt::format("stores.{}.pageUrl", store)) : "";
  if (host.empty()) {
    engine::Log::Warning("menu: no {} store page is set", store);
    return;
  }
  engine::Application::OpenURL(host + "/app/com.kavonel.zurazor");
}

void MainMenuManager::QuitGame() {
  if (GameSceneManager* scenes = GameSceneManager::Instance()) scenes->QuitGame();
}

void MainMenuManager::SaveMapScroll() {
  // Only the camera's height is saved, and without a camera the earlier value stays.
  if (const engine::Object* camera = cMVCamTransform.Get())
    engine::Storage::Save().SetFloat(cameraTargetKey, camera->transform().position().y);
}

void MainMenuManager::Click1() { EventBroker::CallPlaySound("CLICK-1"); }
void MainMenuManager::Click2() { EventBroker::CallPlaySound("CLICK-2"); }

std::string MainMenuManager::Describe() const {
  // Reports the text on the labels, not the balances behind them, with a dash for a label that
  // does not exist.
  const auto text = [](const engine::Handle<engine::Text>& label) { return label.Get() ? label->text() : std::string("-"); };
  return fmt::format("coins={} hearts={} wrenches={}", text(coinText), text(energyText), text(garageCurrencyText));
}
