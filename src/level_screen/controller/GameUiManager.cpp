/*
 * Runs a level's interface by turning events from the bus into changes of texts, sprites,
 * animators and panels. Awake subscribes the handlers, Start fills in what depends on the level,
 * and OnDestroy takes the handlers off again. Effects that hold the turn report a start and an end
 * to LevelStateManager under a shared name, so the two must stay balanced. Score gains feed one
 * running total that drives the bar, the stars and the win panel, which counts up a payout saved
 * before it opened. The rest serves the tutorial, the pause menu and the ways out.
 */
#include "level_screen/controller/GameUiManager.h"

#include "level_screen/animation/ChangeImageScrip.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/cells/BaseFlatObject.h"
#include "puzzle/cells/BaseFunctionalGrid.h"
#include "puzzle/obstacles/IObstacle.h"
#include "puzzle/states/LevelStateManager.h"
#include "puzzle/tiles/StartPoint.h"
#include "puzzle/tiles/Tiles.h"
#include "level_screen/controller/EndOfLevelCoins.h"
#include "level_screen/popups/Popup_LevelData.h"
#include "menu/WinStreakManager.h"
#include "menu/popups/Modal_NoInternet.h"
#include "menu/scene/MenuScreens.h"
#include "menu/shop/Panel_Shop.h"
#include "menu/shop/ShopScreens.h"
#include "menu/winstreak/Popup_AreYouSure.h"
#include "menu/winstreak/WinStreakDisplay.h"
#include "menu/winstreak/WinStreakProgressBarManager.h"

#include "foundation/common/DebuggingFunctions.h"
#include "foundation/currency/GoldenReserveManager.h"
#include "foundation/events/EventBroker.h"
#include "foundation/loading/LoadingScreenManager.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"
#include "online/AdCounter.h"
#include "online/AdManager.h"
#include "online/AnalyticsEventManager.h"
#include "online/IAPManager.h"
#include "online/OnlinePlatform.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/storage/Storage.h"
#include "engine/time/Routine.h"
#include "engine/time/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

using engine::Vec3;
using Ulvren::SpecialCarType;

namespace {

// The rewarded ads a level can show, prepared when its screen starts, in this order.
constexpr const char* kLevelAds[] = {"move-after-lose", "police"};

// The next-car panel's trigger of each car, and its icon field.
struct CarRow {
  PlayableCarType car;
  const char* trigger;
  // A pointer to a member, so that one constant table can serve any manager: the icon's key is
  // read from the object at hand as this->*row.icon.
  std::string GameUiManager::*icon;
};

// Row 0 is also the fallback of SetNextCarMove: a car without a row gets the "Empty" trigger and
// the red car's icon. The row for none names the red icon too, but there the picture is made
// transparent.
const CarRow kCarRows[] = {
    {PlayableCarType::none, "Empty", &GameUiManager::redCarIcon},
    {PlayableCarType::RedCar, "Red", &GameUiManager::redCarIcon},
    {PlayableCarType::BlueCar, "Blue", &GameUiManager::blueCarIcon},
    {PlayableCarType::GreenCar, "Green", &GameUiManager::greenCarIcon},
    {PlayableCarType::YellowCar, "Yellow", &GameUiManager::yellowCarIcon},
    {PlayableCarType::GreyCar, "Grey", &GameUiManager::greyCarIcon},
    {PlayableCarType::OrangeCar, "Orange", &GameUiManager::orangeCarIcon},
    {PlayableCarType::RainbowCar, "Rainbow", &GameUiManager::rainbowCarIcon},
    {PlayableCarType::ClownCar, "Clown", &GameUiManager::clownCarIcon},
    {PlayableCarType::PoliceCar, "Police", &GameUiManager::policeCarIcon},
    {PlayableCarType::TowTruck, "TowTruck", &GameUiManager::towTruckIcon},
};

// A special car's icon, shop details and analytics kind.
struct SpecialRow {
  SpecialCarType type;
  std::string GameUiManager::*icon;
  // Points at the member of GameData that holds this car's offer, so the details are read from the
  // live data when the panel opens, not copied here.
  Ulvren::PowerUpDetails GameData::*details;
  AnalyticsEventManager::ResourceType resource;
};

// DisplaySpecialAmounts walks this table by index with a fixed count of four, so a row added or
// removed here needs that count changed as well.
const SpecialRow kSpecialRows[] = {
    {SpecialCarType::Joker, &GameUiManager::rainbowCarIcon, &GameData::jokerDetails, AnalyticsEventManager::ResourceType::joker},
    {SpecialCarType::Clown, &GameUiManager::clownCarIcon, &GameData::clownDetails, AnalyticsEventManager::ResourceType::clown},
    {SpecialCarType::Police, &GameUiManager::policeCarIcon, &GameData::policeDetails, AnalyticsEventManager::ResourceType::police},
    {SpecialCarType::TowTruck, &GameUiManager::towTruckIcon, &GameData::towTruckDetails,
     AnalyticsEventManager::ResourceType::towTruck},
};

// Returns a pointer into the constant table, valid for as long as the program runs, or null for a
// type without a row. ShowBuySpecialCarPanel and UnlockSpecialCar both leave early on null.
const SpecialRow* SpecialOf(SpecialCarType type) {
  for (const SpecialRow& row : kSpecialRows)
    if (row.type == type) return &row;
  return nullptr;
}

// The garage's reward cars: the start sound and the icon of each.
struct RewardRow {
  PlayableCarType car;
  const std::string& templateKey;
  const char* sound;
  std::string GameUiManager::*icon;
};

// PlayGarageAnimation goes through these rows twice: first by template key to learn which car the
// level's reward is, then by car to get the sound and the picture.
const RewardRow kRewardRows[] = {
    {PlayableCarType::RainbowCar, PuzzleTemplates::kRainbowCar, "LGBTQA+-START-SPECIAL", &GameUiManager::rainbowCarIcon},
    {PlayableCarType::ClownCar, PuzzleTemplates::kClownCar, "MULLAH-START-SPECIAL", &GameUiManager::clownCarIcon},
    {PlayableCarType::PoliceCar, PuzzleTemplates::kPoliceCar, "POLICE-START-SPECIAL", &GameUiManager::policeCarIcon},
    {PlayableCarType::TowTruck, PuzzleTemplates::kTowTruck, "TOW-TRUCK-START-SPECIAL", &GameUiManager::towTruckIcon},
};

// The interface element each of the lowest flags hides; the four car buttons are hidden through
// their own state.
struct HiddenRow {
  LevelUIElement flag;
  engine::ObjectHandle GameUiManager::*panel;
  SpecialCarType button;
};

// There are three kinds of row. The objective row has neither panel nor button, because two panels
// can stand for it; three rows name a panel; four have a null panel and name a car button.
// HideUIElement tells them apart in that order, so the empty button value of the first four is not
// read.
const HiddenRow kHiddenRows[] = {
    {LevelUIElement::ObjectivePanel, nullptr, {}},
    {LevelUIElement::GaragePanel, &GameUiManager::garagePanel, {}},
    {LevelUIElement::NextMovePanel, &GameUiManager::nextCarPanel, {}},
    {LevelUIElement::ScoreBar, &GameUiManager::scorePanel, {}},
    {LevelUIElement::RainbowCarButton, nullptr, SpecialCarType::Joker},
    {LevelUIElement::ClownCarButton, nullptr, SpecialCarType::Clown},
    {LevelUIElement::PoliceCarButton, nullptr, SpecialCarType::Police},
    {LevelUIElement::TowtruckButton, nullptr, SpecialCarType::TowTruck},
};

// Null while no scene manager exists, so each caller has its own way out: a plain fallback in
// Curve, an early return or a skipped text elsewhere. The pointer leads into the manager's own
// data and is fetched for each use instead of being stored.
const GameData* Data() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr ? &scenes->gameData : nullptr;
}

// An empty handle is passed over, here and in Show, so an element that the scene leaves unset
// loses its own display and nothing else.
void SetText(const engine::Handle<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.Get()) t->SetText(text);
}

void Show(const engine::ObjectHandle& object, bool shown) {
  if (engine::Object* o = object.Get()) o->SetActive(shown);
}

}  // namespace

// ---------------------------------------------------------------- life

void GameUiManager::Awake() { Listen(true); }

// The bus holds this object's methods, so they have to come off before it goes. The pause menu may
// be open at that moment; its back-key handler and its id on the level's pause list are taken back
// here, because the closing tween finds no manager any more and DisablePauseMenu would not run.
void GameUiManager::OnDestroy() {
  Listen(false);
  ReleaseCarIcon();
  EventBroker::OnBackButtonPressed.Unsubscribe(this, &GameUiManager::ClosePauseMenu);
  if (pauseMenuId_ != 0)
    if (LevelStateManager* level = LevelStateManager::Instance()) std::erase(level->pauseList, pauseMenuId_);
}

#define UI_MEMBER(member, type, handler)                                        \
  do {                                                                          \
    if (on) EventBroker::member.Subscribe(this, static_cast<type>(&GameUiManager::handler)); \
    else EventBroker::member.Unsubscribe(this, static_cast<type>(&GameUiManager::handler));  \
  } while (false)
// One line states both directions, so the subscribed and the unsubscribed handlers cannot drift
// apart. The do-while wrapper makes the macro a single statement that takes a semicolon.
#define UI_PLAIN(member, handler)                                                 \
  do {                                                                            \
    if (on) EventBroker::member.Subscribe(this, &GameUiManager::handler);         \
    else EventBroker::member.Unsubscribe(this, &GameUiManager::handler);          \
  } while (false)

// Called with true from Awake and with false from OnDestroy. Some events have two handlers and
// some handlers serve two events, so a pair is identified by both names. The handler of
// onFirstMoveDone also takes itself off after its first run, so by the time of the false call it
// may be gone already.
void GameUiManager::Listen(bool on) {
  UI_PLAIN(SetNextCarMove, SetNextCarMove);
  UI_PLAIN(PlayGarageAnimation, PlayGarageAnimation);
  UI_PLAIN(SetNextCarMoveNumber, SetNextCarMoveNumber);
  UI_PLAIN(SetlevelObjective, SetLevelObjective);
  UI_PLAIN(SetlevelObjectiveValue, SetLevelObjectiveValue);
  UI_PLAIN(SetGarage, SetGarage);
  UI_PLAIN(SetGarageValue, SetGarageValue);
  UI_PLAIN(SetScore, SetScore);
  UI_PLAIN(SetScoreValue, SetScoreValue);
  UI_PLAIN(SetGarageCurrency, SetGarageCurrency);
  UI_PLAIN(SetCoinToCoinReserver, SetCoinToCoinReserver);
  UI_PLAIN(getScoreStars, GetScoreStars);
  UI_PLAIN(DisplaySpecialCars, DisplaySpecialAmounts);
  UI_PLAIN(UnlockSpecialCarInGame, UnlockSpecialCar);
  UI_PLAIN(ShowScoreNumberAtLocation, ShowScoreNumberAtLocation);
  UI_PLAIN(OnShowReactionsAtLocation, ShowReactionAtLocation);
  UI_PLAIN(SetCarTrail, SetCarTrail);
  UI_PLAIN(MoveCounterTrail, MoveCounterTrail);
  UI_PLAIN(SetLevelResult, SetLevelResult);
  UI_PLAIN(InstantiateDestructionParticleAtLocation, InstantiateDestructionParticleAtLocation);
  UI_PLAIN(ShowTutorialAnimation, ShowTutorialAnimation);
  UI_PLAIN(ShowBuySpecialCarPanel, ShowBuySpecialCarPanel);
  UI_PLAIN(SetSpecialCarSettingsAtStart, SetSpecialCarSettingsAtStart);
  UI_PLAIN(MoveObjectAnimation, MoveObjectToLocation);
  UI_PLAIN(HideUIElement, HideUIElement);
  UI_PLAIN(ApplyTutorialSettings, ApplyTutorialSettings);
  UI_PLAIN(ResetTutorialSettings, ResetTutorialSettings);
  UI_PLAIN(SetGameBackground, SetGameBackground);
  UI_PLAIN(ShowNoMoreMovesPanel, ShowNoMoreMovesPanel);
  UI_PLAIN(WinOrLosePanels, ShowWinOrLose);
  UI_PLAIN(ShowAnnouncingTexts, ShowPossitiveMessage);
  UI_PLAIN(ShowLevelIntroAndOutro, ShowLevelIntroAndOutro);
  UI_PLAIN(AdWasntLoaded, ShowNoInternet);
  UI_PLAIN(ShowNoInternetPanel, ShowNoInternet);
  UI_PLAIN(OnAllAnimationsEnd, EnablePauseBtn);
  UI_PLAIN(OnAllAnimationsEnd, ShowAddedMoves);
  UI_PLAIN(AddCarToCarListWithAnimation, AddCarToCarList);
  UI_PLAIN(onFirstMoveDone, ShowPoliceAddBTN);
  UI_PLAIN(OnOpenShopPanel, OpenShopPanel);
  UI_PLAIN(OnScoreValue, ScoreValue);
  UI_PLAIN(OnScoreCountUp, ForScoreCoinEvent);
  UI_PLAIN(OnOpenWinStreakBarInWinPanel, OpenWinStreakBarInWinPanel);
  UI_PLAIN(OnCoinAnimationForWinStreak, CoinAnimationForWinStreak);
}

#undef UI_MEMBER
#undef UI_PLAIN

