/*
 * Builds the garage tab of the menu in code: the scene, quest buttons, chest bar, popups and
 * dialogue canvas, along with the controllers that drive them. Build first registers templates and
 * sprites that are created on demand, such as customers' cars, then makes the widgets and passes
 * their handles into the fields of GarageManager, QuestChestManager, QuestPanel and
 * NewDialoguePresenter. Button taps go back to those controllers through handle-bound calls. The
 * three controller objects stay inactive while being wired and are switched on at the end, the
 * garage manager last. The order in which siblings are created matters throughout, because later
 * ones lie over earlier ones.
 */
#include "menu/garage/GarageScreen.h"

#include "level_screen/animation/AnimationOnEverywhere.h"

#include "menu/MenuLinks.h"
#include "menu/garage/GarageContent.h"
#include "menu/garage/GarageManager.h"
#include "menu/garage/Modal_GarageTutorialDialogue.h"
#include "menu/garage/NewDialoguePresenter.h"
#include "menu/garage/QuestButton.h"
#include "menu/garage/QuestChestManager.h"
#include "menu/garage/QuestManager.h"
#include "menu/garage/QuestOption.h"
#include "menu/garage/QuestPanel.h"
#include "menu/scene/MenuWidgets.h"

#include "level_screen/hooks/AnimationFunctions.h"

#include "foundation/events/EventBroker.h"
#include "foundation/navigation/ClientCoordinator.h"

#include "engine/animation/AnimationEventReceiver.h"
#include "engine/animation/SkeletonAnimation.h"
#include "engine/rendering/Camera.h"
#include "engine/scene/Assets.h"
#include "engine/time/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace {

using namespace MenuWidgets;
using engine::Rect;
using engine::Vec2;

// ---- the garage scene
constexpr Vec2 kSpriteSize{256, 256};
// Rects are x, y, width, height, with y counted upwards from the lower edge. The scene therefore
// covers y 240 to 1560, and the chest bar at 1450 to 1540 lies over its upper part.
constexpr Rect kScene{0, 240, kScreenWidth, 1320};
// The drawn hands point up: the fingertip at the top of the picture rests on the button's lower part.
constexpr const char* kHandPicture = "TutorialHand";
// The hand covers y 590 to 710, so its fingertip ends 70 above the button's lower edge at 640.
// Move this rect whenever the play button moves, as nothing links the two.
constexpr Rect kPlayHand{660, 590, 120, 120};  // on the play button (290, 640, 500 × 160)
const engine::Color kQuestButtonColor = Palette::coins;

// ---- the chest bar, under the title band
constexpr Rect kChestBar{90, 1450, 900, 90};
// The bar and its label share one rect, so the progress text is centred on the bar and not on the
// whole group. The bar ends at x 740, which leaves 30 before the chest picture.
constexpr Rect kChestBarBack{120, 20, 620, 50};  // inside the bar group
constexpr Rect kChestBarLabel{120, 20, 620, 50};
constexpr Rect kChestPicture{770, 5, 110, 80};
// Four slots of 90 with three gaps of 20 make a row 420 wide. With the counters below the images
// it fills y 240 to 420, exactly between the top of the do button (90 + 150) and the bottom of the
// panel's bar (420), so a larger slot would overlap one of them.
constexpr float kPreviewSlot = 90, kPreviewSlotsY = 330, kPreviewSlotsGap = 20;  // in the quest panel
// Shared by the quest panel's preview, the chest panel and the next reward panel, so changing it
// widens all three rows. At the chest size, 4 × 150 + 3 × 30 = 690 fits the 860 wide panel, while
// a fifth slot would need 870.
constexpr int kRewardSlots = 4;

// ---- the quest panel
constexpr Vec2 kQuestPanelSize{860, 1000};
constexpr Rect kCustomer{500, 540, 300, 300};
constexpr Rect kQuestNumber{60, 760, 420, 90};
constexpr Rect kQuestInfo{60, 560, 420, 190};
constexpr Rect kQuestPanelBar{80, 420, 700, 60};
constexpr Rect kDoButton{230, 90, 400, 150};
constexpr Rect kDoButtonWrench{110, 30, 90, 90};  // inside the do button
// Cost, wrench and label sit side by side in the 400 wide button: x 10 to 110, 110 to 200 and 200
// to 380.
constexpr Rect kDoButtonCost{10, 25, 100, 100};
constexpr Rect kDoButtonLabel{200, 25, 180, 100};
constexpr Vec2 kFlyingWrench{60, 60};

// ---- the options panel
constexpr Vec2 kOptionsSize{960, 960};
constexpr Rect kOptionNote{80, 680, 800, 80};
constexpr Rect kOptionTip{80, 570, 800, 100};
// The row takes y 270 to 530, between the top of Confirm and Cancel at 210 and the tip box at 570.
constexpr float kOptionY = 270, kOptionWidth = 220, kOptionHeight = 260, kOptionGap = 50;
constexpr int kOptionButtons = 3;
constexpr Rect kOptionImage{20, 40, 180, 180};  // inside an option button
constexpr Rect kConfirm{520, 80, 360, 130};
constexpr Rect kCancel{80, 80, 360, 130};

