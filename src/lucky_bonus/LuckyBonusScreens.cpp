/*
 * Builds the mini game's screen objects in code and wires them to the components that run them.
 * Register files BuildPanel under the panel's screen key; when it runs, it gives one
 * Panel_LuckyBonus its layouts, sprites, templates and handles, and MakeCard adds the reward
 * cards. The panel later calls MakeTile and MakeReward through those templates, once for each tile
 * or won reward it shows. AddToMenu registers the template, sets up the tile library the panel
 * takes its faces from, and adds the menu button whose LuckyBonusUI opens the panel.
 */
#include "lucky_bonus/LuckyBonusScreens.h"

#include "lucky_bonus/ChangeScale.h"
#include "lucky_bonus/AutoChangeScale.h"
#include "lucky_bonus/AutoRotate.h"
#include "lucky_bonus/LevelDetails.h"
#include "lucky_bonus/LuckyBonusUI.h"
#include "lucky_bonus/MissionRewardCard.h"
#include "lucky_bonus/Panel_LuckyBonus.h"
#include "lucky_bonus/Tile.h"
#include "lucky_bonus/TileLibrary.h"

#include "menu/MenuLinks.h"
#include "menu/scene/MenuWidgets.h"

#include "foundation/navigation/ClientCoordinator.h"

#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace LuckyBonusScreens {

