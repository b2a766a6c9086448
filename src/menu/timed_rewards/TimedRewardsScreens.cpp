/*
 * Builds the objects of the timed-reward screens in code and hands their components the handles
 * they work on. Register files the two popups and the flying coin as templates; InstallLinks sets
 * the menu link that opens the daily-rewards popup and then gives it its dates. The wheel, the
 * free-coin tile and the coin-ad button are built straight into a parent, each kept switched off
 * until its component's handles are filled. Without game data the daily popup still gets its days
 * and bar, but no rewards.
 */
#include "menu/timed_rewards/TimedRewardsScreens.h"

#include "menu/MenuLinks.h"
#include "menu/scene/MenuWidgets.h"
#include "menu/timed_rewards/CoinAdUI.h"
#include "menu/timed_rewards/DailySpin.h"
#include "menu/timed_rewards/FreeCoinIn8Hours.h"
#include "menu/timed_rewards/Popup_CoinAd.h"
#include "menu/timed_rewards/Popup_DailyRewards.h"

#include "foundation/events/EventBroker.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Localization.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace TimedRewardsScreens {

namespace {

using namespace MenuWidgets;
using engine::Rect;
using engine::Vec2;

// ---- the daily wheel
constexpr Vec2 kWheelSize{960, 1400};
// Rects are x, y, width and height inside the parent, with y growing upward: slot 0, at the top of
// the wheel, has the largest y.
constexpr Vec2 kWheelCenter{480, 800};
// Measured to the slots' centres. The top slot's outer edge is at 330 + 90 = 420, just inside the
// disc's half width of 430.
constexpr float kWheelRadius = 330;
constexpr float kWheelDisc = 860;
constexpr float kSlotSize = 180;
constexpr float kLightSize = 210;
// The icon starts at y 60, where the label's band (10 to 60) ends, so a change to one needs a
// change to the other.
constexpr Rect kSlotIcon{40, 60, 100, 100};  // inside a slot
constexpr Rect kSlotLabel{0, 10, kSlotSize, 50};
constexpr Rect kWheelHub{405, 725, 150, 150};
// The free, ad and coin buttons are all built on this one rect, so they cover each other whenever
// more than one is active.
constexpr Rect kSpinButton{230, 110, 500, 140};
constexpr Rect kCoinButtonName{250, 0, 250, 140};  // inside the coin button, at its right
constexpr Rect kCoinButtonPrice{20, 0, 220, 140};
constexpr Rect kReadyText{180, 290, 600, 90};
// The countdown lies in the same band as the ready text. Its three parts take 3 × 90 = 270, so a
// start at x 345 centres them on 480, the middle of the panel.
constexpr float kCountdownY = 290, kCountdownWidth = 90, kCountdownHeight = 90;
constexpr float kCountdownX = 345;  // hours, minutes, seconds from the left
// The prize view.
constexpr Vec2 kPrizeSize{860, 900};
constexpr Rect kPrizeIcon{310, 400, 240, 240};
constexpr Rect kPrizeAmount{180, 270, 500, 110};
constexpr Rect kPrizeButton{230, 80, 400, 130};
// Prize pictures by kind, in the wheel's order.
const char* const kPrizeSprites[] = {"RewardIcon_Joker", "RewardIcon_Clown", "RewardIcon_Police", "RewardIcon_TowTruck",
                                     "RewardIcon_Bundle", "RewardIcon_Heart", "RewardIcon_Coin"};
const engine::Color kWheelColor = engine::Color::FromHex("#304D78");
const engine::Color kSlotColor = engine::Color::FromHex("#FFFFFF");
const engine::Color kLightColor = Palette::coins;

// ---- the free-coin tile
constexpr Rect kTileIcon{90, 190, 120, 120};  // inside a 300 × 360 tile, scaled with it
constexpr Rect kTileTitle{0, 300, 300, 60};
constexpr Rect kTileClaim{30, 30, 240, 110};
// The claim button, the timer and the error text overlap within the tile; they are built hidden,
// so that none shows before the gift's state is known.
constexpr Rect kTileTimer{30, 40, 240, 60};
constexpr Rect kTilePrices{30, 100, 240, 60};
constexpr Rect kTileError{10, 50, 280, 90};
constexpr Vec2 kTileReference{300, 360};
const engine::Color kTileColor = Palette::onDark;

// ---- the coin-ad button
const engine::Color kOffColor = Palette::wrenches;
constexpr const char* kStarsSprite = "StarFull";  // the sparkle on its corner while it is ready
constexpr size_t kCoinAdErrorLetters = 10;  // the offline text's line on the 180 px button

// ---- Popup_CoinAd
constexpr Vec2 kCoinAdSize{860, 800};
constexpr Rect kCoinAdBody{60, 430, 740, 120};
constexpr Rect kCoinAdCoin{355, 250, 150, 150};
constexpr Rect kCoinAdWatch{230, 80, 400, 130};
constexpr float kFlyingCoinSize = 90;
constexpr const char* kFlyingCoin = "CoinAdFlyingCoin";

// ---- Popup_DailyRewards
constexpr Vec2 kDailySize{1000, 1500};
constexpr Rect kWeekCaption{60, 1240, 880, 70};
// A streak day, from the top: its name, its gift (the reward's picture once opened, with the
// tick), and what it pays: the reward's picture over its amount.
constexpr float kDayCellWidth = 124, kDayCellHeight = 270, kDayCellGap = 10, kDayRowY = 945;
constexpr Rect kDayLabel{0, 220, kDayCellWidth, 50};
constexpr Rect kDayGift{12, 120, 100, 100};
constexpr Rect kDayTick{72, 116, 48, 48};  // on the gift's lower corner
constexpr Rect kDayReward{0, 0, kDayCellWidth, 116};
constexpr Rect kMonthCaption{60, 860, 880, 70};
constexpr Rect kMonthBar{70, 560, 860, 40};
// A reward day's bundle: its name and gift above the bar, its rewards listed below it, a row each:
// the amount at the right, its picture at the left.
constexpr float kBundleCellWidth = 150, kBundleCellHeight = 190;
constexpr Rect kBundleLabel{0, 140, kBundleCellWidth, 50};
constexpr Rect kBundleGift{15, 20, 120, 120};
constexpr Rect kBundleTick{100, 16, 48, 48};
// A list grows downward from y 550. Five rows reach 550 - 5 × 54 = 280 and clear the claim button,
// whose top is at 250; a sixth would reach 226 and run into its height.
constexpr float kBundleListWidth = 160, kBundleRowHeight = 54, kBundleListTop = 550, kBundleRowPicture = 46,
                kBundleListInset = 40;
constexpr Rect kDailyClaim{300, 110, 400, 140};
constexpr const char* kDayGiftSprite = "DailyRewardGift";
constexpr const char* kBundleGiftSprite = "DailyRewardBundle";
constexpr const char* kTickSprite = "DailyRewardTick";

// The pattern comes from the localization at run time, so fmt cannot check it when compiling. A
// translation whose placeholders don't fit one integer makes fmt throw here; one with no
// placeholder just shows no number.
std::string DayLabel(int day) { return fmt::format(fmt::runtime(engine::Localization::Shared().Get("timed-daily-day")), day); }

// ---------------------------------------------------------------- Popup_CoinAd

void BuildCoinAd(engine::Object& root) {
  engine::Engine& e = root.engine();
  auto& popup = root.AddComponent<Popup_CoinAd>();
  auto self = engine::MakeHandle(&popup);
  engine::Object& panel = PopupFrame(e, root, kCoinAdSize, "timed-coin-ad-title", Call(self, &Popup_CoinAd::Close));
  Label(e, "Body", panel, kCoinAdBody, "timed-coin-ad-body", FontSize::body);
  popup.coinParent = Icon(e, "Coin", panel, kCoinAdCoin, "Coin").gameObject().handle();
  // The same key under which Register files the coin's template; both use the constant so that
  // they cannot drift apart.
  popup.coinTemplate = kFlyingCoin;
  popup.watchButton = Button(e, "WatchButton", panel, kCoinAdWatch, Palette::primary, "timed-coin-ad-watch",
                             Call(self, &Popup_CoinAd::OnPressButton)).gameObject().handle();
}

void BuildFlyingCoin(engine::Object& root) {
  root.AddComponent<engine::Image>().SetSprite("Coin");
  engine::RectTransform& placement = engine::RectTransform::Of(root);
  // With both anchors on the parent's centre the size delta is the coin's whole size, so it stays
  // 90 × 90 whatever the parent measures.
  placement.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  placement.SetSizeDelta({kFlyingCoinSize, kFlyingCoinSize});
}

// ---------------------------------------------------------------- Popup_DailyRewards

void BuildDailyRewards(engine::Object& root) {
  engine::Engine& e = root.engine();
  auto& popup = root.AddComponent<Popup_DailyRewards>();
  auto self = engine::MakeHandle(&popup);
  engine::Object& panel = PopupFrame(e, root, kDailySize, "timed-daily-title", Call(self, &Popup_DailyRewards::Close));
  Label(e, "WeekCaption", panel, kWeekCaption, "timed-daily-week", FontSize::body);
  Label(e, "MonthCaption", panel, kMonthCaption, "timed-daily-month", FontSize::body);
  // The lists get their full size first because place writes by element number and not by
  // appending. An entry of rewardsImage stays an empty handle where a day has no reward, so its
  // users must expect that.
  popup.ticks.resize(Popup_DailyRewards::elements);
  popup.boxes.resize(Popup_DailyRewards::elements);
  popup.daysText.resize(Popup_DailyRewards::elements);
  popup.rewardsImage.resize(Popup_DailyRewards::streakDays);
  const GameSceneManager* scenes = GameSceneManager::Instance();
  // The rewards and the modifier are read when the popup is built, not when it is claimed. With no
  // scene manager the modifier is 1 and the reward pictures and amounts are skipped.
  const int modifier = scenes != nullptr ? scenes->gameData.coinModifier : 1;
  // One element: its day's name, its gift and the tick of a claimed day.
  const auto place = [&](int element, Rect cell, int day, Rect labelRect, Rect giftRect, Rect tickRect, const char* gift) -> engine::Object& {
    // Object names count elements from 0 while the labels show days: "Day0" reads as day 1, and
    // "Day7", the first bundle, as day 8.
    engine::Object& slot = Place(e, fmt::format("Day{}", element), panel, cell);
    engine::Object& box = Icon(e, "Box", slot, giftRect, gift).gameObject();
    popup.boxes[static_cast<size_t>(element)] = box.handle();
    engine::Text& label = Label(e, "Day", slot, labelRect, "", FontSize::small);
    label.SetText(DayLabel(day));
    // The boxes and labels dissolve by their clip when the claim switches it on.
    for (engine::Object* dissolving : {&box, &label.gameObject()}) {
      dissolving->AddComponent<engine::CanvasGroup>();
      dissolving->AddComponent<engine::Animator>().SetController(std::string(Popup_DailyRewards::dissolveClip));
    }
    popup.daysText[static_cast<size_t>(element)] = engine::MakeHandle(&label);
    engine::Object& tick = Icon(e, "Tick", slot, tickRect, kTickSprite).gameObject();
    // Ticks start hidden because the builder knows nothing of the saved tracks; it reads no saved
    // value and marks no day.
    tick.SetActive(false);
    popup.ticks[static_cast<size_t>(element)] = tick.handle();
    return slot;
  };
  // The week from the right: streak day 1 at the right edge.
  const float rowWidth = Popup_DailyRewards::streakDays * kDayCellWidth + (Popup_DailyRewards::streakDays - 1) * kDayCellGap;
  // The row is 7 × 124 + 6 × 10 = 928 wide, so centring it in 1000 puts its right edge at 964 and
  // leaves 36 on each side.
  const float right = (kDailySize.x + rowWidth) / 2;
  for (int i = 0; i < Popup_DailyRewards::streakDays; ++i) {
    // Each step moves one cell and one gap to the left: day 1 starts at 964 - 124 = 840, day 7 at
    // 964 - 868 - 60 = 36.
    const float x = right - (i + 1) * kDayCellWidth - i * kDayCellGap;
    engine::Object& slot = place(i, {x, kDayRowY, kDayCellWidth, kDayCellHeight}, i + 1, kDayLabel, kDayGift, kDayTick, kDayGiftSprite);
    // The day keeps its label and gift even when the data has fewer than seven entries; only its
    // reward is left out.
    if (scenes == nullptr || i >= static_cast<int>(scenes->gameData.dailyRewards.size())) continue;
    const Ulvren::BundleReward& reward = scenes->gameData.dailyRewards[static_cast<size_t>(i)];
    if (reward.type == Ulvren::BundleRewardType::None) continue;
    // The reward opens out of its gift (below the tick), and stays listed under it.
    engine::Object& image = Icon(e, "Reward", slot, kDayGift, RewardPicture(reward.type)).gameObject();
    // Icon was added after the box, label and tick. Index 0 moves it before them, so the tick
    // stays on top when the picture has grown.
    image.transform().SetSiblingIndex(0);
    // The picture is active but has no size, which keeps it unseen until something scales it up.
    // What the day pays can be read all the same from the tag added below.
    image.transform().SetLocalScale({0, 0, 1});
    popup.rewardsImage[static_cast<size_t>(i)] = image.handle();
    RewardTag(e, "Pays", slot, kDayReward, reward, modifier);
  }
  // The month: a bar filling from the right, with the bundles of days 8, 15, 22 and 30 above it.
  engine::Object& bar = Box(e, "DaysBar", panel, kMonthBar, {0, 0, 0, 0.25f}).gameObject();
  engine::Object& fill = Fill(e, "Fill", bar);
  fill.AddComponent<engine::Image>().SetColor(Palette::primary);
  engine::Slider& slider = bar.AddComponent<engine::Slider>();
  // The fill must run the same way as the bundles, which are placed by 1 - share. At 15 of 30 days
  // it reaches the middle of the bar, x 500, right below the day-15 gift.
  slider.SetDirection(engine::SliderDirection::RightToLeft);
  slider.SetFillRect(engine::MakeHandle(&engine::RectTransform::Of(fill)));
  // One reward day is one step of the bar, 860 / 30 or about 28.7 units wide.
  slider.SetRange(0, Popup_DailyRewards::cycleDays);
  slider.SetWholeNumbers(true);
  slider.SetValueWithoutNotify(0);
  // The bar only displays the count; a drag by the player must not change it.
  slider.SetInteractable(false);
  popup.daysSlider = engine::MakeHandle(&slider);
  // The position in this list picks both the element, 7 + b, and the entry of daysReward. The
  // claim finds its bundle through BundleOfDay, so the days there and here have to change
  // together.
  constexpr int kBundleDays[] = {8, 15, 22, 30};
  for (int b = 0; b < 4; ++b) {
    const float share = static_cast<float>(kBundleDays[b]) / Popup_DailyRewards::cycleDays;
    // Day 8 gives 70 + 860 × 22 / 30, about 701, and day 15 gives 500. Day 30 would land on the
    // bar's left end at 70, and its cell would start at -5, outside the panel; the lower bound
    // moves its centre to 95 and its left edge to 20.
    const float centre = std::max(kMonthBar.x - 50 + kBundleCellWidth / 2, kMonthBar.x + kMonthBar.width * (1 - share));
    place(7 + b, {centre - kBundleCellWidth / 2, kMonthBar.y + kMonthBar.height + 10, kBundleCellWidth, kBundleCellHeight}, kBundleDays[b],
          kBundleLabel, kBundleGift, kBundleTick, kBundleGiftSprite);
    if (scenes == nullptr || b >= static_cast<int>(scenes->gameData.daysReward.size())) continue;
    // What the bundle pays, listed down from the bar.
    std::vector<Ulvren::BundleReward> rewards;
    // Entries of type None are dropped before the list is measured, so they leave no blank rows.
    for (const Ulvren::BundleReward& reward : scenes->gameData.daysReward[static_cast<size_t>(b)].activeDaysReward)
      if (reward.type != Ulvren::BundleRewardType::None) rewards.push_back(reward);
    // Only day 30 is affected: its centre of 95 becomes 120, so the list starts at x 40, a little
    // to the right of its gift.
    const float listCentre = std::max(centre, kBundleListInset + kBundleListWidth / 2);  // clear of the frame's rim
    engine::Object& list = Place(e, fmt::format("Pays{}", 7 + b), panel,
                                 {listCentre - kBundleListWidth / 2, kBundleListTop - kBundleRowHeight * static_cast<float>(rewards.size()),
                                  kBundleListWidth, kBundleRowHeight * static_cast<float>(rewards.size())});
    for (size_t r = 0; r < rewards.size(); ++r) {
      // Rows are counted from the bottom because y grows upward. With three rewards the first gets
      // y 108, the next 54 and the last 0, so they read from the top in the data's order.
      const float y = kBundleRowHeight * static_cast<float>(rewards.size() - 1 - r);
      const float pictureY = y + (kBundleRowHeight - kBundleRowPicture) / 2;
      Icon(e, fmt::format("Picture{}", r), list, {0, pictureY, kBundleRowPicture, kBundleRowPicture}, RewardPicture(rewards[r].type));
      Label(e, fmt::format("Amount{}", r), list, {kBundleRowPicture, y, kBundleListWidth - kBundleRowPicture, kBundleRowHeight}, "", FontSize::small)
          .SetText(RewardAmount(rewards[r], modifier));
    }
  }
  popup.claimButton = engine::MakeHandle(&Button(e, "ClaimButton", panel, kDailyClaim, Palette::primary, "timed-daily-claim",
                                                 Call(self, &Popup_DailyRewards::PreesClaimRewardButton)));
}

}  // namespace

