/*
 * Builds the level's in-play display: a drifting background on one canvas and, on a second, the
 * header, score bar, garage meter, banners and reward panels. Positions, colours and timings come
 * from the table in namespace L, and pictures and effects are named by key, so registration runs
 * before anything is placed. The GameUiManager is created first on the interface's root, and each
 * part then leaves its handles in that controller's fields, which are its means of changing the
 * display later. The tutorial, end and rescue screens are added last by their own builders, which
 * receive the finished root or controller. Parts shown on occasion are built hidden.
 */
#include "level_screen/layout/LevelScreenLayout.h"

#include "level_screen/layout/LayoutBlocks.h"
#include "level_screen/layout/LevelTutorialLayout.h"

#include "level_screen/animation/ChangeImageScrip.h"
#include "level_screen/animation/ChangeIntValue.h"
#include "level_screen/animation/Parallax.h"
#include "level_screen/animation/RandomAnimationSelector.h"
#include "level_screen/controller/GameUiManager.h"
#include "level_screen/controller/IntroAndOutroPanel.h"
#include "level_screen/layout/LevelEndLayout.h"
#include "level_screen/controller/ScoreNumberPopUp.h"
#include "level_screen/hooks/AnimationFunctions.h"
#include "level_screen/hooks/ButtonFunctions.h"
#include "level_screen/rescue/NoMoreMovesPanel.h"
#include "level_screen/popups/LevelPopupScreen.h"
#include "level_screen/rescue/RescueScreens.h"
#include "puzzle/animation/GameAnimationManager.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/level/LevelEnums.h"

#include "foundation/data/LevelData.h"
#include "foundation/navigation/SceneNames.h"
#include "foundation/scene/GameScenes.h"
#include "menu/scene/MenuWidgets.h"

#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Localization.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

using engine::Color;
using engine::Object;
using engine::Vec2;

