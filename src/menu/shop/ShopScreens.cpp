/*
 * Builds the object trees of the shop, its tiles, its popups and the golden reserve's unlock
 * panel. A builder adds the screen's component to the root, lays out pictures, texts and buttons
 * from the rectangles below, and stores handles to them in the component's fields, through which
 * prices, counts and icons are filled in later. Register has to put the builders under their keys
 * before the asset service can instantiate them; BuildIntoTab does so itself. The unlock panel has
 * no key and is built straight under its parent.
 */
#include "menu/shop/ShopScreens.h"

#include "menu/golden_reserve/Popup_GoldenReserve.h"
#include "menu/golden_reserve/Popup_GoldenReserveUnlock.h"
#include "menu/scene/MenuWidgets.h"
#include "menu/shop/LargeBundle.h"
#include "menu/shop/MoreOffers.h"
#include "menu/shop/Panel_Shop.h"
#include "menu/shop/Panel_SpecialShopItem.h"
#include "menu/shop/SmallBundle.h"
#include "menu/special_offer/Popup_SpecialOffer.h"
#include "menu/timed_rewards/FreeCoinIn8Hours.h"
#include "menu/timed_rewards/TimedRewardsScreens.h"

#include "foundation/navigation/AddPanelToScrollBlockers.h"
#include "foundation/navigation/ClientCoordinator.h"

#include "engine/scene/Assets.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace ShopScreens {