// ---------------------------------------------------------------- registration

void Register(engine::Assets& assets) {
  const auto add = [&assets](const std::string& key, engine::ObjectBuilder builder) {
    // A key that already has a template keeps it, so calling Register again changes nothing and a
    // template filed earlier wins.
    if (!assets.HasTemplate(key)) assets.RegisterTemplate(key, std::move(builder));
  };
  // A popup's key comes from its type through ScreenKey, so the key needs no spelling out here.
  // The flying coin is no screen and has a plain key.
  add(ClientCoordinator::ScreenKey<Popup_CoinAd>(), &BuildCoinAd);
  add(ClientCoordinator::ScreenKey<Popup_DailyRewards>(), &BuildDailyRewards);
  add(kFlyingCoin, &BuildFlyingCoin);
}

void InstallLinks() {
  // A link installed already (a test's own) stays.
  if (MenuLinks::Get().openDailyRewards) return;
  // The link captures nothing and looks up the coordinator at every call, so it can be installed
  // before one exists and does not hold on to an old one.
  MenuLinks::Get().openDailyRewards = [](engine::DateTime lastDay, engine::DateTime today) {
    ClientCoordinator* screens = ClientCoordinator::Instance();
    Popup_DailyRewards* popup = screens != nullptr ? screens->OpenPopup<Popup_DailyRewards>() : nullptr;
    if (popup == nullptr) {
      engine::Log::Warning("daily rewards: the popup could not open");
      return;
    }
    // SetUp has to follow the opening, since it works on widgets that the template's builder has
    // just made. If the opening fails, the dates are simply dropped.
    popup->SetUp(lastDay, today);
  };
}