// ---- small panels
constexpr Vec2 kSmallSize{860, 620};
constexpr Rect kSmallBody{60, 220, 740, 200};
constexpr Rect kSmallButton{230, 70, 400, 120};
constexpr Vec2 kChestPanelSize{860, 820};
constexpr float kRewardSlotSize = 150, kRewardSlotsY = 380, kRewardSlotsGap = 30;
constexpr Rect kChestOpen{230, 80, 400, 130};
constexpr float kCounterHeight = 90;

// ---- the dialogue box
constexpr Rect kDialogueBox{30, 250, 1020, 340};
constexpr Rect kDialogueText{60, 124, 900, 200};  // inside the box
constexpr Rect kNextButton{40, 14, 240, 100};
// Pictures, name plates and the dialogue box are stacked with gaps of 10: the box ends at 590, the
// plates cover 600 to 680 and the pictures start at 690. The speaker is on the right and the
// listener on the left.
constexpr Rect kSpeakerPicture{760, 690, 280, 380};
constexpr Rect kListenerPicture{40, 690, 280, 380};
constexpr Rect kSpeakerPlate{740, 600, 320, 80};
constexpr Rect kListenerPlate{20, 600, 320, 80};
const engine::Color kPlateColor{0.17f, 0.17f, 0.2f, 0.9f};

// ---- the garage tutorial's text box
constexpr Rect kTutorialBox{60, 260, 960, 330};
constexpr Rect kTutorialText{40, 124, 880, 190};  // inside the box
constexpr Rect kTutorialOk{320, 14, 320, 100};
constexpr Rect kTutorialWrench{840, 20, 90, 90};
// Relative to the box, the hand covers y -30 to 70, so it hangs below the frame while its
// fingertip reaches into the OK button, which covers y 14 to 114.
constexpr Rect kTutorialHand{540, -30, 100, 100};  // its finger on the OK button

// One list serves both the sprite registration and, in this order, the chest manager's
// rewardIcons, so a name added here reaches both.
const char* const kRewardIcons[] = {"ChestReward_Joker", "ChestReward_Clown", "ChestReward_Police", "ChestReward_TowTruck",
                                    "ChestReward_Bundle", "ChestReward_InfiniteEnergy", "ChestReward_Coin"};

// A picture that never takes taps: with the raycast target off, a wrench or hand drawn over a
// button doesn't block it. The white tint leaves the sprite's own colours as they are. Callers
// pass an empty sprite name for images whose handle goes to a controller.
engine::Image& Picture(engine::Engine& e, const std::string& name, engine::Object& parent, Rect rect, const std::string& sprite) {
  engine::Image& image = Box(e, name, parent, rect, engine::Color::white());
  image.SetSprite(sprite);
  image.SetRaycastTarget(false);
  return image;
}

// A progress bar on the range 0 to 1 that starts empty, so callers set a fraction and not a count.
// The slider sits on the back object and resizes the fill through its rect. Neither image takes
// raycasts, so the bar displays a value and isn't there to be dragged.
engine::Slider& Bar(engine::Engine& e, engine::Object& parent, Rect rect) {
  engine::Object& back = Picture(e, "Bar", parent, rect, "GarageBarBack").gameObject();
  engine::Object& fill = Fill(e, "Fill", back);  // its anchors follow the value
  engine::Image& fillImage = fill.AddComponent<engine::Image>();
  fillImage.SetSprite("GarageBarFill");
  fillImage.SetRaycastTarget(false);
  engine::Slider& slider = back.AddComponent<engine::Slider>();
  slider.SetFillRect(engine::MakeHandle(&engine::RectTransform::Of(fill)));
  slider.SetRange(0, 1);
  slider.SetValue(0);
  return slider;
}

// A quest's button over the garage (or over a car).
engine::ObjectHandle QuestButtonAt(engine::Engine& e, engine::Object& parent, Rect rect) {
  // The button is made without a click action because the action needs the QuestButton component,
  // which can only be added once the button's object exists. It is connected right after.
  engine::Button& button = Button(e, "QuestButton", parent, rect, kQuestButtonColor, "garage-quest-button", {}, FontSize::title, Palette::text);
  auto& quest = button.gameObject().AddComponent<QuestButton>();
  button.onClick().Connect(Call(engine::MakeHandle(&quest), &QuestButton::OpenQuestPanel));
  // Starts hidden. The caller stores the returned handle in the quest's questButton, which is how
  // the button is reached later.
  button.gameObject().SetActive(false);
  return button.gameObject().handle();
}