namespace {

using namespace MenuWidgets;
using engine::Rect;

// ---- Panel_Shop (the 1080 × 1920 screen)
constexpr Rect kShopTitleBand{0, 1560, kScreenWidth, 140};
// Rectangles are x, y, width, height, with y counted upwards from the parent's lower edge. The
// header's parts share one middle line: band 1560 + 70, button 1570 + 60, count 1580 + 50 and coin
// 1590 + 40 come to 1630.
constexpr Rect kShopClose{kMargin, 1570, 120, 120};
// The balance as the header shows it: the coin at the right, the count at its left.
constexpr Rect kShopCoins{720, 1580, 222, 100};
constexpr Rect kShopCoinPicture{952, 1590, 80, 80};
// The list ends at 264 + 1272 = 1536, 24 below the title band. Its width matches the one BuildShop
// gives the scrolled content, so nothing is cut off at the sides.
constexpr Rect kShopViewport{kMargin, 264, Panel_Shop::contentWidth, 1272};
// The loading label and the offline card lie on the same middle height (880 + 80 = 860 + 100 =
// 960), so they would overlap if both were active.
constexpr Rect kShopLoading{kMargin, 880, kScreenWidth - 2 * kMargin, 160};
constexpr Rect kShopOffline{90, 860, 900, 200};
const engine::Color kTileColor = engine::Color::FromHex("#FFFFFF");
const engine::Color kShine{1, 1, 1, 0.35f};

// ---- tiles: a small tile is Panel_Shop::smallTileWidth × smallTileHeight, a large one spans the row
constexpr Rect kSmallIcon{140, 220, 200, 180};
// From the bottom up, the button ends at 124, the coins take 140 to 210 and the icon starts at
// 220. Making one taller means moving those above it.
constexpr Rect kSmallCoins{90, 140, 300, 70};
constexpr Rect kSmallButton{60, 24, 360, 100};
constexpr Rect kSmallFlag{300, 330, 170, 100};
// Measured from the flag's corner, not the tile's: the picture ends at 160 of the flag's 170.
constexpr Rect kFlagPicture{100, 20, 60, 60};
constexpr Rect kFlagCount{10, 20, 90, 60};
constexpr Rect kLargeIcon{700, 150, 240, 240};
constexpr Rect kLargeLabel{24, 390, 320, 70};
constexpr Rect kLargeCoins{360, 300, 300, 80};
constexpr Rect kLargeButton{360, 30, 400, 110};
// A slot's 90 of picture and 80 of space make the gap of 170 from one slot to the next. The counts
// below are 150 wide, so neighbours stay 20 apart.
constexpr float kRewardSlotX = 40, kRewardSlotY = 200, kRewardSlotSize = 90, kRewardSlotGap = 170;
// Measured from the picture's corner: -30 + 150 / 2 = 45 is the middle of a picture 90 wide. With
// the slots at 200 the count reaches down to 152, just above the buy button's top at 140.
constexpr Rect kRewardCount{-30, -48, 150, 44};  // below a reward's picture
constexpr int kRewardSlots = 3;
constexpr Rect kMoreOffersLabel{20, 160, 440, 120};
// Ids run from 0 to 7. Register and IconKeys both loop to this count, so the keys handed to the
// tiles are the ones that have templates.
constexpr int kIconCount = 8;

// ---- Panel_SpecialShopItem
constexpr engine::Vec2 kSpecialItemSize{860, 760};
constexpr Rect kSpecialItemIcon{330, 380, 200, 200};
constexpr Rect kSpecialItemBody{60, 240, 740, 110};
constexpr Rect kSpecialItemButton{230, 70, 400, 130};

// ---- Popup_GoldenReserve
constexpr const char* kReserveSprite = "GoldenReservePicture";  // its pile of coins, here and in its unlock
constexpr engine::Vec2 kReserveSize{900, 1100};
constexpr Rect kReserveFull{330, 780, 240, 110};
// What the reserve holds: the count, and its pile of coins at its left ("۳۰ سکه").
constexpr Rect kReserveNumber{460, 640, 300, 120};
// The pile ends at 440 and the number starts at 460, aligned left, so a longer number grows away
// from the coins.
constexpr Rect kReservePicture{300, 630, 140, 140};
constexpr Rect kReserveBar{80, 520, 740, 60};
constexpr float kMarkY = 440, kMarkWidth = 200, kMarkHeight = 70;
constexpr Rect kReserveGuide{60, 260, 780, 150};
constexpr Rect kReserveBuy{250, 80, 400, 130};
const engine::Color kBarBack{0.8f, 0.78f, 0.72f, 1};

// ---- Popup_GoldenReserveUnlock
constexpr engine::Vec2 kUnlockSize{860, 640};
constexpr Rect kUnlockPicture{350, 300, 160, 160};
// It spans 165 to 295, leaving 5 above the button's top (160) and 5 below the picture (300). A
// third line would need those two moved.
constexpr Rect kUnlockBody{60, 165, 740, 130};  // two lines between the picture and the button
constexpr size_t kUnlockBodyLetters = 30;
constexpr Rect kUnlockButton{230, 40, 400, 120};

// ---- Popup_SpecialOffer
constexpr engine::Vec2 kOfferSize{900, 1000};
constexpr Rect kOfferBody{60, 720, 780, 100};
constexpr Rect kOfferPicture{340, 480, 220, 220};
constexpr const char* kOfferSprite = "RewardIcon_Bundle";  // a chest of what the deal holds
// Each line gets 225 / 3 = 75 of height, between the buy button's top at 210 and the picture at
// 480. The width of 780 is the one Popup_SpecialOffer breaks its lines for.
constexpr Rect kOfferRewards{60, 235, 780, 225};  // three lines
constexpr Rect kOfferBuy{250, 80, 400, 130};

// Sprites by BundleRewardType, and labels by ShopItemLabel.
const std::vector<std::string> kRewardIcons{"", "ShopReward_Joker", "ShopReward_Clown", "ShopReward_Police", "ShopReward_TowTruck",
                                            "ShopReward_InfiniteEnergy", "ShopReward_Coin"};
// The sprite and the text at one position belong to the same label, so the two lists must keep
// equal length and order.
const std::vector<std::string> kLabelSprites{"", "ShopLabel_BestOffer", "ShopLabel_Popular", "ShopLabel_Sale"};
const std::vector<std::string> kLabelTexts{"", "shop-label-best-offer", "shop-label-popular", "shop-label-sale"};

// The key of an icon's template, ShopBundleIcon3 for id 3. BuildIcon turns the same id into a
// sprite name of its own, ShopIcon_3; the two are not interchangeable.
std::string IconKey(int id) { return "ShopBundleIcon" + std::to_string(id); }

std::vector<std::string> IconKeys() {
  std::vector<std::string> keys;
  for (int id = 0; id < kIconCount; ++id) keys.push_back(IconKey(id));
  return keys;
}

// Gives a tile's root its size and its single background image. BuildMoreOffers fetches that image
// again for its button, so this has to run before the button is set up.
engine::Object& Tile(engine::Object& root, engine::Vec2 size, engine::Color color) {
  engine::RectTransform::Of(root).SetSizeDelta(size);
  root.AddComponent<engine::Image>().SetColor(color);
  return root;
}

// A picture with the amount written beside it; answers both.
std::pair<engine::Image*, engine::Text*> Amount(engine::Engine& e, engine::Object& parent, const std::string& name, Rect rect,
                                                float fontSize) {
  // The picture is a square of the rectangle's height at its right end; the text gets the rest
  // less a gap of 8. For kSmallCoins that is a square of 70 at 90 + 300 - 70 = 320 and a text 222
  // wide, from 90 to 312. The rectangle must therefore be wider than its height plus 8.
  engine::Image& picture = Box(e, name, parent, {rect.x + rect.width - rect.height, rect.y, rect.height, rect.height}, Palette::onDark);
  engine::Text& text = Label(e, "Amount", parent, {rect.x, rect.y, rect.width - rect.height - 8, rect.height}, "", fontSize, Palette::text,
                             engine::TextAlignment::MiddleRight);
  text.SetDirection(engine::TextDirection::LeftToRight);
  // The pointers are borrowed from objects that live under `parent`; callers turn them into
  // handles to keep them.
  return {&picture, &text};
}

// Takes its size from the parent, so one template fits both the small tile's 200 × 180 place and
// the large tile's 240 × 240.
void BuildIcon(engine::Object& root, int id) {
  engine::RectTransform::Of(root).StretchToParent();
  root.AddComponent<engine::Image>().SetSprite("ShopIcon_" + std::to_string(id));
}

void BuildRow(engine::Object& root) { engine::RectTransform::Of(root).SetSizeDelta({Panel_Shop::contentWidth, Panel_Shop::smallTileHeight}); }

// Makes a tile without content; SmallBundle::SetUp fills it through the handles stored here. SetUp
// tests the price, flag and reward picture handles before using them, so a field forgotten here
// shows up as a blank part of the tile, not as an error.
void BuildSmallBundle(engine::Object& root) {
  engine::Engine& e = root.engine();
  Tile(root, {Panel_Shop::smallTileWidth, Panel_Shop::smallTileHeight}, kTileColor);
  auto& tile = root.AddComponent<SmallBundle>();
  // The button's callback is made from a handle, which can tell whether the component still lives,
  // where a plain pointer could not.
  auto self = engine::MakeHandle(&tile);
  tile.bundleIconParent = Place(e, "Icon", root, kSmallIcon).handle();
  auto [coins, coinsText] = Amount(e, root, "CoinCount", kSmallCoins, FontSize::counter);
  tile.coinCount = engine::MakeHandle(coins);
  tile.coinCountText = engine::MakeHandle(coinsText);
  engine::Button& buy = Button(e, "BuyButton", root, kSmallButton, Palette::primary, "", Call(self, &SmallBundle::TryPurchase));
  tile.buttonText = engine::MakeHandle(&Label(e, "Price", buy.gameObject(), {0, 0, kSmallButton.width, kSmallButton.height}, "",
                                              FontSize::body, Palette::onDark));
  engine::Object& flag = Box(e, "Label", root, kSmallFlag, Palette::warning).gameObject();
  tile.additionalRewardImage = engine::MakeHandle(&Box(e, "RewardImage", flag, kFlagPicture, Palette::onDark));
  auto [count, countText] = Amount(e, flag, "RewardCounter", kFlagCount, FontSize::small);
  countText->SetColor(Palette::onDark);
  tile.additionalRewardCounter = engine::MakeHandle(count);
  tile.additionalRewardCounterText = engine::MakeHandle(countText);
  // SetUp only ever switches the flag on, for a bundle with an extra reward, so it has to start
  // switched off.
  flag.SetActive(false);
  tile.label = flag.handle();
  // SmallBundle::SetUp uses the reward type's number as the index, so a new BundleRewardType needs
  // its sprite at the matching position.
  tile.rewardIconsSprite = kRewardIcons;
  tile.bundleIcons = IconKeys();
}

// Follows BuildSmallBundle, but spans the row and has a text label and a line of reward slots
// instead of the single flag. The label and the slots start hidden, and the lists for choosing
// their sprites and texts are handed over with them.
void BuildLargeBundle(engine::Object& root) {
  engine::Engine& e = root.engine();
  Tile(root, {Panel_Shop::contentWidth, Panel_Shop::largeTileHeight}, kTileColor);
  auto& tile = root.AddComponent<LargeBundle>();
  auto self = engine::MakeHandle(&tile);
  engine::Object& iconParent = Place(e, "Icon", root, kLargeIcon);
  // The parent's last child is drawn above the icon.
  Box(e, "Shine", iconParent, {kLargeIcon.width * 0.2f, kLargeIcon.height * 0.7f, kLargeIcon.width * 0.25f, kLargeIcon.height * 0.15f}, kShine);
  tile.bundleIconParent = iconParent.handle();
  engine::Image& label = Box(e, "Label", root, kLargeLabel, Palette::warning);
  tile.labelText = engine::MakeHandle(&Label(e, "Text", label.gameObject(), {0, 0, kLargeLabel.width, kLargeLabel.height}, "",
                                             FontSize::small, Palette::onDark));
  label.gameObject().SetActive(false);
  tile.label = engine::MakeHandle(&label);
  tile.labels = kLabelSprites;
  tile.labelTexts = kLabelTexts;
  auto [coins, coinsText] = Amount(e, root, "CoinCount", kLargeCoins, FontSize::counter);
  tile.coinCount = engine::MakeHandle(coins);
  tile.coinCountText = engine::MakeHandle(coinsText);
  // The three lists grow together, so one index finds a slot's picture, its count picture and its
  // count text.
  for (int k = 0; k < kRewardSlots; ++k) {
    // The first slot at the right, next to the coins.
    const float x = kLargeCoins.x + kLargeCoins.width - kRewardSlotSize - k * kRewardSlotGap - kRewardSlotX;
    // The sum above gives 360 + 300 - 90 - 40 = 530 for the first slot, then 360 and 190, moving
    // 170 to the left each time.
    engine::Image& icon = Box(e, "RewardIcon" + std::to_string(k), root, {x, kRewardSlotY, kRewardSlotSize, kRewardSlotSize}, Palette::onDark);
    auto [count, countText] = Amount(e, icon.gameObject(), "Count", kRewardCount, FontSize::small);
    // The count was created inside the picture's object, so hiding the picture hides the count as
    // well.
    icon.gameObject().SetActive(false);
    tile.rewardsIconsImage.push_back(engine::MakeHandle(&icon));
    tile.rewardsCount.push_back(engine::MakeHandle(count));
    tile.rewardsCountText.push_back(engine::MakeHandle(countText));
  }
  engine::Button& buy = Button(e, "BuyButton", root, kLargeButton, Palette::primary, "", Call(self, &LargeBundle::TryPurchase));
  tile.buttonText = engine::MakeHandle(&Label(e, "Price", buy.gameObject(), {0, 0, kLargeButton.width, kLargeButton.height}, "",
                                              FontSize::button, Palette::onDark));
  tile.rewardIconsSprite = kRewardIcons;
  tile.bundleIcons = IconKeys();
}

void BuildMoreOffers(engine::Object& root) {
  engine::Engine& e = root.engine();
  Tile(root, {Panel_Shop::smallTileWidth, Panel_Shop::smallTileHeight}, Palette::secondary);
  auto& more = root.AddComponent<MoreOffers>();
  // The button sits on the tile's root and uses the tile's own background as its graphic, so the
  // whole tile is the button and no inner one is needed.
  engine::Button& button = root.AddComponent<engine::Button>();
  button.SetTargetGraphic(engine::MakeHandle<engine::Graphic>(root.GetComponent<engine::Image>()));
  button.onClick().Connect(Call(engine::MakeHandle(&more), &MoreOffers::OnButtonPress));
  Label(e, "Label", root, kMoreOffersLabel, "shop-more-offers", FontSize::heading, Palette::onDark);
}

// The free-coin tile: a plain tile of the screen, moved between the rows.
// The free-coin tile is the timed rewards' own: coins every 8 hours.
engine::Object& FreeCoinTile(engine::Engine& e, engine::Object& parent) {
  // Only the size matters here: it equals a small tile's, so the free coins can take a small
  // bundle's place in a row.
  return TimedRewardsScreens::BuildFreeCoinTile(e, parent, {0, 0, Panel_Shop::smallTileWidth, Panel_Shop::smallTileHeight}).gameObject();
}

// Everything belonging to the panel's own look goes under "Frame", while the list and the two
// notices are children of the root. BuildIntoTab relies on this split: it hides the frame and
// keeps the rest.
void BuildShop(engine::Object& root) {
  engine::Engine& e = root.engine();
  engine::RectTransform::Of(root).StretchToParent();
  auto& shop = root.AddComponent<Panel_Shop>();
  auto self = engine::MakeHandle(&shop);

  // BuildIntoTab looks this object up by the name "Frame", so a rename here must be made there
  // too.
  engine::Object& frame = Fill(e, "Frame", root);
  frame.AddComponent<engine::Image>().SetColor(Palette::panel);
  Box(e, "TitleBand", frame, kShopTitleBand, Palette::primary);
  Label(e, "Title", frame, kShopTitleBand, "menu-shop-title", FontSize::title, Palette::onDark);
  CloseButton(e, frame, kShopClose, Call(self, &Panel_Shop::Close));
  shop.coinCounter = engine::MakeHandle(
      &Label(e, "Coins", frame, kShopCoins, "", FontSize::counter, Palette::onDark, engine::TextAlignment::MiddleRight));
  Icon(e, "CoinPicture", frame, kShopCoinPicture, "Coin");

  engine::Object& viewport = Place(e, "Viewport", root, kShopViewport);
  viewport.AddComponent<engine::Image>().SetColor({0, 0, 0, 0});
  viewport.AddComponent<engine::RectMask>();
  engine::Object& content = e.CreateObject("Content", &viewport);
  engine::RectTransform& placement = engine::RectTransform::Of(content);
  // Anchors and pivot are at the upper left corner, so when the content gets its height it grows
  // downwards and the first row stays at the viewport's top. The height starts at 0 because no
  // rows exist yet.
  placement.SetAnchors({0, 1}, {0, 1});
  placement.SetPivot({0, 1});
  placement.SetSizeDelta({Panel_Shop::contentWidth, 0});
  placement.SetAnchoredPosition({0, 0});
  auto& scroll = viewport.AddComponent<engine::ScrollRect>();
  scroll.SetContent(engine::MakeHandle(&placement));
  scroll.SetHorizontal(false);
  scroll.SetMovementType(engine::MovementType::Clamped);
  shop.content = content.handle();
  shop.scroll = engine::MakeHandle(&scroll);
  // The free-coin tile is built once, directly in the content, and not registered as a template
  // like the other tiles.
  shop.freeCoinTile = FreeCoinTile(e, content).handle();

  // The loading text starts visible, unlike the offline card below, so a shop that has not been
  // filled yet shows it.
  shop.loadingOBJ = Label(e, "Loading", root, kShopLoading, "shop-loading", FontSize::heading).gameObject().handle();
  engine::Image& offlineCard = Box(e, "Offline", root, kShopOffline, Palette::warning);
  offlineCard.SetSprite(WidgetPicture::popupPanel);
  engine::Object& offline = offlineCard.gameObject();
  Label(e, "Text", offline, {24, 0, kShopOffline.width - 48, kShopOffline.height}, "shop-offline", FontSize::body, Palette::onDark);
  offline.SetActive(false);
  shop.offlineOBJ = offline.handle();
}

void BuildSpecialShopItem(engine::Object& root) {
  engine::Engine& e = root.engine();
  auto& popup = root.AddComponent<Panel_SpecialShopItem>();
  auto self = engine::MakeHandle(&popup);
  engine::Object& panel = PopupFrame(e, root, kSpecialItemSize, "shop-special-item-title", Call(self, &Panel_SpecialShopItem::Close));
  popup.rewardIcon = engine::MakeHandle(&Box(e, "RewardIcon", panel, kSpecialItemIcon, Palette::onDark));
  Label(e, "Body", panel, kSpecialItemBody, "shop-special-item-body", FontSize::body);
  // This button calls the same Close as the frame's close button; the popup opens no shop from
  // here.
  Button(e, "GoToShop", panel, kSpecialItemButton, Palette::primary, "shop-go-to-shop", Call(self, &Panel_SpecialShopItem::Close));
}

// Lays the reserve out with its changeable parts neutral: the full badge and the guides hidden,
// the number and marks without text. The component gets handles to them and has to choose what to
// show.
void BuildGoldenReserve(engine::Object& root) {
  engine::Engine& e = root.engine();
  auto& popup = root.AddComponent<Popup_GoldenReserve>();
  root.AddComponent<AddPanelToScrollBlockers>();
  auto self = engine::MakeHandle(&popup);
  engine::Object& panel = PopupFrame(e, root, kReserveSize, "menu-golden-reserve", Call(self, &Popup_GoldenReserve::Close));
  popup.panelAnimator = engine::MakeHandle(&panel.AddComponent<engine::Animator>());
  engine::Image& fullBadge = Box(e, "FullImage", panel, kReserveFull, Palette::coins);
  fullBadge.SetSprite(WidgetPicture::buttonFace);
  engine::Object& full = fullBadge.gameObject();
  Label(e, "Label", full, {0, 0, kReserveFull.width, kReserveFull.height}, "golden-reserve-full", FontSize::heading);
  full.SetActive(false);
  popup.fullImage_GO = full.handle();
  popup.numberText = engine::MakeHandle(&Label(e, "Number", panel, kReserveNumber, "", FontSize::title, Palette::text,
                                               engine::TextAlignment::MiddleLeft));
  Icon(e, "Picture", panel, kReservePicture, kReserveSprite);

  engine::Object& bar = Box(e, "ProgressBar", panel, kReserveBar, kBarBack).gameObject();
  engine::Object& fill = Fill(e, "Fill", bar);
  fill.AddComponent<engine::Image>().SetColor(Palette::coins);
  // The slider only displays a share, so it is made non-interactive below and has just a fill, no
  // handle to drag.
  auto& slider = bar.AddComponent<engine::Slider>();
  // The bar fills from the right.
  slider.SetDirection(engine::SliderDirection::RightToLeft);
  slider.SetFillRect(engine::MakeHandle(&engine::RectTransform::Of(fill)));
  slider.SetInteractable(false);
  popup.progressBarSlider = engine::MakeHandle(&slider);
  // Marks: the start at the right, the upper limit at the left, the lower limit where it falls.
  const float lowerShare = 60.0f / 90.0f;
  // With the bar from 80 to 820 and a share of 60 / 90, the centres are 820, 80 + 740 / 3 ≈ 326.7
  // and 80. The middle one is measured from the right, like the fill, hence 1 - lowerShare.
  const float markCenters[3] = {kReserveBar.x + kReserveBar.width, kReserveBar.x + kReserveBar.width * (1 - lowerShare), kReserveBar.x};
  for (int i = 0; i < 3; ++i)
    popup.checkPoints_Text[static_cast<size_t>(i)] = engine::MakeHandle(
        &Label(e, "CheckPoint" + std::to_string(i), panel, {markCenters[i] - kMarkWidth / 2, kMarkY, kMarkWidth, kMarkHeight}, "", FontSize::small));

  using State = Popup_GoldenReserve::ReserveState;
  // The three guides lie on the same rectangle, so no more than one may be active at a time. Each
  // is stored with its state so that the component can pick by state instead of by position.
  for (auto [state, key] : {std::pair{State::FULL, "golden-reserve-guide-full"}, std::pair{State::InLimit, "golden-reserve-guide-in-limit"},
                            std::pair{State::NotEnough, "golden-reserve-guide-not-enough"}}) {
    engine::Object& guide = Label(e, std::string("Guide_") + key, panel, kReserveGuide, key, FontSize::body).gameObject();
    guide.SetActive(false);
    popup.guideTexts.push_back({state, guide.handle()});
  }
  popup.buyButton = engine::MakeHandle(&Button(e, "BuyButton", panel, kReserveBuy, Palette::primary, "golden-reserve-buy",
                                               Call(self, &Popup_GoldenReserve::TryPurchase, 0)));
}

// The rewards and the price stay blank here; Popup_SpecialOffer::OnEnable writes them from the
// deal it shows.
void BuildSpecialOffer(engine::Object& root) {
  engine::Engine& e = root.engine();
  auto& popup = root.AddComponent<Popup_SpecialOffer>();
  auto self = engine::MakeHandle(&popup);
  engine::Object& panel = PopupFrame(e, root, kOfferSize, "special-offer", Call(self, &Popup_SpecialOffer::Close));
  Label(e, "Body", panel, kOfferBody, "special-offer-body", FontSize::heading, Palette::warning);
  Icon(e, "Picture", panel, kOfferPicture, kOfferSprite);
  popup.rewardsText = engine::MakeHandle(&Label(e, "Rewards", panel, kOfferRewards, "", FontSize::body));
  // The button is bound to deal 0, the same as the default of the popup's dealIndex. Showing
  // another deal means changing both, or the popup would describe one bundle and sell another.
  engine::Button& buy = Button(e, "BuyButton", panel, kOfferBuy, Palette::primary, "", Call(self, &Popup_SpecialOffer::TryPurchase, 0));
  popup.priceText = engine::MakeHandle(&Label(e, "Price", buy.gameObject(), {0, 0, kOfferBuy.width, kOfferBuy.height}, "", FontSize::button,
                                              Palette::onDark));
}

}  // namespace

