/*
 * Registers the builder of the level popup under its screen key, and the sprites of the objective
 * icons. The builder lays the panel out from the rectangles below, stores handles to the parts in
 * the Popup_LevelData component and ties the buttons to that component's methods. Alternatives,
 * such as one or two objectives and a big play button or a pair of smaller ones, are created side
 * by side over the same area. ObjectiveIcon forms the icon keys for both the builder and the
 * registration, which keeps the two in step.
 */
#include "level_screen/popups/LevelPopupScreen.h"

#include "level_screen/animation/AnimationOnEverywhere.h"
#include "level_screen/popups/Popup_LevelData.h"
#include "menu/scene/MenuWidgets.h"
#include "menu/winstreak/WinStreakScreens.h"
#include "puzzle/level/LevelEnums.h"

#include "foundation/data/EnumText.h"
#include "foundation/data/LevelData.h"
#include "foundation/navigation/ClientCoordinator.h"

#include "engine/rendering/Sprite.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Localization.h"

namespace LevelPopupScreen {

namespace {

using namespace MenuWidgets;
using engine::Rect;

constexpr engine::Vec2 kPopupSize{900, 1200};
// The title strip keeps clear of the close button at the top left, centred on the panel.
constexpr Rect kClose{24, kPopupSize.y - 144, 120, 120};
// 24 + 120 + 24 = 168, taken off both sides of the strip, which leaves it 900 - 336 = 564 wide.
constexpr float kTitleInset = kClose.x + kClose.width + 24;
constexpr Rect kTitleStrip{kTitleInset, 1040, kPopupSize.x - 2 * kTitleInset, 130};
constexpr Rect kTitle = kTitleStrip;
constexpr float kStarSize = 150, kStarsY = 860, kStarsGap = 30;
constexpr Rect kObjectiveOne{330, 600, 240, 240};
// Mirrors the second icon about the panel's middle: this one covers 470 to 670, the other 230 to
// 430, with 230 free on either side. The first objective is the one at the right.
constexpr Rect kObjectiveFirst{470, 620, 200, 200};
constexpr Rect kObjectiveSecond{230, 620, 200, 200};
constexpr Rect kDescription{60, 480, 780, 110};
constexpr Rect kWinStreak{60, 260, 780, 200};
constexpr Rect kWinStreakSteps{0, 0, 780, 150};
// Spans 200 to 700 and so overlaps both the small button (60 to 340) and the ad button (370 to
// 840). Either this one shows or the other two do.
constexpr Rect kBigPlay{200, 70, 500, 160};
constexpr Rect kAdPlay{370, 70, 470, 160};
constexpr Rect kSmallPlay{60, 70, 280, 160};
constexpr Rect kHand{560, 20, 120, 120};  // its finger on the play button's lower edge
constexpr const char* kHandPicture = "TutorialHand";  // the level tutorial's hand
// Relies on Tree being the last kind and on the kinds counting up from 0 without gaps. A kind
// added after Tree gets neither an icon nor a description until this line names it.
constexpr int kObjectiveKinds = static_cast<int>(Ulvren::LevelData::Objective::Tree) + 1;
constexpr engine::Vec2 kObjectiveIconSize{120, 120};

void BuildLevelData(engine::Object& root) {
  engine::Engine& e = root.engine();
  auto& popup = root.AddComponent<Popup_LevelData>();
  auto self = engine::MakeHandle(&popup);
  // The frame gets no title and no close action, because the level number and the close button are
  // added separately below.
  engine::Object& panel = PopupFrame(e, root, kPopupSize, "", {});
  popup.LevelPanelBGImage = engine::MakeHandle(panel.GetComponent<engine::Image>());
  popup.TitleBGImage = engine::MakeHandle(&Box(e, "TitleStrip", panel, kTitleStrip, Palette::secondary));
  popup.levelNumberText = engine::MakeHandle(&Label(e, "LevelNumber", panel, kTitle, "", FontSize::title, Palette::onDark));
  // Its own close button, at the strip's corner: it closes the popup as the frame's would.
  auto& opening = AnimationOnEverywhere::ForPopup(root, panel, true, Call(self, &Popup_LevelData::Close));
  // The tap goes to the animation's CloseButton and not straight to Popup_LevelData::Close, which
  // was handed to the animation when it was created.
  popup.closeButton = CloseButton(e, panel, kClose, Call(engine::MakeHandle(&opening), &AnimationOnEverywhere::CloseButton)).gameObject().handle();
  const float starsWidth = 3 * kStarSize + 2 * kStarsGap;
  for (int i = 0; i < 3; ++i) {
    // The three stars take 3 * 150 + 2 * 30 = 510. Their left edges come out at 555, 375 and 195,
    // so starImage[0] is the rightmost star and 195 stays free on both sides.
    const float x = (kPopupSize.x + starsWidth) / 2 - (i + 1) * kStarSize - i * kStarsGap;  // the first at the right
    popup.starImage.push_back(engine::MakeHandle(&Box(e, "Star" + std::to_string(i + 1), panel, {x, kStarsY, kStarSize, kStarSize},
                                                      engine::Color::white())));
  }
  popup.Star = "StarFull";
  popup.EmptyStar = "StarEmpty";
  popup.Skull = "SkullFull";
  popup.EmptySkull = "SkullEmpty";
  popup.normalLevelBG = "";
  popup.BossLevelBG = "";
  popup.NormalTitleBG = "";
  popup.BossTitleBG = "";
  engine::Object& one = Place(e, "OneObjective", panel, kObjectiveOne);
  popup.levelLookUpObjective = one.handle();
  popup.levelLookUpObjectiveIcon = engine::MakeHandle(&Box(e, "Icon", one, {0, 0, kObjectiveOne.width, kObjectiveOne.height}, engine::Color::white()));
  // Covers the whole panel, so its two icons use panel coordinates. The single objective's icon
  // instead starts at 0, 0 inside a box of its own size.
  engine::Object& two = Place(e, "TwoObjectives", panel, {0, 0, kPopupSize.x, kPopupSize.y});
  popup.levelLookUpTwoObjectives = two.handle();
  popup.levelLookUpFirstObjectiveIcon = engine::MakeHandle(&Box(e, "FirstIcon", two, kObjectiveFirst, engine::Color::white()));
  popup.levelLookUpSecondObjectiveIcon = engine::MakeHandle(&Box(e, "SecondIcon", two, kObjectiveSecond, engine::Color::white()));
  // The popup starts out in its one-objective form.
  two.SetActive(false);
  engine::Localization& texts = engine::Localization::Shared();
  // Both lists are filled in the order of the enum, so a kind's number is its index in
  // objectiveSprites and in objectiveDescriptions. Skipping a kind here would shift all the later
  // ones.
  for (int kind = 0; kind < kObjectiveKinds; ++kind) {
    const std::string name = Ulvren::EnumToText(static_cast<Ulvren::LevelData::Objective>(kind));
    popup.objectiveSprites.push_back(ObjectiveIcon(static_cast<Ulvren::LevelData::Objective>(kind)));
    std::string text = texts.Get("ribbon-start");
    const std::string noun = texts.Get("objective-" + name);
    // Only the first "{0}" is replaced, its 3 characters giving way to the noun; a text without
    // the mark is used as it is.
    if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, noun);
    popup.objectiveDescriptions.push_back(text);
  }
  popup.levelDescriptionText = engine::MakeHandle(&Label(e, "Description", panel, kDescription, "", FontSize::body));
  engine::Object& streak = Place(e, "WinStreakPanel", panel, kWinStreak);
  // The steps fill the lower 150 of the panel's 200. Their handles are passed on to the popup,
  // while the panel around them stays hidden until it is switched on.
  WinStreakScreens::ThreeStep steps = WinStreakScreens::BuildThreeStep(e, streak, kWinStreakSteps);
  popup.progressSections = steps.sections;
  popup.slider = steps.slider;
  popup.winStreakRewardCounter = steps.reward;
  popup.winStreakPanel = streak.handle();
  streak.SetActive(false);
  // The big and the small play button both call LoadLevel; the ad button calls ShowAd instead.
  popup.playLevelBigButton =
      Button(e, "PlayButton", panel, kBigPlay, Palette::primary, "levelpopup-play", Call(self, &Popup_LevelData::LoadLevel)).gameObject().handle();
  popup.playLevelAdButton =
      Button(e, "PlayAdButton", panel, kAdPlay, Palette::secondary, "levelpopup-play-ad", Call(self, &Popup_LevelData::ShowAd), FontSize::body)
          .gameObject()
          .handle();
  popup.playLevelSmallButton =
      Button(e, "PlaySmallButton", panel, kSmallPlay, Palette::primary, "levelpopup-small-play", Call(self, &Popup_LevelData::LoadLevel))
          .gameObject()
          .handle();
  // Created last, so the hand is drawn over the play buttons.
  engine::Image& handPicture = Icon(e, "HandPointer", panel, kHand, kHandPicture);
  handPicture.SetRaycastTarget(false);  // the play button under it takes the tap
  engine::Object& hand = handPicture.gameObject();
  hand.SetActive(false);
  popup.handPointer = hand.handle();
}

}  // namespace

// Registers only the builder's address; the objects are made when the template is used. The icons
// are registered along with it because the popup refers to them by key.
void Register(engine::Assets& assets) {
  const std::string key = ClientCoordinator::ScreenKey<Popup_LevelData>();
  if (!assets.HasTemplate(key)) assets.RegisterTemplate(key, &BuildLevelData);
  RegisterObjectiveIcons(assets);
}

// The one place where the icon key is put together. Code that needs an icon should call this and
// not spell the key out.
std::string ObjectiveIcon(Ulvren::LevelData::Objective kind) { return "ObjectiveIcon_" + Ulvren::EnumToText(kind); }

void RegisterObjectiveIcons(engine::Assets& assets) {
  for (int kind = 0; kind < kObjectiveKinds; ++kind) {
    const std::string icon = ObjectiveIcon(static_cast<Ulvren::LevelData::Objective>(kind));
    // Skips keys already taken, so calling this again, on its own or through Register, changes
    // nothing.
    if (!assets.HasSprite(icon)) assets.RegisterSprite(icon, *engine::Sprite::Make(icon, kObjectiveIconSize));
  }
}

}  // namespace LevelPopupScreen
