#include "menu/scene/MenuScene.h"

#include "level_screen/popups/LevelPopupScreen.h"
#include "level_screen/popups/Popup_LevelData.h"
#include "lucky_bonus/LuckyBonusScreens.h"
#include "menu/MenuLinks.h"
#include "menu/garage/GarageManager.h"
#include "menu/garage/GarageScreen.h"
#include "menu/golden_reserve/GoldenReserveUI.h"
#include "menu/main_menu/MainMenuManager.h"
#include "menu/main_menu/UnlockPanels.h"
#include "menu/shop/Panel_Shop.h"
#include "menu/shop/Panel_SpecialShopItem.h"
#include "menu/shop/ShopScreens.h"
#include "menu/special_offer/SpecialOfferUI.h"
#include "menu/popups/Popup_Settings.h"
#include "menu/popups/Popup_WrenchFlow.h"
#include "menu/popups/RateUs.h"
#include "menu/scene/MenuScreens.h"
#include "menu/scene/QuitPanel.h"
#include "menu/scene/MenuWidgets.h"
#include "menu/tabs/TabHandler.h"
#include "menu/timed_rewards/DailySpin.h"
#include "menu/timed_rewards/TimedRewardsScreens.h"
#include "menu/unlockables/DailySpinUnlockable.h"
#include "menu/unlockables/GarageUnlockable.h"
#include "menu/unlockables/goldenReserveUnlockable.h"
#include "menu/campaign_map/CampaignMapBuilder.h"
#include "menu/tutorial/MenuTutorialBuilder.h"
#include "menu/winstreak/Popup_WinStreak.h"
#include "menu/winstreak/WinStreakScreens.h"

#include "foundation/events/EventBroker.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/navigation/SceneNames.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/scene/GameScenes.h"
#include "online/GameVersionController.h"

#include "engine/ui/RectTransform.h"