void GameUiManager::Start() {
  // The locator is asked only once it is inited. The result may still be null, and
  // OpenWinStreakBarInWinPanel looks the manager up again before using it.
  winStreakManager = ServiceLocator::IsInited() ? ServiceLocator::TryFind<WinStreakManager>() : nullptr;
  GameSceneManager* scenes = GameSceneManager::Instance();
  const int index = scenes != nullptr && scenes->currentLevelData ? scenes->currentLevelData->levelIndex : 0;
  // Level indexes 0 to 3 get no close buttons on the win and lose panels. A missing level record
  // counts as index 0, so the buttons are hidden then too.
  if (index < 4) {
    Show(winCloseButton, false);
    Show(loseCloseButton, false);
    Show(loseCloseButtonLevelOne, false);
  }
  CheckBossUi(scenes != nullptr && scenes->currentLevelData && scenes->currentLevelData->bossLevel);
  AudioIconCheck();
  // Prices are kept in base coins and shown times the coin modifier: 2 at a modifier of 1000 reads
  // as 2000. The price is widened to 64 bits before the multiplication, so a large product does
  // not overflow an int.
  if (const GameData* data = Data())
    SetText(energyPriceText, engine::TextFormat::Number(static_cast<std::int64_t>(data->energyPrice) * data->coinModifier, true));
  // The stored level counts from 0 and the shown one from 1, so level 0 reads as 1, which is also
  // what is shown without a scene manager.
  const int number = scenes != nullptr ? scenes->currentLevel + 1 : 1;
  SetText(levelNumberTextInLosePanel, "مرحله " + engine::TextFormat::Number(number, true));
  // The level's own rewarded ads, ready before the player can ask for them.
  if (AdManager* ads = AdManager::Instance())
    for (const char* placement : kLevelAds) ads->PrepareAd(placement);
}

// Chooses between stars and skulls for the whole level and empties the marks. The choice is kept
// in currentFullStar, which StarChange later uses both to fill a mark and to recognise one that is
// already full.
void GameUiManager::CheckBossUi(bool boss) {
  currentFullStar = boss ? skullFullSprite : starFullSprite;
  const std::string empty = boss ? skullEmptySprite : starEmptySprite;
  for (auto* star : {&ImageStar1, &ImageStar2, &ImageStar3}) ShowSprite(star->Get(), empty);
  for (const auto& star : winImageStar) {
    ShowSprite(star.Get(), empty);
    // The mark the win panel's clip fills in front of the empty one.
    if (engine::Image* mark = star.Get())
      if (engine::Transform* full = mark->transform().Find("Full"))
        ShowSprite(full->gameObject().GetComponent<engine::Image>(), currentFullStar);
  }
  // An ordinary level keeps the pictures the panels already have; only a boss level replaces them
  // below.
  if (!boss) return;
  // Sets the sprite by name alone, without the load and the size that ShowSprite adds. An empty
  // name keeps the present picture.
  const auto look = [](const engine::Handle<engine::Image>& image, const std::string& sprite) {
    if (engine::Image* i = image.Get(); i != nullptr && !sprite.empty()) i->SetSprite(sprite);
  };
  look(winBackgroundImage, bossBg);
  look(loseBackgroundImage, bossBg);
  look(winImageLevel, bossImageLevel);
  look(loseImageLevel, bossImageLevel);
  look(loseImageInternalPanel1, loseBossInternalPanel1);
  look(loseImageInternalPanel2, loseBossInternalPanel2);
}

// Tells which sprite is seen at mark i. An active "Full" child lies in front of the mark, so its
// sprite wins; otherwise the mark's own is returned. An index past the list or an empty handle
// gives an empty string.
std::string GameUiManager::ShownWinMark(size_t i) const {
  const engine::Image* mark = i < winImageStar.size() ? winImageStar[i].Get() : nullptr;
  if (mark == nullptr) return {};
  const engine::Transform* full = mark->transform().Find("Full");
  if (full != nullptr && full->gameObject().activeSelf())
    if (const auto* image = full->gameObject().GetComponent<engine::Image>()) return image->sprite();
  return mark->sprite();
}

void GameUiManager::SetWinAnimator(const std::string& trigger) {
  if (engine::Animator* animator = winStarAnimator.Get()) animator->SetTrigger(trigger);
}

// Counts the stars straight from the score, so unlike GetScoreStars it does not answer 3 while the
// score bar is inactive.
std::string GameUiManager::Describe() const {
  return fmt::format("score {} of {}, {} stars", scoreValue, maxScoreValue,
                     StarsFor(scoreValue, maxScoreValue, [this](float f) { return Curve(f); }));
}

// ---------------------------------------------------------------- helpers

float GameUiManager::Curve(float fraction) const {
  // The curve bends the score fraction before it reaches the bar and the star limits. Without game
  // data the fraction passes through unchanged, so both then follow the score in a straight line.
  const GameData* data = Data();
  return data != nullptr ? data->scoreProgressCurve.Evaluate(fraction) : fraction;
}

// Waits until the sprite is loaded. The load then has one of three owners: the caller, when it
// passes `kept` and so must release it; the level's list of loaded assets; or nobody, when there
// is no level and it is released at once. An empty key returns null and leaves `kept` untouched,
// so callers start with an empty load and test IsValid.
const engine::Sprite* GameUiManager::LoadSprite(const std::string& key, engine::AsyncLoad* kept) {
  if (key.empty()) return nullptr;
  engine::AssetHandle<engine::Sprite> load = engine().assets().LoadAsync<engine::Sprite>(key);
  const engine::Sprite* sprite = load.WaitForCompletion();
  if (kept != nullptr) *kept = load;
  else if (LevelStateManager* level = LevelStateManager::Instance()) level->loadedAssets.push_back(load);
  else engine().assets().Release(load);
  return sprite;
}

// An empty key or a failed load leaves the former picture in place instead of blanking the image.
void GameUiManager::ShowSprite(engine::Image* image, const std::string& key) {
  if (image == nullptr || key.empty()) return;
  if (const engine::Sprite* sprite = LoadSprite(key)) image->SetSprite(sprite->name, sprite->size);
}

// Gives a scene point in world coordinates. A point under a canvas is taken as a screen position
// and sent through the level's main camera, with z set to 0; outside a canvas, or without a
// camera, its position is used as it stands. An empty handle gives the origin.
engine::Vec3 GameUiManager::WorldOf(const engine::ObjectHandle& point) const {
  engine::Object* o = point.Get();
  if (o == nullptr) return {};
  const Vec3 p = o->transform().position();
  engine::Canvas* canvas = o->GetComponentInParent<engine::Canvas>();
  LevelStateManager* level = LevelStateManager::Instance();
  engine::Camera* camera = level != nullptr ? level->mainCamera.Get() : nullptr;
  if (canvas == nullptr || camera == nullptr) return p;
  const Vec3 world = camera->ScreenToWorldPoint({p.x, p.y, 0});
  return {world.x, world.y, 0};
}

// The opposite of WorldOf, for things placed under this object. Here it is this object's own
// canvas that decides: without one, or without a camera, the world position is returned unchanged.
engine::Vec3 GameUiManager::ScreenOf(engine::Vec3 world) const {
  LevelStateManager* level = LevelStateManager::Instance();
  engine::Camera* camera = level != nullptr ? level->mainCamera.Get() : nullptr;
  if (camera == nullptr || gameObject().GetComponentInParent<engine::Canvas>() == nullptr) return world;
  const Vec3 screen = camera->WorldToScreenPoint(world);
  return {screen.x, screen.y, 0};
}

// Read from the save at each call, so an unlock during the level counts at once. A value that
// cannot be had counts as locked.
bool GameUiManager::GarageUnlocked() const { return engine::Storage::Save().GetBool("GarageUnlocked").valueOr(false); }

// ---------------------------------------------------------------- next car and moves

std::string GameUiManager::CarIconOf(PlayableCarType carType) const {
  // A car without a row gets the red car's icon, the same fallback as in SetNextCarMove.
  for (const CarRow& row : kCarRows)
    if (row.car == carType) return this->*row.icon;
  return redCarIcon;
}

// The icon shown last is let go here and taken off the level's list, so the level's own release
// at its end never meets it again.
void GameUiManager::ReleaseCarIcon() {
  if (!lastCarIcon.IsValid()) return;
  if (LevelStateManager* level = LevelStateManager::Instance()) std::erase(level->loadedAssets, lastCarIcon);
  engine().assets().Release(lastCarIcon);
  // Cleared so that a further call, such as the one from OnDestroy, finds nothing left to release.
  lastCarIcon = {};
}

// Shows the next car: the former icon is released first, then the background trigger and the entry
// clip are started, and the new icon is loaded with this object keeping the load. The same load
// goes into lastCarIcon and onto the level's list, because ReleaseCarIcon needs to find it on that
// list to take it off again.
void GameUiManager::SetNextCarMove(PlayableCarType carType) {
  ReleaseCarIcon();
  const CarRow* row = &kCarRows[0];
  for (const CarRow& r : kCarRows)
    if (r.car == carType) row = &r;
  // With no next car the icon is made transparent instead of being switched off, since a sprite is
  // still set on it below. Any car sets the alpha back to 1.
  if (engine::Image* icon = nextCarIcon.Get())
    icon->SetColor(engine::Color{1, 1, 1, carType == PlayableCarType::none ? 0.0f : 1.0f});
  if (engine::Animator* background = nextCarBackgroundAnimator.Get()) background->SetTrigger(row->trigger);
  if (engine::Animator* carIn = animationCarIn.Get()) carIn->Play("CarIn", 0);
  engine::AsyncLoad load;
  const engine::Sprite* sprite = LoadSprite(this->*row->icon, &load);
  if (engine::Image* icon = nextCarIcon.Get(); icon != nullptr && sprite != nullptr) icon->SetSprite(sprite->name, sprite->size);
  lastCarIcon = load;
  if (load.IsValid())
    if (LevelStateManager* level = LevelStateManager::Instance()) level->loadedAssets.push_back(load);
}

void GameUiManager::SetNextCarMoveNumber(const std::string& text) {
  if (engine::Text* label = numberOfMovesText.Get()) label->SetText(text);
}

// ---------------------------------------------------------------- objectives

void GameUiManager::SetLevelObjective(int maxObjective, int done, int, int maxSecond, int secondDone) {
  // The level's second target, not the arguments of the event, decides between the one-counter and
  // the two-counter panel. The panels in play also obey objectivesHidden_, so an earlier
  // HideUIElement is not undone here; the lose panel's icons do not look at it.
  LevelStateManager* level = LevelStateManager::Instance();
  const bool two = level != nullptr && level->numberOfSecondObjectives != 0;
  Show(TwobjectivePanel, two && !objectivesHidden_);
  Show(oneObjectivePanel, !two && !objectivesHidden_);
  Show(twoObjectiveIconPanelLose, two);
  Show(oneObjectiveIconPanelLoos, !two);
  const Objective first = level != nullptr ? level->currentLevelObjective : Objective::Ambulance;
  // The objective's numeric value is its index in `icons`. A value beyond the list gives an empty
  // key, which ShowSprite ignores, so the icon stays as it was.
  auto iconOf = [this](Objective kind) {
    const size_t at = static_cast<size_t>(kind);
    return at < icons.size() ? icons[at] : std::string();
  };
  if (two) {
    const std::string firstIcon = iconOf(first);
    const std::string secondIcon = iconOf(level->currentLevelSecondObjective);
    ShowSprite(objectiveIcon1.Get(), firstIcon);
    ShowSprite(loseObjectiveIcon1.Get(), firstIcon);
    ShowSprite(objectiveIcon2.Get(), secondIcon);
    ShowSprite(loseObjectiveIcon2.Get(), secondIcon);
    SetText(objectiveDataInLosePanel1, engine::TextFormat::Counter(maxObjective, done, true));
    SetText(firstObjectiveText, engine::TextFormat::Counter(maxObjective, done, true));
    SetText(objectiveDataInLosePanel2, engine::TextFormat::Counter(maxSecond, secondDone, true));
    SetText(secondObjectiveText, engine::TextFormat::Counter(maxSecond, secondDone, true));
  } else {
    const std::string icon = iconOf(first);
    ShowSprite(objectiveIcon.Get(), icon);
    ShowSprite(loseObjectiveIcon.Get(), icon);
    SetText(objectiveDataInLosePanel, engine::TextFormat::Counter(maxObjective, done, true));
    SetText(oneObjectiveText, engine::TextFormat::Counter(maxObjective, done, true));
  }
}

void GameUiManager::SetLevelObjectiveValue(int done, int secondDone) {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  // An in-play counter stops at its target and then shows the completed colour.
  auto inPlay = [](const engine::Handle<engine::Text>& label, int target, int count) {
    engine::Text* t = label.Get();
    // With a target of 5 the label follows the count up to 5, takes the completed colour there and
    // ignores a 6, so an overshoot does not show.
    if (t == nullptr || count > target) return;
    t->SetText(engine::TextFormat::Counter(target, count, true));
    if (count == target) t->SetColor(kCompletedColor);
  };
  const int target = level->numberOfObjectives;
  // One objective and two objectives use different labels, so a level with a single objective is
  // finished inside this branch and the second count is not read.
  if (level->numberOfSecondObjectives == 0) {
    SetText(objectiveDataInLosePanel, engine::TextFormat::Counter(target, done, true));
    inPlay(oneObjectiveText, target, done);
    return;
  }
  const int secondTarget = level->numberOfSecondObjectives;
  // With two objectives the lose panel's counts are capped at their targets: 7 pieces for a target
  // of 5 read as 5.
  SetText(objectiveDataInLosePanel1, engine::TextFormat::Counter(target, std::min(done, target), true));
  SetText(objectiveDataInLosePanel2, engine::TextFormat::Counter(secondTarget, std::min(secondDone, secondTarget), true));
  inPlay(firstObjectiveText, target, done);
  inPlay(secondObjectiveText, secondTarget, secondDone);
}

// ---------------------------------------------------------------- garage meter and currencies

