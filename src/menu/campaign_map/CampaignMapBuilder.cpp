#include "menu/campaign_map/CampaignMapBuilder.h"

#include "menu/campaign_map/CampaignMapButton.h"
#include "menu/main_menu/MainMenuManager.h"
#include "menu/scene/MenuWidgets.h"

#include "foundation/events/EventBroker.h"
#include "foundation/navigation/AddPanelToScrollBlockers.h"

#include "level_screen/hooks/AnimationFunctions.h"

#include "engine/animation/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace MenuWidgets;
using engine::Rect;

// ---- the map, in map pixels from its bottom
constexpr float kMapWidth = 1080;
constexpr float kFirstButtonY = 420, kButtonGap = 200;
constexpr float kButtonSize = 150, kBossSize = 200;
// The level buttons wind between the menu's side buttons (a column 180 px wide inside the margin
// at each edge), so that no side button ever covers one, whatever the scroll.
constexpr float kSideColumns = kMargin + 180, kSideGap = 24;
constexpr float kZigzagCentre = kMapWidth / 2, kZigzagStep = 0.75f;
constexpr float kZigzagReach = kZigzagCentre - kSideColumns - kSideGap - kBossSize / 2;
constexpr float kStarSize = 46, kStarGap = 6, kStarsBelow = 18;
constexpr float kNumberSize = 56;
constexpr float kKeySize = 84;
constexpr float kTileHeight = 1900;
constexpr float kComingSoonHeight = 1400;
// The clouds start this far above the boss button they sit on (map units) and cover a zone.
constexpr float kCloudOffsetUnits = 1.2f;
constexpr float kZoneHeight = 15 * kButtonGap;
constexpr Rect kCloudLabel{90, 260, kMapWidth - 180, 120};
constexpr Rect kCloudCoins{90, 140, kMapWidth - 180, 100};
const engine::Color kTileColors[] = {engine::Color::FromHex("#7CC45A"), engine::Color::FromHex("#6DB44F")};
const engine::Color kRoadColor = engine::Color::FromHex("#CDCDD4");
const engine::Color kCloudColor{0.97f, 0.97f, 1.0f, 0.96f};
const engine::Color kComingSoonColor{0.85f, 0.87f, 0.93f, 0.98f};
constexpr float kRoadDot = 26;
constexpr int kRoadDots = 3;
// ---- the chest panel's extra lines
constexpr Rect kChestZoneName{60, 410, 740, 80};
constexpr Rect kChestCoins{60, 330, 740, 80};

float MapHeight(int levels) { return kFirstButtonY + static_cast<float>(std::max(levels, 1)) * kButtonGap + kComingSoonHeight; }

engine::Object& Marker(engine::Engine& e, const std::string& name, engine::Object& parent, float x, float y) {
  return Place(e, name, parent, {x, y, 0, 0});
}

void SetBottomPivot(engine::Object& object, float x, float y, float width, float height) {
  engine::RectTransform& rect = engine::RectTransform::Of(object);
  rect.SetPivot({0.5f, 0});
  rect.SetSize({width, height});
  rect.SetAnchoredPosition({x, y});
}

}  // namespace

engine::Vec2 CampaignMapBuilder::ButtonCentre(int index) {
  const float i = static_cast<float>(index);
  return {kZigzagCentre + kZigzagReach * std::sin(i * kZigzagStep), kFirstButtonY + i * kButtonGap};
}

