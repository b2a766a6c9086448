/*
 * Builds the win-streak widgets from fixed layout values and wires them to the components that
 * fill them later. Register hands the two popup builders to the asset templates; the badge, the
 * three-step display and the bar are built directly into a parent the caller supplies. Each
 * builder creates its widgets, stores handles to them in the component or the returned struct, and
 * leaves the changing texts empty until the SetUp, Start or fill code runs. The order in which
 * steps and cells are pushed is the order the fill code numbers them.
 */
#include "menu/winstreak/WinStreakScreens.h"

#include "menu/scene/MenuWidgets.h"
#include "menu/winstreak/Popup_AreYouSure.h"
#include "menu/winstreak/Popup_WinStreak.h"
#include "menu/winstreak/WinStreakUI.h"

#include "foundation/navigation/ClientCoordinator.h"

#include "engine/scene/Assets.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace WinStreakScreens {

namespace {

using namespace MenuWidgets;
using engine::Rect;

// ---- the three-step display (inside its rectangle)
constexpr float kStepSize = 90;
constexpr float kSliderHeight = 40;
// Reserved at the left for the coin and the amount; the bar gets the rest. In a 780 wide rectangle
// that is 780 - 200 - 45 = 535, the 45 being half a step left free at the right.
constexpr float kRewardWidth = 200;
constexpr const char* kStepSprite = "WinStreakStep";  // a rhombus, lit when reached
constexpr const char* kStepReachedSprite = "WinStreakStepReached";
// ---- Popup_WinStreak
constexpr engine::Vec2 kWinStreakSize{900, 1000};
// The y values grow upward from the panel's bottom edge, so the rows run from the body at 700 down
// to the button at 80. Moving one row means checking its neighbours: the timer starts at 490, and
// the steps end at 300 + 150 = 450.
constexpr Rect kWinStreakBody{60, 700, 780, 110};
constexpr Rect kWinStreakLevel{60, 590, 780, 90};
constexpr Rect kWinStreakTimer{60, 490, 780, 90};
constexpr Rect kWinStreakSteps{60, 300, 780, 150};
constexpr Rect kWinStreakPlay{250, 80, 400, 140};
// ---- Popup_AreYouSure
constexpr engine::Vec2 kSureSize{900, 1000};
constexpr Rect kSureBody{60, 680, 780, 140};  // two lines
constexpr size_t kBodyLineLetters = 30;
constexpr Rect kSureTimer{60, 560, 780, 90};
constexpr Rect kSureSteps{60, 360, 780, 150};
// The two buttons share a row: cancel spans 70 to 430 and confirm 470 to 830, which leaves a gap
// of 40 and equal margins of 70 in the 900 wide panel.
constexpr Rect kSureConfirm{470, 80, 360, 140};
constexpr Rect kSureCancel{70, 80, 360, 140};
// ---- the badge (inside its rectangle)
constexpr float kBadgeMarkSize = 44;
constexpr const char* kBadgeMarkSprite = "ExclamationMark";
// ---- the bar (inside its rectangle): six cells from the right, the rewards below cells 3 and 6
constexpr float kCellGap = 10;
// In a bar 200 high the cells take the upper 110 and the rewards the lower 90.
constexpr float kBarTop = 0.55f;  // the cells' share of the height
constexpr const char* kBestMark = "WinStreakBest";  // the star on the cell of the best streak
constexpr float kBarCoin = 44;                      // the coin beside a milestone's reward
const engine::Color kCellBack{0.85f, 0.82f, 0.76f, 1};
const engine::Color kCellFill{0.95f, 0.55f, 0.15f, 1};

// Builds a display-only bar: the box is the track, its child is the fill the slider drives, and
// interaction is off so that the player cannot drag the value. It fills from right to left, which
// BuildThreeStep relies on when it places the steps.
engine::Handle<engine::Slider> SliderIn(engine::Engine& e, engine::Object& parent, Rect rect) {
  engine::Image& back = Box(e, "Slider", parent, rect, Palette::wrenches);
  engine::Object& fill = Fill(e, "Fill", back.gameObject());
  fill.AddComponent<engine::Image>().SetColor(Palette::coins);
  engine::Slider& slider = back.gameObject().AddComponent<engine::Slider>();
  slider.SetDirection(engine::SliderDirection::RightToLeft);
  slider.SetFillRect(engine::MakeHandle(&engine::RectTransform::Of(fill)));
  slider.SetInteractable(false);
  return engine::MakeHandle(&slider);
}

void BuildWinStreak(engine::Object& root) {
  engine::Engine& e = root.engine();
  // The component comes first because the close and play actions need a handle to it.
  auto& popup = root.AddComponent<Popup_WinStreak>();
  auto self = engine::MakeHandle(&popup);
  engine::Object& panel = PopupFrame(e, root, kWinStreakSize, "winstreak-title", Call(self, &Popup_WinStreak::Close));
  Label(e, "Body", panel, kWinStreakBody, "winstreak-body", FontSize::body);
  popup.levelText = engine::MakeHandle(&Label(e, "Level", panel, kWinStreakLevel, "", FontSize::heading));
  popup.timerText = engine::MakeHandle(&Label(e, "Timer", panel, kWinStreakTimer, "", FontSize::counter));
  ThreeStep steps = BuildThreeStep(e, panel, kWinStreakSteps);
  // The sections hold handles, so the copies still refer to the widgets just built, and
  // Popup_WinStreak::Fill can update them.
  popup.progressSections = steps.sections;
  popup.slider = steps.slider;
  popup.rewardCounter = steps.reward;
  Button(e, "PlayButton", panel, kWinStreakPlay, Palette::primary, "winstreak-play", Call(self, &Popup_WinStreak::OpenLevel));
}

void BuildAreYouSure(engine::Object& root) {
  engine::Engine& e = root.engine();
  auto& popup = root.AddComponent<Popup_AreYouSure>();
  auto self = engine::MakeHandle(&popup);
  // The frame gets CloseButton and not Close, so that its action also runs the onClose callback,
  // just as the cancel button does.
  engine::Object& panel = PopupFrame(e, root, kSureSize, "areyousure-title", Call(self, &Popup_AreYouSure::CloseButton));
  Wrapped(Label(e, "Body", panel, kSureBody, "areyousure-body", FontSize::body), kBodyLineLetters);
  popup.timerText = engine::MakeHandle(&Label(e, "Timer", panel, kSureTimer, "", FontSize::counter));
  ThreeStep steps = BuildThreeStep(e, panel, kSureSteps);
  popup.progressSections = steps.sections;
  popup.slider = steps.slider;
  popup.rewardCounter = steps.reward;
  Button(e, "ConfirmButton", panel, kSureConfirm, Palette::warning, "areyousure-confirm", Call(self, &Popup_AreYouSure::ClosePanel));
  Button(e, "CancelButton", panel, kSureCancel, Palette::primary, "areyousure-cancel", Call(self, &Popup_AreYouSure::CloseButton));
}

}  // namespace