void GameUiManager::SetGarage(int max, int min) {
  // The event gives the maximum first while the slider takes the minimum first, hence the changed
  // order.
  if (engine::Slider* bar = specialCarRewardSlider.Get()) bar->SetRange(static_cast<float>(min), static_cast<float>(max));
}

void GameUiManager::SetGarageValue(int value) {
  if (engine::Slider* bar = specialCarRewardSlider.Get()) bar->SetValue(static_cast<float>(value));
}

// Both show the balances after the win stored its gains; the argument is not read.
void GameUiManager::SetGarageCurrency(int) {
  SetText(currentGarageCurrencyCounterText, engine::TextFormat::Number(EventBroker::CallGetGarageCurrencyRequest(), true));
}

void GameUiManager::SetCoinToCoinReserver(int) {
  const GameData* data = Data();
  GoldenReserveManager* reserve = ServiceLocator::IsInited() ? ServiceLocator::TryFind<GoldenReserveManager>() : nullptr;
  // Without game data or the reserve service the label keeps its last text. The reserve is held in
  // base coins and multiplied by the modifier for display, like the prices.
  if (data == nullptr || reserve == nullptr) return;
  SetText(currentGoldReserverCoinCounterText,
          engine::TextFormat::Number(static_cast<std::int64_t>(reserve->GetGoldenReserveValue()) * data->coinModifier, true));
}

// ---------------------------------------------------------------- score and stars

void GameUiManager::SetScore(int max, int) {
  // The bar runs from 0 to 1 because it shows the curve's value for the score fraction, not
  // points. The maximum is kept separately for that division.
  if (engine::Slider* bar = scoreSlider.Get()) bar->SetRange(0, 1);
  maxScoreValue = max;
  if (max <= 0) engine::Log::Error("the level's maximum score is {}: no score can earn a star", max);
}

// The star limits are thirds of the curve's value, not of the score. With a straight curve and a
// maximum of 3000, 900 points give 0 stars, 1500 give 1, 2400 give 2 and 3000 give 3. A maximum of
// 0 or less gives no star and avoids the division.
int GameUiManager::StarsFor(int score, int maxScore, const std::function<float(float)>& curve) {
  if (maxScore <= 0) return 0;
  const float v = curve(static_cast<float>(score) / static_cast<float>(maxScore));
  constexpr float m = 1.0f;
  if (v >= m) return 3;
  if (v >= 2 * m / 3) return 2;
  if (v >= m / 3) return 1;
  return 0;
}

// The argument is a gain that is added to the total, not a new total. The stars are updated at
// once, while the bar needs a second to catch up.
void GameUiManager::SetScoreValue(int value) {
  timerSlider = 0;
  scoreValue += value;
  const float fraction = maxScoreValue > 0 ? static_cast<float>(scoreValue) / static_cast<float>(maxScoreValue) : 0.0f;
  barTarget_ = Curve(fraction);
  engine::Slider* bar = scoreSlider.Get();
  // The slide starts from where the bar stands now, so a gain that arrives in the middle of an
  // earlier slide goes on from there without a jump.
  barStart_ = bar != nullptr ? bar->value() : 0.0f;
  barAnimating_ = true;
  StarChange();
}

// Moves the bar towards its target over one second and is idle otherwise. Going from 0.2 to 0.6,
// it stands at 0.4 after half a second.
void GameUiManager::Update() {
  if (!barAnimating_) return;
  timerSlider += engine().time().deltaTime;
  const float t = timerSlider / 1.0f;
  engine::Slider* bar = scoreSlider.Get();
  if (t <= 1) {
    if (bar != nullptr) bar->SetValue(barStart_ + std::clamp(t, 0.0f, 1.0f) * (barTarget_ - barStart_));
    return;
  }
  // The frame that passes the full second sets the target itself; without this the bar would stay
  // wherever the last step before it had ended.
  if (bar != nullptr) bar->SetValue(barTarget_);
  barAnimating_ = false;
}

// A bar that exists but is not active and enabled gives 3 stars whatever the score. A bar that is
// missing altogether leaves the answer to the score.
int GameUiManager::GetScoreStars() {
  engine::Slider* bar = scoreSlider.Get();
  if (bar != nullptr && !bar->isActiveAndEnabled()) return 3;
  return StarsFor(scoreValue, maxScoreValue, [this](float f) { return Curve(f); });
}

// Marks fill up to the stars the score has earned; they never empty again.
void GameUiManager::StarChange() {
  const int stars = GetScoreStars();
  const engine::Handle<engine::Image>* marks[] = {&ImageStar1, &ImageStar2, &ImageStar3};
  // A mark that already shows the full sprite is skipped, so repeated gains within the same star
  // do not load it again.
  for (int i = 0; i < stars && i < 3; ++i)
    if (engine::Image* mark = marks[i]->Get(); mark != nullptr && mark->sprite() != currentFullStar)
      ShowSprite(mark, currentFullStar);
}

void GameUiManager::ShowScoreNumberAtLocation(int number, Vec3 position, engine::Color color) {
  engine::Object* popup = engine().assets().Instantiate(ScorePopupOBJ, &gameObject(), false);
  LevelStateManager* level = LevelStateManager::Instance();
  // The gain is counted before the popup is tested, so points are not lost when the popup cannot
  // be made.
  SetScoreValue(number);
  if (popup == nullptr) return;
  popup->transform().SetPosition(ScreenOf(position));
  // Matched by the end in the tween's completion, so the popup keeps this effect running for its
  // 0.7 seconds.
  if (level != nullptr) level->OnEffectStart(kScorePopup);
  EventBroker::CallSetScorePopUpValues(popup->GetInstanceID(), number, color);
  // The target is one world unit above the place, converted to the screen afterwards, so the rise
  // covers the same distance on the board at any screen size.
  const Vec3 up = ScreenOf(position + Vec3{0, 1, 0});
  // The completion holds a handle instead of the pointer. If the popup is gone by then, its
  // release is skipped but the effect's end is still reported.
  engine::ObjectHandle own = popup->handle();
  engine::Tweens::Move(*popup, up, 0.7f).SetEase(engine::Ease::OutExpo).OnComplete([own] {
    if (LevelStateManager* running = LevelStateManager::Instance()) running->OnEffectEnd(kScorePopup);
    if (engine::Object* done = own.Get()) done->engine().assets().ReleaseInstance(done);
  });
}

// ---------------------------------------------------------------- reactions, particles, banner, background

void GameUiManager::ShowReactionAtLocation(const bus::TransformRef& place, Ulvren::EmojiType emoji, engine::Color color,
                                           Ulvren::EmojiBackgroundType bubble) {
  engine::Object* at = place.Get();
  if (at == nullptr || emojiCanvasObj.empty()) return;
  engine::Object* copy = engine().assets().Instantiate(emojiCanvasObj);
  if (copy == nullptr) return;
  // The bubble is set to the target's position and then made its child, so that it travels along
  // when the target moves.
  copy->transform().SetPosition(at->transform().position());
  copy->transform().SetParent(&at->transform(), true);
  // The event names the copy by its instance id, which is what ties these settings to this one
  // bubble.
  EventBroker::CallOnSetReactionSettings(copy->GetInstanceID(), emoji, color, bubble);
}

void GameUiManager::SetLevelResult(LevelResult) {}

void GameUiManager::InstantiateDestructionParticleAtLocation(engine::Vec2 location) {
  if (destructionParticle.empty()) return;
  if (engine::Object* copy = engine().assets().Instantiate(destructionParticle))
    copy->transform().SetPosition({location.x, location.y, 0});
}

void GameUiManager::ShowPossitiveMessage(Ulvren::AnnouncingTextType type) {
  engine::Image* banner = possetiveMessage.Get();
  if (banner == nullptr) return;
  banner->gameObject().SetActive(false);  // shown again: its clip starts over
  banner->gameObject().SetActive(true);
  // A type outside the cases leaves this null, and the banner then plays its clip with the picture
  // it had before.
  const std::string* sprite = nullptr;
  switch (type) {
    case Ulvren::AnnouncingTextType::DametGarm: sprite = &dametGarm; break;
    case Ulvren::AnnouncingTextType::DastKhosh: sprite = &dastKhosh; break;
    case Ulvren::AnnouncingTextType::Afarin: sprite = &afarin; break;
    case Ulvren::AnnouncingTextType::KhoobBood: sprite = &khoobBood; break;
    case Ulvren::AnnouncingTextType::Mashalla: sprite = &mashalla; break;
  }
  if (sprite != nullptr) ShowSprite(banner, *sprite);
}

void GameUiManager::SetGameBackground(const std::string& sprite) {
  engine::Image* background = backgroundImage.Get();
  if (background == nullptr) return;
  background->SetPreserveAspect(true);
  ShowSprite(background, sprite);
}

void GameUiManager::ShowLevelIntroAndOutro(const std::string& trigger) {
  if (engine::Animator* ribbon = startAndCompleteAnimator.Get()) {
    ribbon->gameObject().SetActive(true);
    ribbon->SetTrigger(trigger);
  }
}

void GameUiManager::ShowNoInternet() {
  // The menu's screens are registered before the message is shown, so that it can be found from
  // within a level as well.
  MenuScreens::Register(engine().assets());
  Modal_NoInternet::Show(Modal_NoInternet::kMessage, Modal_NoInternet::kSeconds);
}

void GameUiManager::OpenShopPanel() {
  // Registration comes first here too. Without a client coordinator nothing opens.
  ShopScreens::Register(engine().assets());
  if (ClientCoordinator* screens = ClientCoordinator::Instance()) screens->OpenPanel<Panel_Shop>();
}

// ---------------------------------------------------------------- special cars

void GameUiManager::SetSpecialCarSettingsAtStart(SpecialCarType freeCar) {
  for (const SpecialRow& row : kSpecialRows) {
    // A count of -1 means the car is not unlocked yet. That test comes first, so a locked car
    // stays locked even when it is named as the free one.
    const int count = EventBroker::CallGetSpecialCar(row.type);
    const Ulvren::SpecialCarState state = count == -1         ? Ulvren::SpecialCarState::Locked
                                          : freeCar == row.type ? Ulvren::SpecialCarState::Free
                                                                : Ulvren::SpecialCarState::Normal;
    EventBroker::CallSetSpecialCarButtonState(row.type, state);
  }
  // From here on only a locked garage is treated: its picture and slider fade to half alpha, the
  // glow goes and the lock appears. An unlocked garage keeps its look.
  if (GarageUnlocked()) return;
  for (const auto* image : {&garageImage, &sliderBackground, &sliderFill})
    if (engine::Image* i = image->Get()) i->SetColor(engine::Color{1, 1, 1, 0.5f});
  Show(garageGlow, false);
  Show(garageLock, true);
}

void GameUiManager::DisplaySpecialAmounts() {
  int counts[4];
  // The four counts are read before the scene is tested; outside the Game scene they are dropped
  // and no button amount is set.
  for (size_t i = 0; i < 4; ++i) counts[i] = EventBroker::CallGetSpecialCar(kSpecialRows[i].type);
  GameSceneManager* scenes = GameSceneManager::Instance();
  if (scenes == nullptr || scenes->activeScene != GameSceneManager::Scenes::Game) return;
  for (size_t i = 0; i < 4; ++i) EventBroker::CallSetSpecialCarAmount(kSpecialRows[i].type, counts[i]);
}

// Nothing opens without a row or game data, so the panel does not appear with an empty offer.
// Texts and picture are set after the panel is switched on, within the same call.
void GameUiManager::ShowBuySpecialCarPanel(SpecialCarType type) {
  const SpecialRow* row = SpecialOf(type);
  const GameData* data = Data();
  if (row == nullptr || data == nullptr) return;
  Show(buySpecialCarPanel, true);
  // The arrow binds tighter than the member-pointer operator, so row->details is read first and
  // then picks the member out of the game data. The icon at the end of this method is read in the
  // same way.
  const Ulvren::PowerUpDetails& details = data->*row->details;
  SetText(buySpecialCarPanelName, details.name);
  SetText(buySpecialCarPanelDescrioption, details.description);
  SetText(buySpecialCarPanelQuantity, fmt::format("+{}", engine::TextFormat::Number(details.quantity, true)));
  SetText(buySpecialCarPanelBtnTxt,
          fmt::format("خرید با {} سکه", engine::TextFormat::Number(static_cast<std::int64_t>(details.price) * data->coinModifier, true)));
  ShowSprite(buySpecialCarPanelImage.Get(), this->*row->icon);
}

// Once per level, after the first move: the police-ad button shows when the police car is
// unlocked and the placement's allowance is not used up.
void GameUiManager::ShowPoliceAddBTN() {
  const int police = EventBroker::CallGetSpecialCar(SpecialCarType::Police);
  PoliceAdManager* counter = PoliceAdManager::Instance();
  if (police != -1 && counter != nullptr && counter->CheckPoliceAdTime())
    if (engine::Animator* button = policeAdButtonAnimator.Get()) button->gameObject().SetActive(true);
  // Taken off even when the button stays hidden, so a car unlocked later in the level does not
  // bring it up.
  EventBroker::onFirstMoveDone.Unsubscribe(this, &GameUiManager::ShowPoliceAddBTN);
}

// ---------------------------------------------------------------- interface elements and tutorial