namespace {

using namespace MenuWidgets;
using engine::Rect;

// ---- header: coins, hearts, wrenches from the right
// Each pill has its "+" at its left (the hearts' shows only with no heart left).
constexpr float kHeaderY = 1752, kPillHeight = 120, kPillWidth = 220, kPlusSize = 96;
constexpr Rect kCoinPill{812, kHeaderY, kPillWidth, kPillHeight};
constexpr Rect kPlusCoins{716, kHeaderY + 12, kPlusSize, kPlusSize};
constexpr Rect kHeartPill{478, kHeaderY, kPillWidth, kPillHeight};
constexpr Rect kPlusEnergy{382, kHeaderY + 12, kPlusSize, kPlusSize};
constexpr Rect kWrenchPill{144, kHeaderY, kPillWidth, kPillHeight};
constexpr Rect kPlusWrenches{48, kHeaderY + 12, kPlusSize, kPlusSize};
constexpr Rect kPillIcon{122, 15, 90, 90};     // inside a pill, at its right
constexpr Rect kPillCount{8, 0, 114, kPillHeight};  // left of the icon
constexpr const char* kCoinPicture = "Coin";
constexpr const char* kHeartPicture = "Heart";
constexpr const char* kWrenchPicture = "Wrench";
constexpr const char* kFullStarPicture = "StarFull";
constexpr const char* kEmptyStarPicture = "StarEmpty";
constexpr const char* kShopTabPicture = "TabIcon_Shop";
constexpr const char* kMapTabPicture = "TabIcon_Map";
constexpr const char* kGarageTabPicture = "GarageIcon";
const engine::Color kPillColor{0.17f, 0.17f, 0.2f, 0.85f};
constexpr const char* kInfiniteHeartPicture = "InfiniteHeart";  // the blue heart of unlimited hearts
// The tab bar is opaque: the map scrolls under it.
const engine::Color kTabBarColor{0.17f, 0.17f, 0.2f, 1};

// ---- tabs
constexpr Rect kTitleBand{0, 1560, kScreenWidth, 140};
constexpr Rect kPlayButton{290, 640, 500, 160};
// The map's side buttons: a column at the right edge, one at the left.
constexpr Rect kSettingsButton{852, 1400, 180, 120};
constexpr Rect kDailySpinSlot{852, 1250, 180, 120};
constexpr Rect kGoldReserveSlot{852, 1100, 180, 120};
constexpr Rect kGarageIconSlot{kMargin, 1400, 180, 120};
// A side slot's picture above its name, the two apart (inside the slot).
constexpr Rect kSlotPicture{60, 58, 60, 56};
constexpr Rect kSlotLabel{0, 4, kGarageIconSlot.width, 52};
constexpr const char* kGoldReservePicture = "GoldenReservePicture";  // its pile of coins
constexpr Rect kRay{kMargin - 20, 1380, 220, 160};
constexpr Rect kSideOffer{kMargin, 1250, 180, 120};
constexpr Rect kSideOfferIcon{50, 20, 80, 80};
constexpr Rect kWinStreakBadge{kMargin, 800, 180, 120};  // under the coin-ad button
constexpr Rect kRibbon{200, 85, 90, 26};  // on the shop's tab button, at its top right
// ---- shop, golden reserve and special offer
constexpr Rect kSpecialOfferSlot{852, 950, 180, 120};
constexpr Rect kFullBubble{130, 80, 60, 60};  // on the golden reserve's button, at its top right
// ---- timed rewards: the coin-ad button under the side offer
constexpr Rect kCoinAdSlot{kMargin, 950, 180, 120};

// ---- tab bar: shop at the right, the map in the middle, the garage at the left
constexpr Rect kTabBar{0, 0, kScreenWidth, 240};
constexpr float kTabButtonY = 48, kTabButtonWidth = 300;
constexpr float kShopX = 732, kMapX = 390, kGarageX = 48;
constexpr Rect kTabIcon{110, 60, 80, 50};  // inside a tab button
constexpr Rect kTabLabel{0, 0, kTabButtonWidth, 60};
// A locked tab covers its icon's row and says so there, above its name.
constexpr Rect kTabLock{0, kTabLabel.height, kTabButtonWidth, TabState::normalButtonHeight - kTabLabel.height};
constexpr float kTabPadlock = 46, kTabLockGap = 6;
constexpr const char* kTabPadlockSprite = "Lock";
const engine::Color kTabLockColor{0.16f, 0.26f, 0.5f, 1.0f};  // the tab's blue, dimmed
// The drawn hand points up, its finger on the map tab button's lower part, clear of its name.
constexpr Rect kHand{590, 0, 100, 100};
constexpr const char* kHandPicture = "TutorialHand";

// ---- the menu's panels
constexpr engine::Vec2 kOutOfHeartsSize{860, 820};
constexpr Rect kBuyHearts{130, 300, 600, 140};
// The price, the number at the right and its coin at its left, as "۶۰۰ سکه" reads.
constexpr Rect kHeartPrice{475, 450, 255, 90};
constexpr Rect kHeartPriceCoin{395, 460, 70, 70};
constexpr Rect kAdHearts{130, 120, 600, 140};
constexpr engine::Vec2 kRateSize{860, 900};
constexpr float kStarSize = 120, kStarsY = 520, kStarsGap = 24;
constexpr Rect kSubmit{230, 240, 400, 130};
constexpr Rect kRateStorePage{230, 80, 400, 120};
constexpr Rect kRateHint{80, 390, 700, 90};
constexpr engine::Vec2 kSmallPanelSize{860, 600};
constexpr Rect kSmallPanelBody{60, 160, 740, 200};
constexpr Rect kSmallPanelButton{230, 60, 400, 120};
constexpr Rect kUpdateStoreButton{450, 60, 360, 120};
constexpr Rect kUpdateLaterButton{50, 60, 360, 120};

// A placed pivot-at-bottom tab button, so that it grows upwards when selected.
TabHandler::TabButton TabButton(engine::Engine& e, engine::Object& bar, const char* name, float x, const char* label,
                                const char* picture, std::function<void()> onClick) {
  engine::Button& button = Button(e, name, bar, {x, kTabButtonY, kTabButtonWidth, TabState::normalButtonHeight}, Palette::secondary, "",
                                  std::move(onClick));
  engine::Object& object = button.gameObject();
  engine::RectTransform& placement = engine::RectTransform::Of(object);
  placement.SetPivot({0.5f, 0});
  placement.SetAnchoredPosition({x + kTabButtonWidth / 2, kTabButtonY});
  TabHandler::TabButton parts;
  parts.rect = object.handle();
  parts.button = engine::MakeHandle(&button);
  parts.icon = Icon(e, "Icon", object, kTabIcon, picture).gameObject().handle();
  Label(e, "Label", object, kTabLabel, label, FontSize::small, Palette::onDark);
  engine::Object& lock = Box(e, "Lock", object, kTabLock, kTabLockColor).gameObject();  // opaque: the locked tab shows its lock, not its picture through it
  // The padlock, then the word, from the right.
  const float middle = kTabLock.width / 2;
  Icon(e, "Padlock", lock, {middle + kTabLockGap, (kTabLock.height - kTabPadlock) / 2, kTabPadlock, kTabPadlock}, kTabPadlockSprite);
  Label(e, "Label", lock, {0, 0, middle, kTabLock.height}, "menu-locked", FontSize::small, Palette::onDark, engine::TextAlignment::MiddleRight);
  lock.SetActive(false);
  parts.lock = lock.handle();
  return parts;
}

// A tab: its root canvas (closed), the sliding root and a title band.
TabHandler::TabParts TabCanvas(engine::Engine& e, const char* name, const char* title, engine::Color band) {
  engine::Object& canvasObject = RootCanvas(e, name, 1);
  canvasObject.GetComponent<engine::Canvas>()->SetEnabled(false);
  canvasObject.GetComponent<engine::CanvasGroup>()->SetAlpha(0);
  engine::Object& root = Fill(e, "Root", canvasObject);
  root.AddComponent<engine::Image>().SetColor(Palette::panel);
  Box(e, "TitleBand", root, kTitleBand, band);
  Label(e, "Title", root, kTitleBand, title, FontSize::title, Palette::onDark);
  TabHandler::TabParts parts;
  parts.canvas = engine::MakeHandle(canvasObject.GetComponent<engine::Canvas>());
  parts.canvasGroup = engine::MakeHandle(canvasObject.GetComponent<engine::CanvasGroup>());
  parts.root = root.handle();
  return parts;
}

// A hidden panel of the menu: a dim, a frame with a title, a body text and one button that hides it.
engine::Object& SmallPanel(engine::Engine& e, engine::Object& parent, const char* name, const char* title, const char* body,
                           const char* buttonText) {
  engine::Object& root = Fill(e, name, parent);
  engine::ObjectHandle handle = root.handle();
  engine::Object& panel = PopupFrame(e, root, kSmallPanelSize, title, Hide(handle));
  Label(e, "Body", panel, kSmallPanelBody, body, FontSize::body);
  Button(e, "Button", panel, kSmallPanelButton, Palette::primary, buttonText, ClosePopup(root));
  root.SetActive(false);
  return root;
}

// The map's pickup of a feature not yet open: a grey button's face, drawn as its button will be.
engine::Object& Pickup(engine::Engine& e, const std::string& name, engine::Object& parent, engine::Rect rect) {
  engine::Image& face = Box(e, name, parent, rect, Palette::wrenches);
  face.SetSprite(WidgetPicture::buttonFace);
  return face.gameObject();
}

}  // namespace