namespace {

using namespace MenuWidgets;
using engine::Rect;
using engine::Vec3;

// ---- the panel
const engine::Color kBackground = engine::Color::FromHex("#304D78");
const engine::Color kBand = engine::Color::FromHex("#23395A");
constexpr Rect kTitle{180, 1750, 720, 110};
constexpr Rect kClose{kMargin, 1752, 120, 120};
constexpr Rect kTimer{180, 1660, 720, 80};
// The reward strip: cards 180 apart, the current mission's card at the viewport's centre.
constexpr Rect kStripViewport{kMargin, 1420, 984, 220};
// Card i has its left edge at 984 / 2 + i * 180 - 65, so card 0 starts at 427 and card 1 at 607.
// Moving the strip by whole steps of this spacing brings another card to the centre.
constexpr float kCardSpacing = 180;
constexpr engine::Vec2 kCardSize{130, 150};
constexpr Rect kCardIcon{25, 55, 80, 80};
constexpr Rect kCardText{0, 5, 130, 50};
constexpr Rect kCardTick{85, 105, 40, 40};
// Shares the tick's corner: SetRewardsState locks the cards after the current mission and ticks
// those before it, so a card does not need both at once.
constexpr Rect kCardLock{85, 105, 40, 40};
constexpr Rect kChestView{-85, -150, 300, 140};  // below its card when shown
// Six slots of 50 fill the view's width of 300 exactly.
constexpr float kChestSlotWidth = 50;
// The stake.
constexpr Rect kWinnings{560, 1300, 440, 90};
constexpr Rect kGainButton{80, 1285, 420, 120};
// The board: one layout grid unit in pixels, the tile's size and its grey tint.
constexpr engine::Vec2 kBoardCentre{540, 960};
// Tiles one grid unit apart overlap by 48 pixels (118 - 70); two units apart they leave a gap of
// 22.
constexpr float kGridUnit = 70, kTileSize = 118;
const engine::Color kTileGrey{0.55f, 0.55f, 0.62f, 1};
// The deck (its "up" place) and the START button (its "down" place, below the screen).
constexpr Rect kTryYourLuck{140, 600, 800, 80};
constexpr Rect kDeck{40, 395, 1000, 150};
// The panel takes its limit from the number of places: a board is lost when places - 1 tiles, here
// 7, are still in the deck after the wait for a match.
constexpr int kDeckPlaces = 8;
// Place centres run from 500 - 3.5 * 122 = 73 to 927 in the deck's 1000 pixels, so the outer
// tiles, 59 to each side of their centre, stay 14 pixels inside its edges.
constexpr float kPlaceSpacing = 122;
// StartMiniGame reads the places of this button and of the deck as the two ends of their slides,
// so this rectangle also sets where the deck goes when it is down.
constexpr Rect kStartButton{290, -260, 500, 150};
constexpr Rect kStartLabel{250, 0, 250, 150};
constexpr Rect kStartCost{40, 0, 210, 150};
constexpr Rect kClaimButton{290, 230, 500, 140};
constexpr Rect kRewardPlace{540, 960, 0, 0};
constexpr Rect kRewardShown{-120, -120, 240, 240};  // the won reward, around its place
constexpr Rect kLoseBanner{1300, 860, 900, 220};     // waits off screen at the right

// ---- the menu's button, on the map's side buttons at the left
constexpr Rect kMenuButton{kMargin, 1100, 180, 120};
constexpr Rect kMenuButtonLabel{0, 50, 180, 70};
constexpr Rect kMenuButtonTimer{0, 0, 180, 55};

// Builds one board tile centred on the parent's origin, with its clear effect hidden. The face and
// the pulse are made before the Tile component because it takes handles to both; the button on the
// same object passes a tap to Tile::OnPointerClick.
Tile& MakeTile(engine::Object& parent) {
  engine::Engine& e = parent.engine();
  engine::Image& face = Box(e, "Tile", parent, {-kTileSize / 2, -kTileSize / 2, kTileSize, kTileSize}, Palette::onDark);
  engine::Object& object = face.gameObject();
  face.SetPreserveAspect(true);
  engine::Object& effect = Box(e, "ClearEffect", object, {-10, -10, kTileSize + 20, kTileSize + 20}, {1, 0.9f, 0.4f, 0.5f}).gameObject();
  effect.AddComponent<AutoChangeScale>()._curveX = ChangeScale::DefaultCurve();
  effect.GetComponent<AutoChangeScale>()->_curveY = ChangeScale::DefaultCurve();
  effect.SetActive(false);
  auto& pulse = object.AddComponent<ChangeScale>();
  pulse._curveX = ChangeScale::DefaultCurve();
  pulse._curveY = ChangeScale::DefaultCurve();
  Tile& tile = object.AddComponent<Tile>();
  tile._renderer = engine::MakeHandle(&face);
  tile._grayColor = kTileGrey;
  tile._destroyEffect = effect.handle();
  tile._changeScale = engine::MakeHandle(&pulse);
  engine::Button& button = object.AddComponent<engine::Button>();
  button.SetTargetGraphic(engine::MakeHandle<engine::Graphic>(&face));
  const engine::Handle<Tile> self = engine::MakeHandle(&tile);
  button.onClick().Connect(Call(self, &Tile::OnPointerClick));
  return tile;
}

// A won reward as shown: a shine, its "X{0}" text (child 1) and its picture (the last child).
engine::Object& MakeReward(engine::Object& parent, bool chest) {
  engine::Engine& e = parent.engine();
  engine::Object& root = Place(e, chest ? "ChestReward" : "CoinReward", parent, {0, 0, kRewardShown.width, kRewardShown.height});
  engine::Object& shine = Box(e, "Shine", root, {-40, -40, kRewardShown.width + 80, kRewardShown.height + 80}, {1, 0.85f, 0.3f, 0.35f}).gameObject();
  shine.AddComponent<AutoRotate>()._speed = {0, 0, 40};
  // Made second because ShowReward writes the amount into child 1; the picture is made last
  // because the claim's animations hide the children before the last one.
  Label(e, "Amount", root, {0, -90, kRewardShown.width, 80}, "", FontSize::counter, Palette::onDark);
  engine::Image& picture = Icon(e, "Picture", root, {40, 40, 160, 160}, chest ? "LuckyBonusChestIcon" : "LuckyBonusCoinIcon");
  picture.SetSprite(chest ? "LuckyBonusChestIcon" : "LuckyBonusCoinIcon");
  // Starts at a fifth of its size; ChangeRewardCloneScale grows it to full size.
  root.transform().SetLocalScale({0.2f, 0.2f, 0.2f});
  return root;
}

// Builds the card of one mission. The coin and chest icons share a rectangle, and SetInfo shows
// the one that fits the mission; the texts stay empty until then.
MissionRewardCard& MakeCard(engine::Object& strip, int index) {
  engine::Engine& e = strip.engine();
  const float x = kStripViewport.width / 2 + static_cast<float>(index) * kCardSpacing - kCardSize.x / 2;
  engine::Image& back = Box(e, "Card " + std::to_string(index + 1), strip, {x, (kStripViewport.height - kCardSize.y) / 2, kCardSize.x, kCardSize.y},
                            Palette::panel);
  engine::Object& object = back.gameObject();
  auto& card = object.AddComponent<MissionRewardCard>();
  card._coinIcon = Icon(e, "CoinIcon", object, kCardIcon, "LuckyBonusCoinIcon").gameObject().handle();
  card._coinIcon->GetComponent<engine::Image>()->SetSprite("LuckyBonusCoinIcon");
  card._chestIcon = Icon(e, "ChestIcon", object, kCardIcon, "LuckyBonusChestIcon").gameObject().handle();
  card._chestIcon->GetComponent<engine::Image>()->SetSprite("LuckyBonusChestIcon");
  // An empty object at the icon's place, whose position is where a claimed reward flies to.
  card._rewardIconTr = Place(e, "RewardIcon", object, kCardIcon).handle();
  card._rewardText = engine::MakeHandle(&Label(e, "RewardText", object, kCardText, "", FontSize::small));
  card._tikIcon = Box(e, "Tick", object, kCardTick, Palette::primary).gameObject().handle();
  card._lockIcon = Icon(e, "Lock", object, kCardLock, "Lock").gameObject().handle();
  auto& pulse = card._tikIcon->AddComponent<ChangeScale>();
  pulse._curveX = ChangeScale::DefaultCurve();
  pulse._curveY = ChangeScale::DefaultCurve();
  card._changeScale = engine::MakeHandle(&pulse);
  // The chest's contents, one slot per kind of reward, right to left.
  engine::Object& view = Box(e, "ChestDetails", object, kChestView, kBand).gameObject();
  // In the order of MissionRewardCard::Slot, since the loop uses one index for the sprite and for
  // the slot that SlotOf returns.
  static constexpr const char* kSlotSprites[MissionRewardCard::slotCount] = {"LuckyBonusCoinIcon", "JokerCarIcon", "ClownCarIcon",
                                                                             "PoliceCarIcon", "TowTruckCarIcon", "LuckyBonusHeartIcon"};
  for (int slot = 0; slot < MissionRewardCard::slotCount; ++slot) {
    const float sx = kChestView.width - (static_cast<float>(slot) + 1) * kChestSlotWidth;
    engine::Object& holder = Place(e, "Slot " + std::to_string(slot), view, {sx, 0, kChestSlotWidth, kChestView.height});
    Box(e, "Icon", holder, {5, 60, 40, 40}, Palette::onDark).SetSprite(kSlotSprites[slot]);
    ChestDetails details;
    // The holder is the object shown or hidden, so the slot's icon and text go together.
    details._ChestRewardObjects = holder.handle();
    details._ChestRewardTexts = engine::MakeHandle(&Label(e, "Text", holder, {0, 10, kChestSlotWidth, 40}, "", 26, Palette::onDark));
    card.chestDetails.push_back(details);
  }
  view.SetActive(false);
  card._chestDetails = view.handle();
  engine::Button& toggle = object.AddComponent<engine::Button>();
  toggle.SetTargetGraphic(engine::MakeHandle<engine::Graphic>(&back));
  toggle.onClick().Connect(Call(engine::MakeHandle(&card), &MissionRewardCard::ShowChestDetails));
  return card;
}

// Fills a new panel's root object. SetupPanel relies on the handles, templates and layouts stored
// here, and sets what depends on the current mission itself.
void BuildPanel(engine::Object& root) {
  engine::Engine& e = root.engine();
  engine::RectTransform::Of(root).StretchToParent();
  root.AddComponent<engine::Image>().SetColor(kBackground);
  auto& panel = root.AddComponent<Panel_LuckyBonus>();
  const engine::Handle<Panel_LuckyBonus> self = engine::MakeHandle(&panel);

  const LevelDetails::LoadResult layouts = LevelDetails::Load();
  panel._levelsDetails = layouts.levels;
  // Entry 0 of the face table, for colour value 0; Setup appends the drawn library faces after it,
  // so that an entry's index equals its colour's value.
  panel._tileSprites = {"LuckyTile_Hidden"};
  panel._unknownTileSprite = "LuckyTile_Unknown";
  panel._tileDisH = kGridUnit;
  panel._tileDisV = kGridUnit;
  // Tiles appear one grid unit above their place; InitialPlacing receives the place itself.
  panel._initialDis = {0, kGridUnit, 0};
  panel._tileTemplate = &MakeTile;
  panel._coinTemplate = [](engine::Object& parent) -> engine::Object& { return MakeReward(parent, false); };
  panel._chestTemplate = [](engine::Object& parent) -> engine::Object& { return MakeReward(parent, true); };

  Box(e, "TopBand", root, {0, 1640, kScreenWidth, 280}, kBand);
  Label(e, "Title", root, kTitle, "luckybonus-title", FontSize::title, Palette::onDark);
  CloseButton(e, root, kClose, [self] {
    if (Panel_LuckyBonus* p = self.Get()) {
      p->PlaySound_Click();
      p->Close();
    }
  });
  panel.luckyBonusTimerText = engine::MakeHandle(&Label(e, "Timer", root, kTimer, "", FontSize::body, Palette::coins));

  // The reward strip.
  engine::Object& viewport = Place(e, "RewardStrip", root, kStripViewport);
  viewport.AddComponent<engine::RectMask>();
  engine::Object& strip = Place(e, "Rewards", viewport, {0, 0, kStripViewport.width, kStripViewport.height});
  panel._rewardGroupTr = strip.handle();
  // Index i of the list is mission i; the panel relies on this when it fills, locks and ticks the
  // cards.
  for (int i = 0; i < Panel_LuckyBonus::missionCount; ++i) panel._missionRewardCards.push_back(engine::MakeHandle(&MakeCard(strip, i)));

  // The stake.
  panel._winningsText = engine::MakeHandle(&Label(e, "Winnings", root, kWinnings, "", FontSize::heading, Palette::onDark));
  Button(e, "GainButton", root, kGainButton, Palette::secondary, "luckybonus-gain", [self] {
    if (Panel_LuckyBonus* p = self.Get()) {
      p->PlaySound_Click();
      p->ChangeWinningGain();
    }
  });

  // The board, the deck and the buttons below it.
  panel._pivot = Place(e, "Board", root, {kBoardCentre.x, kBoardCentre.y, 0, 0}).handle();
  panel._tryYourLuckText = Label(e, "TryYourLuck", root, kTryYourLuck, "luckybonus-try-your-luck", FontSize::heading, Palette::coins).gameObject().handle();
  engine::Object& deck = Box(e, "Deck", root, kDeck, kBand).gameObject();
  panel._deckTR = deck.handle();
  for (int i = 0; i < kDeckPlaces; ++i) {
    const float cx = kDeck.width / 2 + (static_cast<float>(i) - (kDeckPlaces - 1) / 2.0f) * kPlaceSpacing;
    Box(e, "Slot " + std::to_string(i), deck, {cx - kTileSize / 2, (kDeck.height - kTileSize) / 2, kTileSize, kTileSize}, {1, 1, 1, 0.12f});
    // A zero-size target at the middle of the drawn slot. Its index in the list is a tile's
    // position index in the deck.
    panel._tilePlaces.push_back(Place(e, "Place " + std::to_string(i), deck, {cx, kDeck.height / 2, 0, 0}).handle());
  }
  engine::Button& start = Button(e, "StartButton", root, kStartButton, Palette::primary, "", Call(self, &Panel_LuckyBonus::StartLevel));
  Label(e, "Label", start.gameObject(), kStartLabel, "luckybonus-start", FontSize::button, Palette::onDark);
  panel._costText = engine::MakeHandle(&Label(e, "Cost", start.gameObject(), kStartCost, "", FontSize::counter, Palette::coins));
  panel._startBut = engine::MakeHandle(&start);
  engine::Object& claim = Button(e, "ClaimButton", root, kClaimButton, Palette::primary, "menu-claim", Call(self, &Panel_LuckyBonus::TakingReward)).gameObject();
  claim.SetActive(false);
  panel._claimButTr = claim.handle();
  panel._rewardPosTr = Place(e, "RewardPlace", root, kRewardPlace).handle();
  engine::Object& lose = Box(e, "LoseBanner", root, kLoseBanner, Palette::warning).gameObject();
  Label(e, "Text", lose, {0, 0, kLoseBanner.width, kLoseBanner.height}, "luckybonus-lose", FontSize::title, Palette::onDark);
  lose.SetActive(false);
  panel._losePanelTr = lose.handle();
}

}  // namespace