void GameUiManager::HideUIElement(LevelUIElement elements, bool hideOnFirstRun, int) {
  // With hideOnFirstRun the elements are hidden only while no result is stored for the level; once
  // it has one, the whole request is ignored.
  if (hideOnFirstRun) {
    GameSceneManager* scenes = GameSceneManager::Instance();
    const int index = scenes != nullptr ? scenes->currentLevel : 0;
    if (EventBroker::CallReturnLevelCompilation(index) != bus::Compilation::None) return;
  }
  // The mask keeps the lowest eight bits, one for each row of the table, and drops flags that have
  // no row.
  const int flags = static_cast<int>(elements) & 0xFF;
  LevelStateManager* level = LevelStateManager::Instance();
  for (const HiddenRow& row : kHiddenRows) {
    if ((flags & static_cast<int>(row.flag)) == 0) continue;
    if (row.flag == LevelUIElement::ObjectivePanel) {
      // Remembered as well as hidden, because SetLevelObjective would otherwise switch one of the
      // two panels on again when it runs later.
      objectivesHidden_ = true;
      Show(oneObjectivePanel, false);
      Show(TwobjectivePanel, false);
    } else if (row.panel != nullptr) {
      Show(this->*row.panel, false);
      // The level is told too, since the hidden panel alone would not let it know that the garage
      // is out of play.
      if (row.flag == LevelUIElement::GaragePanel && level != nullptr) level->garageIsHidden = true;
    } else {
      EventBroker::CallSetSpecialCarButtonState(row.button, Ulvren::SpecialCarState::Hidden);
    }
  }
}

namespace {


// Everything in the cell moves to the tutorial's layer above the dark overlay, or back.
void LightCell(const BoardState& board, engine::Vec2Int cell, bool lit) {
  // A cell can hold several things at once, so each kind is looked up on its own and a missing one
  // is passed over. ApplyTutorialStep calls this with true and ResetTutorialStep with false for
  // the same list of cells.
  engine::Handle<Tiles> tile;
  if (GridFunctions::TryGetTile(board, cell, tile)) lit ? tile->SetLayerToTutorial() : tile->SetLayerToNormal();
  engine::Handle<StartPoint> start;
  if (GridFunctions::TryGetStartPoint(board, cell, start)) lit ? start->SetLayerToTutorial() : start->SetLayerToNormal();
  engine::Handle<BaseFlatObject> flat;
  if (GridFunctions::TryGetFlatObject(board, cell, flat)) lit ? flat->SetLayerToTutorial() : flat->SetLayerToNormal();
  engine::Handle<BaseFunctionalGrid> functional;
  if (GridFunctions::TryGetFunctionalGrid(board, cell, functional))
    lit ? functional->SetLayerToTutorial() : functional->SetLayerToNormal();
  engine::Handle<CarController> car;
  if (GridFunctions::TryGetCar(board, cell, car)) lit ? car->SetLayerToTutorial() : car->SetLayerToNormal();
  ObstacleHandle obstacle;
  if (GridFunctions::TryGetObstacle(board, cell, obstacle))
    if (IObstacle* o = obstacle.Get()) lit ? o->SetLayerToTutorial() : o->SetLayerToNormal();
}


// The arrow at each element: the element it lifts (a car button only on a darkened screen, with
// the next-car panel), the anchor it is placed at and the car button it makes usable. The arrows
// at the car buttons take the neighbouring buttons' anchors, turned or mirrored to point back.
struct ArrowRow {
  TutorialSettings::ArrowPointerAt at;
  engine::ObjectHandle GameUiManager::*element;
  engine::ObjectHandle GameUiManager::*tutorialParent;
  engine::ObjectHandle GameUiManager::*anchor;
  // Separates the two ways of placing the arrow: a car button takes its turn and scale from this
  // row, a panel takes them from its anchor.
  bool carButton;
  float turn;  // degrees about the axis facing the viewer
  // Read for car buttons only; -1 mirrors the arrow vertically. The zeros in the panel rows are
  // not used as a scale.
  float scaleY;
  engine::Handle<engine::Button> GameUiManager::*button;
};

// For example, the arrow for the rainbow button stands at the clown button's anchor turned by 180
// degrees, and the arrow for the police button stands at the same anchor unturned but mirrored.
// Panel rows have a null button, as there is nothing to make tappable.
const ArrowRow kArrowRows[] = {
    {TutorialSettings::ArrowPointerAt::ObjectivePanel, &GameUiManager::oneObjectivePanel,
     &GameUiManager::objectivePanelTutorialParent, &GameUiManager::objectivePanelPointerTransform, false, 0, 0, nullptr},
    {TutorialSettings::ArrowPointerAt::GaragePanel, &GameUiManager::garagePanel, &GameUiManager::garagePanelTutorialParent,
     &GameUiManager::garagePanelPointerTransform, false, 0, 0, nullptr},
    {TutorialSettings::ArrowPointerAt::NextMovePanel, &GameUiManager::nextCarPanel, &GameUiManager::movePanelTutorialParent,
     &GameUiManager::movesPanelPointerTransform, false, 0, 0, nullptr},
    {TutorialSettings::ArrowPointerAt::ScoreBar, &GameUiManager::scorePanel, &GameUiManager::scoreBarTutorialParent,
     &GameUiManager::scoreBarPointerTransfrom, false, 0, 0, nullptr},
    {TutorialSettings::ArrowPointerAt::RainbowCarButton, &GameUiManager::rainbowCarButton,
     &GameUiManager::specialCarsTutorialParent, &GameUiManager::clownCarButtonPointerTransfrom, true, 180, 1,
     &GameUiManager::rainbowCarBtn},
    {TutorialSettings::ArrowPointerAt::ClownCarButton, &GameUiManager::clownCarButton,
     &GameUiManager::specialCarsTutorialParent, &GameUiManager::policeCarButtonPointerTransfrom, true, 180, 1,
     &GameUiManager::clownCarBtn},
    {TutorialSettings::ArrowPointerAt::PoliceCarButton, &GameUiManager::policeCarButton,
     &GameUiManager::specialCarsTutorialParent, &GameUiManager::clownCarButtonPointerTransfrom, true, 0, -1,
     &GameUiManager::policeCarBtn},
    {TutorialSettings::ArrowPointerAt::TowtruckButton, &GameUiManager::towtruckButton,
     &GameUiManager::specialCarsTutorialParent, &GameUiManager::policeCarButtonPointerTransfrom, true, 0, -1,
     &GameUiManager::towTruckBtn},
};

// The hand at each car button: the button it lifts and makes usable, and its own anchor.
struct HandRow {
  TutorialSettings::HandPointerAt at;
  engine::ObjectHandle GameUiManager::*element;
  // PlaceAt copies both position and angles from this anchor, which is why these rows need no turn
  // or mirror value as the arrows do.
  engine::ObjectHandle GameUiManager::*anchor;
  engine::Handle<engine::Button> GameUiManager::*button;
};

const HandRow kHandRows[] = {
    {TutorialSettings::HandPointerAt::RainbowCarButton, &GameUiManager::rainbowCarButton,
     &GameUiManager::rainbowCarButtonPointerTransfrom, &GameUiManager::rainbowCarBtn},
    {TutorialSettings::HandPointerAt::ClownCarButton, &GameUiManager::clownCarButton,
     &GameUiManager::clownCarButtonPointerTransfrom, &GameUiManager::clownCarBtn},
    {TutorialSettings::HandPointerAt::PoliceCarButton, &GameUiManager::policeCarButton,
     &GameUiManager::policeCarButtonPointerTransfrom, &GameUiManager::policeCarBtn},
    {TutorialSettings::HandPointerAt::TowtruckButton, &GameUiManager::towtruckButton,
     &GameUiManager::towTruckButtonPointerTransfrom, &GameUiManager::towTruckBtn},
};

// The elements a lit interface flag lifts, by bit.
struct LitRow {
  LevelUIElement flag;
  engine::ObjectHandle GameUiManager::*element;
  engine::ObjectHandle GameUiManager::*second;  // the two-objective counter beside the one-objective one
  engine::ObjectHandle GameUiManager::*tutorialParent;
};

// The four car buttons share one tutorial parent, while each panel has its own. Only the objective
// row fills the second element.
const LitRow kLitRows[] = {
    {LevelUIElement::ObjectivePanel, &GameUiManager::oneObjectivePanel, &GameUiManager::TwobjectivePanel,
     &GameUiManager::objectivePanelTutorialParent},
    {LevelUIElement::GaragePanel, &GameUiManager::garagePanel, nullptr, &GameUiManager::garagePanelTutorialParent},
    {LevelUIElement::NextMovePanel, &GameUiManager::nextCarPanel, nullptr, &GameUiManager::movePanelTutorialParent},
    {LevelUIElement::ScoreBar, &GameUiManager::scorePanel, nullptr, &GameUiManager::scoreBarTutorialParent},
    {LevelUIElement::RainbowCarButton, &GameUiManager::rainbowCarButton, nullptr, &GameUiManager::specialCarsTutorialParent},
    {LevelUIElement::ClownCarButton, &GameUiManager::clownCarButton, nullptr, &GameUiManager::specialCarsTutorialParent},
    {LevelUIElement::PoliceCarButton, &GameUiManager::policeCarButton, nullptr, &GameUiManager::specialCarsTutorialParent},
    {LevelUIElement::TowtruckButton, &GameUiManager::towtruckButton, nullptr, &GameUiManager::specialCarsTutorialParent},
};

// Where an anchor stands: an interface anchor is brought in line with its rectangle first, as it
// draws nothing that would have done so.
engine::Vec3 AnchorPoint(const engine::Object& anchor) {
  if (const engine::RectTransform* rect = anchor.GetComponent<engine::RectTransform>()) rect->Sync();
  return anchor.transform().position();
}

// Takes position and angles from the anchor but not the scale: ApplyTutorialStep copies that
// separately for the arrow, and the hand keeps its own. With a missing anchor the pointer stays
// where it was.
void PlaceAt(engine::Object& pointer, const engine::ObjectHandle& anchor) {
  if (engine::Object* at = anchor.Get()) {
    pointer.transform().SetPosition(AnchorPoint(*at));
    pointer.transform().SetEulerAngles(at->transform().eulerAngles());
  }
}

}  // namespace

void GameUiManager::SetTappable(const engine::Handle<engine::Button>& button, bool tappable) {
  if (engine::Button* b = button.Get()) b->SetInteractable(tappable);
}

// Moves an element above the dark overlay by giving it a tutorial parent. An element that is
// already there is skipped: several flags or steps may ask for the same one, and a second record
// would name the tutorial parent as its home, so PutBackLifted could not bring it back.
void GameUiManager::Lift(const engine::ObjectHandle& element, const engine::ObjectHandle& tutorialParent) {
  engine::Object* o = element.Get();
  engine::Object* into = tutorialParent.Get();
  if (o == nullptr || into == nullptr || o->transform().parent() == &into->transform()) return;
  engine::Transform* home = o->transform().parent();
  // An element without a parent has no place to return to, so it is left where it is.
  if (home == nullptr) return;
  // Home and sibling index are noted before the move, because changing the parent loses both.
  lifted_.push_back({element, home->gameObject().handle(), o->transform().GetSiblingIndex()});
  o->transform().SetParent(&into->transform(), false);
}

// Put back newest first, so that every element takes its old place among its home's children.
void GameUiManager::PutBackLifted() {
  // With children A, B and C, lifting B notes index 1 and then lifting C notes index 1 as well.
  // Backwards, C goes to 1 and B then goes to 1 in front of it, which restores A, B, C; forwards
  // it would end as A, C, B.
  for (auto it = lifted_.rbegin(); it != lifted_.rend(); ++it) {
    engine::Object* o = it->element.Get();
    engine::Object* home = it->home.Get();
    // An element or a home that has been destroyed meanwhile is left out, and the others still go
    // back.
    if (o == nullptr || home == nullptr) continue;
    o->transform().SetParent(&home->transform(), false);
    o->transform().SetSiblingIndex(it->index);
  }
  lifted_.clear();
}

void GameUiManager::LightUpUIElement(LevelUIElement elements) {
  const int flags = static_cast<int>(elements) & 0xFF;
  for (const LitRow& row : kLitRows) {
    if ((flags & static_cast<int>(row.flag)) == 0) continue;
    Lift(this->*row.element, this->*row.tutorialParent);
    // Both objective counters are lifted, since the row does not know which of them the level
    // shows.
    if (row.second != nullptr) Lift(this->*row.second, this->*row.tutorialParent);
  }
}

void GameUiManager::ApplyTutorialSettings() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  // More than one step can be current. They are applied in turn onto the same screen, so what they
  // lift and light adds up.
  for (const TutorialSettings* step : level->CurrentTutorialSteps()) ApplyTutorialStep(*step);
}