// The builder of a customer's car: its body, its parts, one button per quest, its animator and
// the quests it hands to the story when it is made.
engine::ObjectBuilder CarBuilder(const GarageStageLook& stage) {
  // The lambda holds the stage by reference and runs each time a car is made, so the stage must
  // outlive the registered template. It also reads stage.car without a check, which is why
  // RegisterTemplates skips stages that have no car.
  return [&stage](engine::Object& root) {
    engine::Engine& e = root.engine();
    const GarageCarLook& look = *stage.car;
    engine::RectTransform& placement = engine::RectTransform::Of(root);
    // Anchoring to the parent's lower left corner with a central pivot makes the anchored position
    // equal to the centre of look.rect. The drive clips below rely on this when they use that
    // centre's x as the resting place.
    placement.SetAnchors({0, 0}, {0, 0});
    placement.SetPivot({0.5f, 0.5f});
    placement.SetSizeDelta({look.rect.width, look.rect.height});
    placement.SetAnchoredPosition(look.rect.center());
    Picture(e, "Body", root, {0, 0, look.rect.width, look.rect.height}, look.body);
    std::vector<engine::ObjectHandle> parts;
    // Hidden parts are built and stored too, so that an index in this list matches the index in
    // look.parts, which is what a quest's part number refers to.
    for (const CarPartLook& part : look.parts) {
      engine::Object& o = Picture(e, part.name, root, part.rect, part.sprite).gameObject();
      o.SetActive(part.visible);
      parts.push_back(o.handle());
    }
    root.AddComponent<AnimationFunctions>();
    auto& manager = root.AddComponent<QuestManager>();
    auto& animator = root.AddComponent<engine::Animator>();
    animator.SetController("GarageCar");
    // A clip cut by leaving the tab goes on when the tab comes back: its event moves the story.
    animator.SetKeepStateOnDisable(true);
    // The manager's fields and events are filled in before OnCreated at the end of the builder, so
    // it finds the car complete when it is told.
    manager.carAnimator = engine::MakeHandle(&animator);
    manager.hasInterAnimation = look.hasInterAnimation;
    manager.hasExitAnimation = look.hasExitAnimation;
    // The intro and exit clips drive the car in from the left and out to the right.
    engine::ObjectHandle self = root.handle();
    // Both handlers run after this builder has returned, so they copy restX and the handle and
    // hold no reference to locals. The handle also lets them notice that the car has been
    // destroyed.
    const float restX = look.rect.center().x;
    manager.RegisterAnimationEvent("DriveIn", [self, restX] {
      if (engine::Object* o = self.Get()) {
        engine::RectTransform& r = engine::RectTransform::Of(*o);
        // Jumps one screen width to the left of the resting place before the tween starts, so the
        // car enters from outside its normal view.
        r.SetAnchoredPosition({restX - kScreenWidth, r.anchoredPosition().y});
        // The tween may outlive the car. The getter then returns 0 and the setter does nothing.
        // The setter reads y afresh at each step, so only x is driven and a vertical move made by
        // something else is kept.
        engine::Tweens::To([self] { return self.Get() ? engine::RectTransform::Of(*self.Get()).anchoredPosition().x : 0.0f; },
                           [self](float x) {
                             if (engine::Object* c = self.Get()) {
                               engine::RectTransform& t = engine::RectTransform::Of(*c);
                               t.SetAnchoredPosition({x, t.anchoredPosition().y});
                             }
                           },
                           restX, 0.8f)
            .SetEase(engine::Ease::OutCubic);
      }
    });
    // Unlike DriveIn this sets no starting point: the car leaves from wherever it stands, even if
    // the drive in was cut short. It ends one screen width to the right of its resting place.
    manager.RegisterAnimationEvent("DriveOut", [self, restX] {
      if (self.Get() == nullptr) return;
      engine::Tweens::To([self] { return self.Get() ? engine::RectTransform::Of(*self.Get()).anchoredPosition().x : 0.0f; },
                         [self](float x) {
                           if (engine::Object* c = self.Get()) {
                             engine::RectTransform& t = engine::RectTransform::Of(*c);
                             t.SetAnchoredPosition({x, t.anchoredPosition().y});
                           }
                         },
                         restX + kScreenWidth, 0.8f)
          .SetEase(engine::Ease::InCubic);
    });
    for (const GarageQuestLook& q : stage.quests) {
      // Each car gets its own copy of the quest, so the handles set below are not written into the
      // shared story content. The cast is unchecked: every quest of a stage with a car must really
      // be a CarQuest.
      auto quest = std::make_shared<CarQuest>(*std::static_pointer_cast<CarQuest>(q.quest));
      // A part number outside the list, such as -1, means that no part is linked, and
      // spriteRenderer keeps its copied value.
      if (q.part >= 0 && q.part < static_cast<int>(parts.size())) quest->spriteRenderer = parts[static_cast<size_t>(q.part)];
      quest->questButton = QuestButtonAt(e, root, q.button);
      manager.quests.push_back(std::move(quest));
    }
    // Has to come last: the quests, their buttons, the animator and the drive events must all be
    // in place before the manager passes the quests on.
    manager.OnCreated();
  };
}

// Template builder for the tutorial's modal box. It fills the given root and stores handles to the
// text, OK button, blocker, wrench and hand in the component, which closes itself through the OK
// button.
void BuildTutorialBox(engine::Object& root) {
  engine::Engine& e = root.engine();
  auto& box = root.AddComponent<Modal_GarageTutorialDialogue>();
  auto self = engine::MakeHandle(&box);
  engine::RectTransform::Of(root).StretchToParent();
  // Created before the frame, so it dims everything behind the box while the box and its OK button
  // stay above it.
  engine::Object& blocker = Fill(e, "TouchBlocker", root);
  blocker.AddComponent<engine::Image>().SetColor({0, 0, 0, 0.35f});
  engine::Object& frame = Box(e, "Box", root, kTutorialBox, Palette::panel).gameObject();
  box.text = engine::MakeHandle(&Label(e, "Text", frame, kTutorialText, "", FontSize::body));
  engine::Button& ok = Button(e, "OkButton", frame, kTutorialOk, Palette::primary, "garage-ok", Call(self, &Modal_GarageTutorialDialogue::Close));
  box.okButton = engine::MakeHandle(&ok);
  box.oKButtonGO = ok.gameObject().handle();
  box.touchBlocker = blocker.handle();
  box.wrench = Picture(e, "Wrench", frame, kTutorialWrench, "GarageWrench").gameObject().handle();
  box.handPointer = Picture(e, "Hand", frame, kTutorialHand, kHandPicture).gameObject().handle();
}

