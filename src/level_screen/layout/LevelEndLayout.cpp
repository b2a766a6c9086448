/*
 * Creates the end, pause and confirmation screens of a level and ties them to the GameUiManager it
 * is given. The table of rectangles comes first, then helpers that each make one kind of piece,
 * such as a dimmed panel or a counter row, and last the two steps that register assets and build
 * the screens. Everything meets in `ui`: building writes handles, sprite keys and timings into its
 * fields, and the buttons call back into its methods through a handle tested at each tap.
 * Registration has to come before building uses the pictures, so Build starts with it. The screens
 * handed to `ui` start hidden, which leaves showing them to the controller.
 */
#include "level_screen/layout/LevelEndLayout.h"

#include "level_screen/animation/AnimationStarCoin.h"
#include "level_screen/controller/GameUiManager.h"
#include "level_screen/hooks/AnimationFunctions.h"
#include "level_screen/popups/LevelPopupScreen.h"
#include "menu/scene/MenuWidgets.h"
#include "menu/scene/QuitPanel.h"
#include "menu/winstreak/WinStreakScreens.h"

#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/animation/Animator.h"
#include "engine/rendering/Sprite.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

#include <tuple>

using engine::Object;
using engine::Rect;
using namespace MenuWidgets;

namespace {

// ---------------------------------------------------------------- the layout
constexpr Rect kCloseButton{24, 0, 120, 120};  // y from the panel's top, at the panel's left
// Out of moves.
constexpr engine::Vec2 kOutOfMovesSize{860, 560};
// Centred in the 860-wide panel: 230 at the left, 400 of button, 230 at the right.
constexpr Rect kOutOfMovesButton{230, 70, 400, 140};
// Win panel and its rows, inside the panel.
constexpr Rect kWinBody{90, 260, 900, 1400};
// Ends at x = 760, 10 pixels short of the level badge, which starts at 770. Widening one means
// moving the other.
constexpr Rect kWinTitle{140, 1240, 620, 130};
constexpr Rect kWinLevelImage{770, 1245, 120, 120};
// Three stars and two gaps take 3 × 180 + 2 × 40 = 620 of the panel's 900, which leaves 140 at
// each side.
constexpr float kWinStarSize = 180, kWinStarsY = 1010, kWinStarsGap = 40;
// The caption stands right of its value (500 to 800 against 100 to 480), because the row is read
// from the right.
constexpr Rect kScoreLabel{500, 880, 300, 100};
constexpr Rect kScoreValue{100, 880, 380, 100};
// The three counter rows step down by 110 (760, 650, 540) and are 100 high, so 10 pixels stay
// clear between them.
constexpr Rect kCoinRow{100, 760, 700, 100};
constexpr Rect kWrenchRow{100, 650, 700, 100};
constexpr Rect kReserveRow{100, 540, 700, 100};
// Centred in the row's height: 10 below, 80 of icon, 10 above.
constexpr Rect kRowIcon{600, 10, 80, 80};    // inside a row, at its right
// The rows' pictures and the flying coin: the header's coin and wrench, and the golden reserve's
// piggy bank (its row counts coins too, so it needs a picture of its own).
constexpr const char* kCoinPicture = "Coin";
constexpr const char* kWrenchPicture = "Wrench";
constexpr const char* kReservePicture = "GoldenReserve";
// Spans 380 to 580, 20 short of the icon at 600. The balance ends at 360, so the two numbers also
// stay 20 apart.
constexpr Rect kRowGain{380, 0, 200, 100};   // the gain, left of the icon
const engine::Color kRowGainColour = Palette::primary;  // told apart from the balance beside it
constexpr Rect kRowValue{0, 0, 360, 100};    // the balance at the row's left
// Spans 280 to 500 in height: 40 below the golden reserve's row at 540 and 60 above the tops of
// the buttons at 220.
constexpr Rect kWinStreakBar{60, 280, 780, 220};
// The three ways on are 260 wide with 20 between them and 40 at both panel edges: 40 to 300, 320
// to 580, 600 to 860.
constexpr Rect kNextButton{600, 70, 260, 150};
constexpr Rect kMapButton{320, 70, 260, 150};
constexpr Rect kGarageButton{40, 70, 260, 150};
// Lose panel.
constexpr Rect kLoseBody{90, 460, 900, 1000};
// The title and badge sit 400 lower than in the win panel (1240 becomes 840) because this panel is
// 400 shorter, so their distance from the top is the same.
constexpr Rect kLoseTitle{140, 840, 620, 130};
constexpr Rect kLoseLevelImage{770, 845, 120, 120};
// Leaves a border round the objectives, which span 260 to 640 and 560 to 740: 30 at the sides, 20
// above and below. Move both together.
constexpr Rect kLoseInner1{230, 540, 440, 220};  // behind the objectives
// Holds the two buttons with 20 clear on each side: they run from 70 to 830 inside 50 to 850, and
// from 260 to 410 inside 240 to 430.
constexpr Rect kLoseInner2{50, 240, 800, 190};   // behind the retry and offer buttons
constexpr Rect kLoseObjectives{260, 560, 380, 180};
constexpr Rect kLoseObjectiveIcon{230, 30, 120, 120};
constexpr Rect kLoseObjectiveText{20, 30, 200, 120};
// Two pairs inside the objectives' box, the first at the right. Each text touches its icon: 190 to
// 280 beside 280 to 370, then 10 to 100 beside 100 to 190.
constexpr Rect kLoseIcon1{280, 40, 90, 90}, kLoseText1{190, 40, 90, 90};
constexpr Rect kLoseIcon2{100, 40, 90, 90}, kLoseText2{10, 40, 90, 90};
constexpr Rect kRetryButton{470, 260, 360, 150};
constexpr Rect kOfferButton{70, 260, 360, 150};
constexpr Rect kGiveUpButton{250, 70, 400, 120};
// Pause menu: the ring in the middle, the four switches around it.
constexpr Rect kRing{240, 660, 600, 600};
// The switches are placed by their lower-left corners around the ring's centre (540, 960). Their
// own centres lie 240 above and below it and 260 to either side, for example the music's at (540,
// 1200).
constexpr float kSwitch = 200;
constexpr Rect kMusicSwitch{440, 1100, kSwitch, kSwitch};
constexpr Rect kSoundSwitch{700, 860, kSwitch, kSwitch};
constexpr Rect kRestartSwitch{180, 860, kSwitch, kSwitch};
constexpr Rect kQuitSwitch{440, 620, kSwitch, kSwitch};
// Starts at 70, exactly where the label's strip below it ends, and is centred across the switch:
// 50 + 100 + 50.
constexpr Rect kSwitchIcon{50, 70, 100, 100};
constexpr Rect kSwitchLabel{0, 0, kSwitch, 70};
constexpr float kPauseTime = 0.25f;
constexpr const char* kRingPicture = "PauseRing";  // a light ring round the switches
constexpr const char* kRestartPicture = "PauseRestart";
constexpr const char* kQuitPicture = "PauseQuit";
// Confirmations.
constexpr engine::Vec2 kConfirmSize{960, 700};  // wide enough for the longer question of the two
constexpr Rect kConfirmBody{110, 330, 740, 150};
// The restart's price row, read from the right: "the price of a heart:", the price, "coins".
constexpr Rect kConfirmPriceCaption{470, 250, 380, 80};
// Caption, price and unit have 10 pixels between them: the unit ends at 290, the price runs from
// 300 to 460, the caption starts at 470.
constexpr Rect kConfirmPrice{300, 250, 160, 80};
constexpr Rect kConfirmPriceUnit{110, 250, 180, 80};
// Yes at the right and no at the left, each 100 from its edge of the 960-wide frame, with 40
// between them.
constexpr Rect kConfirmYes{500, 70, 360, 140};
constexpr Rect kConfirmNo{100, 70, 360, 140};
// Motion and coins.
constexpr float kSlideTime = 0.5f;
constexpr float kCoinFlight = 0.6f;
constexpr engine::Vec2 kCoinSize{70, 70};
constexpr float kSlideDistance = 1920;  // the panels slide up from below the screen
// The end panels' look, and a boss level's.
constexpr const char* kLevelImage = "LevelBadge";
constexpr const char* kLoseInner = "EndPanelInner";
constexpr const char* kBossBackground = "BossPanel";
constexpr const char* kBossLevelImage = "LevelBadgeBoss";
constexpr const char* kBossLoseInner1 = "BossPanelInner1";
constexpr const char* kBossLoseInner2 = "BossPanelInner2";

// Wraps a call on the controller for use as a tap handler. It keeps a handle instead of a
// reference, so a tap that comes after the controller is gone does nothing.
template <class F>
std::function<void()> On(engine::Handle<GameUiManager> ui, F action) {
  return [ui, action] {
    if (GameUiManager* u = ui.Get()) action(*u);
  };
}

// A full-screen dim with a panel: answers the panel; the dim's root is `*root`.
Object& DimmedPanel(engine::Engine& e, Object& parent, const std::string& name, Rect body, Object** root) {
  // The dim is the parent of the panel, so hiding or showing the root takes both along. Callers
  // add the panel's contents later, while the root is already hidden.
  Object& screen = Fill(e, name, parent);
  screen.AddComponent<engine::Image>().SetColor(Palette::dim);
  // The panel is named after its root: "WinPanel" gets a child "WinPanelBG".
  Object& panel = Box(e, name + "BG", screen, body, Palette::panel).gameObject();
  panel.GetComponent<engine::Image>()->SetSprite("EndPanel");
  screen.SetActive(false);
  *root = &screen;
  return panel;
}

Object& CloseAtTopLeft(engine::Engine& e, Object& panel, Rect body, std::function<void()> onClick) {
  // Rectangles count from the bottom-left, so the distance from the top has to be turned round
  // with the panel's height. The win panel gives 1400 - 120 - 24 = 1256, the lose panel 1000 - 120
  // - 24 = 856.
  const Rect at{kCloseButton.x, body.height - kCloseButton.width - 24, kCloseButton.width, kCloseButton.height};
  return CloseButton(e, panel, at, std::move(onClick)).gameObject();
}

// A counter row: icon at the right, the gain beside it and the balance at the left.
Object& Row(engine::Engine& e, Object& panel, const std::string& name, Rect rect, const char* picture, engine::Handle<engine::Text>* gain,
            engine::Handle<engine::Text>* value) {
  // `gain` may be null for a row without a gain, while `value` is written unconditionally and must
  // point to a handle.
  Object& row = Place(e, name, panel, rect);
  // The icon has to be the row's first child: Build fetches the coin row's icon as child 0.
  Icon(e, "Icon", row, kRowIcon, picture);
  if (gain != nullptr) *gain = engine::MakeHandle(&Label(e, "Gain", row, kRowGain, "", FontSize::counter, kRowGainColour));
  *value = engine::MakeHandle(&Label(e, "Value", row, kRowValue, "", FontSize::counter));
  return row;
}

// Makes a hidden question with two answers, stores its root in `*field`, which must not be null,
// and answers the inner panel so that the caller can add more to it. The yes button is given
// `onYes` alone, so closing the question after a yes is left to that action.
Object& Confirmation(engine::Engine& e, Object& root, const std::string& name, const char* title, const char* body, const char* yes,
                     std::function<void()> onYes, engine::ObjectHandle* field) {
  Object& screen = Fill(e, name, root);
  // The close action outlives this function, so it captures a handle by value and tests it, rather
  // than the local reference.
  engine::ObjectHandle own = screen.handle();
  auto hide = [own] {
    if (Object* o = own.Get()) o->SetActive(false);
  };
  Object& panel = PopupFrame(e, screen, kConfirmSize, title, hide);
  Label(e, "Body", panel, kConfirmBody, body, FontSize::body);
  Button(e, "Yes", panel, kConfirmYes, Palette::warning, yes, std::move(onYes));
  Button(e, "No", panel, kConfirmNo, Palette::primary, "levelend-cancel", ClosePopup(screen));
  screen.SetActive(false);
  *field = screen.handle();
  return panel;
}

}  // namespace