void GameUiManager::ApplyTutorialStep(const TutorialSettings& step) {
  // Relies on the caller having found a level, as ApplyTutorialSettings does before its loop.
  LevelStateManager& level = *LevelStateManager::Instance();
  // All five buttons are closed first, and the loops below open only the one a pointer is aimed
  // at. As each step begins this way, the last of several current steps decides which button takes
  // taps.
  for (auto* button : {&pauseBtn, &rainbowCarBtn, &clownCarBtn, &policeCarBtn, &towTruckBtn}) SetTappable(*button, false);
  if (step.darkenTheScreen) Show(tutorialOverlay, true);

  for (const ArrowRow& row : kArrowRows) {
    if (row.at != step.arrowPointerAt) continue;
    // A panel is lifted on any screen, a car button only on a darkened one; without the overlay
    // the button can be seen where it is.
    if (!row.carButton || step.darkenTheScreen) Lift(this->*row.element, this->*row.tutorialParent);
    if (row.carButton && step.darkenTheScreen) Lift(nextCarPanel, movePanelTutorialParent);
    // The row itself lifts the one-objective counter. The other one goes with it, as either may be
    // the visible one.
    if (row.at == TutorialSettings::ArrowPointerAt::ObjectivePanel) Lift(TwobjectivePanel, objectivePanelTutorialParent);
    if (engine::Object* arrow = arrowPointer.Get()) {
      arrow->SetActive(true);
      engine::Object* anchor = (this->*row.anchor).Get();
      if (row.carButton) {
        // The neighbour's anchor gives the place only. Its own angles would point at the wrong
        // button, so turn and mirroring come from the row.
        if (anchor != nullptr) arrow->transform().SetPosition(AnchorPoint(*anchor));
        arrow->transform().SetEulerAngles({0, 0, row.turn});
        arrow->transform().SetLocalScale({1, row.scaleY, 1});
      } else if (anchor != nullptr) {
        PlaceAt(*arrow, this->*row.anchor);
        // Panel anchors carry their own mirroring in their scale, so it is copied along with the
        // position and angles.
        arrow->transform().SetLocalScale(anchor->transform().localScale());
      }
    }
    if (row.button != nullptr) SetTappable(this->*row.button, true);
  }

  if (step.handPointerAt == TutorialSettings::HandPointerAt::StartPoint) {
    if (engine::Handle<StartPoint> start = level.HandStartPointOf(step); start.IsValid()) {
      // Marks the start point as the tutorial's own; ResetTutorialStep clears the mark again
      // through the same lookup.
      start->useForTutorial = true;
      if (step.enableSadowCar) EventBroker::CallShowSadowCar(start->gameObject().GetInstanceID());
      if (engine::Object* hand = handPointer.Get()) {
        hand->SetActive(true);
        // The start point stands on the board, so its world position is converted for the hand,
        // which belongs to the interface.
        hand->transform().SetPosition(ScreenOf(start->transform().position()));
        hand->transform().SetEulerAngles({0, 0, HandTurnAt(start->Direction, step.startPointPos.x, level.board.numberOfColumns())});
      }
    }
  }
  // Much like the arrows, but each hand stands at its own button's anchor. On a darkened screen
  // the next-car panel is lifted along with the button.
  for (const HandRow& row : kHandRows) {
    if (row.at != step.handPointerAt) continue;
    if (step.darkenTheScreen) {
      Lift(this->*row.element, specialCarsTutorialParent);
      Lift(nextCarPanel, movePanelTutorialParent);
    }
    SetTappable(this->*row.button, true);
    if (engine::Object* hand = handPointer.Get()) {
      hand->SetActive(true);
      PlaceAt(*hand, this->*row.anchor);
    }
  }

  engine::Handle<StartPoint> highlighted;
  if (step.higlightStartPoint && GridFunctions::TryGetStartPoint(level.board, step.startPointPos, highlighted))
    highlighted->Highlight();

  // Stays null for `none`, and then the box is neither shown nor given any settings.
  const engine::ObjectHandle* dialogueAt = nullptr;
  switch (step.showDialogueAt) {
    case TutorialSettings::ShowDialogueAt::Top: dialogueAt = &topDialogueTransform; break;
    case TutorialSettings::ShowDialogueAt::Middle: dialogueAt = &middledialogueTransform; break;
    case TutorialSettings::ShowDialogueAt::Bottom: dialogueAt = &bottomDialogueTransform; break;
    case TutorialSettings::ShowDialogueAt::none: break;
  }
  if (engine::Object* box = dialogueBox.Get(); box != nullptr && dialogueAt != nullptr) {
    box->SetActive(true);
    // A missing anchor leaves the box at its last place; the dialogue is still shown.
    if (engine::Object* at = dialogueAt->Get()) box->transform().SetPosition(AnchorPoint(*at));
    EventBroker::CallSetDialogueBoxSettings(step.dialogueName, step.ShowButtonOnDialogueBox, step.imageType, icons);
  }

  // The cells named here have to be the ones ResetTutorialStep reads later, since the step itself
  // is the only record of what was lit.
  for (engine::Vec2Int cell : step.lightUpGridCellAt) LightCell(level.board, cell, true);
  LightUpUIElement(step.lightUpUIElement);
  if (!step.attributionShowEvent.empty())
    if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance()) analytics->TrackEvent(step.attributionShowEvent);
}

// Start points facing sideways have a fixed lean. For the others the half of the board decides:
// with 7 columns the integer half is 3, so columns 0 to 2 give 30 degrees and columns 3 to 6 give
// -30.
float GameUiManager::HandTurnAt(BoardDirection direction, int column, int columns) {
  switch (direction) {
    case BoardDirection::Left: return -30;
    case BoardDirection::Right: return 30;
    default: return column < columns / 2 ? 30 : -30;
  }
}

void GameUiManager::ResetTutorialSettings() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  Show(tutorialOverlay, false);
  // One call brings back everything that any current step lifted, so the loop over the steps
  // further down deals with board cells, start points and analytics only.
  PutBackLifted();
  // The pause button is missing from this list on purpose of the flow: it opens through
  // EnablePauseBtn, which refuses while the level is still a tutorial.
  for (auto* button : {&rainbowCarBtn, &clownCarBtn, &policeCarBtn, &towTruckBtn}) SetTappable(*button, true);
  Show(arrowPointer, false);
  Show(handPointer, false);
  if (engine::Object* box = dialogueBox.Get(); box != nullptr && box->activeSelf()) box->SetActive(false);
  for (const TutorialSettings* step : level->CurrentTutorialSteps()) ResetTutorialStep(*step);
  // The count is raised before it is compared: with a total of 3, reaching 3 keeps the tutorial on
  // and reaching 4 ends it. The flag has to be cleared before EnablePauseBtn, which would
  // otherwise return without doing anything.
  if (++level->numberOftoturialMovesDone > level->totalNumberOftoturialMoves) {
    level->isTutorial = false;
    EnablePauseBtn();
  }
}

void GameUiManager::ResetTutorialStep(const TutorialSettings& step) {
  // Like ApplyTutorialStep, this relies on the caller having found a level.
  LevelStateManager& level = *LevelStateManager::Instance();
  if (engine::Handle<StartPoint> start = level.HandStartPointOf(step); start.IsValid()) {
    start->useForTutorial = false;
    // The start point keeps the last shadow car it was given. It may have none, when the step did
    // not ask for one, and then only the handle is cleared.
    if (engine::SpriteRenderer* shadow = start->lastShadowCar.Get()) engine().Destroy(&shadow->gameObject());
    start->lastShadowCar = {};
  }
  engine::Handle<StartPoint> highlighted;
  if (step.higlightStartPoint && GridFunctions::TryGetStartPoint(level.board, step.startPointPos, highlighted))
    highlighted->ResetHighlight();
  for (engine::Vec2Int cell : step.lightUpGridCellAt) LightCell(level.board, cell, false);
  AnalyticsEventManager* analytics = AnalyticsEventManager::Instance();
  // Everything below is analytics, so this return has to stay behind the clean-up of the board.
  if (analytics == nullptr) return;
  if (!step.attributionDoneEvent.empty()) analytics->TrackEvent(step.attributionDoneEvent);
  if (!step.onboardingDoneEvent.empty()) {
    analytics->SendDesignEvent("newonboarding", "puzzle", step.onboardingDoneEvent);
    analytics->TrackEvent(step.onboardingDoneEvent);
  }
}

// While a tutorial animation shows, the pause and car buttons take no taps; its skip button ends it.
void GameUiManager::ShowTutorialAnimation(const bus::AssetRef& animation) {
  for (auto* button : {&pauseBtn, &rainbowCarBtn, &clownCarBtn, &policeCarBtn, &towTruckBtn}) SetTappable(*button, false);
  engine::Object* shown = engine().assets().Instantiate(animation, &gameObject());
  if (shown == nullptr) return;
  if (LevelStateManager* level = LevelStateManager::Instance()) level->tutorialAnimation = shown->handle();
}

// Ignored while the level is a tutorial, because the event behind it also fires between tutorial
// moves. ResetTutorialSettings calls it once the tutorial flag is off. Without a level the button
// is opened.
void GameUiManager::EnablePauseBtn() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level != nullptr && level->isTutorial) return;
  SetTappable(pauseBtn, true);
}

// ---------------------------------------------------------------- level end

// The level end, the pause menu and the ways out are in the sections at the end of this file.

// ---------------------------------------------------------------- flying effects

void GameUiManager::SetCarTrail(Vec3 position, const Ulvren::ColorGradient& gradient, const bus::Callback& onTrailArrival) {
  // Any standard exception on the way, including the one thrown for a missing copy, ends here as
  // an analytics message and does not travel back to the sender of the event.
  try {
    engine::Object* trail = engine().assets().Instantiate(carSpawnParticle);
    if (trail == nullptr) throw std::runtime_error("the car trail '" + carSpawnParticle + "' could not be made");
    // The starting point may be an interface element, so it is converted; the trail flies in world
    // coordinates, and the target is given in them already.
    trail->transform().SetPosition(WorldOf(carSpawnParticlePoint));
    if (engine::ParticleSystem* particles = trail->GetComponentInChildren<engine::ParticleSystem>(true)) {
      std::vector<engine::GradientColorKey> colours;
      std::vector<engine::GradientAlphaKey> alphas;
      // The source gradient keeps alpha inside its colours, so every key is split into a colour
      // key and an alpha key at the same time.
      for (const auto& key : gradient.keys()) {
        colours.push_back({key.color, key.time});
        alphas.push_back({key.color.a, key.time});
      }
      particles->SetColorOverLifetime(engine::Gradient(colours, alphas));
    }
    // Each trail keeps its own object and callback; the copy goes when it has landed.
    engine::ObjectHandle own = trail->handle();
    // The parameter is a reference that need not outlive this call, while the landing comes later,
    // so the completion works with a copy.
    bus::Callback arrival = onTrailArrival;
    engine::Tweens::Move(*trail, position, carSpawnParticleSpeed).OnComplete([own, arrival] {
      if (engine::Object* landed = own.Get()) landed->engine().assets().ReleaseInstance(landed);
      if (arrival) arrival();
    });
  } catch (const std::exception& e) {
    Ulvren::DebuggingFunctions::TempSendAnalyticsInfo(e.what());
  }
}

// Builds the four points of a bezier curve that leaves in line with the start's x and arrives in
// line with the end's x. From (0, 6) to (4, 0) the points are (0, 6), (0, 4), (4, 2) and (4, 0),
// since the inner heights are two thirds and one third of the sum of both heights.
std::vector<Vec3> GameUiManager::GarageTrailPath(engine::Vec2 s, engine::Vec2 d) {
  return {{s.x, s.y, 0}, {s.x, 2 * (s.y + d.y) / 3, 0}, {d.x, (s.y + d.y) / 3, 0}, {d.x, d.y, 0}};
}

// A trail that fills the meter holds the turn; whether it holds is decided once, at its launch,
// and only that trail lets go, however many trails fly at the same time.
void GameUiManager::MoveCounterTrail(engine::Vec2 start) {
  // With a locked garage the move is not counted at all, so the meter stays where it is.
  if (!GarageUnlocked()) return;
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  // True when this move would complete the meter: with 10 moves required and 9 counted, 9 + 1 = 10
  // and the trail holds the turn. The value is captured below, because the count may have changed
  // by the time the trail lands.
  const bool holds = level->numberOfMoves() + 1 == level->requiredMovesToGetReward;
  if (holds) level->OnEffectStart(kMoveCounterTrail);
  const Vec3 end = WorldOf(carScoreToGarageTraiDestination);
  const std::vector<Vec3> path = GarageTrailPath(start, {end.x, end.y});
  engine::Object* trail = engine().assets().Instantiate(carScoreToGarageTrai);
  // Used both at the end of the flight and when the trail cannot be made, so the move is counted
  // and the hold is released either way. The level is looked up again, as it may be gone by the
  // landing.
  auto land = [holds] {
    LevelStateManager* running = LevelStateManager::Instance();
    if (running == nullptr) return;
    if (holds) running->OnEffectEnd(kMoveCounterTrail);
    running->SetNumberOfMoves(running->numberOfMoves() + 1);
  };
  if (trail == nullptr) {
    land();
    return;
  }
  trail->transform().SetPosition(path[0]);
  engine::ObjectHandle own = trail->handle();
  engine::Tweens::MoveBezier(*trail, path[1], path[2], path[3], carScoreToGarageTraiSpeed)
      .SetEase(engine::Ease::InSine)
      .OnComplete([own, land] {
        if (engine::Object* landed = own.Get()) landed->engine().assets().ReleaseInstance(landed);
        land();
      });
}

void GameUiManager::PlayGarageAnimation() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  // Reported before anything is shown. Nothing in this method ends the effect, whether the picture
  // is there or not.
  level->OnEffectStart(kGarageAnimation);
  engine::Image* picture = garageAnimation.Get();
  // The clip sits on the picture's parent, so it is the parent that is switched off and on.
  if (picture != nullptr && picture->gameObject().parent() != nullptr) {
    picture->gameObject().parent()->SetActive(false);  // its clip starts over
    picture->gameObject().parent()->SetActive(true);
  }
  // The reward is one of the special cars' templates; its key tells which.
  PlayableCarType kind = PlayableCarType::none;
  for (const RewardRow& row : kRewardRows)
    if (level->reward == row.templateKey) kind = row.car;
  for (const RewardRow& row : kRewardRows)
    if (row.car == kind) {
      EventBroker::CallPlaySound(row.sound);
      ShowSprite(picture, this->*row.icon);
      return;
    }
  engine::Log::Warning("the garage's reward '{}' is not a special car", level->reward);
}

