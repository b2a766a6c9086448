/*
 * Builds the widget trees of four small menu screens in code. Register stores one builder per
 * screen under a key derived from the screen's class. A builder receives the root object, adds the
 * screen's component to it, hangs the widgets below and writes handles to some of them into the
 * component's fields, while clicks come back to the component through Call. Three of the screens
 * share PopupFrame and lay out their widgets inside the panel it returns; the connection notice
 * puts a single box straight on its root.
 */
#include "menu/scene/MenuScreens.h"

#include "menu/garage/GarageManager.h"
#include "menu/popups/Modal_NoInternet.h"
#include "menu/popups/Popup_Settings.h"
#include "menu/popups/Popup_UpdateReward.h"
#include "menu/popups/Popup_WrenchFlow.h"
#include "menu/scene/MenuWidgets.h"

#include "foundation/navigation/ClientCoordinator.h"

#include "engine/scene/Assets.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace MenuScreens {

namespace {

using namespace MenuWidgets;

// ---- Popup_Settings
constexpr engine::Vec2 kSettingsSize{860, 900};
// Rectangles are x, y, width and height, with y growing upwards from the parent's lower left
// corner: this row spans 560 to 700 of the panel's 900 and so stands above the sound row, which
// spans 380 to 520.
constexpr engine::Rect kMusicRow{80, 560, 700, 140};
constexpr engine::Rect kSoundRow{80, 380, 700, 140};
constexpr engine::Rect kSwitchIcon{0, 10, 120, 120};  // inside a row, at its left
// Starts 40 past the icon's right edge at 120 and ends at 160 + 540 = 700, the row's full width.
constexpr engine::Rect kSwitchLabel{160, 0, 540, 140};
constexpr engine::Rect kSupportButton{180, 120, 500, 130};

// ---- Popup_UpdateReward
constexpr engine::Vec2 kUpdateSize{860, 860};
constexpr engine::Rect kRewardPicture{330, 380, 200, 200};
constexpr const char* kRewardSprite = "Coin";  // the coins it gives, which fly to the counter
constexpr engine::Rect kRewardAmount{180, 250, 500, 110};
constexpr engine::Rect kClaimButton{230, 80, 400, 130};

// ---- Modal_NoInternet
constexpr engine::Rect kNoticeBox{90, 860, 900, 200};

// ---- Popup_WrenchFlow
constexpr engine::Vec2 kWrenchSize{860, 920};
constexpr engine::Rect kWrenchPicture{330, 500, 200, 200};
constexpr engine::Rect kWrenchBody{60, 250, 740, 220};
constexpr engine::Rect kWrenchPlay{230, 80, 400, 130};

void BuildSettings(engine::Object& root) {
  engine::Engine& e = root.engine();
  auto& popup = root.AddComponent<Popup_Settings>();
  auto self = engine::MakeHandle(&popup);
  engine::Object& panel = PopupFrame(e, root, kSettingsSize, "menu-settings-title", Call(self, &Popup_Settings::Close));
  popup.musicOnSprite = "MusicOn";
  popup.musicOffSprite = "MusicOff";
  popup.sfxOnSprite = "SfxOn";
  popup.sfxOffSprite = "SfxOff";
  // Pointers to members let one loop build both rows: toggle is the method a click runs, icon the
  // field that receives the handle to the row's picture.
  struct Row {
    const char* name;
    engine::Rect rect;
    const char* label;
    void (Popup_Settings::*toggle)();
    engine::Handle<engine::Image> Popup_Settings::*icon;
  };
  // Each switch has just one click handler, so MusicOff and SFXOff are what a click calls whether
  // the setting is on or off.
  for (const Row& row : {Row{"MusicRow", kMusicRow, "menu-music", &Popup_Settings::MusicOff, &Popup_Settings::musicIcon},
                         Row{"SoundRow", kSoundRow, "menu-sound", &Popup_Settings::SFXOff, &Popup_Settings::sfxIcon}}) {
    engine::Object& line = Place(e, row.name, panel, row.rect);
    // The switch is its picture (the note, the speaker), drawn untinted.
    engine::Button& toggle = Button(e, "Switch", line, kSwitchIcon, engine::Color::white(), "", Call(self, row.toggle));
    // The face image sits on the same object as the button, because Button adds its component to
    // the object Box made.
    popup.*row.icon = engine::MakeHandle(toggle.gameObject().GetComponent<engine::Image>());
    Label(e, "Label", line, kSwitchLabel, row.label, FontSize::heading, Palette::text, engine::TextAlignment::MiddleRight);
  }
  Button(e, "SupportButton", panel, kSupportButton, Palette::primary, "menu-support", Call(self, &Popup_Settings::SupportButton));
  popup.AudioIconCheck();  // however it was opened, the switches show the settings as they are
}

// The empty callback given to PopupFrame makes the popup non-closable there, so no close button is
// built.
void BuildUpdateReward(engine::Object& root) {
  engine::Engine& e = root.engine();
  auto& popup = root.AddComponent<Popup_UpdateReward>();
  auto self = engine::MakeHandle(&popup);
  // Closed only by the claim's end (or the back key): the gift is not to be missed by a stray tap.
  engine::Object& panel = PopupFrame(e, root, kUpdateSize, "menu-update-reward-title", {});
  popup.rewardImage = engine::MakeHandle(&Icon(e, "RewardImage", panel, kRewardPicture, kRewardSprite));
  popup.rewardSprite = "";
  // An empty key leaves the label without text; the handle lets the component fill in the amount.
  popup.rewardAmoundText = engine::MakeHandle(&Label(e, "RewardAmount", panel, kRewardAmount, "", FontSize::counter));
  Button(e, "ClaimButton", panel, kClaimButton, Palette::primary, "menu-claim", Call(self, &Popup_UpdateReward::CoinAnimation));
}

void BuildNoInternet(engine::Object& root) {
  engine::Engine& e = root.engine();
  auto& modal = root.AddComponent<Modal_NoInternet>();
  // Without PopupFrame nothing else stretches the root, and Place anchors the box to a band of the
  // screen only if its parent spans that screen.
  engine::RectTransform::Of(root).StretchToParent();
  engine::Image& notice = Box(e, "Notice", root, kNoticeBox, Palette::warning);
  notice.SetSprite(WidgetPicture::popupPanel);  // a red card with a rim, tinted from the panel's picture
  engine::Object& box = notice.gameObject();
  // The text keeps 24 free on either side of the card: 900 - 48 = 852 wide.
  modal.Text = engine::MakeHandle(&Label(e, "Text", box, {24, 0, kNoticeBox.width - 48, kNoticeBox.height}, "", FontSize::body,
                                        Palette::onDark));
}

void BuildWrenchFlow(engine::Object& root) {
  engine::Engine& e = root.engine();
  auto& popup = root.AddComponent<Popup_WrenchFlow>();
  auto self = engine::MakeHandle(&popup);
  engine::Object& panel = PopupFrame(e, root, kWrenchSize, "menu-wrench-title", Call(self, &Popup_WrenchFlow::Close));
  Icon(e, "WrenchPicture", panel, kWrenchPicture, "Wrench");
  Label(e, "Body", panel, kWrenchBody, "menu-wrench-body", FontSize::body);
  // Wrenches are won in levels: its play button starts the next one.
  engine::Button& play = Button(e, "PlayButton", panel, kWrenchPlay, Palette::primary, "menu-play", Call(self, &Popup_WrenchFlow::Play));
  // The garage gets this same handle below, but only if its instance exists while the popup is
  // being built.
  popup.playButton = engine::MakeHandle(&play);
  // The garage's onboarding can hold it back.
  if (GarageManager* garage = GarageManager::Instance()) garage->wrenchFlowPlayButton = popup.playButton;
}

}  // namespace

// Can be called again on the same assets: a key that already has a template keeps it, and the new
// builder is dropped.
void Register(engine::Assets& assets) {
  const auto add = [&assets](const std::string& key, engine::ObjectBuilder builder) {
    if (!assets.HasTemplate(key)) assets.RegisterTemplate(key, std::move(builder));
  };
  add(ClientCoordinator::ScreenKey<Popup_Settings>(), &BuildSettings);
  add(ClientCoordinator::ScreenKey<Popup_UpdateReward>(), &BuildUpdateReward);
  add(ClientCoordinator::ScreenKey<Modal_NoInternet>(), &BuildNoInternet);
  add(ClientCoordinator::ScreenKey<Popup_WrenchFlow>(), &BuildWrenchFlow);
}

}  // namespace MenuScreens