ThreeStep BuildThreeStep(engine::Engine& e, engine::Object& parent, Rect rect) {
  engine::Object& area = Place(e, "WinStreakSteps", parent, rect);
  ThreeStep steps;
  // The reward at the left end (where the bar runs to), the bar from the right.
  const float barWidth = rect.width - kRewardWidth - kStepSize / 2;
  // Centres the bar vertically: in a rectangle 150 high it starts at 75 - 20 = 55.
  const float barY = rect.height / 2 - kSliderHeight / 2;
  steps.slider = SliderIn(e, area, {kRewardWidth, barY, barWidth, kSliderHeight});
  Icon(e, "RewardCoin", area, {0, rect.height / 2 - 30, 60, 60}, "Coin");
  steps.reward = engine::MakeHandle(&Label(e, "Reward", area, {60, 0, kRewardWidth - 60, rect.height}, "", FontSize::counter));
  // Steps 1, 2, 3 at the fractions 1/4, 2/4, 3/4 of the bar's range (minimum 3g, maximum 3g + 4).
  for (int i = 0; i < 3; ++i) {
    // The bar runs from the right, so the fraction is taken from 1, and half a step is subtracted
    // to centre the marker. With barWidth 535, step 1 lies at 200 + 401.25 - 45 = 556.25 and step
    // 3 at 288.75. A change to the slider's range in FillThreeStep needs the same change here.
    const float x = kRewardWidth + barWidth * (1.0f - static_cast<float>(i + 1) / 4.0f) - kStepSize / 2;
    engine::Image& step = Icon(e, "Step" + std::to_string(i + 1), area, {x, rect.height / 2 - kStepSize / 2, kStepSize, kStepSize}, kStepSprite);
    engine::Object& lit = Fill(e, "Rhombus", step.gameObject());
    lit.AddComponent<engine::Image>().SetSprite(kStepReachedSprite);
    // Unlit until FillThreeStep finds that the streak has reached the step.
    lit.SetActive(false);
    WinStreakProgressData data;
    data.Rhombus = lit.handle();
    // The number hangs on the plain step and not on the lit mark, so it shows while the mark is
    // inactive.
    data.number = engine::MakeHandle(&Label(e, "Number", step.gameObject(), {0, 0, kStepSize, kStepSize}, "", FontSize::body, Palette::text));
    steps.sections.push_back(data);
  }
  return steps;
}