void GameUiManager::MoveObjectToLocation(Vec3 position, int scale, Objective objective) {
  // Pieces that arrive in a burst share one sound: the first one clears the flag, and the timer
  // sets it again after the pause. This happens before the level is looked up, so the sound does
  // not depend on there being one.
  if (canPlayObjectiveGroup) {
    EventBroker::CallPlaySound("POINTS-SPECIAL");
    EventBroker::CallPlayObjectiveGroup();
    canPlayObjectiveGroup = false;
    Invoke("objectiveSoundTimer", kObjectiveSoundPause, [this] { canPlayObjectiveGroup = true; });
  }
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  const bool hasSecond = level->numberOfSecondObjectives != 0;
  // A helicopter is not flown to the counter. Its icon swells to 1.2 and shrinks back, each in
  // half the animation time, and the piece is credited at the peak.
  if (objective == Objective::Helicopter) {
    level->OnEffectStart(kMoveObjectiveAnimation);
    engine::Image* icon = objectiveIcon.Get();
    const float half = AnimationTime * 0.5f;
    // The piece is counted before its hold ends, so the turn's finish test sees it.
    auto credit = [hasSecond] {
      LevelStateManager* running = LevelStateManager::Instance();
      if (running == nullptr) return;
      // The first objective is tried before the second, and the second only when it has a target,
      // since its kind alone does not show that it is in use.
      if (running->currentLevelObjective == Objective::Helicopter) ++running->numberOfCompletedObjectives;
      else if (hasSecond && running->currentLevelSecondObjective == Objective::Helicopter) ++running->numberOfCompletedSecondObjectives;
      else {
        // A helicopter that belongs to neither objective changes no count, but the start reported
        // above still needs its end.
        running->OnEffectEnd(kMoveObjectiveAnimation);
        return;
      }
      EventBroker::CallSetlevelObjectiveValue(running->numberOfCompletedObjectives, running->numberOfCompletedSecondObjectives);
      running->OnEffectEnd(kMoveObjectiveAnimation);
    };
    // Without an icon there is nothing to pulse, so the credit is given at once and the effect
    // does not stay open.
    if (icon == nullptr) {
      credit();
      return;
    }
    engine::ObjectHandle own = icon->gameObject().handle();
    engine::Tweens::Scale(icon->gameObject(), Vec3{1.2f, 1.2f, 1}, half).OnComplete([own, half, credit] {
      credit();
      // The way back to full size runs after the credit, so it does not hold the turn.
      if (engine::Object* pulsed = own.Get()) engine::Tweens::Scale(*pulsed, Vec3::one(), half);
    });
    return;
  }
  // When both objectives are of the same kind the first one gets the piece. A kind that is neither
  // flies nothing and reports no effect.
  if (objective == level->currentLevelObjective) FlyObjective(position, scale, objective, false);
  else if (hasSecond && objective == level->currentLevelSecondObjective) FlyObjective(position, scale, objective, true);
}

// The event always carries both counts, whichever has changed, because SetLevelObjectiveValue
// refreshes both labels from it.
void GameUiManager::CountObjective(bool second) {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  if (second) ++level->numberOfCompletedSecondObjectives;
  else ++level->numberOfCompletedObjectives;
  EventBroker::CallSetlevelObjectiveValue(level->numberOfCompletedObjectives, level->numberOfCompletedSecondObjectives);
}

// One piece flies from the board to its counter: it grows to its scale, then swells and shrinks
// while it travels; it counts when it lands. The copy keeps its icon's load until then.
void GameUiManager::FlyObjective(Vec3 position, int scale, Objective kind, bool second) {
  LevelStateManager* level = LevelStateManager::Instance();
  const size_t at = static_cast<size_t>(kind);
  const std::string icon = at < icons.size() ? icons[at] : std::string();
  engine::Object* copy = objectiveFlyingIcon.empty() ? nullptr : engine().assets().Instantiate(objectiveFlyingIcon, &gameObject(), false);
  // Started even when the copy could not be made, because the landing used for that case reports
  // the matching end.
  level->OnEffectStart(kMoveObjectiveAnimation);
  // Counts first and ends the effect second, in the same order as the helicopter, so the piece is
  // included when the turn goes on. The icon's load and the copy are released last; empty handles,
  // passed when there was no copy, skip both.
  auto land = [second, this](engine::ObjectHandle own, engine::AsyncLoad load) {
    CountObjective(second);
    if (LevelStateManager* running = LevelStateManager::Instance()) running->OnEffectEnd(kMoveObjectiveAnimation);
    if (load.IsValid()) engine().assets().Release(load);
    if (engine::Object* landed = own.Get()) landed->engine().assets().ReleaseInstance(landed);
  };
  if (copy == nullptr) {
    land({}, {});
    return;
  }
  copy->transform().SetPosition(ScreenOf(position));
  const float k = static_cast<float>(scale);
  const Vec3 base = copy->transform().localScale();
  copy->transform().SetLocalScale(Vec3{base.x * k, base.y * k, base.z * k});
  engine::AsyncLoad load;
  // The load is kept by this flight and not put on the level's list. It is handed by value from
  // one completion to the next until the landing releases it.
  if (const engine::Sprite* sprite = LoadSprite(icon, &load))
    if (ChangeImageScrip* image = copy->GetComponentInChildren<ChangeImageScrip>(true)) image->ImageChanger(*sprite);
  // There are three landing places: one for the second objective, one for a first objective that
  // stands alone and one for the first of two.
  const engine::ObjectHandle target = second ? targetTrf2 : (level->numberOfSecondObjectives == 0 ? targetTrf : targetTrf1);
  engine::Object* arrival = target.Get();
  // Without a landing place the piece goes nowhere, but it still takes its time and is counted at
  // the end.
  const Vec3 end = arrival != nullptr ? arrival->transform().position() : copy->transform().position();
  engine::ObjectHandle own = copy->handle();
  const float time = AnimationTime;
  engine::Tweens::Scale(*copy, Vec3{k, k, k}, 0.4f).OnComplete([own, end, time, land, load] {
    engine::Object* flying = own.Get();
    // If the copy was destroyed while it grew, the piece is landed here, so it still counts and
    // the turn is not held for good.
    if (flying == nullptr) {
      land(own, load);
      return;
    }
    // Growing to 2 and shrinking to 0.5 take half the flight each, so the sequence ends together
    // with the move. The whole trip lasts 0.4 seconds plus the animation time.
    engine::Tweens::Sequence()
        .Append(engine::Tweens::Scale(*flying, Vec3{2, 2, 2}, time * 0.5f))
        .Append(engine::Tweens::Scale(*flying, Vec3{0.5f, 0.5f, 0.5f}, time * 0.5f));
    engine::Tweens::Move(*flying, end, time).OnComplete([own, land, load] { land(own, load); });
  });
}

void GameUiManager::UnlockSpecialCar(SpecialCarType type) {
  LevelStateManager* level = LevelStateManager::Instance();
  const SpecialRow* row = SpecialOf(type);
  if (level == nullptr || row == nullptr) return;
  // Reported once level and row are known to exist, so the early return above leaves no open
  // effect behind.
  level->OnEffectStart(kSpecialCarUnlock);
  if (engine::Object* panel = unlockedSpecialCarPanel.Get()) {
    panel->SetActive(false);  // its clip starts over
    panel->SetActive(true);
  }
  // The 3 sent to analytics has to match the 3 cars added below.
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance())
    analytics->SendResourceEvent(true, row->resource, 3, "PowerupRewardInTutorial");
  EventBroker::CallAddSpecialCar(3, type);
  // The amount is read back after the cars were added, so the button shows the stored total and
  // not just the gift. The state is set afterwards and takes the lock off.
  EventBroker::CallSetSpecialCarAmount(type, EventBroker::CallGetSpecialCar(type));
  EventBroker::CallSetSpecialCarButtonState(type, Ulvren::SpecialCarState::Normal);
  ShowSprite(unlockedSpecialCarImage.Get(), this->*row->icon);
}

void GameUiManager::ShowAddedMoves() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr || level->addedMoves <= 0) return;
  // One start covers the pass over all the added moves, unlike AddCarToCarList, which reports one
  // for each move.
  level->OnEffectStart(kAddToMoves);
  if (engine::Animator* panel = nextCarBackgroundAnimator.Get()) {
    // The number is set before the trigger, so it is there when the state that reads it is
    // entered.
    panel->SetInteger("NumberOfMoves", level->addedMoves);
    panel->SetTrigger("AdToMoves");
  }
}

void GameUiManager::AddCarToCarList(int amount) {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr || amount <= 0) return;
  // One start for each move, all before the panel is touched, so the turn is held even when
  // crediting has to wait.
  for (int i = 0; i < amount; ++i) level->OnEffectStart(kAddToMoves);
  // Collected in a sum instead of being sent to the panel directly, because CreditMovesInPlay may
  // have to put it off.
  waitingMoves_ += amount;
  CreditMovesInPlay();
}

namespace {

// The panel's pass over the moves granted before the level (its count, then its end that lets
// the level go on): a grant in play must not cut into it.
bool AddingPreLevelMoves(const engine::Animator& panel) {
  // The trigger is tested as well as the states: between setting it and entering the state there
  // is a gap in which the states alone would say that nothing is running.
  return panel.IsTriggerSet("AdToMoves") || panel.IsInState("MovesBeforeStart") || panel.IsInState("MovesBeforeStartEnd");
}

}  // namespace

void GameUiManager::CreditMovesInPlay() {
  // Passes the waiting moves to the panel's animator in one of three ways: it waits for the pass
  // before the level, joins a running pass in play, or starts a new one.
  engine::Animator* panel = nextCarBackgroundAnimator.Get();
  if (panel == nullptr || waitingMoves_ <= 0) return;
  if (AddingPreLevelMoves(*panel)) {
    // At most one routine waits at a time. Grants that arrive meanwhile only raise waitingMoves_
    // and are credited together when the wait ends.
    if (!movesWait_) movesWait_ = StartRoutine([this]() -> engine::Routine {
      while (true) {
        co_await engine::WaitForEndOfFrame();
        // Fetched again after every wait, because the panel may have been destroyed in between.
        const engine::Animator* p = nextCarBackgroundAnimator.Get();
        if (p == nullptr) co_return;
        if (!AddingPreLevelMoves(*p)) break;
      }
      // Cleared before the call below, so that this call could start a new wait if the panel were
      // busy again.
      movesWait_ = {};
      CreditMovesInPlay();
    });
    return;
  }
  // Taken out of the sum before it is used, so the same moves cannot be credited a second time.
  const int amount = waitingMoves_;
  waitingMoves_ = 0;
  // A grant while the panel still adds an earlier one joins it: every move keeps its entry.
  if (panel->IsInState(kMidGameMoves) || panel->IsTriggerSet("AdToMovesMidGame")) {
    // Only the number is raised and the trigger is left alone: with 3 still to show and 2 new ones
    // the running pass goes on to 5.
    panel->SetInteger("NumberOfMoves", panel->GetInteger("NumberOfMoves") + amount);
    return;
  }
  panel->SetInteger("NumberOfMoves", amount);
  panel->SetTrigger("AdToMovesMidGame");
}

// ---------------------------------------------------------------- level end: out of moves, lose panel

int GameUiManager::CurrentLevelIndex() const {
  // Counts from 0, and gives 0 as well when there is no scene manager.
  const GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr ? scenes->currentLevel : 0;
}

// Level index 1 loses at once, index 0 has a panel of its own, and from index 2 on the rescue
// offers open.
void GameUiManager::ShowNoMoreMovesPanel() {
  const int index = CurrentLevelIndex();
  if (index == 1) {
    ShowWinOrLose(false, Ulvren::LevelDoneAction::None);
    return;
  }
  if (index == 0) {
    Show(noMoreMovesPanelLevel1, true);
    return;
  }
  OpenRescueOffers();
}

// Also the way back for a player who declines to give up a streak in OnLoseAndCloseTheGame.
void GameUiManager::OpenRescueOffers() { Show(noMoveMovesPanel, true); }

// The panel's anchored position moves, so the slide keeps its place whatever size the screen takes.
void GameUiManager::SlidePanel(const engine::ObjectHandle& background, std::function<void()> then) {
  engine::Object* panel = background.Get();
  // Without a background there is no slide, but the follow-up still runs; the win panel starts its
  // counting from it.
  if (panel == nullptr) {
    if (then) then();
    return;
  }
  engine::RectTransform& rect = engine::RectTransform::Of(*panel);
  const engine::Vec2 from{defPanelLocation.x, defPanelLocation.y};
  const engine::Vec2 to{tweenPanelLocation.x, tweenPanelLocation.y};
  rect.SetAnchoredPosition(from);
  // The tween outlasts this call, so it works through a handle and skips its steps once the panel
  // is gone.
  engine::Handle<engine::RectTransform> own = engine::MakeHandle(&rect);
  engine::Tweens::Value(from, to, tweenTime, [own](engine::Vec2 at) {
    if (engine::RectTransform* r = own.Get()) r->SetAnchoredPosition(at);
  }).SetEase(engine::Ease::InOutCirc).OnComplete([then] {
    if (then) then();
  });
}

void GameUiManager::OnLosePurchase() {
  const GameData* data = Data();
  IAPManager* purchases = ServiceLocator::IsInited() ? ServiceLocator::TryFind<IAPManager>() : nullptr;
  if (data == nullptr || purchases == nullptr) {
    engine::Log::Warning("level: no purchase service; the lose panel's offer does nothing");
    return;
  }
  purchases->TryPurchase(data->OnLoseBundle, std::to_string(CurrentLevelIndex()), "OnLosePanel", {});
  // The purchase is tried in any case; this adds the message when the device is offline. A missing
  // platform or device counts as offline.
  std::shared_ptr<OnlinePlatform> platform = OnlinePlatform::Current();
  if (!platform || !platform->device || !platform->device->internetReachable()) EventBroker::CallShowNoInternetPanel();
}

// ---------------------------------------------------------------- level end: the win panel

