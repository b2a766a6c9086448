#pragma once
// The menu scene with the Lucky Bonus service registered, an analytics recorder, eighteen
// missions of known costs and rewards, and helpers that open the panel on a chosen layout and
// play its tiles.

#include "menu/MenuFixture.h"

#include "lucky_bonus/LuckyBonusManager.h"
#include "lucky_bonus/Panel_LuckyBonus.h"
#include "lucky_bonus/Tile.h"

#include "online/AnalyticsEventManager.h"

#include <memory>
#include <string>
#include <vector>

namespace luckytest {

struct Resource {
  bool source = false;
  AnalyticsEventManager::ResourceType type{};
  float amount = 0;
  std::string item;
  bool operator==(const Resource&) const = default;
};

class RecordingAnalytics : public AnalyticsEventManager {
 public:
  void SendDesignEvent(const std::string& c1, const std::string& c2, const std::string& c3, const std::string& c4,
                       const std::string& c5) override {
    design.push_back(DesignEventId(c1, c2, c3, c4, c5));
  }
  void SendResourceEvent(bool source, ResourceType type, float amount, const std::string& item) override {
    resources.push_back({source, type, amount, item});
  }
  std::vector<std::string> design;
  std::vector<Resource> resources;
};

// One layer of tiles side by side, none covering another: three per colour entry.
inline LevelDetails FlatLayout(const std::vector<TileType>& colours) {
  LevelDetails level;
  level.TileTypes = colours;
  for (size_t i = 0; i < colours.size() * 3; ++i) level.TilesDetails.push_back({static_cast<int>(i % 6) * 2 - 5, static_cast<int>(i / 6) * 2, 0, false, 0, {}});
  return level;
}

class LuckyBonusTest : public menutest::MenuTest {
 protected:
  LuckyBonusTest() {
    ServiceLocator::Register(bonusService);
    engine::Storage::Save().SetBool("MiniGameGetOpen", true);
    engine::Storage::Save().SetBool("isWinStreakOpened", true);
    owners.openLevel = 30;
    owners.coins = 100000;
    for (int i = 0; i < 18; ++i) {
      MissionRewardDetails m;
      m.Cost = static_cast<float>(i + 1);
      m.bundleRewards = {{Ulvren::BundleRewardType::Coin, static_cast<float>(10 * (i + 1))}};
      scenes->gameData.LevelRewards.push_back(m);
    }
    engine::Object& a = eng->CreateObject("Analytics");
    eng->DontDestroyOnLoad(a);
    analytics = &a.AddComponent<RecordingAnalytics>();
    EventBroker::AddInfiniteEnergy.Subscribe(this, &LuckyBonusTest::OnInfinite);
    EventBroker::SetSpecialCarButtonState.Subscribe(this, &LuckyBonusTest::OnButtonState);
    EnterMenu();
  }

  void OnInfinite(int minutes) { infiniteMinutes += minutes; }
  void OnButtonState(Ulvren::SpecialCarType car, Ulvren::SpecialCarState state) {
    buttonStates.push_back({car, state});
  }

  // Opens a fresh panel on `layout` and lets the board come in (deck up, tiles placed).
  Panel_LuckyBonus* Open(const LevelDetails& layout, float settle = 2.0f) {
    Panel_LuckyBonus* panel = coordinator->OpenPanel<Panel_LuckyBonus>();
    if (panel == nullptr) return nullptr;
    panel->_levelsDetails = {layout};
    panel->SetupPanel();
    Seconds(settle);
    return panel;
  }
  Panel_LuckyBonus* Current() const {
    const std::vector<Panel*> panels = coordinator->panels();
    return panels.empty() ? nullptr : dynamic_cast<Panel_LuckyBonus*>(panels.back());
  }
  Tile* TileAt(Panel_LuckyBonus* panel, size_t i) const {
    return i < panel->BoardTiles().size() ? panel->BoardTiles()[i].Get() : nullptr;
  }
  // Sends board tile i to the deck as `colour` (a tap whose roll came out that colour).
  void Send(Panel_LuckyBonus* panel, size_t i, TileType colour) {
    Tile* tile = TileAt(panel, i);
    ASSERT_NE(tile, nullptr);
    tile->SetType(colour);
    panel->AddTileToDeck(*tile);
  }
  // Plays a one-colour board (three tiles) to its won state; the claim button shows afterwards.
  void WinBoard(Panel_LuckyBonus* panel) {
    for (size_t i = 0; i < 3; ++i) {
      TileAt(panel, i)->OnPointerClick();
      Seconds(0.05f);
    }
    Seconds(0.5f);
  }
  bool Shown(const std::string& name) const {
    engine::Object* o = eng->Find(name);
    return o != nullptr && o->activeInHierarchy();
  }
  engine::Object* FindIn(Panel_LuckyBonus* panel, const std::string& path) const {
    engine::Transform* t = panel->transform().Find(path);
    return t != nullptr ? &t->gameObject() : nullptr;
  }

  std::shared_ptr<LuckyBonusManager> bonusService = std::make_shared<LuckyBonusManager>();
  LuckyBonusManager& bonus = *bonusService;
  RecordingAnalytics* analytics = nullptr;
  int infiniteMinutes = 0;
  std::vector<std::pair<Ulvren::SpecialCarType, Ulvren::SpecialCarState>> buttonStates;
};

}  // namespace luckytest