// ---------------------------------------------------------------- the daily wheel

DailySpin& BuildDailySpin(engine::Engine& e, engine::Object& parent, engine::ObjectHandle& panelOut) {
  // The component sits on this holder and not on the wheel's screen. Closing switches only the
  // screen off, so the holder and the component on it stay active.
  engine::Object& holder = Fill(e, "DailySpin", parent);
  // The wheel's screen.
  engine::Object& screen = Fill(e, "DailySpinPanel", holder);
  engine::ObjectHandle screenHandle = screen.handle();
  engine::Object& panel = PopupFrame(e, screen, kWheelSize, "timed-spin-title", [screenHandle] {
    EventBroker::CallPlaySound("CLICK-1");
    if (engine::Object* s = screenHandle.Get()) s->SetActive(false);
  });
  // The wheel is made before its component, which fills the slots when it wakes.
  holder.SetActive(false);
  DailySpin& wheel = holder.AddComponent<DailySpin>();
  auto self = engine::MakeHandle(&wheel);
  wheel.spinPanel = screenHandle;
  // Found by the name the frame gives its button. If there is none by that name, closeButton stays
  // empty.
  if (engine::Transform* close = panel.transform().Find("CloseButton")) wheel.closeButton = close->gameObject().handle();
  Box(e, "Wheel", panel, {kWheelCenter.x - kWheelDisc / 2, kWheelCenter.y - kWheelDisc / 2, kWheelDisc, kWheelDisc}, kWheelColor);
  // Centred on slot 0 and made before the slots, so they are drawn over it. Being 210 wide against
  // their 180, it shows as a rim of 15 units.
  engine::Object& light = Box(e, "Light", panel, {kWheelCenter.x - kLightSize / 2, kWheelCenter.y + kWheelRadius - kLightSize / 2, kLightSize, kLightSize}, kLightColor).gameObject();
  wheel.highlight = light.handle();
  for (int i = 0; i < DailySpin::slotCount; ++i) {
    // Slot 0 at the top, then clockwise.
    const float angle = (90.0f - 45.0f * static_cast<float>(i)) * 3.14159265f / 180.0f;
    // Steps of 45 degrees put eight slots round the circle. Slot 2 is at angle 0, so its centre is
    // (480 + 330, 800) = (810, 800), at the right.
    const float cx = kWheelCenter.x + kWheelRadius * std::cos(angle), cy = kWheelCenter.y + kWheelRadius * std::sin(angle);
    engine::Object& slot = Box(e, fmt::format("Slot{}", i), panel, {cx - kSlotSize / 2, cy - kSlotSize / 2, kSlotSize, kSlotSize}, kSlotColor).gameObject();
    // Boxes, icons and texts are appended together in each pass, so one index means the same slot
    // in all three lists.
    wheel.slotBoxes.push_back(slot.handle());
    wheel.icons.push_back(engine::MakeHandle(&Box(e, "Icon", slot, kSlotIcon, engine::Color::white())));
    wheel.texts.push_back(engine::MakeHandle(&Label(e, "Label", slot, kSlotLabel, "", FontSize::small)));
  }
  Box(e, "Hub", panel, kWheelHub, Palette::warning);
  // The order of kPrizeSprites becomes the order of iconSprites; moving a name there gives its
  // picture to another prize.
  for (const char* sprite : kPrizeSprites) wheel.iconSprites.emplace_back(sprite);

  wheel.spinFreeButton = Button(e, "SpinFreeButton", panel, kSpinButton, Palette::primary, "timed-spin-free", [self] {
                           if (DailySpin* w = self.Get()) w->StartSpin(false);
                         }).gameObject().handle();
  wheel.spinWithAdButton = Button(e, "SpinWithAdButton", panel, kSpinButton, Palette::secondary, "timed-spin-ad", Call(self, &DailySpin::ShowAd))
                               .gameObject().handle();
  // The button gets no caption of its own, because its name and its price are two labels side by
  // side; the price is left empty here for the wheel to fill.
  engine::Object& coinButton = Button(e, "SpinWithCoinButton", panel, kSpinButton, Palette::coins, "", [self] {
                                 if (DailySpin* w = self.Get()) w->StartSpin(true);
                               }).gameObject();
  Label(e, "Name", coinButton, kCoinButtonName, "timed-spin-coin", FontSize::button, Palette::text);
  wheel.spinWithCoinPriceText = engine::MakeHandle(&Label(e, "Price", coinButton, kCoinButtonPrice, "", FontSize::button, Palette::text));
  wheel.spinWithCoinButton = coinButton.handle();
  wheel.readyText = Label(e, "ReadyText", panel, kReadyText, "timed-spin-ready", FontSize::heading, Palette::primary).gameObject().handle();
  // The order of these pointers sets the places: hours at x 345, minutes at 435, seconds at 525.
  engine::Handle<engine::Text>* parts[] = {&wheel.hourText, &wheel.minuteText, &wheel.secondText};
  for (int i = 0; i < 3; ++i) {
    engine::Text& part = Label(e, fmt::format("Countdown{}", i), panel, {kCountdownX + i * kCountdownWidth, kCountdownY, kCountdownWidth, kCountdownHeight}, "",
                               FontSize::heading);
    // The direction is fixed so that the digits do not follow a right-to-left language.
    part.SetDirection(engine::TextDirection::LeftToRight);
    *parts[i] = engine::MakeHandle(&part);
  }

  // The prize view.
  engine::Object& result = Fill(e, "DailySpinResultPanel", holder);
  // No close action is passed. The OK button leads back: it hides this view and shows the wheel's
  // screen again.
  engine::Object& prize = PopupFrame(e, result, kPrizeSize, "timed-spin-prize-title", {});
  wheel.rewardIcon = engine::MakeHandle(&Box(e, "RewardIcon", prize, kPrizeIcon, engine::Color::white()));
  wheel.rewardAmountText = engine::MakeHandle(&Label(e, "RewardAmount", prize, kPrizeAmount, "", FontSize::counter));
  engine::ObjectHandle resultHandle = result.handle();
  Button(e, "OkButton", prize, kPrizeButton, Palette::primary, "timed-spin-prize-ok", [resultHandle, screenHandle] {
    EventBroker::CallPlaySound("CLICK-2");
    if (engine::Object* r = resultHandle.Get()) r->SetActive(false);
    if (engine::Object* s = screenHandle.Get()) s->SetActive(true);
  });
  wheel.spinResultPanel = resultHandle;
  // Both views are switched off before the holder is switched on, so the component wakes with its
  // handles filled and nothing on show.
  result.SetActive(false);
  screen.SetActive(false);
  holder.SetActive(true);
  // The screen starts hidden, so the caller needs this handle to show it.
  panelOut = screenHandle;
  return wheel;
}

