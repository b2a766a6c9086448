/*
 * Puts the four special-car buttons, the tutorial's dark panel with its containers, pointers and
 * dialogue box, and the panel for buying a special car under the level screen's root. Build first
 * registers the sprites, then creates the objects from back to front, so the order of its calls
 * decides what covers what. Finished parts are handed over as handles to GameUiManager, to the
 * SpecialCarButton component on the button row and to each button's own state component. Taps run
 * lambdas that look their target up through a handle at the moment of the tap, so a target that is
 * gone is skipped. Positions come from the constants in L, and the tables after them say which
 * fields each button and dialogue picture fills.
 */
#include "level_screen/layout/LevelTutorialLayout.h"

#include "level_screen/layout/LayoutBlocks.h"

#include "level_screen/animation/AnimationOnEverywhere.h"
#include "level_screen/animation/ButtonPressAnimation.h"
#include "level_screen/controller/GameUiManager.h"
#include "level_screen/special_cars/BuySpecialCarPanel.h"
#include "level_screen/special_cars/SpecialCarButton.h"
#include "level_screen/special_cars/SpecialCarButtonStateManager.h"
#include "level_screen/tutorial/DialogueBoxBtn.h"
#include "puzzle/core/PuzzleTemplates.h"

#include "engine/rendering/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LiftedWorld.h"
#include "engine/ui/Image.h"
#include "engine/ui/Localization.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <string>

using engine::Color;
using engine::Object;
using engine::Vec2;
using Ulvren::SpecialCarType;