// A hidden popup-like panel of the garage with a body text and one button that hides it.
engine::Object& NoticePanel(engine::Engine& e, engine::Object& parent, const char* name, const char* title, const char* body,
                            const char* button) {
  engine::Object& root = Fill(e, name, parent);
  engine::ObjectHandle handle = root.handle();
  // The panel has two ways out on the same root: the frame's close action hides it through the
  // handle, and the lower button goes through ClosePopup.
  engine::Object& panel = PopupFrame(e, root, kSmallSize, title, Hide(handle));
  Label(e, "Body", panel, kSmallBody, body, FontSize::body);
  Button(e, "Button", panel, kSmallButton, Palette::primary, button, ClosePopup(root));
  root.SetActive(false);
  return root;
}

// The two lists run in parallel: index i in both belongs to the same slot, counted from the right.
struct RewardSlots {
  std::vector<engine::Handle<engine::Image>> images;
  std::vector<engine::Handle<engine::Text>> counters;
};

// Reward slots in a row centred in `parent`, each a slot object with the image and its counter.
RewardSlots SlotsRow(engine::Engine& e, engine::Object& parent, float parentWidth, float y, float size, float gap) {
  // Here y is the lower edge of the images, and the counters hang kCounterHeight below it. The
  // container therefore starts at y - 90 and is 90 taller than a slot. For the chest panel, y 380
  // and size 150 give a container from 290 to 530, placed at x (860 - 690) / 2 = 85.
  RewardSlots out;
  const float width = kRewardSlots * size + (kRewardSlots - 1) * gap;
  engine::Object& container = Place(e, "Slots", parent, {(parentWidth - width) / 2, y - kCounterHeight, width, size + kCounterHeight});
  for (int i = 0; i < kRewardSlots; ++i) {
    // The first reward sits at the right.
    const float x = width - (i + 1) * size - i * gap;
    // With size 150 and gap 30, slots 0 to 3 get x 540, 360, 180 and 0 within the 690 wide
    // container.
    engine::Object& slot = Place(e, "Slot" + std::to_string(i), container, {x, 0, size, size + kCounterHeight});
    out.images.push_back(engine::MakeHandle(&Picture(e, "Image", slot, {0, kCounterHeight, size, size}, "")));
    out.counters.push_back(engine::MakeHandle(&Label(e, "Count", slot, {0, 0, size, kCounterHeight}, "", FontSize::small)));
  }
  return out;
}

}  // namespace

// Build calls this every time the menu is built, so each registration first checks whether its key
// is already taken. As a result the first entry wins: two stages whose cars share a templateKey
// both get the first stage's car.
void GarageScreen::RegisterTemplates(engine::Assets& assets) {
  // The key is derived from the screen type through ClientCoordinator, so it must not be replaced
  // by a name typed in by hand.
  const std::string box = ClientCoordinator::ScreenKey<Modal_GarageTutorialDialogue>();
  if (!assets.HasTemplate(box)) assets.RegisterTemplate(box, &BuildTutorialBox);
  const GarageStoryContent& story = GarageContent::Shipped();
  for (const GarageStageLook& stage : story.stages)
    if (stage.car && !assets.HasTemplate(stage.car->templateKey)) assets.RegisterTemplate(stage.car->templateKey, CarBuilder(stage));
  // Every picture the story loads on demand.
  const auto sprite = [&assets](const std::string& key) {
    // Empty keys are skipped, so content may leave out a picture, and a sprite shared by several
    // entries is registered once.
    if (!key.empty() && !assets.HasSprite(key)) assets.RegisterSprite(key, *engine::Sprite::Make(key, kSpriteSize));
  };
  for (const GarageItemLook& item : story.items) sprite(item.sprite);
  for (const CharacterInfo& c : story.characters.caracterInfo) {
    sprite(c.characterImage);
    sprite(c.customerImage);
    // The animated form: the still picture posed by the character's skeleton.
    if (!c.animatedCharacter.empty() && !assets.HasTemplate(c.animatedCharacter))
      assets.RegisterTemplate(c.animatedCharacter, [c](engine::Object& o) {
        // This builder holds its own copy of the character, unlike the car builder, which refers
        // to the stage. Stretching makes the figure take the size of whatever parent it is placed
        // in.
        engine::RectTransform::Of(o).StretchToParent();
        engine::Image& picture = o.AddComponent<engine::Image>();
        picture.SetSprite(c.characterImage);
        picture.SetRaycastTarget(false);
        engine::SkeletonAnimation& skeleton = o.AddComponent<engine::SkeletonAnimation>();
        // The animatedCharacter name serves twice, as the template's key and as the name of the
        // skeleton data.
        skeleton.SetSkeletonData(c.animatedCharacter);
      });
  }
  for (const char* icon : kRewardIcons) sprite(icon);
  for (const GarageStageLook& stage : story.stages) {
    if (stage.car)
      for (const CarPartLook& part : stage.car->parts) sprite(part.sprite);
    // Goes through the quests of garage stages and car stages alike. Each entry must hold a quest,
    // since it is dereferenced without a check.
    for (const GarageQuestLook& q : stage.quests)
      for (const Option& option : q.quest->options) {
        sprite(option.icon);
        sprite(option.Sprite);
      }
  }
}