// ---------------------------------------------------------------- the free-coin tile

FreeCoinIn8Hours& BuildFreeCoinTile(engine::Engine& e, engine::Object& parent, Rect rect) {
  // Only the rects scale with the tile. In a 150 × 180 tile both factors are 0.5 and the icon
  // becomes {45, 95, 60, 60}, while the labels keep their font size and may need checking in small
  // tiles.
  const float sx = rect.width / kTileReference.x, sy = rect.height / kTileReference.y;
  const auto scaled = [sx, sy](Rect r) { return Rect{r.x * sx, r.y * sy, r.width * sx, r.height * sy}; };
  engine::Object& tile = Box(e, "FreeCoinIn8Hours", parent, rect, kTileColor).gameObject();
  // Off while it is filled: a component that woke now would find its handles empty. It is switched
  // on again as the last step.
  tile.SetActive(false);
  auto& gift = tile.AddComponent<FreeCoinIn8Hours>();
  auto self = engine::MakeHandle(&gift);
  gift.icon = Icon(e, "Icon", tile, scaled(kTileIcon), "Coin").gameObject().handle();
  Label(e, "Title", tile, scaled(kTileTitle), "timed-free-coin-title", FontSize::small);
  engine::Object& claim = Button(e, "ClaimButton", tile, scaled(kTileClaim), Palette::primary, "timed-free-coin-claim",
                                 Call(self, &FreeCoinIn8Hours::OnPressButton), FontSize::small).gameObject();
  claim.SetActive(false);
  gift.claimButton = claim.handle();
  engine::Text& timer = Label(e, "TimerText", tile, scaled(kTileTimer), "", FontSize::small);
  timer.gameObject().SetActive(false);
  gift.timerText = engine::MakeHandle(&timer);
  engine::Object& prices = Label(e, "PricesText", tile, scaled(kTilePrices), "timed-free-coin-next", FontSize::small).gameObject();
  prices.SetActive(false);
  gift.pricesText = prices.handle();
  engine::Object& error = Label(e, "TimerErrorText", tile, scaled(kTileError), "timed-free-coin-error", FontSize::small, Palette::warning).gameObject();
  error.SetActive(false);
  gift.timerErrorText = error.handle();
  tile.SetActive(true);
  return gift;
}