engine::Handle<WinStreakProgressBarManager> BuildBar(engine::Engine& e, engine::Object& parent, Rect rect) {
  engine::Object& area = Place(e, "WinStreakBar", parent, rect);
  auto& bar = area.AddComponent<WinStreakProgressBarManager>();
  const float cellHeight = rect.height * kBarTop;
  // Six cells have five gaps between them: a width of 650 gives (650 - 50) / 6 = 100 for each
  // cell.
  const float cellWidth = (rect.width - 5 * kCellGap) / 6;
  const float cellY = rect.height - cellHeight;
  float rewardX[6] = {};
  for (int i = 0; i < 6; ++i) {
    // With that width of 650, cell 1 starts at x = 550 and cell 6 at x = 0.
    const float x = rect.width - (i + 1) * cellWidth - i * kCellGap;  // the first cell at the right
    rewardX[i] = x;
    engine::Image& back = Box(e, "Cell" + std::to_string(i + 1), area, {x, cellY, cellWidth, cellHeight}, kCellBack);
    auto& cell = back.gameObject().AddComponent<WinStreakProgress>();
    engine::Object& maskObject = Fill(e, "Mask", back.gameObject());
    auto& mask = maskObject.AddComponent<engine::RectMask>();
    // Starts covered; the animated fill counts down from this inset, since
    // WinStreakProgress::SetUp does not set it for that case.
    mask.SetPadding({0, 0, WinStreakProgress::kHiddenInset, 0});
    // The fill is a child of the mask and so is clipped by it, while the number and the best mark
    // hang on the cell itself and stay whole.
    Fill(e, "Fill", maskObject).AddComponent<engine::Image>().SetColor(kCellFill);
    cell.rectMask = engine::MakeHandle(&mask);
    cell.numberText = engine::MakeHandle(&Label(e, "Number", back.gameObject(), {0, 0, cellWidth, cellHeight}, "", FontSize::body));
    engine::Object& best = Icon(e, "Best", back.gameObject(), {cellWidth - 40, cellHeight - 40, 36, 36}, kBestMark).gameObject();
    best.SetActive(false);
    cell.bestIcon = best.handle();
    // The position in this list gives the cell its number, 6 * h + 1 + i, so the cells must be
    // added in ascending order.
    bar.progressBars.push_back(engine::MakeHandle(&cell));
  }
  const float rewardHeight = rect.height - cellHeight;
  // Each milestone's coins under its cell: the coin at the right, its amount beside it.
  const auto reward = [&](const std::string& name, float x) {
    Icon(e, name + "Coin", area, {x + cellWidth - kBarCoin, (rewardHeight - kBarCoin) / 2, kBarCoin, kBarCoin}, "Coin");
    return engine::MakeHandle(&Label(e, name, area, {x, 0, cellWidth - kBarCoin, rewardHeight}, "", FontSize::small));
  };
  // Indexes 2 and 5 are the third and sixth cell, where a group of three is complete.
  bar.rewardCounter1 = reward("Reward1", rewardX[2]);
  bar.rewardCounter2 = reward("Reward2", rewardX[5]);
  // The best streak under the first two cells, where the row starts; the rewards under the third and the sixth.
  bar.maxScoreText = engine::MakeHandle(&Label(e, "Best", area, {rewardX[1], 0, 2 * cellWidth + kCellGap, rewardHeight}, "", FontSize::small));
  return engine::MakeHandle(&bar);
}

void BuildBadge(engine::Engine& e, engine::Object& parent, Rect rect) {
  // Created without an action, because the action needs a handle to the WinStreakUI that is added
  // to this button's own object; it is connected at the end.
  engine::Button& button = Button(e, "WinStreakBadge", parent, rect, Palette::warning, "", {}, FontSize::small);
  engine::Object& badge = button.gameObject();
  auto& ui = badge.AddComponent<WinStreakUI>();
  // Three rows fill the badge from the bottom: timer 30 percent, streak 30 percent, title 40
  // percent. At a height of 100 they start at 0, 30 and 60.
  Label(e, "Title", badge, {0, rect.height * 0.6f, rect.width, rect.height * 0.4f}, "winstreak-badge", FontSize::small, Palette::onDark);
  ui.streakCounter = engine::MakeHandle(&Label(e, "Streak", badge, {0, rect.height * 0.3f, rect.width, rect.height * 0.3f}, "",
                                               FontSize::small, Palette::onDark));
  ui.timerText = engine::MakeHandle(&Label(e, "Timer", badge, {0, 0, rect.width, rect.height * 0.3f}, "", FontSize::small * 0.7f,
                                           Palette::onDark));
  ui.exclamationMark = Icon(e, "Mark", badge, {rect.width - kBadgeMarkSize, rect.height - kBadgeMarkSize, kBadgeMarkSize, kBadgeMarkSize},
                            kBadgeMarkSprite).gameObject().handle();
  button.onClick().Connect(Call(engine::MakeHandle(&ui), &WinStreakUI::OpenPanel));
}

void Register(engine::Assets& assets) {
  const auto add = [&assets](const std::string& key, engine::ObjectBuilder builder) {
    // A key that already has a template is left alone, so Register can run again and the earlier
    // registration stays.
    if (!assets.HasTemplate(key)) assets.RegisterTemplate(key, std::move(builder));
  };
  add(ClientCoordinator::ScreenKey<Popup_WinStreak>(), &BuildWinStreak);
  add(ClientCoordinator::ScreenKey<Popup_AreYouSure>(), &BuildAreYouSure);
}

}  // namespace WinStreakScreens