void GameUiManager::ShowWinOrLose(bool won, Ulvren::LevelDoneAction doneAction) {
  GameSceneManager* scenes = GameSceneManager::Instance();
  const int number = CurrentLevelIndex() + 1;
  // A loss is finished in this branch: it shows the panel and the level number and slides the
  // background in without a follow-up.
  if (!won) {
    Show(losePanel, true);
    SetText(levelNumberTextInLosePanel, "مرحله " + engine::TextFormat::Number(number, true));
    SlidePanel(losePanelBG, {});
    return;
  }
  // Both ways out are hidden first and then shown by the bits of the done action, so none, one or
  // both can be offered.
  Show(goToGarageButton, false);
  Show(goToMapButton, false);
  const int bits = static_cast<int>(doneAction) & 0xFF;
  if ((bits & static_cast<int>(Ulvren::LevelDoneAction::LoadCampaignMap)) != 0) Show(goToMapButton, true);
  if ((bits & static_cast<int>(Ulvren::LevelDoneAction::LoadGarage)) != 0) Show(goToGarageButton, true);
  Show(winPanel, true);
  SetText(levelNumberTextInWinPanel, "مرحله " + engine::TextFormat::Number(number, true));

  // The finish state has saved the win with everything it pays; the panel counts it up from the
  // balance before the win and pays nothing itself.
  const LevelStateManager* level = LevelStateManager::Instance();
  // The payout is kept in a member because the routines and star events read it long after this
  // call. Without a level it is empty and the panel adds no coins.
  payout_ = level != nullptr ? level->finishState.payout() : WinPayout{};
  coinsShown_ = 0;
  // Holds the stars stored before this win. SetStar takes 0 as a first completion, and
  // ForScoreCoinEvent skips the stars up to this number.
  compilation = payout_.storedStars;
  firstAmountOfCoinCurrency = payout_.coinsBefore;
  // Decides only whether the coins for the score fly; the amount itself comes from the payout.
  scoreCoinsPaid_ = payout_.scoreCoinsDue;
  streakRaisedByThisWin_ = payout_.firstWin;
  const bool boss = scenes != nullptr && scenes->currentLevelData && scenes->currentLevelData->bossLevel;
  // Counting begins when the panel has arrived. The streak's coins are added right away, well
  // before the score routine uses the sum, which happens after its one-second count.
  SlidePanel(winPanelBG, [this] {
    StartRoutine([this] { return ScoreTextCountUp(); });
    AddCoinForWinStreak();
  });
  // Runs while the panel is still sliding and reads the payout, the stored stars and the opening
  // balance, so it has to stay below the lines that set them.
  SetStar(GetScoreStars(), boss);
}

void GameUiManager::SetStar(int stars, bool bossLevel) {
  const std::string empty = bossLevel ? skullEmptySprite : starEmptySprite;
  engine::Animator* animator = winStarAnimator.Get();
  if (bossLevel) SetWinAnimator("IsBossLevel");
  if (animator != nullptr) animator->SetInteger("Index", stars);
  // Wrenches and reserve coins are shown on a first completion only. On a replay this block is
  // skipped and both counters stay as they are.
  if (compilation == 0) {
    LevelStateManager* level = LevelStateManager::Instance();
    const int wrenches = level != nullptr ? level->garageCurrencyGain : 0;
    if (animator != nullptr) animator->SetInteger("CurrencyCount", wrenches);
    SetText(gainedGarageCurrencyCount, engine::TextFormat::Number(wrenches, true));
    if (wrenches > 0) {
      // The win is already saved, so its wrenches are taken off again to show the balance before
      // it: 120 held with 20 gained starts at 100. SetGarageCurrency shows the full balance later.
      SetText(currentGarageCurrencyCounterText,
              engine::TextFormat::Number(EventBroker::CallGetGarageCurrencyRequest() - payout_.wrenches, true));
      Show(currentGarageCurrencyCounterPanel, true);
    }
    const int reserveGain = level != nullptr ? level->goldReserverCoinGain : 0;
    GoldenReserveManager* reserve = ServiceLocator::IsInited() ? ServiceLocator::TryFind<GoldenReserveManager>() : nullptr;
    const GameData* data = Data();
    // With a saved payout the counter depends on coins having really gone into the reserve;
    // otherwise it is enough that the reserve is not full.
    const bool reserveShown = payout_.saved ? payout_.reserveCoins > 0 : reserve != nullptr && !reserve->IsFull();
    if (reserveGain > 0 && payout_.openLevelBefore > 16 && reserve != nullptr && reserveShown && data != nullptr) {
      if (animator != nullptr) animator->SetInteger("PiggyCoinCount", reserveGain);
      SetText(gainedGoldReserverCoinCount, engine::TextFormat::Number(static_cast<std::int64_t>(reserveGain) * data->coinModifier, true));
      Show(currentGoldReserverCoinCounterPanel, true);
      // Like the wrenches, the saved gain is taken off so the counter starts from the reserve
      // before the win, and the difference is multiplied by the modifier.
      SetText(currentGoldReserverCoinCounterText,
              engine::TextFormat::Number(
                  static_cast<std::int64_t>(reserve->GetGoldenReserveValue() - payout_.reserveCoins) * data->coinModifier, true));
    }
  }
  SetText(scoreCoinCounterText, engine::TextFormat::Number(firstAmountOfCoinCurrency, true));
  Show(scoreCoinCounterPanel, true);
  // The marks start empty whatever was earned; the animator's clips fill them according to the
  // index set above.
  for (const auto& star : winImageStar) ShowSprite(star.Get(), empty);
}

// Runs the win panel's order of events: the points count up for a second, the score's coins fly if
// there are any, the stars are released, and the coin counter starts.
engine::Routine GameUiManager::ScoreTextCountUp() {
  EventBroker::CallPlaySound("Point-Counter");
  double elapsed = 0;
  while (true) {
    const double part = std::clamp(elapsed, 0.0, 1.0);
    // With 3000 points the text reads 1500 after half a second. The text is set before the loop is
    // left, so the last pass shows the whole score.
    SetText(winScore, engine::TextFormat::Number(static_cast<std::int64_t>(part * scoreValue), true));
    if (elapsed >= 1.0) break;
    co_await engine::NextFrame();
    elapsed += engine().time().deltaTime;
  }
  SetText(winScore, engine::TextFormat::Number(scoreValue, true));
  co_await engine::NextFrame();
  // The "StarFull" trigger waits for the end of the coins' routine when score coins are due;
  // otherwise it is given at once.
  if (scoreCoinsPaid_) {
    StartRoutine([this] {
      return CoinFlight(CoinRewardParentforPoint, "coin-appear-points", false, 0.3f, false, [this] { SetWinAnimator("StarFull"); });
    });
    // Added to the sum while the coins are still in the air, so that the count-up below already
    // includes them.
    AddCoinForScore();
  } else {
    SetWinAnimator("StarFull");
  }
  co_await engine::WaitForSeconds(0.1);
  // This target holds the streak's and the score's coins. The stars' coins are added only
  // afterwards, so they appear with the count-up that ForScoreCoinEvent starts; adding them
  // earlier would show them before their coins fly.
  CoinTextCountUp(firstAmountOfCoinCurrency + coinsShown_);
  co_await engine::NextFrame();
  AddCoinForStar();
}

void GameUiManager::CoinTextCountUp(int target) {
  // The new number makes an older count-up leave its loop the next time it wakes, so two routines
  // do not write the same label in turn.
  const int serial = ++coinCountUpSerial_;
  StartRoutine([this, target, serial] { return CoinCountUp(target, serial); });
}

// Every count-up starts from the balance the panel opened with; a later one takes over.
engine::Routine GameUiManager::CoinCountUp(int target, int serial) {
  double elapsed = 0;
  const int from = firstAmountOfCoinCurrency;
  while (serial == coinCountUpSerial_) {
    // From 1000 to 1200 the label reads 1100 after half a second. The product is made in double
    // precision and then cut to a whole number.
    const double part = std::clamp(elapsed, 0.0, 1.0);
    SetText(scoreCoinCounterText, engine::TextFormat::Number(static_cast<std::int64_t>(from + part * (target - from)), true));
    if (elapsed >= 1.0) break;
    co_await engine::NextFrame();
    elapsed += engine().time().deltaTime;
  }
}

void GameUiManager::ForScoreCoinEvent(const bus::SceneObject& star, int starNumber) {
  // Stars from earlier wins bring no coins: with 1 stored, star 1 is passed over while stars 2 and
  // 3 start a flight.
  if (compilation >= starNumber) return;
  StartRoutine([this, star, starNumber] {
    return CoinFlight(star, "coin-appear-stars", true, 0.2f, true, [this, starNumber] {
      // The coins of all new stars were added as one sum, so the first star's count-up already
      // runs to the full total.
      CoinTextCountUp(firstAmountOfCoinCurrency + coinsShown_);
      // The last coin set off just before this point and needs about movingTime to arrive, so the
      // trigger comes around half a second after it has landed.
      Invoke("wrenchDelay", movingTime + 0.5f, [this] { SetWinAnimator("CanIPlayWrench"); });
      if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance())
        analytics->SendDesignEvent("star-reward ", fmt::format("star-number-{}", starNumber),
                                   std::to_string(EventBroker::CallReturnOpenLevel()), "", "");
    });
  });
}

// Sends four coins from `from` to the coin counter, one after each pause and a frame. The
// follow-up runs after the fourth pause, not after the last landing: with a pause of 0.3 that is a
// little over 1.2 seconds. The sound plays once, or four times when it is asked for with each
// coin.
engine::Routine GameUiManager::CoinFlight(engine::ObjectHandle from, const char* sound, bool perCoinSound, float pause, bool hideFirst,
                                          std::function<void()> then) {
  if (!perCoinSound) EventBroker::CallPlaySound(sound);
  for (int i = 0; i < 4; ++i) {
    if (perCoinSound) EventBroker::CallPlaySound(sound);
    // Looked up again for every coin, because either end may vanish during the pauses. A round
    // without a coin still keeps its pause, so the timing of the follow-up does not change.
    engine::Object* start = from.Get();
    engine::Object* target = coinIcon.Get();
    engine::Object* coin = start != nullptr && !flyingCoin.empty() ? engine().assets().Instantiate(flyingCoin, start, false) : nullptr;
    if (coin != nullptr && target != nullptr) {
      coin->transform().SetPosition(start->transform().position());
      coin->transform().SetLocalScale(Vec3::one());
      const Vec3 end = target->transform().position();
      const float flight = movingTime;
      engine::ObjectHandle own = coin->handle();
      // A short swell before take-off; the flight starts from its completion, so a coin is on its
      // way for 0.2 seconds longer than movingTime.
      engine::Tweens::Scale(*coin, 1.2f, 0.2f).OnComplete([own, end, flight, hideFirst] {
        engine::Object* flying = own.Get();
        if (flying == nullptr) return;
        // The x motion starts slowly and the y motion starts fast, which bends the path into an
        // arc although both end together.
        engine::Tweens::MoveX(*flying, end.x, flight).SetEase(engine::Ease::InSine);
        engine::Tweens::MoveY(*flying, end.y, flight).SetEase(engine::Ease::OutQuad);
        // Shrinking takes as long as the two moves, so its completion serves as the landing and
        // releases the coin.
        engine::Tweens::Scale(*flying, 1.0f, flight).OnComplete([own, hideFirst] {
          engine::Object* landed = own.Get();
          if (landed == nullptr) return;
          if (hideFirst) landed->SetActive(false);
          landed->engine().assets().ReleaseInstance(landed);
        });
      });
    }
    co_await engine::WaitForSeconds(pause);
    co_await engine::NextFrame();
  }
  if (then) then();
}

// This and the next two methods raise only the number to be shown. They are called in the order
// streak, score, stars, and each count-up takes whatever has been added by then.
void GameUiManager::AddCoinForWinStreak() { coinsShown_ += payout_.streakCoins; }

void GameUiManager::AddCoinForScore() { coinsShown_ += payout_.scoreCoins; }

void GameUiManager::AddCoinForStar() { coinsShown_ += payout_.starCoins; }

void GameUiManager::OpenWinStreakBarInWinPanel() {
  winStreakManager = ServiceLocator::IsInited() ? ServiceLocator::TryFind<WinStreakManager>() : nullptr;
  // The bar stays closed until the open level reaches the one where the streak unlocks, and also
  // when there is no streak manager.
  if (winStreakManager == nullptr || EventBroker::CallReturnOpenLevel() < winStreakManager->unlockAtLevel()) return;
  Show(winstreakPanel, true);
  if (WinStreakProgressBarManager* bar = winStreakBar.Get()) bar->SetUp();
}

// The bar's milestone flight plays only for the win that raised the streak to it, as its coins.
void GameUiManager::CoinAnimationForWinStreak(const bus::SceneObject& parent) {
  if (!streakRaisedByThisWin_) return;
  StartRoutine([this, parent] {
    return CoinFlight(parent, "coin-appear-points", false, 0.3f, false,
                      [this] { CoinTextCountUp(firstAmountOfCoinCurrency + coinsShown_); });
  });
}

// ---------------------------------------------------------------- pause menu

bool GameUiManager::PauseMenuOpen() const {
  const engine::Object* menu = pauseMenuObj.Get();
  return menu != nullptr && menu->activeSelf();
}

void GameUiManager::PauseButtonClick() {
  // The click sounds for both directions. While the menu shrinks it is still active, so a press in
  // that time closes again instead of opening.
  EventBroker::CallPlaySound("CLICK-2");
  if (PauseMenuOpen()) ClosePauseMenu();
  else OpenPauseMenu();
}