// Returns an empty handle, and creates nothing, when the tab's root is already gone. Otherwise the
// returned handle refers to a manager that has been wired and activated. The other wiring handles
// are mostly passed straight on, so a missing play button leaves its fields empty without stopping
// the build.
engine::Handle<GarageManager> GarageScreen::Build(engine::Engine& e, const Wiring& w) {
  engine::Object* tabRoot = w.tabRoot.Get();
  if (tabRoot == nullptr) return {};
  RegisterTemplates(e.assets());
  const GarageStoryContent& story = GarageContent::Shipped();
  engine::Object& root = ReferenceFrame(e, "GarageStory", *tabRoot);
  // The play button lies over the scene and under the story's panels.
  if (engine::Object* play = w.playButton.Get()) play->transform().SetAsLastSibling();
  // Must be created after the play button has been moved to the end, otherwise the button would
  // lie over the popups and take their taps.
  engine::Object& panels = Fill(e, "GaragePanels", *tabRoot);

  // The controllers live as long as the menu scene, whether the tab is open or not.
  engine::Object& managers = e.CreateObject("GarageManager");
  // Switched off before the component is added and on again at the very end, so the manager
  // doesn't run while its fields are only half filled.
  managers.SetActive(false);
  GarageManager& garage = managers.AddComponent<GarageManager>();
  auto garageHandle = engine::MakeHandle(&garage);
  garage.CharacterInfo = story.characters;
  garage.playButtonGO = w.playButton;
  if (engine::Object* play = w.playButton.Get()) garage.playButton = engine::MakeHandle(play->GetComponent<engine::Button>());
  garage.wrenchIcon = w.wrenchIcon;
  garage.tabObject = w.tabBar;
  garage.campaignMapTabButton = w.campaignMapTabButton;
  garage.wrenchPlusButton = w.wrenchPlusButton;
  garage.coinPlusButton = w.coinPlusButton;
  if (engine::Object* camera = e.FindWithTag(ClientCoordinator::mainCameraTag))
    garage.garageCamera = engine::MakeHandle(camera->GetComponent<engine::Camera>());

  // ---- the garage scene
  Picture(e, "Background", root, kScene, "GarageScene_Background");
  engine::Object& items = Fill(e, "Ulvren::GarageUpdates", root);
  // Items are created in story order, so a later one lies over an earlier one where they overlap.
  // All of them stay active here; the manager receives the handle along with the mustBeRemoved
  // flag and the iD.
  for (const GarageItemLook& item : story.items) {
    engine::Object& o = Picture(e, item.iD, items, item.rect, item.sprite).gameObject();
    garage.garageUpdates.push_back({item.mustBeRemoved, o.handle(), item.iD});
  }
  engine::Object& animatorObject = e.CreateObject("GarageAnimator", &root);
  auto& animator = animatorObject.AddComponent<engine::Animator>();
  animator.SetController("GarageStory");
  // As with the cars, a story clip interrupted by leaving the tab continues when the tab returns,
  // so its SetQuestData event isn't lost.
  animator.SetKeepStateOnDisable(true);
  // The handler captures nothing and only passes the clip's event on to the EventBroker, so it
  // doesn't depend on the manager being alive.
  animatorObject.AddComponent<engine::AnimationEventReceiver>().RegisterAnimationEvent("SetQuestData",
                                                                                       [] { EventBroker::CallOnSetQuestData(); });
  garage.garageAnimator = engine::MakeHandle(&animator);
  garage.carParent = Fill(e, "Cars", root).handle();
  // Created after the Cars layer, so a garage quest's button stays above any car parked there.
  engine::Object& buttons = Fill(e, "QuestButtons", root);
  for (const GarageStageLook& look : story.stages) {
    // Works on a copy, so the buttons and quests added below stay out of the shared story content
    // and a later build starts afresh.
    Ulvren::StageData stage = look.data;
    // Only garage stages get their quests here. A car's quests are made by CarBuilder when the car
    // itself is created.
    if (stage.state == Ulvren::StageState::Garage)
      for (const GarageQuestLook& q : look.quests) {
        // The unchecked cast requires every quest of a garage stage to be a GarageQuest, just as
        // the car builder requires a CarQuest.
        auto quest = std::make_shared<GarageQuest>(*std::static_pointer_cast<GarageQuest>(q.quest));
        quest->questButton = QuestButtonAt(e, buttons, q.button);
        stage.garageQuests.push_back(std::move(quest));
      }
    // Every stage is added, even one without garage quests, so an index in stageData matches the
    // index in story.stages.
    garage.stageData.push_back(std::move(stage));
  }
  engine::Object& questHand = Picture(e, "QuestPanelButtonHand", panels, {0, 0, 120, 120}, kHandPicture).gameObject();
  questHand.SetActive(false);
  garage.questPanelButtonHand = questHand.handle();
  engine::Object& playHand = Picture(e, "PlayButtonHand", panels, kPlayHand, kHandPicture).gameObject();
  playHand.SetActive(false);
  garage.playButtonHand = playHand.handle();

  // ---- the chest bar
  engine::Object& chestObject = e.CreateObject("QuestChestManager");
  // Held inactive until the chest panels built further down have given it their handles, the same
  // pattern as for the garage manager.
  chestObject.SetActive(false);
  QuestChestManager& chest = chestObject.AddComponent<QuestChestManager>();
  auto chestHandle = engine::MakeHandle(&chest);
  for (const char* icon : kRewardIcons) chest.rewardIcons.emplace_back(icon);
  engine::Object& bar = Box(e, "ChestBar", root, kChestBar, {0.17f, 0.17f, 0.2f, 0.75f}).gameObject();
  chest.questProgressBar = engine::MakeHandle(&Bar(e, bar, kChestBarBack));
  chest.questProgressText = engine::MakeHandle(&Label(e, "Progress", bar, kChestBarLabel, "", FontSize::small, Palette::onDark));
  Picture(e, "Chest", bar, kChestPicture, "QuestChest");
  bar.SetActive(false);
  chest.chestProgresBarObject = bar.handle();

  // ---- the quest panel
  engine::Object& questRoot = Fill(e, "QuestPanel", panels);
  // Closing goes through the garage manager and not a plain Hide as in the notice panels, so the
  // story learns that the panel was closed.
  engine::Object& questFrame = PopupFrame(e, questRoot, kQuestPanelSize, "garage-quest-title", Call(garageHandle, &GarageManager::CloseQuestPanel));
  QuestPanel& panel = questRoot.AddComponent<QuestPanel>();
  auto panelHandle = engine::MakeHandle(&panel);
  panel.customerImage = engine::MakeHandle(&Picture(e, "Customer", questFrame, kCustomer, ""));
  panel.questNumber = engine::MakeHandle(&Label(e, "QuestNumber", questFrame, kQuestNumber, "", FontSize::heading));
  panel.questInfoText = engine::MakeHandle(&Label(e, "QuestInfo", questFrame, kQuestInfo, "", FontSize::body));
  RewardSlots preview = SlotsRow(e, questFrame, kQuestPanelSize.x, kPreviewSlotsY, kPreviewSlot, kPreviewSlotsGap);
  chest.rewardImagesInPreview = preview.images;
  chest.rewardCountInPreview = preview.counters;
  engine::Object& panelBar = Place(e, "ChestBar", questFrame, kQuestPanelBar);
  // The bar takes 700 - 120 = 580 of the row; after a gap of 20 the chest picture fills the last
  // 100, from x 600.
  chest.questProgressBarInQuestPanel = engine::MakeHandle(&Bar(e, panelBar, {0, 0, kQuestPanelBar.width - 120, kQuestPanelBar.height}));
  chest.questProgressTextInQuestPanel =
      engine::MakeHandle(&Label(e, "Progress", panelBar, {0, 0, kQuestPanelBar.width - 120, kQuestPanelBar.height}, "", FontSize::small, Palette::onDark));
  Picture(e, "Chest", panelBar, {kQuestPanelBar.width - 100, 0, 100, kQuestPanelBar.height}, "QuestChest");
  panelBar.SetActive(false);
  chest.questPanelProgressBar = panelBar.handle();
  // The caption is left empty because the button carries three children of its own: the cost, the
  // wrench and the word. The cost is a separate text, so it can change without touching the
  // translated label.
  engine::Button& doButton = Button(e, "DoButton", questFrame, kDoButton, Palette::primary, "", Call(panelHandle, &QuestPanel::DoQuest));
  panel.doButton = engine::MakeHandle(&doButton);
  panel.doButtonWrench = Picture(e, "Wrench", doButton.gameObject(), kDoButtonWrench, "GarageWrench").gameObject().handle();
  panel.questNeededCurrency = engine::MakeHandle(&Label(e, "Cost", doButton.gameObject(), kDoButtonCost, "", FontSize::counter, Palette::onDark));
  Label(e, "Do", doButton.gameObject(), kDoButtonLabel, "garage-do", FontSize::button, Palette::onDark);
  panel.topPanelWrench = w.wrenchIcon;
  // A child of the panel's root and not of the frame, created after the frame, so the wrench is
  // drawn over the frame and positioned in the root's space.
  engine::Object& flying = Picture(e, "FlyingWrench", questRoot, {0, 0, kFlyingWrench.x, kFlyingWrench.y}, "GarageWrench").gameObject();
  flying.SetActive(false);
  panel.movingWrench = flying.handle();
  // The close button is found by the name PopupFrame gives it. If that name changed, both handles
  // would silently stay empty. The panel and the garage manager share the same object.
  if (engine::Transform* close = questFrame.transform().Find("CloseButton")) {
    panel.closeButton = close->gameObject().handle();
    garage.questPanelCloseButton = close->gameObject().handle();
  }
  questRoot.SetActive(false);
  garage.questPanel = questRoot.handle();

  // ---- the options panel
  engine::Object& optionsRoot = Fill(e, "OptionPanel", panels);
  // No close action is given, so Confirm and Cancel are the ways out wired here, and both end in
  // the garage manager. The title is empty as well and is reached through optionPanelName.
  engine::Object& optionsFrame = PopupFrame(e, optionsRoot, kOptionsSize, "", {});
  if (engine::Transform* title = optionsFrame.transform().Find("Title")) garage.optionPanelName = engine::MakeHandle(title->gameObject().GetComponent<engine::Text>());
  engine::Object& note = Box(e, "OptionNote", optionsFrame, kOptionNote, {1, 1, 1, 0.6f}).gameObject();
  garage.optionNotesText = engine::MakeHandle(&Label(e, "Text", note, {0, 0, kOptionNote.width, kOptionNote.height}, "", FontSize::small));
  garage.optionNotes = note.handle();
  engine::Object& tip = Box(e, "OptionTip", optionsFrame, kOptionTip, Palette::coins).gameObject();
  garage.optionsTutorialDialogueBoxText = engine::MakeHandle(&Label(e, "Text", tip, {0, 0, kOptionTip.width, kOptionTip.height}, "", FontSize::small));
  tip.SetActive(false);
  garage.optionsTutorialDialogueBox = tip.handle();
  // 3 × 220 + 2 × 50 = 760. The right edge of the centred row is (960 + 760) / 2 = 860, which puts
  // the options at x 640, 370 and 100.
  const float optionsWidth = kOptionButtons * kOptionWidth + (kOptionButtons - 1) * kOptionGap;
  for (int i = 0; i < kOptionButtons; ++i) {
    const float x = (kOptionsSize.x + optionsWidth) / 2 - (i + 1) * kOptionWidth - i * kOptionGap;  // the first at the right
    const Rect rect{x, kOptionY, kOptionWidth, kOptionHeight};
    engine::Button& button = Button(e, "Option" + std::to_string(i), optionsFrame, rect, Palette::secondary, "", {});
    auto& option = button.gameObject().AddComponent<QuestOption>();
    option.optionImage = engine::MakeHandle(&Picture(e, "Image", button.gameObject(), kOptionImage, ""));
    option.optionRectTransform = button.gameObject().handle();
    // The resting place is stored as the centre's y, here 270 + 130 = 400, not the lower edge of
    // the rect. Anything that puts the option back must use the same point.
    option.restY = rect.center().y;
    option.restWidth = rect.width;
    option.restHeight = rect.height;
    button.onClick().Connect(Call(engine::MakeHandle(&option), &QuestOption::OnOptionClick));
    button.gameObject().SetActive(false);
    // Added in creation order, so index 0 is the rightmost option.
    garage.buttons.push_back(engine::MakeHandle(&option));
  }
  Button(e, "Confirm", optionsFrame, kConfirm, Palette::primary, "garage-confirm", Call(garageHandle, &GarageManager::ApplyOption));
  engine::Object& cancel = Button(e, "Cancel", optionsFrame, kCancel, Palette::warning, "garage-cancel", Call(garageHandle, &GarageManager::CancelOption)).gameObject();
  garage.optionCancelButton = cancel.handle();
  optionsRoot.SetActive(false);
  garage.optionPanel = optionsRoot.handle();

  // ---- small panels
  garage.noCurrencyPanel = NoticePanel(e, panels, "NoCurrencyPanel", "garage-no-wrenches-title", "garage-no-wrenches-body", "menu-close-text").handle();
  garage.endOfTheStoryPanel = NoticePanel(e, panels, "EndOfTheStoryPanel", "garage-story-end-title", "garage-story-end-body", "menu-close-text").handle();

  // The waiting scene before a stage's intro: its texts come with the stage; its one button goes on.
  engine::Object& waitingRoot = Fill(e, "WaitingScenePanel", panels);
  engine::Object& waitingFrame = PopupFrame(e, waitingRoot, kSmallSize, "", {});
  if (engine::Transform* title = waitingFrame.transform().Find("Title"))
    garage.waitingSceneTitle = engine::MakeHandle(title->gameObject().GetComponent<engine::Text>());
  garage.waitingSceneText = engine::MakeHandle(&Label(e, "Body", waitingFrame, kSmallBody, "", FontSize::body));
  engine::Button& waitingButton =
      Button(e, "WaitingSceneButton", waitingFrame, kSmallButton, Palette::primary, "", Call(garageHandle, &GarageManager::WaitingSceneButton));
  // The button itself is made without a caption, and this label covers all of it, so the text can
  // be replaced for each stage through one handle.
  garage.waitingSceneButtonText = engine::MakeHandle(
      &Label(e, "Label", waitingButton.gameObject(), {0, 0, kSmallButton.width, kSmallButton.height}, "", FontSize::button, Palette::onDark));
  waitingRoot.SetActive(false);
  garage.waitingScenePanel = waitingRoot.handle();

  engine::Object& chestRoot = Fill(e, "ChestRewardPanel", panels);
  // The chest panel gets no close action; the Open button, which calls ChestButton, is the way on
  // that is wired here.
  engine::Object& chestFrame = PopupFrame(e, chestRoot, kChestPanelSize, "garage-chest-title", {});
  RewardSlots inChest = SlotsRow(e, chestFrame, kChestPanelSize.x, kRewardSlotsY, kRewardSlotSize, kRewardSlotsGap);
  chest.rewardImagesInChestPanel = inChest.images;
  chest.rewardCounterInChestPanel = inChest.counters;
  engine::Object& chestBarInPanel = Place(e, "ChestBar", chestFrame, {80, 260, 700, 50});
  chest.chestProgress = engine::MakeHandle(&Bar(e, chestBarInPanel, {0, 0, 700, 50}));
  chest.chestProgressBarTextInQuestOanel = engine::MakeHandle(&Label(e, "Progress", chestBarInPanel, {0, 0, 700, 50}, "", FontSize::small, Palette::onDark));
  Button(e, "OpenButton", chestFrame, kChestOpen, Palette::primary, "garage-chest-open", Call(chestHandle, &QuestChestManager::ChestButton));
  chestRoot.SetActive(false);
  chest.chestRewardPanel = chestRoot.handle();

  engine::Object& previewRoot = Fill(e, "NextRewardPanel", panels);
  engine::Object& previewFrame = PopupFrame(e, previewRoot, kChestPanelSize, "", Call(chestHandle, &QuestChestManager::CloseNextRewardPanel));
  if (engine::Transform* title = previewFrame.transform().Find("Title")) chest.nextRewardPanelTitle = engine::MakeHandle(title->gameObject().GetComponent<engine::Text>());
  Label(e, "Body", previewFrame, {60, 560, 740, 100}, "garage-chest-preview", FontSize::body);
  RewardSlots next = SlotsRow(e, previewFrame, kChestPanelSize.x, kRewardSlotsY, kRewardSlotSize, kRewardSlotsGap);
  chest.nextRewardImages = next.images;
  chest.nextRewardCounters = next.counters;
  Button(e, "OkButton", previewFrame, kChestOpen, Palette::primary, "garage-ok", Call(chestHandle, &QuestChestManager::CloseNextRewardPanel));
  // The preview closes by its own flight (its rewards fly into the chest), not by the frame's shrink.
  if (engine::Transform* close = previewFrame.transform().Find("CloseButton"))
    if (auto* button = close->gameObject().GetComponent<engine::Button>()) {
      // PopupFrame has already connected its own closing to this button. Without Clear a single
      // tap would run both closings.
      button->onClick().Clear();
      button->onClick().Connect(Call(chestHandle, &QuestChestManager::CloseNextRewardPanel));
    }
  // Stops the back button from closing the panel through the opening animation's component, which
  // would bypass CloseNextRewardPanel.
  if (auto* opening = previewRoot.GetComponent<AnimationOnEverywhere>()) opening->closeWithBackButton = false;
  previewRoot.SetActive(false);
  chest.nextRewardPanel = previewRoot.handle();
  chest.questChestProgressBar = {};

  // ---- the dialogue box
  engine::Object& dialogueRoot = Fill(e, "DialogueCanvas", panels);
  dialogueRoot.AddComponent<engine::Image>().SetColor({0, 0, 0, 0.35f});
  // Created without a parent in the tab, like the other two controllers, so closing the tab
  // doesn't switch the presenter off; only its canvas lives among the panels.
  engine::Object& presenterObject = e.CreateObject("NewDialoguePresenter");
  presenterObject.SetActive(false);
  NewDialoguePresenter& presenter = presenterObject.AddComponent<NewDialoguePresenter>();
  auto presenterHandle = engine::MakeHandle(&presenter);
  presenter.dialogueCanvas = dialogueRoot.handle();
  // Each character has an empty place and a still image with the same rect. The animated form
  // stretches to its parent, so inside the place it covers the same area as the still picture.
  presenter.speakerPos = Place(e, "SpeakerPos", dialogueRoot, kSpeakerPicture).handle();
  presenter.listnerPos = Place(e, "ListnerPos", dialogueRoot, kListenerPicture).handle();
  presenter.speakerImage = engine::MakeHandle(&Picture(e, "SpeakerImage", dialogueRoot, kSpeakerPicture, ""));
  presenter.listnerImage = engine::MakeHandle(&Picture(e, "ListnerImage", dialogueRoot, kListenerPicture, ""));
  engine::Object& speakerPlate = Box(e, "SpeakerPlate", dialogueRoot, kSpeakerPlate, kPlateColor).gameObject();
  presenter.speakerName = engine::MakeHandle(&Label(e, "Name", speakerPlate, {0, 0, kSpeakerPlate.width, kSpeakerPlate.height}, "", FontSize::body, Palette::onDark));
  engine::Object& listenerPlate = Box(e, "ListnerPlate", dialogueRoot, kListenerPlate, kPlateColor).gameObject();
  presenter.listnerName = engine::MakeHandle(&Label(e, "Name", listenerPlate, {0, 0, kListenerPlate.width, kListenerPlate.height}, "", FontSize::body, Palette::onDark));
  // Created after the pictures and plates, so the text box lies over them wherever they meet.
  engine::Object& box = Box(e, "Box", dialogueRoot, kDialogueBox, Palette::panel).gameObject();
  presenter.dialogueText = engine::MakeHandle(&Label(e, "Text", box, kDialogueText, "", FontSize::body, Palette::text, engine::TextAlignment::MiddleRight));
  presenter.dialogueSkipBtn =
      engine::MakeHandle(&Button(e, "NextButton", box, kNextButton, Palette::primary, "garage-next", Call(presenterHandle, &NewDialoguePresenter::GoToNextDialogue), FontSize::body));
  speakerPlate.SetActive(false);
  listenerPlate.SetActive(false);
  dialogueRoot.SetActive(false);
  garage.dialoguePresenter = presenterHandle;
  // The chest's preview opens while a dialogue may run (the first visit): it lies above the
  // dialogue's characters and dim, so it is seen whole and its OK takes the tap.
  previewRoot.transform().SetAsLastSibling();

  // The garage manager is activated last, so the presenter and chest manager it works with are
  // already active when it starts.
  presenterObject.SetActive(true);
  chestObject.SetActive(true);
  managers.SetActive(true);

  // The link finds the live story, so it serves every visit of the menu (tests may install their own).
  if (!MenuLinks::Get().loadGarageStage)
    MenuLinks::Get().loadGarageStage = [] {
      // The instance is looked up at each call and no handle is captured. If no garage manager
      // exists at that moment, the call does nothing.
      if (GarageManager* g = GarageManager::Instance()) g->LoadStage();
    };
  return garageHandle;
}