namespace {

using namespace LayoutBlocks;

// ---------------------------------------------------------------- the layout, in reference pixels
// (1080 × 1920, origin at the bottom left; anchors are fractions of the parent).

namespace L {
// Offsets run from the anchor to the pivot, so their signs depend on the corner: {-kEdge, -kEdge}
// moves in from the top right, {kEdge, -kEdge} from the top left and {-kEdge, kEdge} from the
// bottom right.
constexpr float kEdge = 48;  // clear at every edge
// Header band (top 200 px): the next car and the moves at the right, objectives in the middle,
// pause at the left.
constexpr Box kNextCarPanel{{1, 1}, {1, 1}, {-kEdge, -kEdge}, {300, 150}};
// Centred at 0.7 × 300 = 210, so it spans 145 to 275. The moves are centred at 75 and span 10 to
// 140, which leaves 5 pixels between them.
constexpr Box kNextCarIcon{{0.7f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {130, 130}};
constexpr Box kMovesText{{0.25f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {130, 120}};
// Spans 350 to 730 on the reference screen, while the next-car panel starts at 1080 - 48 - 300 =
// 732. There are 2 pixels to spare, so neither can grow alone.
constexpr Box kObjectivePanel{{0.5f, 1}, {0.5f, 1}, {0, -kEdge}, {380, 150}};
constexpr Box kObjectiveIcon{{0.72f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {120, 120}};
constexpr Box kObjectiveText{{0.3f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 120}};
constexpr Box kObjectiveIcon1{{0.85f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}};
constexpr Box kObjectiveText1{{0.62f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {140, 100}};
constexpr Box kObjectiveIcon2{{0.38f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}};
constexpr Box kObjectiveText2{{0.15f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {140, 100}};
constexpr Box kPauseButton{{0, 1}, {0, 1}, {kEdge, -kEdge}, {130, 130}};
// Score bar below the header; its stars at the thirds of the bar.
// Narrow enough that the star at its left end stays on the screen.
constexpr Box kScoreBar{{0.5f, 1}, {0.5f, 1}, {0, -220}, {720, 60}};
// Taller than the 60-pixel bar, so a star sticks out 15 above and below. Its top is then 205 below
// the screen's top, 7 under the header panels, which end at 198.
constexpr float kStarSize = 90;
// Bottom band (last 240 px): the garage meter at the right.
constexpr Box kGaragePanel{{1, 0}, {1, 0}, {-kEdge, kEdge}, {420, 150}};
// Spans about 279 to 409 of the panel's 420, and the bar beside it 22 to 272, so they stay about 7
// apart.
constexpr Box kGarageIcon{{0.82f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {130, 130}};
constexpr Box kGarageBar{{0.35f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {250, 44}};
// Overlays, centred.
constexpr Box kBanner{{0.5f, 0.62f}, {0.5f, 0.5f}, {0, 0}, {700, 220}};
// As wide as the screen without its two edges: 1080 - 2 × 48 = 984.
constexpr Box kRibbon{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {984, 300}};
// Title and info share the ribbon's 300 of height: the title spans 149 to 259, the info 40 to 140.
constexpr Box kRibbonTitle{{0.5f, 0.68f}, {0.5f, 0.5f}, {0, 0}, {900, 110}};
constexpr Box kRibbonInfo{{0.5f, 0.3f}, {0.5f, 0.5f}, {0, 0}, {900, 100}};
constexpr Box kRewardPanel{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 600}};
constexpr Box kRewardIcon{{0.5f, 0.55f}, {0.5f, 0.5f}, {0, 0}, {360, 360}};
constexpr Box kCarToScore{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}};
// Of this box and the flying icon's below, just the size is used, by the templates. Their anchors,
// pivots and offsets have no effect.
constexpr Box kScoreNumber{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {240, 100}};
constexpr Box kFlyingIcon{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {90, 90}};
// Type and colour.
constexpr float kCounterFont = 52, kBodyFont = 44, kTitleFont = 72;
constexpr float kBackgroundDrift = 40;  // pixels per radian the phone turns
// The divisor must stay a float: 0xF6 / 255.0f gives about 0.965, while whole-number division
// would give 0.
constexpr Color kPanel{0xF6 / 255.0f, 0xF1 / 255.0f, 0xE7 / 255.0f, 1};
constexpr Color kText{0x2B / 255.0f, 0x2B / 255.0f, 0x33 / 255.0f, 1};
constexpr Color kOnDark{1, 1, 1, 1};
// Motion, in seconds.
constexpr float kCarTrailFlight = 0.4f;
constexpr float kGarageTrailFlight = 0.5f;
constexpr float kObjectiveFlight = 0.6f;
}  // namespace L

// Sprites of the level screen, by key, with their pixel sizes.
struct SpriteRow {
  const char* key;
  Vec2 size;
};
// Sizes are those of the pictures, not of the objects that show them: the score bar's pictures are
// 900 wide, yet its box is 720. Each key has to match the text used where the picture is set.
constexpr SpriteRow kSprites[] = {
    {"PanelBackground", {300, 150}}, {"ScoreBarBack", {900, 60}}, {"ScoreBarFill", {900, 60}},
    {"StarFull", {90, 90}},          {"StarEmpty", {90, 90}},     {"SkullFull", {90, 90}},
    {"SkullEmpty", {90, 90}},        {"GarageIcon", {130, 130}},  {"GarageBarBack", {250, 44}},
    {"GarageBarFill", {250, 44}},    {"GarageGlow", {160, 160}},  {"GarageLock", {80, 80}},
    {"PauseButton", {130, 130}},     {"CloseButton", {120, 120}}, {"Dim", {4, 4}},
    {"Ribbon", {984, 300}},          {"EndPanel", {900, 1100}},   {"Button", {560, 140}},
    {"Praise_DametGarm", {700, 220}}, {"Praise_DastKhosh", {700, 220}}, {"Praise_Afarin", {700, 220}},
    {"Praise_KhoobBood", {700, 220}}, {"Praise_Mashalla", {700, 220}}, {"CarTrail", {64, 64}},
    {"GarageTrail", {48, 48}},       {"ScoreCar_0", {300, 300}},  {"ScoreCar_1", {300, 300}},
};

// Uses the level popup's own choice of icon, so an objective looks the same there and in the
// header.
std::string ObjectiveIconOf(Ulvren::LevelData::Objective kind) { return LevelPopupScreen::ObjectiveIcon(kind); }

// Counts the kinds by taking Tree as the last value of an enum that starts at 0. A kind added
// after Tree would get neither ribbon lines nor a header icon until this is changed.
constexpr int kObjectiveKinds = static_cast<int>(Ulvren::LevelData::Objective::Tree) + 1;

// The ribbon's lines of each objective kind: the text table's patterns with the kind's name.
std::vector<LevelObjectiveInfo> RibbonTexts() {
  // The lines are put together once, when the screen is built, from the texts the table holds at
  // that moment.
  engine::Localization& texts = engine::Localization::Shared();
  auto fill = [&texts](const char* pattern, const std::string& noun) {
    std::string text = texts.Get(pattern);
    // Replaces the first "{0}" and no later one; 3 is the length of that mark. With the noun
    // "cars", "Clear {0}!" becomes "Clear cars!", and a pattern without the mark stays as it is.
    if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, noun);
    return text;
  };
  std::vector<LevelObjectiveInfo> rows;
  for (int kind = 0; kind < kObjectiveKinds; ++kind) {
    const std::string noun = texts.Get("objective-" + Ulvren::EnumToText(static_cast<Ulvren::LevelData::Objective>(kind)));
    // Filled by position, so the order start, win, lose has to follow the order of the struct's
    // fields.
    rows.push_back({fill("ribbon-start", noun), fill("ribbon-win", noun), fill("ribbon-lose", noun)});
  }
  // One row for each kind in enum order, so a kind's number is its index.
  return rows;
}

// ---------------------------------------------------------------- building blocks

engine::Slider& Bar(engine::Engine& e, Object& o, const std::string& back, const std::string& fill,
                    engine::SliderDirection direction) {
  // The back picture goes on the object itself and the fill on a child stretched over it. That
  // child must stay the first one: the garage meter fetches its fill as child 0.
  Picture(o, back);
  Object& fillObject = Stretch(e, o, "Fill");
  engine::Image& fillImage = Picture(fillObject, fill);
  (void)fillImage;
  engine::Slider& slider = o.AddComponent<engine::Slider>();
  slider.SetDirection(direction);
  // The slider shows its value by resizing this rectangle, so the fill has to exist before the
  // slider is set up.
  slider.SetFillRect(engine::MakeHandle(&engine::RectTransform::Of(fillObject)));
  // The bars are displays, so the player must not be able to drag them.
  slider.SetInteractable(false);
  return slider;
}

}  // namespace

// ---------------------------------------------------------------- registration

void LevelScreenLayout::Register(engine::Engine& e) {
  // Goes through every sprite and template with a test for its key, so a repeated call keeps what
  // is already registered instead of replacing it.
  engine::Assets& assets = e.assets();
  auto sprite = [&assets](const std::string& key, Vec2 size) {
    if (!assets.HasSprite(key)) assets.RegisterSprite(key, *engine::Sprite::Make(key, size));
  };
  for (const SpriteRow& row : kSprites) sprite(row.key, row.size);
  LevelPopupScreen::RegisterObjectiveIcons(assets);
  ChangeIntValue::Register();
  RandomAnimationSelector::Register();

  auto add = [&assets](const std::string& key, engine::ObjectBuilder builder) {
    // When the key is taken, the new builder is dropped and the earlier template stays in use.
    if (!assets.HasTemplate(key)) assets.RegisterTemplate(key, std::move(builder));
  };
  add(kScorePopup, [](Object& o) {
    Box box = L::kScoreNumber;
    engine::RectTransform& rect = engine::RectTransform::Of(o);
    // Sets just the size; where the popup appears is left to the code that creates it.
    rect.SetSizeDelta(box.size);
    auto& popup = o.AddComponent<ScoreNumberPopUp>();
    // Text and popup script share one object, and the script reaches the text through this handle.
    popup.text = H(Label(o, "", L::kCounterFont, L::kOnDark));
  });
  add(kCarTrail, [](Object& o) {
    auto& particles = o.AddComponent<engine::ParticleSystem>();
    particles.SetStartLifetime(0.3f);
    particles.SetStartSize(0.3f);
  });
  add(kGarageTrail, [](Object& o) {
    auto& particles = o.AddComponent<engine::ParticleSystem>();
    particles.SetStartLifetime(0.2f);
    particles.SetStartSize(0.2f);
  });
  add(kObjectiveIcon, [](Object& o) {
    engine::RectTransform::Of(o).SetSizeDelta(L::kFlyingIcon.size);
    auto& changer = o.AddComponent<ChangeImageScrip>();
    // The script holds the image on its own object, so one template can serve every objective's
    // icon.
    changer.image = H(Picture(o, ""));
  });
  add(kDestructionParticle, [](Object& o) {
    auto& particles = o.AddComponent<engine::ParticleSystem>();
    particles.SetStartLifetime(0.5f);
    // The effect removes its own object once it has finished, so its creator need not do so. The
    // two trail templates set no such action.
    particles.SetStopAction(engine::ParticleStopAction::Destroy);
  });
}

// ---------------------------------------------------------------- the screen

engine::Handle<GameUiManager> LevelScreenLayout::Build(engine::Engine& e) {
  // Comes first because the objects below name their sprites by key, and the controller is given
  // template keys.
  Register(e);

  // The background: its own canvas, drawn before the board and the interface.
  Object& backgroundRoot = e.CreateObject("BackgroundCanvas");
  engine::Canvas& backgroundCanvas = backgroundRoot.AddComponent<engine::Canvas>();
  backgroundCanvas.SetRenderMode(engine::RenderMode::ScreenSpaceCamera);  // drawn behind the board
  // Far below the interface at 10, the end screens at 20 and the popups at 30, so the background
  // stays behind them all.
  backgroundCanvas.SetSortingOrder(-100);
  Object& background = Stretch(e, backgroundRoot, "Background");
  engine::Image& backgroundImage = Picture(background, "");
  backgroundImage.SetRaycastTarget(false);  // taps go through to the board
  // It drifts as the phone turns.
  auto& drift = backgroundRoot.AddComponent<Parallax>();
  // A turn of half a radian shifts the picture by 20 pixels.
  drift.parallaxEffect = L::kBackgroundDrift;
  // The script sits on the canvas but moves the stretched child, so the canvas itself stays put.
  drift.backgroundTransform = background.handle();

  Object& root = e.CreateObject("GameUiManager");
  root.SetTag("Canvas");
  // Leaves room above for the end screens at 20 and the popups at 30; keep it below both.
  root.AddComponent<engine::Canvas>().SetSortingOrder(10);
  // Scaled as every root canvas of the menu and of the level's end screens: the reference screen
  // fills the real one, whatever size the screen takes (the benchmark reduces it).
  root.AddComponent<MenuWidgets::ReferenceScaler>();
  // Created before any of the display, because each part below stores its handles in it straight
  // away.
  GameUiManager& ui = root.AddComponent<GameUiManager>();
  root.AddComponent<ButtonFunctions>();
  ui.backgroundImage = H(backgroundImage);

  // ---- next car and moves
  Object& nextCar = Place(e, root, "NextCarPanel", L::kNextCarPanel);
  Picture(nextCar, "PanelBackground", L::kPanel);
  engine::Animator& nextCarAnimator = nextCar.AddComponent<engine::Animator>();
  nextCarAnimator.SetController(std::string("NextCarPanel"));
  // Hiding and showing the panel again does not send its animation back to the start.
  nextCarAnimator.SetKeepStateOnDisable(true);
  nextCar.AddComponent<AnimationFunctions>();
  Object& nextCarIcon = Place(e, nextCar, "NextCarIcon", L::kNextCarIcon);
  ui.nextCarIcon = H(Picture(nextCarIcon, ""));
  // The icon has an Animator of its own, so a car can come in without disturbing the clip that
  // runs on the panel around it.
  engine::Animator& carIn = nextCarIcon.AddComponent<engine::Animator>();
  carIn.SetController(std::string("NextCarIn"));
  ui.animationCarIn = H(carIn);
  Object& moves = Place(e, nextCar, "NumberOfMoves", L::kMovesText);
  ui.numberOfMovesText = H(Label(moves, "", L::kCounterFont, L::kText));
  ui.nextCarBackgroundAnimator = H(nextCarAnimator);
  ui.nextCarPanel = nextCar.handle();
  // The trail starts at the icon, not at the panel's middle. The effect itself is passed as a
  // template key, together with its flight time.
  ui.carSpawnParticlePoint = nextCarIcon.handle();
  ui.carSpawnParticle = kCarTrail;
  ui.carSpawnParticleSpeed = L::kCarTrailFlight;
  // The car pictures are asked of the puzzle's templates by car, so the header keeps no second
  // list of picture keys.
  ui.redCarIcon = PuzzleTemplates::IconOf(PuzzleTemplates::kRedCar);
  ui.blueCarIcon = PuzzleTemplates::IconOf(PuzzleTemplates::kBlueCar);
  ui.greenCarIcon = PuzzleTemplates::IconOf(PuzzleTemplates::kGreenCar);
  ui.yellowCarIcon = PuzzleTemplates::IconOf(PuzzleTemplates::kYellowCar);
  ui.greyCarIcon = PuzzleTemplates::IconOf(PuzzleTemplates::kGreyCar);
  ui.orangeCarIcon = PuzzleTemplates::IconOf(PuzzleTemplates::kOrangeCar);
  ui.rainbowCarIcon = PuzzleTemplates::IconOf(PuzzleTemplates::kRainbowCar);
  ui.clownCarIcon = PuzzleTemplates::IconOf(PuzzleTemplates::kClownCar);
  ui.policeCarIcon = PuzzleTemplates::IconOf(PuzzleTemplates::kPoliceCar);
  ui.towTruckIcon = PuzzleTemplates::IconOf(PuzzleTemplates::kTowTruck);

  // ---- objectives: one counter, or two side by side
  Object& one = Place(e, root, "OneObjectivePanel", L::kObjectivePanel);
  Picture(one, "PanelBackground", L::kPanel);
  Object& oneIcon = Place(e, one, "ObjectiveIcon", L::kObjectiveIcon);
  ui.objectiveIcon = H(Picture(oneIcon, ""));
  Object& oneText = Place(e, one, "ObjectiveText", L::kObjectiveText);
  ui.oneObjectiveText = H(Label(oneText, "", L::kCounterFont, L::kText));
  ui.oneObjectivePanel = one.handle();
  // The targets are the icons' objects, so whatever is sent to them ends on the picture and not on
  // the panel's centre.
  ui.targetTrf = oneIcon.handle();
  Object& two = Place(e, root, "TwoObjectivePanel", L::kObjectivePanel);
  Picture(two, "PanelBackground", L::kPanel);
  Object& icon1 = Place(e, two, "ObjectiveIcon1", L::kObjectiveIcon1);
  ui.objectiveIcon1 = H(Picture(icon1, ""));
  ui.firstObjectiveText = H(Label(Place(e, two, "ObjectiveText1", L::kObjectiveText1), "", L::kCounterFont, L::kText));
  Object& icon2 = Place(e, two, "ObjectiveIcon2", L::kObjectiveIcon2);
  ui.objectiveIcon2 = H(Picture(icon2, ""));
  ui.secondObjectiveText = H(Label(Place(e, two, "ObjectiveText2", L::kObjectiveText2), "", L::kCounterFont, L::kText));
  ui.TwobjectivePanel = two.handle();
  ui.targetTrf1 = icon1.handle();
  ui.targetTrf2 = icon2.handle();
  // Both versions fill the same box, so one of them has to be hidden. The single counter is the
  // one shown at first.
  two.SetActive(false);
  // Pushed in enum order, so the number of an objective's kind is its index in `icons`, as in the
  // ribbon's lines.
  for (int kind = 0; kind < kObjectiveKinds; ++kind)
    ui.icons.push_back(ObjectiveIconOf(static_cast<Ulvren::LevelData::Objective>(kind)));
  ui.objectiveFlyingIcon = kObjectiveIcon;
  ui.AnimationTime = L::kObjectiveFlight;

  // ---- pause
  Object& pause = Place(e, root, "PauseButton", L::kPauseButton);
  Picture(pause, "PauseButton");
  engine::Button& pauseTap = pause.AddComponent<engine::Button>();
  // The tap handler keeps a handle and tests it, so a tap after the controller is gone does
  // nothing.
  pauseTap.onClick().Connect([own = H(ui)] {
    if (GameUiManager* u = own.Get()) u->PauseButtonClick();
  });
  // Shown from the start and unusable until the intro has ended (on a tutorial level, until its
  // last step): the controller makes it usable.
  pauseTap.SetInteractable(false);
  ui.pauseButton = pause.handle();

  // ---- score bar, filling from the right, with its three stars
  Object& score = Place(e, root, "ScoreBar", L::kScoreBar);
  engine::Slider& scoreSlider = Bar(e, score, "ScoreBarBack", "ScoreBarFill", engine::SliderDirection::RightToLeft);
  ui.scoreSlider = H(scoreSlider);
  ui.scorePanel = score.handle();
  // Pointers to the three fields let one loop fill them in order.
  engine::Handle<engine::Image>* stars[] = {&ui.ImageStar1, &ui.ImageStar2, &ui.ImageStar3};
  for (int i = 0; i < 3; ++i) {
    // The bar fills from the right, so the fractions fall: star 1 at 0.67, star 2 at 0.33 and star
    // 3 at 0, which is 480, 240 and 0 pixels from the bar's left end.
    const float along = 1.0f - static_cast<float>(i + 1) / 3.0f;  // right to left
    Box box{{along, 0.5f}, {0.5f, 0.5f}, {0, 0}, {L::kStarSize, L::kStarSize}};
    *stars[i] = H(Picture(Place(e, score, "Star" + std::to_string(i + 1), box), "StarEmpty"));
  }
  // Keys for stars and for skulls are both handed over, and the choice is the controller's. The
  // three images show the empty star until then.
  ui.starFullSprite = "StarFull";
  ui.starEmptySprite = "StarEmpty";
  ui.skullFullSprite = "SkullFull";
  ui.skullEmptySprite = "SkullEmpty";
  ui.ScorePopupOBJ = kScorePopup;

  // ---- garage meter
  Object& garage = Place(e, root, "GaragePanel", L::kGaragePanel);
  ui.garagePanel = garage.handle();
  Object& garageIcon = Place(e, garage, "GarageIcon", L::kGarageIcon);
  ui.garageImage = H(Picture(garageIcon, "GarageIcon"));
  // Glow and lock are children of the icon and stretched over it, so they follow its place and
  // size. The glow starts visible, the lock hidden.
  Object& glow = Stretch(e, garageIcon, "GarageGlow");
  Picture(glow, "GarageGlow");
  ui.garageGlow = glow.handle();
  Object& lock = Stretch(e, garageIcon, "GarageLock");
  Picture(lock, "GarageLock");
  lock.SetActive(false);
  ui.garageLock = lock.handle();
  Object& garageBar = Place(e, garage, "GarageBar", L::kGarageBar);
  engine::Slider& garageSlider = Bar(e, garageBar, "GarageBarBack", "GarageBarFill", engine::SliderDirection::RightToLeft);
  // The meter moves in whole steps, so its value is always an integer.
  garageSlider.SetWholeNumbers(true);
  ui.specialCarRewardSlider = H(garageSlider);
  // The bar's own image is the back and its child 0 the fill, as Bar makes them. Both are used
  // without a test, so a change to Bar's structure has to be followed here.
  ui.sliderBackground = H(*garageBar.GetComponent<engine::Image>());
  ui.sliderFill = H(*garageBar.transform().GetChild(0).gameObject().GetComponent<engine::Image>());
  // The trail's template, its destination at the garage icon and its flight time belong together;
  // the controller receives all three.
  ui.carScoreToGarageTrai = kGarageTrail;
  ui.carScoreToGarageTraiDestination = garageIcon.handle();
  ui.carScoreToGarageTraiSpeed = L::kGarageTrailFlight;

  // ---- praise banner and ribbon
  Object& banner = Place(e, root, "PossetiveMessage", L::kBanner);
  ui.possetiveMessage = H(Picture(banner, "Praise_Afarin"));
  banner.AddComponent<engine::Animator>().SetController(std::string("PraiseBanner"));
  banner.AddComponent<AnimationFunctions>();
  // Hidden until a praise is due. The five keys below are the pictures the controller can put on
  // this one banner.
  banner.SetActive(false);
  ui.dametGarm = "Praise_DametGarm";
  ui.dastKhosh = "Praise_DastKhosh";
  ui.afarin = "Praise_Afarin";
  ui.khoobBood = "Praise_KhoobBood";
  ui.mashalla = "Praise_Mashalla";
  Object& ribbon = Place(e, root, "StartAndComplete", L::kRibbon);
  Picture(ribbon, "Ribbon");
  engine::Animator& ribbonAnimator = ribbon.AddComponent<engine::Animator>();
  ribbonAnimator.SetController(std::string("LevelRibbon"));
  ribbon.AddComponent<AnimationFunctions>();
  // The script that fills the ribbon's two texts sits on the ribbon and gets its lines from the
  // text table here.
  auto& ribbonTexts = ribbon.AddComponent<IntroAndOutroPanel>();
  ribbonTexts.titleText = H(Label(Place(e, ribbon, "Title", L::kRibbonTitle), "", L::kTitleFont, L::kOnDark));
  ribbonTexts.infoText = H(Label(Place(e, ribbon, "Info", L::kRibbonInfo), "", L::kBodyFont, L::kOnDark));
  ribbonTexts.levelObjectiveInfo = RibbonTexts();
  ui.startAndCompleteAnimator = H(ribbonAnimator);
  ribbon.SetActive(false);  // shown by each ribbon clip, which hides it again at its end

  // ---- the garage's reward and the unlocked special car
  Object& reward = Place(e, root, "GarageAnimation", L::kRewardPanel);
  reward.AddComponent<engine::Animator>().SetController(std::string("GarageReward"));
  reward.AddComponent<AnimationFunctions>();
  // The controller gets the picture inside this panel and no handle to the panel itself, which is
  // hidden below. The unlocked car's panel further down is different: `ui` holds both.
  ui.garageAnimation = H(Picture(Place(e, reward, "RewardCar", L::kRewardIcon), ""));
  reward.SetActive(false);
  Object& unlocked = Place(e, root, "UnlockedSpecialCarPanel", L::kRewardPanel);
  Picture(unlocked, "PanelBackground", L::kPanel);
  unlocked.AddComponent<engine::Animator>().SetController(std::string("SpecialCarUnlock"));
  unlocked.AddComponent<AnimationFunctions>();
  ui.unlockedSpecialCarImage = H(Picture(Place(e, unlocked, "UnlockedCar", L::kRewardIcon), ""));
  unlocked.SetActive(false);
  ui.unlockedSpecialCarPanel = unlocked.handle();

  // ---- the moves-left conversion: one car after another flies into the score
  Object& carToScore = Place(e, root, "CarToScore", L::kCarToScore);
  engine::Image& carPicture = Picture(carToScore, "ScoreCar_0");
  engine::Text& carScore = Label(Stretch(e, carToScore, "CarScore"), "300", L::kCounterFont, L::kOnDark);
  engine::Animator& carToScoreAnimator = carToScore.AddComponent<engine::Animator>();
  carToScoreAnimator.SetController(std::string("CarToScore"));
  carToScore.AddComponent<AnimationFunctions>();
  carToScore.SetActive(false);
  // The conversion's parts go to the animation manager, not to `ui`. It has to be in the scene
  // before Build runs; otherwise the object made above stays hidden with nothing holding it.
  if (GameAnimationManager* animations = e.FindObjectOfType<GameAnimationManager>()) {
    animations->carToScoreAnimator = H(carToScoreAnimator);
    animations->carToScoreCarImage = H(carPicture);
    animations->ScoreText = H(carScore);
    animations->carToScoreCarSprites = {"ScoreCar_0", "ScoreCar_1"};
    // One colour for each of the two car pictures, both the same white at present. Keep the two
    // lists equally long when adding a picture.
    animations->carToScoreColors = {L::kOnDark, L::kOnDark};
    // The header's own moves counter, so the conversion works with the same object the player has
    // been watching.
    animations->movesText = moves.handle();
  }

  // ---- the special-car buttons and the tutorial overlay (LevelTutorialLayout)
  LevelTutorialLayout::Build(e, root, ui);

  // ---- the out-of-moves, win and lose panels

  // ---- the out-of-moves, win and lose panels, the pause menu and its confirmations
  LevelEndLayout::Build(e, ui);

  // ---- rescue offers: the out-of-moves panel, the police ad, the third-attempt popup
  Object& rescue = RescueScreens::BuildNoMoreMovesPanel(e, root);
  // The panel's builder is not given the controller, so the link is set here. The component is
  // used without a test and must therefore sit on the object that the builder answers.
  rescue.GetComponent<NoMoreMovesPanel>()->levelScreen = H(ui);
  ui.noMoveMovesPanel = rescue.handle();
  RescueScreens::BuildInLevelOffers(e, root, ui);
  // The caller gets a handle, not ownership: the controller belongs to the interface's root
  // object.
  return H(ui);
}

// Hands the scene a function that builds the screen, so nothing is created until that function is
// called. The handle Build answers is dropped here.
void LevelScreenLayout::AddToGame() {
  GameScenes::AddContent(SceneNames::sGame, [](engine::Engine& e) { Build(e); });
}