namespace {

using namespace LayoutBlocks;

// ---------------------------------------------------------------- the layout, in reference pixels
// (1080 × 1920, origin at the bottom left; anchors are fractions of the parent).

namespace L {
// Margin to the screen's edges. The car row and the pointer anchors of the header and the garage
// are derived from it, so they move together when it changes.
constexpr float kEdge = 48;
// The four car buttons in the bottom band, left of the garage meter, the rainbow car's at the right.
constexpr Box kCarRow{{0, 0}, {0, 0}, {kEdge, kEdge}, {550, 150}};
constexpr float kCarButton = 130;
// Distance from one button's right edge to the next one's, which leaves a gap of 10. Four buttons
// take 3 * 140 + 130 = 550, the width of kCarRow; change the three together.
constexpr float kCarButtonStep = 140;
constexpr Box kCarIcon{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {110, 110}};
constexpr Box kCancelIcon{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {110, 110}};
// Centred 18 in from the button's top right corner with a size of 56, so it sticks out of the
// plate by 10 on both sides.
constexpr Box kLock{{1, 1}, {0.5f, 0.5f}, {-18, -18}, {56, 56}};
constexpr Box kFreeSign{{0.5f, 0}, {0.5f, 0.5f}, {0, 6}, {130, 48}};
constexpr Box kStock{{0, 0}, {0.5f, 0.5f}, {20, 20}, {58, 58}};
// Pointer anchors: above each car button, under the header panels, above the garage meter.
constexpr float kAboveCarButton = 130;
// The offset is the edge margin, a panel height of 150 and 80 of clearance: 48 + 150 + 80 = 278
// below the top edge. The moves pointer uses the same sum, the garage pointer the same one upwards
// from the bottom. The zero size makes these boxes mere points.
constexpr Box kObjectivePointer{{0.5f, 1}, {0.5f, 0.5f}, {0, -kEdge - 150 - 80}, {0, 0}};
constexpr Box kMovesPointer{{1, 1}, {0.5f, 0.5f}, {-kEdge - 150, -kEdge - 150 - 80}, {0, 0}};
constexpr Box kScorePointer{{0.5f, 1}, {0.5f, 0.5f}, {0, -220 - 60 - 80}, {0, 0}};
constexpr Box kGaragePointer{{1, 0}, {0.5f, 0.5f}, {-kEdge - 210, kEdge + 150 + 80}, {0, 0}};
constexpr Vec2 kPointerSize{120, 120};
constexpr Vec2 kArrowPivot{0.5f, 0.5f};
// A pivot above the picture's own top: with a height of 120 it lies 180 over the bottom edge, so
// the hand covers the stretch from 60 to 180 below the point it is placed at.
constexpr Vec2 kHandPivot{0.5f, 1.5f};  // the hand hangs below its point, which stays in sight
// The dialogue box and where it shows.
constexpr Box kDialogueBox{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {984, 260}};
constexpr Box kDialoguePicture{{1, 0.5f}, {1, 0.5f}, {-24, 0}, {180, 180}};
// Ends at 24 + 740 = 764, while the picture at the right begins at 984 - 24 - 180 = 780. Widening
// either one has to respect that gap of 16.
constexpr Box kDialogueText{{0, 0.5f}, {0, 0.5f}, {24, 0}, {740, 240}};
// The button sits in a band the box grows by while it shows, under the text.
constexpr Box kDialogueButton{{0, 0}, {0, 0}, {24, 20}, {240, 100}};
// Holds the button's height of 100 and its offset of 20 from the bottom, with 10 to spare before
// the text's share of the box.
constexpr float kDialogueButtonBand = 130;
// A fraction of the screen's height: 0.785 * 1920 is about 1507, and a box 260 high centred there
// reaches from about 1377 to 1637.
constexpr Box kTopDialogue{{0.5f, 0.785f}, {0.5f, 0.5f}, {0, 0}, {0, 0}};  // just below the score bar
constexpr Box kMiddleDialogue{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
constexpr Box kBottomDialogue{{0.5f, 0.24f}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
// The buy panel.
constexpr Box kBuyBody{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {840, 1000}};
constexpr Box kBuyName{{0.5f, 1}, {0.5f, 1}, {0, -60}, {700, 100}};
// In the 1000 high body the picture covers 470 to 770, the quantity 375 to 465, the description
// 245 to 355 and the button 70 to 210. The fractions are centres, so a taller part grows both ways
// towards its neighbours.
constexpr Box kBuyImage{{0.5f, 0.62f}, {0.5f, 0.5f}, {0, 0}, {300, 300}};
constexpr Box kBuyQuantity{{0.5f, 0.42f}, {0.5f, 0.5f}, {0, 0}, {300, 90}};
constexpr Box kBuyDescription{{0.5f, 0.3f}, {0.5f, 0.5f}, {0, 0}, {740, 110}};
constexpr Box kBuyButton{{0.5f, 0}, {0.5f, 0}, {0, 70}, {560, 140}};
constexpr Box kCloseButton{{0, 1}, {0, 1}, {24, -24}, {120, 120}};
// Type and colour.
constexpr float kHeadingFont = 56, kBodyFont = 44, kSmallFont = 34, kCounterFont = 52, kButtonFont = 48;
constexpr Color kPanel{0xF6 / 255.0f, 0xF1 / 255.0f, 0xE7 / 255.0f, 1};
constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kText{0x2B / 255.0f, 0x2B / 255.0f, 0x33 / 255.0f, 1};
constexpr Color kOnDark{1, 1, 1, 1};
constexpr Color kPrimary{0x3C / 255.0f, 0xAA / 255.0f, 0x5A / 255.0f, 1};
// Motion, in seconds.
}  // namespace L

// The size given to a sprite when it is registered. It repeats the size of the box the picture is
// drawn in, so a change to a box in L has to be made here as well.
struct SpriteRow {
  const char* key;
  Vec2 size;
};
constexpr SpriteRow kSprites[] = {
    {"SpecialCarPlate", {130, 130}}, {"SpecialCarCancel", {110, 110}}, {"SpecialCarLock", {56, 56}}, {"SpecialCarFree", {130, 48}},
    {"SpecialCarPlus", {58, 58}},     {"SpecialCarStock", {58, 58}}, {"TutorialArrow", {120, 120}}, {"TutorialHand", {120, 120}},
    {"DialoguePanel", {984, 260}},    {"DialogueButton", {240, 100}}, {"BuySpecialCarPanel", {840, 1000}},
};

// The dialogue pictures, by the dialogue box's field.
struct DialoguePictureRow {
  const char* key;
  // A pointer to a member, so that one loop can fill every picture field of the dialogue box. A
  // new picture needs a field there and a row in this table; the same row also gets its sprite
  // registered.
  std::string DialogueBoxBtn::*field;
};
const DialoguePictureRow kDialoguePictures[] = {
    {"DialogueIcon_Father", &DialogueBoxBtn::fatherIcon},       {"DialogueIcon_Garden", &DialogueBoxBtn::gardenIcon},
    {"DialogueIcon_Cone", &DialogueBoxBtn::coneIcon},           {"DialogueIcon_Smog", &DialogueBoxBtn::smogIcon},
    {"DialogueIcon_Rotate", &DialogueBoxBtn::rotateIcon},       {"DialogueIcon_Sleep", &DialogueBoxBtn::sleepingIcon},
    {"DialogueIcon_Tarp", &DialogueBoxBtn::tarpIcon},           {"DialogueIcon_LockSign", &DialogueBoxBtn::lockSignIcon},
    {"DialogueIcon_Multiplelock", &DialogueBoxBtn::multiplelockIcon}, {"DialogueIcon_Snow", &DialogueBoxBtn::snowIcon},
    {"DialogueIcon_CarLock", &DialogueBoxBtn::carLockIcon},     {"DialogueIcon_Gate", &DialogueBoxBtn::gateIcon},
    {"DialogueIcon_Grass", &DialogueBoxBtn::grassIcon},         {"DialogueIcon_WreckCar", &DialogueBoxBtn::wreckCarIcon},
    {"DialogueIcon_SleepCar", &DialogueBoxBtn::sleepCarIcon},   {"DialogueIcon_RollerCar", &DialogueBoxBtn::rollerCarIcon},
};

// The four buttons, right to left, with the fields they fill.
struct CarButtonRow {
  // Names the button's objects ("Joker" gives "JokerButton" and "JokerPointer") and is also the
  // argument passed to SpecialCarButton::Press, so renaming a row changes what Press receives.
  const char* name;
  SpecialCarType type;
  // Held by reference, so the string must live as long as this table. Build uses it to find the
  // button's icon and copies it into the selection's field for this car.
  const std::string& templateKey;
  // The first three member pointers name fields of GameUiManager, the last two fields of
  // SpecialCarButton. Build writes through them, so a row that names another car's field would
  // overwrite that car's entry without any error.
  engine::ObjectHandle GameUiManager::*button;
  engine::Handle<engine::Button> GameUiManager::*tap;
  engine::ObjectHandle GameUiManager::*anchor;
  std::string SpecialCarButton::*car;
  engine::Handle<SpecialCarButtonStateManager> SpecialCarButton::*state;
};
const CarButtonRow kCarButtons[] = {
    {"Joker", SpecialCarType::Joker, PuzzleTemplates::kRainbowCar, &GameUiManager::rainbowCarButton,
     &GameUiManager::rainbowCarBtn, &GameUiManager::rainbowCarButtonPointerTransfrom, &SpecialCarButton::rainbowCar,
     &SpecialCarButton::rainbowCarState},
    {"Clown", SpecialCarType::Clown, PuzzleTemplates::kClownCar, &GameUiManager::clownCarButton,
     &GameUiManager::clownCarBtn, &GameUiManager::clownCarButtonPointerTransfrom, &SpecialCarButton::clownCar,
     &SpecialCarButton::clownCarState},
    {"Police", SpecialCarType::Police, PuzzleTemplates::kPoliceCar, &GameUiManager::policeCarButton,
     &GameUiManager::policeCarBtn, &GameUiManager::policeCarButtonPointerTransfrom, &SpecialCarButton::policeCar,
     &SpecialCarButton::policeCarState},
    {"TowTruck", SpecialCarType::TowTruck, PuzzleTemplates::kTowTruck, &GameUiManager::towtruckButton,
     &GameUiManager::towTruckBtn, &GameUiManager::towTruckButtonPointerTransfrom, &SpecialCarButton::towTruck,
     &SpecialCarButton::towTruckState},
};

// ---------------------------------------------------------------- building blocks

std::string Text(const std::string& key) { return engine::Localization::Shared().Get(key); }

// A pointer: a picture that takes no touches, hidden until a step shows it.
Object& Pointer(engine::Engine& e, Object& root, const std::string& name, const std::string& sprite, Vec2 pivot) {
  // The parent anchor is only a starting place at the centre of the screen. The pivot is what
  // differs between the arrow and the hand, and it decides which spot of the picture lies on the
  // target.
  Object& o = Place(e, root, name, {{0.5f, 0.5f}, pivot, {0, 0}, L::kPointerSize});
  Picture(o, sprite).SetRaycastTarget(false);
  o.SetActive(false);
  return o;
}

}  // namespace

// Leaves keys that are already taken alone, so it can run again with each Build and a sprite
// registered earlier under the same key stays in use.
void LevelTutorialLayout::Register(engine::Engine& e) {
  engine::Assets& assets = e.assets();
  auto sprite = [&assets](const std::string& key, Vec2 size) {
    if (!assets.HasSprite(key)) assets.RegisterSprite(key, *engine::Sprite::Make(key, size));
  };
  for (const SpriteRow& row : kSprites) sprite(row.key, row.size);
  // The dialogue pictures share one box, hence one size of 180 × 180 for all of them.
  for (const DialoguePictureRow& row : kDialoguePictures) sprite(row.key, L::kDialoguePicture.size);
}

// Expects the pause button to be in `ui` already, because its tap component is looked up here. The
// other fields it touches are written, not read.
void LevelTutorialLayout::Build(engine::Engine& e, Object& root, GameUiManager& ui) {
  Register(e);

  // ---- the special-car buttons, below the dark panel
  Object& row = Place(e, root, "SpecialCarButtons", L::kCarRow);
  SpecialCarButton& selection = row.AddComponent<SpecialCarButton>();
  // Shared by the taps of the four buttons and by the buy panel's pay button, so all of them act
  // on this one selection.
  engine::Handle<SpecialCarButton> own = H(selection);
  for (size_t i = 0; i < std::size(kCarButtons); ++i) {
    const CarButtonRow& car = kCarButtons[i];
    // Counted leftwards from the row's right edge: button 0 sits at 0, button 1 at -140 and button
    // 3 at -420, whose left edge at -550 is the row's left edge.
    const Box box{{1, 0.5f}, {1, 0.5f}, {-L::kCarButtonStep * static_cast<float>(i), 0}, {L::kCarButton, L::kCarButton}};
    Object& button = Place(e, row, std::string(car.name) + "Button", box);
    Picture(button, "SpecialCarPlate", L::kPanel);
    // The pictures laid over the plate take no touches, otherwise a tap on the icon would not
    // reach the plate that belongs to the button.
    Picture(Place(e, button, "Icon", L::kCarIcon), PuzzleTemplates::IconOf(car.templateKey)).SetRaycastTarget(false);
    engine::Button& tap = button.AddComponent<engine::Button>();
    auto& state = button.AddComponent<SpecialCarButtonStateManager>();
    state.specialCarType = car.type;
    state.button = button.handle();
    // The same box as the car's icon and created after it, so it covers the icon when it is
    // switched on. Like the lock and the free sign, it starts hidden.
    Object& cancel = Place(e, button, "CancelIcon", L::kCancelIcon);
    Picture(cancel, "SpecialCarCancel").SetRaycastTarget(false);
    cancel.SetActive(false);
    state.cancelIcon = cancel.handle();
    Object& lock = Place(e, button, "Lock", L::kLock);
    Picture(lock, "SpecialCarLock").SetRaycastTarget(false);
    lock.SetActive(false);
    state.specialCarLock = lock.handle();
    Object& free = Place(e, button, "FreeSign", L::kFreeSign);
    Picture(free, "SpecialCarFree").SetRaycastTarget(false);
    Label(Stretch(e, free, "Text"), Text("SpecialCar_Free"), L::kSmallFont, L::kOnDark);
    free.SetActive(false);
    state.freeSign = free.handle();
    // The stock on a badge of its own, clear of the car's picture; with none left the plus sign
    // lies over it (the badge's text is then "+" too).
    Object& stock = Place(e, button, "Stock", L::kStock);
    Picture(stock, "SpecialCarStock").SetRaycastTarget(false);
    state.number = H(Label(stock, "", L::kSmallFont, L::kOnDark));
    Object& plus = Place(e, button, "PlusSign", L::kStock);
    Picture(plus, "SpecialCarPlus").SetRaycastTarget(false);
    plus.SetActive(false);
    state.plusSign = plus.handle();
    // The row's member pointers choose the targets. For the "Clown" row these lines set clownCar
    // and clownCarState on the selection, then clownCarButton and clownCarBtn on `ui`.
    selection.*car.car = car.templateKey;
    selection.*car.state = H(state);
    ui.*car.button = button.handle();
    ui.*car.tap = H(tap);
    // Copied into the tap's lambda together with the cancel icon's handle, as the lambda outlives
    // this pass of the loop.
    const std::string name = car.name;
    const engine::ObjectHandle cancelIcon = cancel.handle();
    tap.onClick().Connect([own, name, cancelIcon] {
      if (SpecialCarButton* buttons = own.Get()) buttons->Press(name, cancelIcon);
    });
    // A pressed button squeezes.
    tap.onClick().Connect([press = H(button.AddComponent<ButtonPressAnimation>())] {
      // The animation component was added once while building; a tap only starts it. This listener
      // is separate from the one that calls Press.
      if (ButtonPressAnimation* p = press.Get()) p->StartpresseAnimation();
    });
    // The button's centre, measured from the row's right edge: -65 for the first button, -205 for
    // the second and -485 for the last. The anchor lies 130 above the row's middle, which is 65
    // above the button's top edge.
    const float above = -L::kCarButtonStep * static_cast<float>(i) - L::kCarButton / 2;
    ui.*car.anchor = Place(e, row, std::string(car.name) + "Pointer", {{1, 0.5f}, {0.5f, 0.5f}, {above, L::kAboveCarButton}, {0, 0}}).handle();
  }
  // If there is no pause button, or it has no Button component, pauseBtn keeps the value it had.
  if (Object* pause = ui.pauseButton.Get())
    if (engine::Button* tap = pause->GetComponent<engine::Button>()) ui.pauseBtn = H(*tap);

  // ---- the dark panel and the containers drawn above it
  Object& dim = Stretch(e, root, "TutorialOverlay");
  Picture(dim, "Dim", L::kDim).SetRaycastTarget(false);
  dim.AddComponent<engine::LiftedWorldAbove>();  // the lit board cells are drawn just above it
  dim.SetActive(false);
  ui.tutorialOverlay = dim.handle();
  // The containers come after the dark panel so that whatever is moved into them is drawn above
  // it. They fill the whole root, so an element keeps its place on the screen when its anchors and
  // offsets stay the same.
  ui.objectivePanelTutorialParent = Stretch(e, root, "ObjectivePanelTutorialParent").handle();
  ui.garagePanelTutorialParent = Stretch(e, root, "GaragePanelTutorialParent").handle();
  ui.movePanelTutorialParent = Stretch(e, root, "MovePanelTutorialParent").handle();
  ui.scoreBarTutorialParent = Stretch(e, root, "ScoreBarTutorialParent").handle();
  // Not stretched like the others: it repeats the car row's own box, so a button moved here with
  // its offset unchanged stays where it was.
  ui.specialCarsTutorialParent = Place(e, root, "SpecialCarsTutorialParent", L::kCarRow).handle();
  ui.objectivePanelPointerTransform = Place(e, root, "ObjectivePanelPointer", L::kObjectivePointer).handle();
  ui.movesPanelPointerTransform = Place(e, root, "MovesPanelPointer", L::kMovesPointer).handle();
  ui.scoreBarPointerTransfrom = Place(e, root, "ScoreBarPointer", L::kScorePointer).handle();
  ui.garagePanelPointerTransform = Place(e, root, "GaragePanelPointer", L::kGaragePointer).handle();

  // ---- the dialogue box and the pointers
  ui.topDialogueTransform = Place(e, root, "TopDialogue", L::kTopDialogue).handle();
  ui.middledialogueTransform = Place(e, root, "MiddleDialogue", L::kMiddleDialogue).handle();
  ui.bottomDialogueTransform = Place(e, root, "BottomDialogue", L::kBottomDialogue).handle();
  Object& box = Place(e, root, "DialogueBox", L::kDialogueBox);
  Picture(box, "DialoguePanel", L::kPanel);
  DialogueBoxBtn& dialogue = box.AddComponent<DialogueBoxBtn>();
  // Picture and text start empty; the box gets the keys and texts to choose from further down.
  dialogue.image = H(Picture(Place(e, box, "Picture", L::kDialoguePicture), ""));
  dialogue.TextBox = H(Label(Place(e, box, "Text", L::kDialogueText), "", L::kBodyFont, L::kText, engine::TextAlignment::MiddleRight));
  Object& skip = Place(e, box, "SkipButton", L::kDialogueButton);
  Picture(skip, "DialogueButton", L::kPrimary);
  Label(Stretch(e, skip, "Text"), Text("DialogueBox_Skip"), L::kButtonFont, L::kOnDark);
  engine::Handle<DialogueBoxBtn> dialogueHandle = H(dialogue);
  skip.AddComponent<engine::Button>().onClick().Connect([dialogueHandle] {
    if (DialogueBoxBtn* d = dialogueHandle.Get()) d->SkipDialogue();
  });
  skip.SetActive(false);
  // The box receives the button together with the height of its band, since it has to grow by that
  // much while the button shows.
  dialogue.button = skip.handle();
  dialogue.buttonBand = L::kDialogueButtonBand;
  // Stores the sprite's key, not the sprite, in the field named by the row.
  for (const DialoguePictureRow& picture : kDialoguePictures) dialogue.*picture.field = picture.key;
  // Every text whose key starts with the prefix is taken, so a new dialogue text needs no change
  // here. The full key, prefix included, is stored beside the text, and the text is read once, at
  // this point.
  for (const std::string& key : engine::Localization::Shared().KeysStartingWith(kDialoguePrefix))
    dialogue.dialogueTexts.push_back({key, Text(key)});
  box.SetActive(false);
  ui.dialogueBox = box.handle();
  // Both pointers follow the dialogue box in the root, so they are drawn over it where they meet.
  ui.arrowPointer = Pointer(e, root, "ArrowPointer", "TutorialArrow", L::kArrowPivot).handle();
  ui.handPointer = Pointer(e, root, "HandPointer", "TutorialHand", L::kHandPivot).handle();

  // ---- the buy panel, over everything of the level screen but its end panels
  Object& buy = Stretch(e, root, "BuySpecialCarPanel");
  // Unlike the tutorial's dim, this one is left able to take touches, so taps beside the body do
  // not go through to the screen underneath.
  Picture(buy, "Dim", L::kDim);
  buy.AddComponent<BuySpecialCarPanel>();
  Object& body = Place(e, buy, "Body", L::kBuyBody);
  Picture(body, "BuySpecialCarPanel", L::kPanel);
  ui.buySpecialCarPanelName = H(Label(Place(e, body, "Name", L::kBuyName), Text("SpecialCar_BuyTitle"), L::kHeadingFont, L::kText));
  // The picture, quantity, description and button text are left empty here and reached through the
  // handles in `ui`; only the heading is fixed.
  ui.buySpecialCarPanelImage = H(Picture(Place(e, body, "Picture", L::kBuyImage), ""));
  ui.buySpecialCarPanelQuantity = H(Label(Place(e, body, "Quantity", L::kBuyQuantity), "", L::kCounterFont, L::kText));
  ui.buySpecialCarPanelDescrioption = H(Label(Place(e, body, "Description", L::kBuyDescription), "", L::kBodyFont, L::kText));
  Object& pay = Place(e, body, "BuyButton", L::kBuyButton);
  Picture(pay, "Button", L::kPrimary);
  ui.buySpecialCarPanelBtnTxt = H(Label(Stretch(e, pay, "Text"), "", L::kButtonFont, L::kOnDark));
  Object& close = Place(e, body, "CloseButton", L::kCloseButton);
  Picture(close, "CloseButton");
  // Both the close button and the pay button close the panel through this one component instead of
  // switching the object off themselves.
  engine::Handle<AnimationOnEverywhere> panel = H(AnimationOnEverywhere::ForPopup(buy, body, true));
  close.AddComponent<engine::Button>().onClick().Connect([panel] {
    if (AnimationOnEverywhere* a = panel.Get()) a->CloseButton();
  });
  pay.AddComponent<engine::Button>().onClick().Connect([own, panel] {
    // The purchase is called first and the panel closed after it, in the same tap. Closing does
    // not depend on what the purchase call did.
    if (SpecialCarButton* buttons = own.Get()) buttons->buySpecialCarBtn();
    if (AnimationOnEverywhere* a = panel.Get()) a->CloseButton();
  });
  // Switched off last, once its parts and taps are in place; the handle in `ui` is the way to it
  // from then on.
  buy.SetActive(false);
  ui.buySpecialCarPanel = buy.handle();
}