CampaignMapBuilder::Parts CampaignMapBuilder::Build(engine::Engine& e, engine::Object& view, MainMenuManager& menu, int levels) {
  levels = std::max(levels, 0);
  const float height = MapHeight(levels);
  Parts parts;

  // ---- the content: tiles, a road through the buttons, the buttons, the clouds
  engine::Object& content = Place(e, "MapContent", view, {0, 0, kMapWidth, height});
  engine::RectTransform& contentRect = engine::RectTransform::Of(content);
  contentRect.SetPivot({0, 0});
  contentRect.SetAnchoredPosition({0, 0});
  content.transform().SetAsFirstSibling();  // the tab's own widgets lie over the map

  CampaignMapScroll& tiles = view.AddComponent<CampaignMapScroll>();
  const int tileCount = static_cast<int>(std::ceil(height / kTileHeight));
  std::vector<engine::Object*> tileObjects;
  for (int t = 0; t < tileCount; ++t) {
    engine::Object& tile = Box(e, "Tile" + std::to_string(t), content, {0, t * kTileHeight, kMapWidth, kTileHeight}, kTileColors[t % 2]).gameObject();
    tile.GetComponent<engine::Image>()->SetRaycastTarget(false);
    tileObjects.push_back(&tile);
  }
  tiles.backgrounds.resize(static_cast<size_t>(tileCount));
  tiles.contentRect = content.handle();
  if (!tileObjects.empty()) tiles.sampleImageRect = tileObjects.front()->handle();

  // The road from button to button, as a line of dots.
  for (int i = 0; i + 1 < levels; ++i) {
    const engine::Vec2 a = ButtonCentre(i), b = ButtonCentre(i + 1);
    for (int dot = 1; dot <= kRoadDots; ++dot) {
      const engine::Vec2 p = a + (b - a) * (static_cast<float>(dot) / static_cast<float>(kRoadDots + 1));
      engine::Image& mark = Box(e, "Road", content, {p.x - kRoadDot / 2, p.y - kRoadDot / 2, kRoadDot, kRoadDot}, kRoadColor);
      mark.SetSprite("MapRoadDot");
      mark.SetRaycastTarget(false);
    }
  }

  engine::Handle<MainMenuManager> menuHandle = engine::MakeHandle(&menu);
  for (int i = 0; i < levels; ++i) {
    const bool boss = (i + 1) % CampaignMapManager::zoneLength == 0;
    const float size = boss ? kBossSize : kButtonSize;
    const engine::Vec2 c = ButtonCentre(i);
    engine::Object& holder = Place(e, "MapLevel" + std::to_string(i + 1), content, {c.x - size / 2, c.y - size / 2, size, size});
    // The button's component stays awake on the holder; the tiles switch what is on screen and
    // the button's look hides its body above the boss.
    engine::Object& onScreen = Fill(e, "OnScreen", holder);
    engine::Object& body = Fill(e, "Body", onScreen);
    engine::Image& picture = Box(e, "Button", body, {0, 0, size, size}, engine::Color{1, 1, 1, 1});
    engine::Button& pressable = picture.gameObject().AddComponent<engine::Button>();
    engine::Text& number = Label(e, "Number", picture.gameObject(), {0, 0, size, size}, "", kNumberSize, Palette::onDark);
    CampaignMapButton& button = holder.AddComponent<CampaignMapButton>();
    button.index = i;
    button.bossLevel = boss;
    button.body = body.handle();
    button.btn = engine::MakeHandle(&pressable);
    button.btnIcon = engine::MakeHandle(&picture);
    button.indexNumber = engine::MakeHandle(&number);
    UiAnimation& pulse = picture.gameObject().AddComponent<UiAnimation>();
    pulse.Button = UiAnimation::TypeOfButton::LevelButton;
    pulse.SetEnabled(false);  // the button's look switches it on for the open level
    button.animationComponent = engine::MakeHandle(&pulse);
    number.SetText(std::to_string(i + 1));
    const float starsWidth = 3 * kStarSize + 2 * kStarGap;
    for (int s = 0; s < 3; ++s) {
      // The first star sits at the right, as the text reads.
      const float x = (size + starsWidth) / 2 - (s + 1) * kStarSize - s * kStarGap;
      engine::Image& star = Box(e, "Star" + std::to_string(s + 1), body, {x, -kStarsBelow - kStarSize, kStarSize, kStarSize}, engine::Color{1, 1, 1, 1});
      star.SetRaycastTarget(false);
      button.starImage.push_back(engine::MakeHandle(&star));
    }
    engine::Object& keyPlace = Place(e, "KeyPlace", body, {size / 2, size / 2, 0, 0});
    button.keyPlaceTransform = keyPlace.handle();
    button.keyPlace = (i / CampaignMapManager::zoneLength) % 2 == 0 ? CampaignMapButton::KeyPlace::UpLeft : CampaignMapButton::KeyPlace::UpRight;
    // The key: a halo behind the picture, both played by the key's clips ("Glow" lights it).
    button.keyTemplate = [&e](engine::Object& parent) -> engine::Object* {
      engine::Object& key = Place(e, "Key", parent, {-kKeySize / 2, -kKeySize / 2, kKeySize, kKeySize});
      const float halo = kKeySize * 1.8f;
      engine::Image& glow = Box(e, "Glow", key, {(kKeySize - halo) / 2, (kKeySize - halo) / 2, halo, halo}, engine::Color{1, 1, 1, 0});
      glow.SetSprite("GarageGlow");
      glow.SetRaycastTarget(false);
      engine::Image& picture = Box(e, "Picture", key, {0, 0, kKeySize, kKeySize}, engine::Color{1, 1, 1, 1});
      picture.SetSprite("MapKey");
      picture.SetRaycastTarget(false);
      key.AddComponent<engine::Animator>().SetController(std::string("ZoneKey"));
      return &key;
    };
    engine::Handle<CampaignMapButton> buttonHandle = engine::MakeHandle(&button);
    pressable.onClick().Connect([menuHandle, buttonHandle] {
      EventBroker::CallPlaySound("CLICK-1");
      if (MainMenuManager* m = menuHandle.Get()) m->SaveMapScroll();
      if (CampaignMapButton* b = buttonHandle.Get()) b->SetMissionData();
    });
    const int tile = std::clamp(static_cast<int>(c.y / kTileHeight), 0, std::max(tileCount - 1, 0));
    if (tileCount > 0) tiles.backgrounds[static_cast<size_t>(tile)].buttonOnOff.push_back({onScreen.handle(), {}});
    onScreen.SetActive(false);  // the tiles around the view switch their buttons on
    if (i == 4) parts.button5 = holder.handle();
  }

  // The clouds: the big one over the zone after the boss to beat, the clearing one, and the
  // coming-soon cloud over the map's unfinished end.
  CampaignMapManager& manager = view.AddComponent<CampaignMapManager>();
  const auto cloud = [&](const char* name, float y, float h, engine::Color color, engine::Handle<engine::Text>* text) -> engine::Object& {
    engine::Object& object = Box(e, name, content, {0, y, kMapWidth, h}, color).gameObject();
    SetBottomPivot(object, kMapWidth / 2, y, kMapWidth, h);
    object.AddComponent<ZoneCloudPack>();
    if (text != nullptr) *text = engine::MakeHandle(&Label(e, "Name", object, kCloudLabel, "", FontSize::title, Palette::text));
    return object;
  };
  const float comingSoonY = kFirstButtonY + static_cast<float>(levels) * kButtonGap - kButtonGap / 2;
  engine::Object& comingSoon = cloud("ComingSoonCloud", comingSoonY, height - comingSoonY, kComingSoonColor, nullptr);
  Label(e, "Label", comingSoon, kCloudLabel, "map-coming-soon", FontSize::title, Palette::text);
  engine::Object& massive = cloud("MassiveCloud", kFirstButtonY, kZoneHeight, kCloudColor, &manager.massiveCloudText);
  manager.getKeyToUnlockPaneCoinCount = engine::MakeHandle(&Label(e, "Coins", massive, kCloudCoins, "", FontSize::heading, Palette::text));
  engine::Object& clearing = cloud("CloudAnimation", kFirstButtonY, kZoneHeight, kCloudColor, &manager.animatedCloudText);
  // The clearing cloud fades by its clip, whose end starts the pan to the new zone.
  clearing.AddComponent<engine::CanvasGroup>();
  clearing.AddComponent<AnimationFunctions>();
  engine::Animator& clearingClip = clearing.AddComponent<engine::Animator>();
  clearingClip.SetController(std::string("ZoneCloud"));
  manager.cloudAnimator = engine::MakeHandle(&clearingClip);
  clearing.SetActive(false);
  manager.massiveCloud = massive.handle();
  manager.comingSoonCloud = comingSoon.handle();
  manager.cloudAnimation = clearing.handle();
  manager.massiveCloudOffset = kCloudOffsetUnits;

  // ---- the view: camera target, borders, screen edges
  engine::Object& target = e.CreateObject("CMCameraTarget");
  engine::Canvas* canvas = view.parent() != nullptr ? view.parent()->GetComponent<engine::Canvas>() : nullptr;
  CMScroll& scroll = view.AddComponent<CMScroll>();
  scroll.campaignMapCanvas = engine::MakeHandle(canvas);
  scroll.content = content.handle();
  scroll.cameraTarget = target.handle();
  scroll.tlCameraBorder = Marker(e, "TopLeftBorder", content, 0, height - CMScroll::pixelsPerUnit).handle();
  scroll.trCameraBorder = Marker(e, "TopRightBorder", content, kMapWidth, height - CMScroll::pixelsPerUnit).handle();
  scroll.brCameraBorder = Marker(e, "BottomRightBorder", content, kMapWidth, 0).handle();
  scroll.topOfTheScreenRectTransfom = Marker(e, "TopOfTheScreen", view, kScreenWidth / 2, kScreenHeight).handle();
  scroll.bottomOfTheScreenRectTransfom = Marker(e, "BottomOfTheScreen", view, kScreenWidth / 2, 0).handle();
  scroll.SetUp();
  scroll.SetTargetY(scroll.bottomLimit);
  scroll.PlaceContent();

  manager.cMVCamTransform = target.handle();
  manager.scroll = engine::MakeHandle(&scroll);
  menu.cMVCamTransform = target.handle();

  // ---- the zone chest: the claim button pays, the panel names the zone and its coins
  if (engine::Object* chest = menu.panelChest.Get()) {
    chest->AddComponent<AddPanelToScrollBlockers>();  // the map stays still under the chest
    if (engine::Transform* panel = chest->transform().Find("Panel")) {
      manager.zoneNameText = engine::MakeHandle(&Label(e, "ZoneName", panel->gameObject(), kChestZoneName, "", FontSize::body));
      manager.chestUnlockPanelCoinCount = engine::MakeHandle(&Label(e, "Coins", panel->gameObject(), kChestCoins, "", FontSize::heading));
      if (engine::Transform* claim = panel->Find("Button"))
        if (auto* claimButton = claim->gameObject().GetComponent<engine::Button>()) {
          engine::Handle<CampaignMapManager> managerHandle = engine::MakeHandle(&manager);
          claimButton->onClick().Connect([managerHandle] {
            if (CampaignMapManager* m = managerHandle.Get()) m->ButtonClaim();
          });
        }
    }
  }

  parts.scroll = engine::MakeHandle(&scroll);
  parts.manager = engine::MakeHandle(&manager);
  parts.tiles = engine::MakeHandle(&tiles);
  parts.cameraTarget = target.handle();
  return parts;
}
