// The campaign map: the buttons' looks, the zone check and its unlock (key, boss index, clouds,
// chest, pan), the dragging, gliding and blockers of the view, and the tiles' button switching.

#include "menu/MenuFixture.h"

#include "menu/campaign_map/CMScroll.h"
#include "menu/campaign_map/CampaignMapBuilder.h"
#include "menu/campaign_map/CampaignMapButton.h"
#include "menu/campaign_map/CampaignMapManager.h"
#include "menu/campaign_map/CampaignMapScroll.h"

#include "engine/input/Input.h"
#include "engine/scene/SceneDump.h"
#include "engine/ui/RectTransform.h"

namespace {

using menutest::MenuTest;
using Compilation = bus::Compilation;

// Builds a test bench for the campaign map: a table of stars answers the broker's requests for a
// level's completion, boss indexes go straight into the save, and the levels whose popup is asked
// for are noted by index. Progress is set up first, then the menu is entered and the map tab
// opened, and the finders fetch the live components from the scene. The stars, the open level and
// the save must agree, since they reach the map by separate ways.
class CampaignMapTest : public MenuTest {
 protected:
  CampaignMapTest() {
    scenes->levelSettings.resize(60);
    scenes->gameData.zoneUnlockCoinReward = 25;
    EventBroker::ReturnLevelCompilation.Subscribe(this, &CampaignMapTest::Stars);
    EventBroker::SetBossLevelToBeat.Subscribe(this, &CampaignMapTest::SetBoss);
    MenuLinks::Get().openLevelPopup = [this](int index) { popups.push_back(index); };
  }
  // The count comes first because operator[] would add an entry for a level that was merely asked
  // about.
  Compilation Stars(int index) { return stars.count(index) ? stars[index] : Compilation::None; }
  void SetBoss(int index) { engine::Storage::Save().SetInt(CampaignMapManager::bossIndexKey, index); }
  // Keeps the stars and both open-level fields in step: Won(8) gives levels 0 to 8 their stars and
  // makes 9 the open level.
  void Won(int upTo, Compilation c = Compilation::StarX3) {
    for (int i = 0; i <= upTo; ++i) stars[i] = c;
    owners.openLevel = upTo + 1;
    scenes->currentOpenLevel = upTo + 1;
  }
  void Boss(int index) { engine::Storage::Save().SetInt(CampaignMapManager::bossIndexKey, index); }
  int SavedBoss() const { return engine::Storage::Save().GetInt(CampaignMapManager::bossIndexKey).valueOr(-1); }

  template <class T>
  T* Find(const char* name) const {
    engine::Object* o = eng->Find(name);
    return o != nullptr ? o->GetComponent<T>() : nullptr;
  }
  CampaignMapManager* manager() const { return Find<CampaignMapManager>("Root"); }
  CMScroll* scroll() const { return Find<CMScroll>("Root"); }
  CampaignMapButton* button(int index) const {
    for (CampaignMapButton* b : eng->FindObjectsOfType<CampaignMapButton>(true))
      if (b->index == index) return b;
    return nullptr;
  }
  // A dash marks a missing label, so it can't be mistaken for an empty text.
  std::string Text(const engine::Handle<engine::Text>& label) const { return label.Get() != nullptr ? label->text() : "-"; }
  // Opens the map tab at once.
  void OpenMap() {
    EventBroker::CallOnOpenTab(Ulvren::Tabs::CampaignMap, nullptr, false);
    eng->StepFrames(2);
  }

  std::map<int, Compilation> stars;
  std::vector<int> popups;
};

TEST_F(CampaignMapTest, Debug) {
  Won(8);
  EnterMenu();
  OpenMap();
  std::cout << engine::DumpScene(*eng) << std::endl;
}

}  // namespace