// ---------------------------------------------------------------- the coin-ad button

CoinAdUI& BuildCoinAdButton(engine::Engine& e, engine::Object& parent, Rect rect, engine::ObjectHandle coinTarget) {
  engine::Object& root = Place(e, "CoinAdButton", parent, rect);
  root.SetActive(false);
  auto& button = root.AddComponent<CoinAdUI>();
  auto self = engine::MakeHandle(&button);
  // The handle is passed on as given; the button neither makes nor owns the target.
  button.coinTarget = coinTarget;
  const Rect whole{0, 0, rect.width, rect.height};
  // Children are drawn in the order they are made, so this order matters: the ray lies behind and
  // extends 20 units past each side, then come the two faces, the stars, the button and the texts.
  button.SunRayEffectImage = Icon(e, "SunRay", root, {-20, -20, rect.width + 40, rect.height + 40}, WidgetPicture::ray).gameObject().handle();
  engine::Image& off = Box(e, "OffImage", root, whole, kOffColor);
  off.SetSprite(WidgetPicture::buttonFace);
  button.OffImage = off.gameObject().handle();
  engine::Image& on = Box(e, "OnImage", root, whole, Palette::coins);
  on.SetSprite(WidgetPicture::buttonFace);
  button.onImage = on.gameObject().handle();
  // 44 units wide but set 40 in from the corner, so it juts out by 4: on a 180-unit button it runs
  // from 140 to 184.
  button.StarsMapButtons = Icon(e, "Stars", root, {rect.width - 40, rect.height - 40, 44, 44}, kStarsSprite).gameObject().handle();
  // Fully transparent: it only takes the press, and the off or on face beneath gives the look.
  button.adButton = Button(e, "AdButton", root, whole, {0, 0, 0, 0}, "", Call(self, &CoinAdUI::OnButtonPress)).gameObject().handle();
  engine::Animator& clip = root.AddComponent<engine::Animator>();
  clip.SetController(std::string("CoinAdButton"));
  clip.SetEnabled(false);  // until the button is known to be ready
  button.animator = engine::MakeHandle(&clip);
  button.ReadyText = engine::MakeHandle(&Label(e, "ReadyText", root, whole, "timed-coin-ad-button", FontSize::small));
  engine::Text& timer = Label(e, "TimerText", root, whole, "", FontSize::small, Palette::onDark);
  // The timer and the error text lie over the ready text on the same rect, so they start hidden.
  timer.gameObject().SetActive(false);
  button.timerText = engine::MakeHandle(&timer);
  // Offline the error takes the ready text's place, on two lines.
  engine::Object& error =
      Wrapped(Label(e, "TimerErrorText", root, whole, "timed-free-coin-error", FontSize::small, Palette::warning), kCoinAdErrorLetters).gameObject();
  error.SetActive(false);
  button.timerErrorText = error.handle();
  // Switched on only now, when every handle above has been set.
  root.SetActive(true);
  return button;
}

}  // namespace TimedRewardsScreens