// The open menu holds the board's input through the level's pause list, so taps on it never
// reach the board; time runs on.
void GameUiManager::OpenPauseMenu() {
  engine::Object* menu = pauseMenuObj.Get();
  // An open menu is left alone; otherwise the back key would be subscribed and the id put on the
  // pause list a second time.
  if (menu == nullptr || menu->activeSelf()) return;
  // While the menu is open the back key closes it; closing or destroying this object takes the
  // handler off.
  EventBroker::OnBackButtonPressed.Subscribe(this, &GameUiManager::ClosePauseMenu);
  pauseMenuId_ = menu->GetInstanceID();
  if (LevelStateManager* level = LevelStateManager::Instance()) level->pauseList.push_back(pauseMenuId_);
  // The parts are brought to zero before the menu is switched on, so they are not seen at full
  // size before they grow.
  for (const engine::ObjectHandle* part : {&Ring, &buttonSfxObj, &buttonMusicObj, &buttonRestartLevel, &buttonQuit})
    if (engine::Object* o = part->Get()) o->transform().SetLocalScale(Vec3{0, 0, 0});
  menu->SetActive(true);
  // The icons are set from the stored settings at each opening, so they are right even if the
  // settings were changed elsewhere.
  AudioIconCheck();
  if (engine::Object* ring = Ring.Get()) engine::Tweens::Scale(*ring, 1.0f, time).SetEase(engine::Ease::InOutBack);
  for (const engine::ObjectHandle* part : {&buttonSfxObj, &buttonMusicObj, &buttonRestartLevel, &buttonQuit})
    if (engine::Object* o = part->Get()) engine::Tweens::Scale(*o, 1.0f, time);
}

void GameUiManager::ClosePauseMenu() {
  // Taken off before the shrinking starts, so another press of the back key during it does not
  // come here again.
  EventBroker::OnBackButtonPressed.Unsubscribe(this, &GameUiManager::ClosePauseMenu);
  if (engine::Object* ring = Ring.Get()) engine::Tweens::Scale(*ring, 0.0f, time).SetEase(engine::Ease::InOutBack);
  for (const engine::ObjectHandle* part : {&buttonSfxObj, &buttonMusicObj, &buttonRestartLevel})
    if (engine::Object* o = part->Get()) engine::Tweens::Scale(*o, 0.0f, time);
  // All parts shrink over the same time, so the quit button's tween stands for the whole menu and
  // its completion switches the menu off. Without that button there is no completion to wait for,
  // and the menu goes at once.
  engine::Object* quit = buttonQuit.Get();
  if (quit == nullptr) {
    DisablePauseMenu();
    return;
  }
  // The tween may end after this object is gone, so its completion goes through a handle.
  engine::Handle<GameUiManager> self = engine::MakeHandle(this);
  engine::Tweens::Scale(*quit, 0.0f, time).OnComplete([self] {
    if (GameUiManager* ui = self.Get()) ui->DisablePauseMenu();
  });
}

void GameUiManager::DisablePauseMenu() {
  Show(pauseMenuObj, false);
  // An id of 0 means the menu holds no pause, so a repeated call ends here. The board gets its
  // input back only now, after the shrinking, and not when the close was pressed.
  if (pauseMenuId_ == 0) return;
  if (LevelStateManager* level = LevelStateManager::Instance()) std::erase(level->pauseList, pauseMenuId_);
  pauseMenuId_ = 0;
}

namespace {

constexpr const char* kMusicOffKey = "MusicOff";
constexpr const char* kSfxOffKey = "SfxOff";

// Off is stored as 1. A setting that was never written counts as on.
bool IsOff(const char* key) { return engine::Storage::Prefs().GetInt(key, 0) == 1; }

void SetIcon(const engine::Handle<engine::Image>& icon, const std::string& sprite) {
  if (engine::Image* image = icon.Get(); image != nullptr && !sprite.empty()) image->SetSprite(sprite);
}

}  // namespace

void GameUiManager::AudioIconCheck() {
  SetIcon(musicIcon, IsOff(kMusicOffKey) ? musicOffSprite : musicOnSprite);
  SetIcon(sfxIcon, IsOff(kSfxOffKey) ? sfxOffSprite : sfxOnSprite);
}

// Works as a switch in both directions in spite of its name. The new value is stored before the
// event goes out, so a handler that reads the setting finds the new one.
void GameUiManager::MusicOff() {
  const bool wasOff = IsOff(kMusicOffKey);
  SetIcon(musicIcon, wasOff ? musicOnSprite : musicOffSprite);
  engine::Storage::Prefs().SetInt(kMusicOffKey, wasOff ? 0 : 1);
  EventBroker::CallMusicOff();
  EventBroker::CallPlaySound("CLICK-1");
}

// Also a switch, but the sound-off event is sent only when effects are turned off. The click is
// requested last in both cases, after the setting has changed.
void GameUiManager::SFXOff() {
  if (IsOff(kSfxOffKey)) {
    SetIcon(sfxIcon, sfxOnSprite);
    engine::Storage::Prefs().SetInt(kSfxOffKey, 0);
  } else {
    SetIcon(sfxIcon, sfxOffSprite);
    engine::Storage::Prefs().SetInt(kSfxOffKey, 1);
    EventBroker::CallSoundOff();
  }
  EventBroker::CallPlaySound("CLICK-1");
}

void GameUiManager::Click_1() { EventBroker::CallPlaySound("CLICK-1"); }
void GameUiManager::Click_2() { EventBroker::CallPlaySound("CLICK-2"); }

void GameUiManager::ShowAd(const std::string& placement) {
  if (AdManager* ads = AdManager::Instance()) ads->ShowAd(placement);
}

// ---------------------------------------------------------------- ways out of the level

// A way out of the level starts a scene change; a press while one is under way (a button pressed
// again on the frames before the change) is ignored, so the level is left once and a key or a
// heart goes once.
bool GameUiManager::SceneChangeUnderWay() {
  const GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr && scenes->isLoading();
}

// An index outside 0 to 3 gives an empty string, which GotoGarage takes to mean that there is no
// event to send.
const char* GameUiManager::GarageOnboardingKey(int levelIndex) {
  static constexpr const char* kKeys[] = {"13-Tap-On-Garage 1", "24-Tap-On-Garage 2", "36-Tap-On-Garage 3", "46-Tap-On-Garage 4"};
  return levelIndex >= 0 && levelIndex < 4 ? kKeys[levelIndex] : "";
}

void GameUiManager::LeaveToMenu(Ulvren::Tabs tab, bool withLoading) {
  GameSceneManager* scenes = GameSceneManager::Instance();
  // Tested before the loading screen is raised, so a press that is ignored does not bring it up.
  if (scenes == nullptr || SceneChangeUnderWay()) return;
  if (withLoading)
    if (LoadingScreenManager* loading = LoadingScreenManager::instance()) loading->ShowLoading(Ulvren::LoadingScreenType::InGame);
  // Handed to the scene change to open the tab in the menu. The loading screen is hidden from the
  // tab's own callback, so it covers the menu until the tab is open.
  auto openTab = [tab] {
    EventBroker::CallOnOpenTab(tab, [] {
      if (LoadingScreenManager* loading = LoadingScreenManager::instance()) loading->HideLoading();
    }, false);
  };
  // Without a tab there is no callback here that would hide a loading screen, which fits
  // GiveUpAndGoToMenu asking for none.
  if (tab == Ulvren::Tabs::None) scenes->LoadMenuScene(scenes->currentLevel);
  else scenes->LoadMenuScene(scenes->currentLevel, openTab);
}

void GameUiManager::GotoMenu() { LeaveToMenu(Ulvren::Tabs::CampaignMap, true); }

void GameUiManager::GotoNextLevel() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  // The same guard as in LeaveToMenu, repeated because this way out uses GoToNextLevel and does
  // not pass through there.
  if (scenes == nullptr || SceneChangeUnderWay()) return;
  if (LoadingScreenManager* loading = LoadingScreenManager::instance()) loading->ShowLoading(Ulvren::LoadingScreenType::InGame);
  scenes->GoToNextLevel([] {
    EventBroker::CallOnOpenTab(Ulvren::Tabs::CampaignMap, [] {
      if (LoadingScreenManager* loading = LoadingScreenManager::instance()) loading->HideLoading();
    }, false);
  });
}

void GameUiManager::GotoGarage() {
  // LeaveToMenu tests this as well, but the onboarding event is sent before that call and would go
  // out again on a second press.
  if (SceneChangeUnderWay()) return;
  const std::string key = GarageOnboardingKey(CurrentLevelIndex());
  if (!key.empty())
    if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance()) {
      analytics->SendDesignEvent("newonboarding", "puzzle", key, "", "");
      analytics->TrackEvent(key);
    }
  LeaveToMenu(Ulvren::Tabs::Garage, true);
}

// A restart or a give-up that runs ends a streak at stake; asking first is the buttons' part.
void GameUiManager::RestartLevel() {
  ShowConfirmation(restartPanel, false);
  GameSceneManager* scenes = GameSceneManager::Instance();
  if (scenes == nullptr) return;
  // Done before the restart, while the current level index still belongs to the attempt being
  // given up.
  WinStreakDisplay::EndStreakIfAtStake(CurrentLevelIndex());
  scenes->RestartLevel();
}

void GameUiManager::GiveUpAndGoToMenu() {
  ShowConfirmation(closePanel, false);
  // Stands before the streak and the energy are touched; LeaveToMenu's own test would come too
  // late to spare them on a second press.
  if (SceneChangeUnderWay()) return;
  WinStreakDisplay::EndStreakIfAtStake(CurrentLevelIndex());
  EventBroker::CallSubtractEnergyRequest();  // a refusal does not keep the player in the level
  LeaveToMenu(Ulvren::Tabs::None, false);
}

void GameUiManager::ShowConfirmation(const engine::ObjectHandle& panel, bool shown) { Show(panel, shown); }

bool GameUiManager::IsThisLevelWinStreakableLevel() const {
  WinStreakManager* streak = ServiceLocator::IsInited() ? ServiceLocator::TryFind<WinStreakManager>() : nullptr;
  const int open = EventBroker::CallReturnOpenLevel();
  // True only for the newest level or beyond: with open level 12 that means index 11 and up, so a
  // replay of an older level does not put the streak at risk.
  return streak != nullptr && open >= streak->unlockAtLevel() && CurrentLevelIndex() >= open - 1;
}

bool GameUiManager::IsThePlayerHasTheStreak() const {
  WinStreakManager* streak = ServiceLocator::IsInited() ? ServiceLocator::TryFind<WinStreakManager>() : nullptr;
  return streak != nullptr && streak->GetCurrentStreak() > 0;
}

namespace {

// Asks before an action that ends a running streak; false when no confirmation could open.
bool AskAreYouSure(std::function<void()> confirm, std::function<void()> close) {
  // A false result lets the callers fall through to their plain confirmation, or to the action
  // itself, so a missing popup does not block the button.
  ClientCoordinator* screens = ClientCoordinator::Instance();
  Popup_AreYouSure* popup = screens != nullptr ? screens->OpenPopup<Popup_AreYouSure>() : nullptr;
  if (popup == nullptr) return false;
  popup->SetUp(std::move(confirm), std::move(close));
  return true;
}

}  // namespace

void GameUiManager::FirstFiveLevelRestartButton() {
  // Indexes 0 to 5, six levels in all, restart without any question.
  if (CurrentLevelIndex() <= 5) {
    RestartLevel();
    return;
  }
  engine::Handle<GameUiManager> self = engine::MakeHandle(this);
  const engine::ObjectHandle panel = restartPanel;
  // Agreeing to lose the streak does not restart the level yet; it only opens the usual restart
  // panel as a second question. The callback holds the panel's handle instead of this object, and
  // closing the popup does nothing more.
  if (IsThisLevelWinStreakableLevel() && IsThePlayerHasTheStreak() && AskAreYouSure([panel] { Show(panel, true); }, {})) return;
  ShowConfirmation(restartPanel, true);
}

void GameUiManager::OnExitAndCloseTheGame() {
  const engine::ObjectHandle panel = closePanel;
  // The same two steps as for a restart, with the close panel and without the exception for early
  // levels.
  if (IsThisLevelWinStreakableLevel() && IsThePlayerHasTheStreak() && AskAreYouSure([panel] { Show(panel, true); }, {})) return;
  ShowConfirmation(closePanel, true);
}

void GameUiManager::OnLoseAndCloseTheGame() {
  // Both out-of-moves panels are hidden, since this button may be pressed on either of them.
  Show(noMoveMovesPanel, false);
  Show(noMoreMovesPanelLevel1, false);
  engine::Handle<GameUiManager> self = engine::MakeHandle(this);
  // Giving up plays the "Lose" trigger on the ribbon and does not open the lose panel here. The
  // handle covers the case that the popup answers after this object is gone.
  auto lose = [self] {
    if (GameUiManager* ui = self.Get()) ui->ShowLevelIntroAndOutro("Lose");
  };
  auto backToOffers = [self] {
    if (GameUiManager* ui = self.Get()) ui->OpenRescueOffers();
  };
  // With a streak at stake the two outcomes are left to the popup: confirming loses, closing
  // brings the offers back. Otherwise the loss follows at once.
  if (IsThisLevelWinStreakableLevel() && IsThePlayerHasTheStreak() && AskAreYouSure(lose, backToOffers)) return;
  lose();
}

void GameUiManager::OpenLevelDataPanel() {
  ClientCoordinator* screens = ClientCoordinator::Instance();
  GameSceneManager* scenes = GameSceneManager::Instance();
  if (screens == nullptr || scenes == nullptr) return;
  // The level record's own index is preferred; the scene manager's current level stands in when no
  // record is loaded.
  const int index = scenes->currentLevelData ? scenes->currentLevelData->levelIndex : scenes->currentLevel;
  if (Popup_LevelData* popup = screens->OpenPopup<Popup_LevelData>()) popup->Setup(index, "", true, false);
}