// The key check lets this be called again for the same asset service, as AddToMenu may do, without
// registering a second time.
void Register(engine::Assets& assets) {
  const std::string key = ClientCoordinator::ScreenKey<Panel_LuckyBonus>();
  if (!assets.HasTemplate(key)) assets.RegisterTemplate(key, &BuildPanel);
}

// The library must exist before a panel is set up, because Setup takes its faces from
// TileLibrary::Instance().
void AddToMenu(engine::Engine& e, engine::Object& parent) {
  Register(e.assets());
  engine::Object& libraryObject = e.CreateObject("TileLibrary");
  TileLibrary& library = libraryObject.AddComponent<TileLibrary>();
  TileLibraryData::Load(library.tileLibraryData);
  library.SetupData();

  // No click handler yet: the opener it calls lives on this button's object and is added below.
  engine::Button& button = Button(e, "LuckyBonusButton", parent, kMenuButton, Palette::coins, "", {});
  engine::Object& object = button.gameObject();
  Label(e, "Label", object, kMenuButtonLabel, "luckybonus-menu-button", FontSize::small, Palette::text);
  auto& opener = object.AddComponent<LuckyBonusUI>();
  opener.timerText = engine::MakeHandle(&Label(e, "Timer", object, kMenuButtonTimer, "", 30, Palette::text));
  button.onClick().Connect(Call(engine::MakeHandle(&opener), &LuckyBonusUI::OpenLuckyBonus_Panel));

  // A link installed already (a test's stand-in) stays.
  if (!MenuLinks::Get().openLuckyBonus) MenuLinks::Get().openLuckyBonus = [] { LuckyBonusUI::OpenPanel(); };
}

}  // namespace LuckyBonusScreens