MenuScene::Parts MenuScene::Build(engine::Engine& e) {
  MenuScreens::Register(e.assets());
  TimedRewardsScreens::Register(e.assets());
  TimedRewardsScreens::InstallLinks();
  if (engine::Object* popups = e.FindWithTag(ClientCoordinator::panelCanvasTag))
    if (auto* canvas = popups->GetComponent<engine::Canvas>()) {
      canvas->SetSortingOrder(popupsOrder);
      popups->AddComponent<ReferenceScaler>();
    }

  engine::Object& managers = e.CreateObject("MainMenu");
  MainMenuManager& menu = managers.AddComponent<MainMenuManager>();
  auto menuHandle = engine::MakeHandle(&menu);
  UnlockPanels::Install(e.assets(), menu);

  // ---- the screen's measuring points
  engine::Object& measures = RootCanvas(e, "ScreenCorners", 0);
  engine::Object& left = Place(e, "LeftCorner", measures, {0, kScreenHeight / 2, 0, 0});
  engine::Object& right = Place(e, "RightCorner", measures, {kScreenWidth, kScreenHeight / 2, 0, 0});
  engine::Object& center = Place(e, "Center", measures, {kScreenWidth / 2, kScreenHeight / 2, 0, 0});
  engine::Object& top = Place(e, "Top", measures, {kScreenWidth / 2, kScreenHeight, 0, 0});

  // ---- tabs
  TabHandler::TabParts map = TabCanvas(e, "Tab_CampaignMap", "menu-map-title", Palette::secondary);
  TabHandler::TabParts garage = TabCanvas(e, "Tab_Garage", "menu-garage-title", Palette::wrenches);
  TabHandler::TabParts shop = TabCanvas(e, "Tab_Shop", "menu-shop-title", Palette::primary);

  // The shop tab's content is the shop.
  engine::Object& shopRoot = *shop.root.Get();
  Panel_Shop* shopPanel = ShopScreens::BuildIntoTab(e, shopRoot);
  MenuLinks::Get().setUpShop = [panel = engine::MakeHandle(shopPanel)] {
    if (Panel_Shop* p = panel.Get()) p->SetUp();
  };
  MenuLinks::Get().openSpecialShopItem = [](const bus::SpriteRef& reward) {
    if (ClientCoordinator* screens = ClientCoordinator::Instance())
      if (Panel_SpecialShopItem* popup = screens->OpenPopup<Panel_SpecialShopItem>()) popup->Setup(reward);
  };


  // The map's side buttons sort on their own, just above the map.
  engine::Object& side = Fill(e, "SideButtons", map.canvas->gameObject());
  auto& sideCanvas = side.AddComponent<engine::Canvas>();
  sideCanvas.SetOverrideSorting(true);
  sideCanvas.SetSortingOrder(Tab_CapmpaignMap::sideClosedOrder);
  sideCanvas.SetEnabled(false);
  auto& settingsOpener = side.AddComponent<SettingsUI>();
  Button(e, "SettingsButton", side, kSettingsButton, Palette::secondary, "menu-settings-title",
         Call(engine::MakeHandle(&settingsOpener), &SettingsUI::OpenSettings), FontSize::small);
  // The daily wheel: its pickup until it unlocks, then its button.
  engine::Object& spinButton = Button(e, "DailySpinButton", side, kDailySpinSlot, Palette::primary, "menu-daily-spin", {}, FontSize::small).gameObject();
  spinButton.SetActive(false);
  engine::Object& spinPickup = Pickup(e, "DailySpinMapIcon", side, kDailySpinSlot);
  Label(e, "Label", spinPickup, {0, 0, kDailySpinSlot.width, kDailySpinSlot.height}, "menu-daily-spin", FontSize::small, Palette::onDark);
  auto& spinUnlock = spinPickup.AddComponent<DailySpinUnlockable>();
  spinUnlock.buttonDialySpin = spinButton.handle();
  spinUnlock.target = spinButton.handle();
  // The golden reserve: its pickup until it unlocks, then its button.
  engine::Object& reserveButton = Button(e, "GoldenReserveButton", side, kGoldReserveSlot, Palette::coins, "", {}).gameObject();
  Icon(e, "Picture", reserveButton, kSlotPicture, kGoldReservePicture).SetRaycastTarget(false);
  Label(e, "Label", reserveButton, kSlotLabel, "menu-golden-reserve", FontSize::small, Palette::text);
  reserveButton.SetActive(false);
  engine::Object& reservePickup = Pickup(e, "GoldReserverIcon", side, kGoldReserveSlot);
  Icon(e, "Picture", reservePickup, kSlotPicture, kGoldReservePicture);
  Label(e, "Label", reservePickup, kSlotLabel, "menu-golden-reserve", FontSize::small, Palette::onDark);
  engine::Object& reserveShine = Icon(e, "GoldReserverRayIcon", side, kGoldReserveSlot, WidgetPicture::ray).gameObject();
  auto& reserveUnlock = reservePickup.AddComponent<goldenReserveUnlockable>();
  reserveUnlock.buttonGoldenReserveIcon = reserveButton.handle();
  reserveUnlock.shine = reserveShine.handle();
  reserveUnlock.target = reserveButton.handle();
  // The golden reserve's button checks itself (it hides below its level) and the special offer's.
  engine::Object& fullBubble = Box(e, "FullBubble", reserveButton, kFullBubble, Palette::warning).gameObject();
  fullBubble.SetActive(false);
  reserveButton.AddComponent<GoldenReserveUI>().fullBubble_GO = fullBubble.handle();
  reserveButton.SetActive(true);
  reserveButton.GetComponent<engine::Button>()->onClick().Connect(
      Call(engine::MakeHandle(reserveButton.GetComponent<GoldenReserveUI>()), &GoldenReserveUI::OpenGoldenReserve_Popup));
  engine::Button& offerButton = Button(e, "SpecialOfferButton", side, kSpecialOfferSlot, Palette::warning, "special-offer", {}, FontSize::small);
  offerButton.onClick().Connect(
      Call(engine::MakeHandle(&offerButton.gameObject().AddComponent<SpecialOfferUI>()), &SpecialOfferUI::OpenSpecialOffer_Popup));
  // The garage: a locked picture with a ray over it.
  engine::Object& garageRay = Icon(e, "GarageRayIcon", side, kRay, WidgetPicture::ray).gameObject();
  engine::Object& garagePickup = Pickup(e, "GarageIcon", side, kGarageIconSlot);
  Icon(e, "Picture", garagePickup, kSlotPicture, kGarageTabPicture);
  Label(e, "Label", garagePickup, kSlotLabel, "menu-garage-locked", FontSize::small, Palette::onDark);
  garagePickup.AddComponent<GarageUnlockable>().ray = garageRay.handle();
  // The Lucky Bonus button, its panel and the menu's link to it.
  LuckyBonusScreens::AddToMenu(e, side);

  engine::Object& garageRoot = *garage.root.Get();
  garageRoot.SetActive(false);
  engine::Object& playButton =
      Button(e, "PlayButton", garageRoot, kPlayButton, Palette::primary, "menu-play", Call(menuHandle, &MainMenuManager::OpenNextLevelPanel)).gameObject();
  playButton.SetActive(false);

  // ---- header
  engine::Object& header = RootCanvas(e, "Header", headerOrder);
  struct Pill {
    engine::Object* object;
    engine::Text* count;
    engine::Object* icon;
  };
  const auto pill = [&](const char* name, Rect rect, const char* picture) {
    engine::Image& face = Box(e, name, header, rect, kPillColor);
    face.SetSprite(WidgetPicture::buttonFace);
    engine::Object& object = face.gameObject();
    engine::Image& iconImage = Box(e, "Icon", object, kPillIcon, engine::Color::white());
    iconImage.SetSprite(picture);
    engine::Object& icon = iconImage.gameObject();
    engine::Text& count = Label(e, "Count", object, kPillCount, "", FontSize::counter, Palette::onDark);
    return Pill{&object, &count, &icon};
  };
  Pill coins = pill("Coins", kCoinPill, kCoinPicture);
  menu.coinText = engine::MakeHandle(coins.count);
  menu.coinImage = coins.icon->handle();
  // More coins are in the shop.
  engine::Object& plusCoins = Button(e, "PlusCoins", header, kPlusCoins, Palette::primary, "menu-plus",
                                     [] { EventBroker::CallOnOpenTab(Ulvren::Tabs::Shop, {}, true); }, FontSize::heading).gameObject();

  Pill hearts = pill("Hearts", kHeartPill, kHeartPicture);
  menu.normalEnergyImage = hearts.icon->handle();
  menu.energyText = engine::MakeHandle(&Label(e, "Energy", *hearts.icon, {0, 0, kPillIcon.width, kPillIcon.height}, "", FontSize::small,
                                               Palette::onDark));
  engine::Object& infinite = Icon(e, "InfiniteEnergy", *hearts.object, kPillIcon, kInfiniteHeartPicture).gameObject();
  Label(e, "Label", infinite, {0, 0, kPillIcon.width, kPillIcon.height}, "menu-infinite", FontSize::small, Palette::onDark);
  infinite.SetActive(false);
  menu.infiniteEnergyImage = infinite.handle();
  menu.energyTimer = engine::MakeHandle(hearts.count);
  hearts.count->SetFontSize(FontSize::small);
  engine::Text& full = Label(e, "Full", *hearts.object, kPillCount, "menu-hearts-full", FontSize::body, Palette::onDark);
  menu.fullTextOBJ = full.gameObject().handle();
  engine::Object& plus = Button(e, "PlusEnergy", header, kPlusEnergy, Palette::primary, "menu-plus",
                                Call(menuHandle, &MainMenuManager::ShowOutOFEnergyPanelBTN), FontSize::heading).gameObject();
  plus.SetActive(false);
  menu.buttonPlusEnergy = plus.handle();

  Pill wrenches = pill("Wrenches", kWrenchPill, kWrenchPicture);
  menu.garageCurrencyText = engine::MakeHandle(wrenches.count);
  auto& wrenchInfo = wrenches.object->AddComponent<WrenchFlowUI>();
  engine::Button& wrenchButton = wrenches.object->AddComponent<engine::Button>();
  wrenchButton.onClick().Connect(Call(engine::MakeHandle(&wrenchInfo), &WrenchFlowUI::OnButtonClick));
  // How wrenches are won.
  engine::Object& plusWrenches = Button(e, "PlusWrenches", header, kPlusWrenches, Palette::primary, "menu-plus",
                                        Call(engine::MakeHandle(&wrenchInfo), &WrenchFlowUI::OnButtonClick), FontSize::heading)
                                     .gameObject();

  menu.dailySpinMapIcon = spinPickup.handle();
  menu.dailySpinButton = spinButton.handle();
  menu.garageIcon = garagePickup.handle();
  menu.garageRayIcon = garageRay.handle();
  menu.goldReserverIcon = reservePickup.handle();
  menu.goldReserverRayIcon = reserveShine.handle();

  // ---- tab bar
  engine::Object& bar = RootCanvas(e, "TabBar", headerOrder);
  Box(e, "Background", bar, kTabBar, kTabBarColor);
  engine::Object& tabsObject = e.CreateObject("TabHandler");
  auto tabsHandle = engine::Handle<TabHandler>();
  // The handler is made after its fields are set: it builds its tabs when it wakes.
  engine::Object* tabsObjectPtr = &tabsObject;
  const auto click = [tabsObjectPtr](int number) {
    engine::ObjectHandle owner = tabsObjectPtr->handle();
    return [owner, number] {
      if (engine::Object* o = owner.Get())
        if (TabHandler* handler = o->GetComponent<TabHandler>()) handler->OnTabClick(number);
    };
  };
  TabHandler::TabButton shopButton = TabButton(e, bar, "ShopButton", kShopX, "menu-tab-shop", kShopTabPicture, click(1));
  TabHandler::TabButton mapButton = TabButton(e, bar, "CampaignMapButton", kMapX, "menu-tab-map", kMapTabPicture, click(2));
  TabHandler::TabButton garageButton = TabButton(e, bar, "GarageButton", kGarageX, "menu-tab-garage", kGarageTabPicture, click(3));
  // The shop's side offer: a button on the map and ribbons on the shop's tab button, shown once
  // a shop tile carries a special item.
  engine::Object& offer = Button(e, "ShopOfferSideButton", side, kSideOffer, Palette::coins, "", click(1)).gameObject();
  menu.shopOfferSideButtonIcon = engine::MakeHandle(&Box(e, "Icon", offer, kSideOfferIcon, Palette::onDark));
  offer.SetActive(false);
  menu.shopOfferSideButton = offer.handle();
  engine::Object& shopRibbon = Box(e, "ShopButtonRibbon", *shopButton.rect.Get(), kRibbon, Palette::warning).gameObject();
  shopRibbon.SetActive(false);
  menu.shopButtonRibbon = shopRibbon.handle();
  engine::Object& coinRibbon = Box(e, "CoinRibbon", *coins.object, {0, 0, kPillWidth, 12}, Palette::warning).gameObject();
  coinRibbon.SetActive(false);
  menu.coinRibbon = coinRibbon.handle();
  engine::Image& handPicture = Icon(e, "CampaignMapButtonHand", bar, kHand, kHandPicture);
  handPicture.SetRaycastTarget(false);  // the map's tab button under it takes the tap
  engine::Object& hand = handPicture.gameObject();
  hand.SetActive(false);

  tabsObject.SetActive(false);
  TabHandler& tabs = tabsObject.AddComponent<TabHandler>();
  tabs.campaignMapParts = map;
  tabs.garageParts = garage;
  tabs.shopParts = shop;
  tabs.campaignMapSideBtnsCanvas = engine::MakeHandle(&sideCanvas);
  tabs.campaignMapButton = mapButton;
  tabs.garageButton = garageButton;
  tabs.shopButton = shopButton;
  tabs.campaignMapButtonHand = hand.handle();
  tabs.playButton = playButton.handle();
  tabs.leftCornerOfScreen = left.handle();
  tabs.rightCornerOfScreen = right.handle();
  tabs.centerOfScreen = center.handle();
  tabs.topOfScreen = top.handle();
  tabsObject.SetActive(true);
  tabsHandle = engine::MakeHandle(&tabs);

  // ---- the garage story, in the garage tab
  GarageScreen::Build(e, {garageRoot.handle(), playButton.handle(), wrenches.icon->handle(), bar.handle(), mapButton.button,
                          plusWrenches.handle(), plusCoins.handle()});

  // ---- the menu's own panels
  engine::Object& panels = RootCanvas(e, "MenuPanels", menuPanelsOrder);
  engine::Object& outOfHearts = Fill(e, "OutOFEnergyPanel", panels);
  engine::Object& heartsPanel = PopupFrame(e, outOfHearts, kOutOfHeartsSize, "menu-out-of-hearts-title", Hide(outOfHearts.handle()));
  menu.energyPriceText = engine::MakeHandle(&Label(e, "EnergyPrice", heartsPanel, kHeartPrice, "", FontSize::counter, Palette::text,
                                                   engine::TextAlignment::MiddleLeft));
  Icon(e, "EnergyPriceCoin", heartsPanel, kHeartPriceCoin, kCoinPicture);
  Button(e, "BuyHearts", heartsPanel, kBuyHearts, Palette::primary, "menu-buy-hearts", Call(menuHandle, &MainMenuManager::BuyHealth));
  engine::Object& adButton = Button(e, "AdEnergyButton", heartsPanel, kAdHearts, Palette::secondary, "menu-watch-ad",
                                    Call<MainMenuManager, const std::string&>(menuHandle, &MainMenuManager::ShowAd, "energy")).gameObject();
  outOfHearts.SetActive(false);
  menu.OutOFEnergyPanel = outOfHearts.handle();
  menu.adEnergyButton = adButton.handle();

  engine::Object& rate = Fill(e, "RateUsPanel", panels);
  auto& rating = rate.AddComponent<RateUs>();
  engine::Object& ratePanel = PopupFrame(e, rate, kRateSize, "menu-rate-title", Hide(rate.handle()));
  rating.emptyStar = kEmptyStarPicture;
  rating.fullStar = kFullStarPicture;
  const float starsWidth = 5 * kStarSize + 4 * kStarsGap;
  for (int star = 1; star <= 5; ++star) {
    // The first star sits at the right.
    const float x = (kRateSize.x + starsWidth) / 2 - star * kStarSize - (star - 1) * kStarsGap;
    engine::Button& button = Button(e, "Star" + std::to_string(star), ratePanel, {x, kStarsY, kStarSize, kStarSize}, Palette::coins, "",
                                    Call(engine::MakeHandle(&rating), &RateUs::SetStar, star));
    engine::Image* face = button.gameObject().GetComponent<engine::Image>();
    face->SetColor(engine::Color::white());
    face->SetSprite(rating.emptyStar);
    rating.stars.push_back(engine::MakeHandle(face));
  }
  engine::Object& hint = Label(e, "YouShouldRate", ratePanel, kRateHint, "menu-rate-hint", FontSize::small, Palette::warning).gameObject();
  hint.SetActive(false);
  rating.youShouldRate = hint.handle();
  Button(e, "Submit", ratePanel, kSubmit, Palette::primary, "menu-submit", Call(engine::MakeHandle(&rating), &RateUs::submit));
  Button(e, "StorePage", ratePanel, kRateStorePage, Palette::secondary, "menu-rate-store", Call(engine::MakeHandle(&rating), &RateUs::FifthStar),
         FontSize::small);
  rate.SetActive(false);
  menu.rateUsPanel = rate.handle();
  rating.tnxPanel = SmallPanel(e, panels, "ThanksPanel", "menu-rate-title", "menu-thanks", "menu-close-text").handle();

  menu.NextLevelPanel = SmallPanel(e, panels, "NextLevelPanel", "menu-next-level-title", "menu-next-level-body", "menu-close-text").handle();
  engine::Object& chest = SmallPanel(e, panels, "PanelChest", "menu-chest-title", "menu-chest-body", "menu-claim");
  menu.panelChest = chest.handle();
  menu.keyAnimationTarget = chest.handle();
  // ---- timed rewards: the daily wheel behind its button and the coin-ad button
  engine::ObjectHandle wheelPanel;
  DailySpin& wheel = TimedRewardsScreens::BuildDailySpin(e, panels, wheelPanel);
  spinUnlock.DialySpinPanel = wheelPanel;
  spinButton.GetComponent<engine::Button>()->onClick().Connect([wheelPanel, spin = engine::MakeHandle(&wheel)] {
    if (engine::Object* p = wheelPanel.Get()) p->SetActive(true);
    if (DailySpin* w = spin.Get()) {
      w->OpenPanel();
      w->UpdateUi();
    }
  });
  TimedRewardsScreens::BuildCoinAdButton(e, side, kCoinAdSlot, coins.icon->handle());

  reserveUnlock.goldenReserveUnlockSpinPanel = ShopScreens::BuildGoldenReserveUnlock(e, panels).handle();

  // ---- the campaign map and the menu tutorial
  const GameSceneManager* flow = GameSceneManager::Instance();
  const int levelCount = flow != nullptr ? static_cast<int>(flow->levelSettings.size()) : 0;
  CampaignMapBuilder::Parts campaignMap = CampaignMapBuilder::Build(e, *map.root.Get(), menu, levelCount);
  MenuTutorialBuilder::Build(e, campaignMap.button5);

  // The back key's quit confirmation.
  QuitPanel::Build(e, Call(menuHandle, &MainMenuManager::QuitGame));

  // The version check's panel: a newer build is in the store.
  engine::Object& update = SmallPanel(e, panels, "UpdatePanel", "menu-update-title", "menu-update-body", "menu-update-button");
  // Its way to the new build: the store's page (at the right, the later button beside it).
  if (engine::Transform* later = update.transform().Find("Panel/Button"))
    engine::RectTransform::Of(later->gameObject()).SetAnchoredPosition(kUpdateLaterButton.center());
  if (engine::Transform* frame = update.transform().Find("Panel"))
    Button(e, "StoreButton", frame->gameObject(), kUpdateStoreButton, Palette::secondary, "menu-update-store",
           Call(menuHandle, &MainMenuManager::OpenStorePage));
  auto& version = managers.AddComponent<GameVersionController>();
  version.updatePanel = update.handle();
  if (engine::Object* closeButton = update.transform().Find("Panel/CloseButton") ? &update.transform().Find("Panel/CloseButton")->gameObject() : nullptr)
    version.updatePanelCloseButton = engine::MakeHandle(closeButton->GetComponent<engine::Button>());

  // ---- the level popup and the win-streak screens: their templates, the badge on the map's
  // side, and the menu's ways to them (a link already installed, as tests do, stays)
  LevelPopupScreen::Register(e.assets());
  WinStreakScreens::Register(e.assets());
  WinStreakScreens::BuildBadge(e, side, kWinStreakBadge);
  MenuLinks& links = MenuLinks::Get();
  if (!links.openLevelPopup)
    links.openLevelPopup = [](int index) {
      ClientCoordinator* screens = ClientCoordinator::Instance();
      const GameSceneManager* scenes = GameSceneManager::Instance();
      // A play button pressed again while its level popup is open or on its way, or while the level
      // it started is loading, opens no second one.
      if (screens == nullptr || (scenes != nullptr && scenes->isLoading())) return;
      for (Popup* open : screens->popups())
        if (dynamic_cast<Popup_LevelData*>(open) != nullptr) return;
      if (Popup_LevelData* popup = screens->OpenPopup<Popup_LevelData>()) {
        // The garage story's onboarding may ask for the popup without its close button, with a
        // hand on its play button, and for an analytics key when it opens.
        const GarageManager* garage = GarageManager::Instance();
        if (garage != nullptr)
          popup->Setup(index, garage->panelLevelDataEvent, garage->showLevelDataClose, garage->showLevelDataHandPointer);
        else
          popup->Setup(index, "", true, false);
      }
    };
  if (!links.openWinStreakIntro)
    links.openWinStreakIntro = [] {
      if (ClientCoordinator* screens = ClientCoordinator::Instance())
        if (Popup_WinStreak* popup = screens->OpenPopup<Popup_WinStreak>()) popup->SetUp();
    };

  return {menuHandle, tabsHandle};
}

void MenuScene::AddToGame() {
  GameScenes::AddContent(SceneNames::sMainMenu, [](engine::Engine& e) { Build(e); });
}