// May run more than once, as Build also calls it: the template and the sprite are registered only
// when their keys are still free. A coin sprite already registered under the same key therefore
// stays in use.
void LevelEndLayout::Register(engine::Engine& e) {
  engine::Assets& assets = e.assets();
  if (!assets.HasTemplate(kFlyingCoin))
    assets.RegisterTemplate(kFlyingCoin, [](Object& o) {
      // The coin's box is set here, so its size does not depend on which sprite is registered
      // under the key.
      engine::RectTransform::Of(o).SetSizeDelta(kCoinSize);
      o.AddComponent<engine::Image>().SetSprite(kCoinPicture);
    });
  if (!assets.HasSprite(kCoinPicture)) assets.RegisterSprite(kCoinPicture, *engine::Sprite::Make(kCoinPicture, kCoinSize));
  LevelPopupScreen::Register(assets);
  WinStreakScreens::Register(assets);
}

// Fills the fields of `ui` screen by screen. The controller must be alive when this runs, since
// its fields are written directly; later calls from buttons go through a handle.
void LevelEndLayout::Build(engine::Engine& e, GameUiManager& ui) {
  Register(e);
  Object& root = RootCanvas(e, "LevelEndCanvas", kCanvasOrder);
  if (Object* popups = e.FindWithTag(ClientCoordinator::panelCanvasTag))
    if (auto* canvas = popups->GetComponent<engine::Canvas>()) {
      // The popups' canvas belongs to the scene and is looked up by tag; without it, or without a
      // Canvas on it, this step is skipped. Order 30 puts it above these screens at 20.
      canvas->SetSortingOrder(kPopupsOrder);
      if (popups->GetComponent<ReferenceScaler>() == nullptr) popups->AddComponent<ReferenceScaler>();
    }
  const engine::Handle<GameUiManager> self = engine::MakeHandle(&ui);
  // These fields take their values from the table above, so a timing is changed there and not in
  // the controller.
  ui.tweenTime = kSlideTime;
  ui.movingTime = kCoinFlight;
  ui.flyingCoin = kFlyingCoin;
  ui.time = kPauseTime;

  // ---- out of moves on the first level: a simple panel (the rescue offers are RescueScreens')
  Object& firstLevel = Fill(e, "NoMoreMovesPanelLevel1", root);
  // No close action is handed to the frame; the way on is the button below, which goes through
  // OnLoseAndCloseTheGame.
  Object& firstLevelPanel = PopupFrame(e, firstLevel, kOutOfMovesSize, "levelend-out-of-moves", {});
  Button(e, "Button", firstLevelPanel, kOutOfMovesButton, Palette::secondary, "levelend-continue",
         On(self, [](GameUiManager& u) { u.OnLoseAndCloseTheGame(); }));
  firstLevel.SetActive(false);
  ui.noMoreMovesPanelLevel1 = firstLevel.handle();

  // ---- win panel
  Object* winRoot = nullptr;
  Object& win = DimmedPanel(e, root, "WinPanel", kWinBody, &winRoot);
  // `winPanel` is the full-screen root with the dim and `winPanelBG` the panel inside it, so the
  // panel can slide while the dim stays in place.
  ui.winPanel = winRoot->handle();
  ui.winPanelBG = win.handle();
  // Both panels rest at the screen's middle; they slide there from below it.
  // (In the panel's own anchored terms, which keep it in the middle of a taller screen too.)
  const engine::Vec2 middle = engine::RectTransform::Of(win).anchoredPosition();
  ui.tweenPanelLocation = {middle.x, middle.y, 0};
  // One pair of positions serves both panels because their rectangles share a centre: 260 + 1400 /
  // 2 and 460 + 1000 / 2 are both 960. Moved down by 1920, the win panel's span of 260 to 1660
  // becomes -1660 to -260, wholly below the screen.
  ui.defPanelLocation = {middle.x, middle.y - kSlideDistance, 0};
  ui.levelNumberTextInWinPanel = engine::MakeHandle(&Label(e, "Title", win, kWinTitle, "", FontSize::title));
  ui.winBackgroundImage = engine::MakeHandle(win.GetComponent<engine::Image>());
  engine::Image& winLevelImage = Box(e, "LevelImage", win, kWinLevelImage, engine::Color::white());
  winLevelImage.SetSprite(kLevelImage);
  ui.winImageLevel = engine::MakeHandle(&winLevelImage);
  // A boss level's pictures are handed over as keys. The ordinary ones are set on the images here,
  // so they stay unless the controller swaps them.
  ui.bossBg = kBossBackground;
  ui.bossImageLevel = kBossLevelImage;
  ui.loseBossInternalPanel1 = kBossLoseInner1;
  ui.loseBossInternalPanel2 = kBossLoseInner2;
  // Closing the win panel leads to the menu, by the same call as the map button.
  ui.winCloseButton = CloseAtTopLeft(e, win, kWinBody, On(self, [](GameUiManager& u) { u.GotoMenu(); })).handle();
  const float starsWidth = 3 * kWinStarSize + 2 * kWinStarsGap;
  for (int i = 0; i < 3; ++i) {
    // Counts from the right edge of the centred group, at (900 + 620) / 2 = 760. The stars get x =
    // 580, 360 and 140, so the first one is the rightmost.
    const float x = (kWinBody.width + starsWidth) / 2 - (i + 1) * kWinStarSize - i * kWinStarsGap;  // the first at the right
    engine::Image& star = Box(e, "WinStar" + std::to_string(i + 1), win, {x, kWinStarsY, kWinStarSize, kWinStarSize}, engine::Color::white());
    star.SetSprite("StarEmpty");
    // Index 0 is the first star. Handles are appended, so building twice for the same `ui` would
    // leave six of them.
    ui.winImageStar.push_back(engine::MakeHandle(&star));
    // The filled mark, shown by the panel's clip; showing it asks for the star's coins.
    engine::Image& full = Box(e, "Full", star.gameObject(), {0, 0, kWinStarSize, kWinStarSize}, engine::Color::white());
    full.SetSprite("StarFull");
    full.SetRaycastTarget(false);
    // Counted from 1, unlike the index in `winImageStar`. It is set before the mark is ever shown,
    // because showing it asks for that star's coins.
    full.gameObject().AddComponent<AnimationStarCoin>().numberOfStar = i + 1;
    full.gameObject().SetActive(false);
  }
  Object& scoreLabel = Label(e, "ScoreLabel", win, kScoreLabel, "levelend-score", FontSize::heading).gameObject();
  ui.CoinRewardParentforPoint = scoreLabel.handle();
  ui.winScore = engine::MakeHandle(&Label(e, "Score", win, kScoreValue, "", FontSize::counter));
  // The coin row has no gain beside its balance, hence the null pointer.
  Object& coins = Row(e, win, "Coins", kCoinRow, kCoinPicture, nullptr, &ui.scoreCoinCounterText);
  ui.scoreCoinCounterPanel = coins.handle();
  // Child 0 is the icon, because Row creates it before the texts.
  ui.coinIcon = coins.transform().GetChild(0).gameObject().handle();
  // The counter rows and the win-streak bar start hidden one by one, so each has to be shown on
  // its own after the panel itself.
  coins.SetActive(false);
  Object& wrenches = Row(e, win, "Wrenches", kWrenchRow, kWrenchPicture, &ui.gainedGarageCurrencyCount, &ui.currentGarageCurrencyCounterText);
  ui.currentGarageCurrencyCounterPanel = wrenches.handle();
  wrenches.SetActive(false);
  Object& reserve = Row(e, win, "GoldReserve", kReserveRow, kReservePicture, &ui.gainedGoldReserverCoinCount, &ui.currentGoldReserverCoinCounterText);
  ui.currentGoldReserverCoinCounterPanel = reserve.handle();
  reserve.SetActive(false);
  // The bar is used through its handle in the next lines without a test, so BuildBar has to answer
  // a live one.
  ui.winStreakBar = WinStreakScreens::BuildBar(e, win, kWinStreakBar);
  ui.winstreakPanel = ui.winStreakBar->gameObject().handle();
  ui.winStreakBar->gameObject().SetActive(false);
  // Put on the same object as the Animator, as with the level screen's other animated panels.
  win.AddComponent<AnimationFunctions>();
  engine::Animator& winClips = win.AddComponent<engine::Animator>();
  winClips.SetController(std::string("WinPanel"));
  ui.winStarAnimator = engine::MakeHandle(&winClips);
  // The next button leaves no handle in `ui`, while the map and garage buttons do, so the
  // controller can reach those two afterwards.
  Button(e, "NextButton", win, kNextButton, Palette::primary, "levelend-next", On(self, [](GameUiManager& u) { u.GotoNextLevel(); }));
  ui.goToMapButton =
      Button(e, "MapButton", win, kMapButton, Palette::secondary, "levelend-map", On(self, [](GameUiManager& u) { u.GotoMenu(); })).gameObject().handle();
  ui.goToGarageButton =
      Button(e, "GarageButton", win, kGarageButton, Palette::wrenches, "levelend-garage", On(self, [](GameUiManager& u) { u.GotoGarage(); }))
          .gameObject()
          .handle();

  // ---- lose panel
  Object* loseRoot = nullptr;
  // Built like the win panel, with the root and the inner panel kept apart in the same way.
  Object& lose = DimmedPanel(e, root, "LosePanel", kLoseBody, &loseRoot);
  ui.losePanel = loseRoot->handle();
  ui.losePanelBG = lose.handle();
  ui.levelNumberTextInLosePanel = engine::MakeHandle(&Label(e, "Title", lose, kLoseTitle, "", FontSize::title));
  ui.loseBackgroundImage = engine::MakeHandle(lose.GetComponent<engine::Image>());
  engine::Image& loseLevelImage = Box(e, "LevelImage", lose, kLoseLevelImage, engine::Color::white());
  loseLevelImage.SetSprite(kLevelImage);
  ui.loseImageLevel = engine::MakeHandle(&loseLevelImage);
  // Each tuple carries a pointer to the controller's field. The loop copies the tuple, but the
  // copied pointer still writes into `ui`.
  for (auto [name, rect, field] : {std::tuple{"Inner1", kLoseInner1, &ui.loseImageInternalPanel1}, std::tuple{"Inner2", kLoseInner2, &ui.loseImageInternalPanel2}}) {
    engine::Image& inner = Box(e, name, lose, rect, engine::Color::white());
    inner.SetSprite(kLoseInner);
    // These are backgrounds and should not catch taps. They are created before the objectives and
    // buttons that lie over them.
    inner.SetRaycastTarget(false);
    *field = engine::MakeHandle(&inner);
  }
  // The close button and the give-up button below share one action, OnExitAndCloseTheGame.
  ui.loseCloseButton = CloseAtTopLeft(e, lose, kLoseBody, On(self, [](GameUiManager& u) { u.OnExitAndCloseTheGame(); })).handle();
  // Two versions of the objectives fill the same rectangle, so just one may be shown at a time.
  // The single one is visible at first.
  Object& loseOne = Place(e, "OneObjective", lose, kLoseObjectives);
  ui.loseObjectiveIcon = engine::MakeHandle(&Box(e, "Icon", loseOne, kLoseObjectiveIcon, engine::Color::white()));
  ui.objectiveDataInLosePanel = engine::MakeHandle(&Label(e, "Text", loseOne, kLoseObjectiveText, "", FontSize::counter));
  ui.oneObjectiveIconPanelLoos = loseOne.handle();
  Object& loseTwo = Place(e, "TwoObjectives", lose, kLoseObjectives);
  ui.loseObjectiveIcon1 = engine::MakeHandle(&Box(e, "Icon1", loseTwo, kLoseIcon1, engine::Color::white()));
  ui.objectiveDataInLosePanel1 = engine::MakeHandle(&Label(e, "Text1", loseTwo, kLoseText1, "", FontSize::counter));
  ui.loseObjectiveIcon2 = engine::MakeHandle(&Box(e, "Icon2", loseTwo, kLoseIcon2, engine::Color::white()));
  ui.objectiveDataInLosePanel2 = engine::MakeHandle(&Label(e, "Text2", loseTwo, kLoseText2, "", FontSize::counter));
  ui.twoObjectiveIconPanelLose = loseTwo.handle();
  // Hidden so that it does not lie over the single objective; the controller switches the two for
  // a level with two objectives.
  loseTwo.SetActive(false);
  // Retry opens the level popup, the retry screen of a lost level (play, or the ad's 3 moves).
  Button(e, "RetryButton", lose, kRetryButton, Palette::primary, "levelend-retry",
         On(self, [](GameUiManager& u) { u.OpenLevelDataPanel(); }));
  Button(e, "OfferButton", lose, kOfferButton, Palette::coins, "levelend-offer", On(self, [](GameUiManager& u) { u.OnLosePurchase(); }),
         FontSize::button, Palette::text);
  ui.loseCloseButtonLevelOne = Button(e, "GiveUpButton", lose, kGiveUpButton, Palette::wrenches, "levelend-give-up",
                                      On(self, [](GameUiManager& u) { u.OnExitAndCloseTheGame(); }))
                                   .gameObject()
                                   .handle();

  // ---- pause menu: a tap beside the switches closes it
  Object& pause = Fill(e, "PauseMenu", root);
  engine::Image& dim = pause.AddComponent<engine::Image>();
  dim.SetColor(Palette::dim);
  // The whole dim is the button. It calls the same method as the header's pause button, so
  // PauseButtonClick has to handle both opening and closing.
  pause.AddComponent<engine::Button>().onClick().Connect(On(self, [](GameUiManager& u) { u.PauseButtonClick(); }));
  engine::Image& ring = Box(e, "Ring", pause, kRing, {1, 1, 1, 0.25f});
  ring.SetSprite(kRingPicture);
  // With the ring out of the way of taps, one on the ring between the switches reaches the dim and
  // closes the menu too.
  ring.SetRaycastTarget(false);
  ui.Ring = ring.gameObject().handle();
  // Both pictures of each switch are handed over as keys, and the controller picks one through
  // `musicIcon` and `sfxIcon`.
  ui.musicOnSprite = "MusicOn";
  ui.musicOffSprite = "MusicOff";
  ui.sfxOnSprite = "SfxOn";
  ui.sfxOffSprite = "SfxOff";
  // A switch's icon: the music's and the sound's follow their switch, the others' stay.
  auto switchButton = [&](const char* name, Rect rect, engine::Color color, const char* label, std::function<void()> onClick,
                          engine::Handle<engine::Image>* icon, const char* picture = "") {
    engine::Button& button = Button(e, name, pause, rect, color, "", std::move(onClick));
    engine::Image& image = Icon(e, "Icon", button.gameObject(), kSwitchIcon, picture);
    // The icon lies over the button, so it must let taps through to it.
    image.SetRaycastTarget(false);
    // Null for restart and quit: their pictures are fixed, so no handle to the icon is needed.
    if (icon != nullptr) *icon = engine::MakeHandle(&image);
    Label(e, "Label", button.gameObject(), kSwitchLabel, label, FontSize::small, Palette::onDark);
    return button.gameObject().handle();
  };
  ui.buttonMusicObj = switchButton("MusicButton", kMusicSwitch, Palette::secondary, "pause-music", On(self, [](GameUiManager& u) { u.MusicOff(); }),
                                   &ui.musicIcon);
  ui.buttonSfxObj = switchButton("SfxButton", kSoundSwitch, Palette::secondary, "pause-sound", On(self, [](GameUiManager& u) { u.SFXOff(); }),
                                 &ui.sfxIcon);
  ui.buttonRestartLevel = switchButton("RestartButton", kRestartSwitch, Palette::primary, "pause-restart",
                                       On(self, [](GameUiManager& u) { u.FirstFiveLevelRestartButton(); }), nullptr, kRestartPicture);
  ui.buttonQuit = switchButton("QuitButton", kQuitSwitch, Palette::warning, "pause-quit",
                               On(self, [](GameUiManager& u) { u.OnExitAndCloseTheGame(); }), nullptr, kQuitPicture);
  // Hidden once the switches are in place; `pauseMenuObj` is the root, so the dim, ring and
  // switches appear together.
  pause.SetActive(false);
  ui.pauseMenuObj = pause.handle();

  // ---- confirmations of the ways out
  Object& restart = Confirmation(e, root, "RestartPanel", "restart-title", "restart-body", "restart-confirm",
                                 On(self, [](GameUiManager& u) { u.RestartLevel(); }), &ui.restartPanel);
  // The price row is added to the panel that Confirmation answers. The leaving question has no
  // such row, so its panel is ignored below.
  Label(e, "EnergyPriceCaption", restart, kConfirmPriceCaption, "restart-heart-price", FontSize::body, Palette::text,
        engine::TextAlignment::MiddleRight);
  // Of the three texts in the row just the price keeps a handle, because the amount is filled in
  // by the controller.
  ui.energyPriceText = engine::MakeHandle(&Label(e, "EnergyPrice", restart, kConfirmPrice, "", FontSize::body, Palette::hearts));
  Label(e, "EnergyPriceUnit", restart, kConfirmPriceUnit, "levelend-coins", FontSize::body, Palette::text, engine::TextAlignment::MiddleLeft);
  // A yes here gives up the level through GiveUpAndGoToMenu, while the restart question's yes
  // calls RestartLevel.
  Confirmation(e, root, "ClosePanel", "close-title", "close-body", "close-confirm", On(self, [](GameUiManager& u) { u.GiveUpAndGoToMenu(); }),
               &ui.closePanel);

  // The back key's quit confirmation.
  QuitPanel::Build(e, [] {
    // The manager is looked up when the player confirms, not when the panel is built; if there is
    // none at that moment, nothing happens.
    if (GameSceneManager* scenes = GameSceneManager::Instance()) scenes->QuitGame();
  });
}