// May be called repeatedly: a key that already has a template keeps it, so the first registration
// wins. BuildIntoTab depends on this, as it registers on each call.
void Register(engine::Assets& assets) {
  const auto add = [&assets](const std::string& key, engine::ObjectBuilder builder) {
    if (!assets.HasTemplate(key)) assets.RegisterTemplate(key, std::move(builder));
  };
  add(ClientCoordinator::ScreenKey<Panel_Shop>(), &BuildShop);
  add("SmallBundle", &BuildSmallBundle);
  add("LargeBundle", &BuildLargeBundle);
  add("MoreOffers", &BuildMoreOffers);
  add("SmallShopBundleGroup", &BuildRow);
  // The id is captured by value because the builder runs later, when the loop variable is gone.
  for (int id = 0; id < kIconCount; ++id) add(IconKey(id), [id](engine::Object& root) { BuildIcon(root, id); });
  add(ClientCoordinator::ScreenKey<Panel_SpecialShopItem>(), &BuildSpecialShopItem);
  add(ClientCoordinator::ScreenKey<Popup_GoldenReserve>(), &BuildGoldenReserve);
  add(ClientCoordinator::ScreenKey<Popup_SpecialOffer>(), &BuildSpecialOffer);
}

// Uses the same template as the standalone screen and adapts the result: first the flag, then
// waking, then removing what the tab already provides. Answers null if the template or its
// component cannot be had.
Panel_Shop* BuildIntoTab(engine::Engine& e, engine::Object& tabRoot) {
  Register(e.assets());
  // Built in a holder that wakes once the shop knows it belongs to the tab.
  engine::Object& holder = Fill(e, "ShopHolder", tabRoot);
  // The holder must be asleep before the shop is instantiated in it; otherwise the panel would be
  // enabled before setUpWhenEnabled is cleared.
  holder.SetActive(false);
  engine::Object* object = e.assets().Instantiate(ClientCoordinator::ScreenKey<Panel_Shop>(), &holder);
  // On failure the empty holder stays under the tab, still inactive.
  if (object == nullptr) return nullptr;
  if (Panel_Shop* shop = object->GetComponent<Panel_Shop>()) shop->setUpWhenEnabled = false;
  holder.SetActive(true);
  // The tab has its own background and title, and the header shows the coins.
  if (engine::Transform* frame = object->transform().Find("Frame")) frame->gameObject().SetActive(false);
  Panel_Shop* shop = object->GetComponent<Panel_Shop>();
  // The counter's label lies in the frame just hidden, so the handle is dropped and the shop has
  // no counter of its own to update.
  if (shop != nullptr) shop->coinCounter.Reset();
  return shop;
}

// Returns the root still hidden; whoever built it switches it on to show the panel. The frame's
// close button and the lower button both lead to Close.
engine::Object& BuildGoldenReserveUnlock(engine::Engine& e, engine::Object& parent) {
  engine::Object& root = Fill(e, "GoldenReserveUnlockPanel", parent);
  // Switched off before the popup component is added, so the component does not become active
  // while its contents are still being built.
  root.SetActive(false);
  auto& popup = root.AddComponent<Popup_GoldenReserveUnlock>();
  auto self = engine::MakeHandle(&popup);
  engine::Object& panel = PopupFrame(e, root, kUnlockSize, "menu-golden-reserve", Call(self, &Popup_GoldenReserveUnlock::Close));
  Icon(e, "Picture", panel, kUnlockPicture, kReserveSprite);
  // The text is wrapped at 30 letters to keep it to the two lines its rectangle has room for.
  Wrapped(Label(e, "Body", panel, kUnlockBody, "golden-reserve-unlocked", FontSize::body), kUnlockBodyLetters);
  Button(e, "Button", panel, kUnlockButton, Palette::primary, "menu-close-text", Call(self, &Popup_GoldenReserveUnlock::Close));
  return root;
}

}  // namespace ShopScreens
