// The campaign map: the buttons' looks, the zone check and its unlock (key, boss index, clouds,
// chest, pan), the dragging, gliding and blockers of the view, and the tiles' button switching.

#include "menu/MenuFixture.h"

#include "menu/campaign_map/CMScroll.h"
#include "menu/campaign_map/CampaignMapBuilder.h"
#include "menu/campaign_map/CampaignMapButton.h"
#include "menu/campaign_map/CampaignMapManager.h"
#include "menu/campaign_map/CampaignMapScroll.h"

#include "engine/animation/Animator.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/scene/SceneDump.h"
#include "engine/ui/RectTransform.h"

#include "foundation/common/DebuggingFunctions.h"

namespace {

using menutest::MenuTest;
using Compilation = bus::Compilation;

class CampaignMapTest : public MenuTest {
 protected:
  CampaignMapTest() {
    scenes->levelSettings.resize(60);
    scenes->gameData.zoneUnlockCoinReward = 25;
    EventBroker::ReturnLevelCompilation.Subscribe(this, &CampaignMapTest::Stars);
    EventBroker::SetBossLevelToBeat.Subscribe(this, &CampaignMapTest::SetBoss);
    MenuLinks::Get().openLevelPopup = [this](int index) { popups.push_back(index); };
  }
  Compilation Stars(int index) { return stars.count(index) ? stars[index] : Compilation::None; }
  void SetBoss(int index) { engine::Storage::Save().SetInt(CampaignMapManager::bossIndexKey, index); }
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
  std::string Text(const engine::Handle<engine::Text>& label) const { return label.Get() != nullptr ? label->text() : "-"; }
  // Opens the map tab at once.
  void OpenMap() {
    EventBroker::CallOnOpenTab(Ulvren::Tabs::CampaignMap, nullptr, false);
    eng->StepFrames(2);
  }

  std::map<int, Compilation> stars;
  std::vector<int> popups;
};

// ---------------------------------------------------------------- buttons

TEST_F(CampaignMapTest, ButtonsShowLockedOpenWonWithStarsAndTheBossAndHideAboveTheBoss) {
  Boss(29);
  Won(28, Compilation::StarX2);
  stars[3] = Compilation::StarX1;
  stars[14] = Compilation::StarX3;
  EnterMenu();
  OpenMap();
  struct Case {
    int index;
    bool shown, interactable, pulsing;
    const char* picture;
    int filled;
    const char* star;
  } cases[] = {
      {3, true, true, false, "MapLevelOpen", 1, "StarFull"},    // won with one star
      {14, true, true, false, "MapBossOpen", 3, "SkullFull"},   // a won boss shows skulls
      {20, true, true, false, "MapLevelOpen", 2, "StarFull"},
      {29, true, true, true, "MapBossOpen", 0, "SkullFull"},    // the open level: the boss, all skulls empty
      {30, false, false, false, "", 0, ""},                     // above the boss: hidden
      {44, false, false, false, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    CampaignMapButton* b = button(c.index);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->body->activeSelf(), c.shown);
    if (!c.shown) continue;
    EXPECT_EQ(b->btn->interactable(), c.interactable);
    EXPECT_EQ(b->pulsing(), c.pulsing);
    EXPECT_EQ(b->btnIcon->sprite(), c.picture);
    int filled = 0;
    for (const auto& star : b->starImage) filled += star->sprite() == c.star ? 1 : 0;
    EXPECT_EQ(filled, c.filled);
    EXPECT_EQ(b->indexNumber->text(), std::to_string(c.index + 1));
  }
  // A later level is closed.
  Boss(44);
  EventBroker::CallCheckCampaignButtons();
  CampaignMapButton* later = button(35);
  EXPECT_TRUE(later->body->activeSelf());
  EXPECT_FALSE(later->btn->interactable());
  EXPECT_EQ(later->btnIcon->sprite(), "MapLevelClosed");
  EXPECT_EQ(button(44)->btnIcon->sprite(), "MapBossClosed");
}

// The open level's button pulses (squeezed a second in, grown after two), a cycle of 4 s that
// ends at its own size; a won level's button keeps still, and the pulse stops once the level is won.
TEST_F(CampaignMapTest, TheOpenLevelsButtonPulsesInCyclesThatEndAtItsSize) {
  Won(4, Compilation::StarX1);
  EnterMenu();
  OpenMap();
  const auto scale = [this](int index) { return button(index)->btn->gameObject().transform().localScale(); };
  ASSERT_TRUE(button(5)->pulsing());
  Seconds(1.5f);
  EXPECT_LT(scale(5).y, 1.0f);
  EXPECT_EQ(scale(4).y, 1.0f) << "a won level's button keeps still";
  Seconds(2.0f);
  EXPECT_GT(scale(5).x, 1.0f);
  Seconds(5.0f);  // two cycles over, half a second into the wait of the third
  EXPECT_NEAR(scale(5).x, 1.0f, 1e-3f);
  EXPECT_NEAR(scale(5).y, 1.0f, 1e-3f);

  Won(5, Compilation::StarX1);
  EventBroker::CallCheckCampaignButtons();
  EXPECT_FALSE(button(5)->pulsing());
  Seconds(2.0f);
  EXPECT_EQ(scale(5).y, 1.0f) << "a stopped pulse leaves the button still";
  EXPECT_TRUE(button(6)->pulsing());
}

TEST_F(CampaignMapTest, ASavedBossIndexOffTheZonesIsMovedUpToTheNextBoss) {
  for (const auto& [saved, boss] : std::vector<std::pair<int, int>>{
           {20, 29}, {29, 29}, {14, 14}, {0, 14}, {15, 29}, {28, 29}, {494, 494}, {495, 509}, {509, 509}})
    EXPECT_EQ(CampaignMapManager::NormalisedBoss(saved), boss) << saved;
  // The buttons follow the normalised boss.
  Boss(20);
  Won(20);
  EnterMenu();
  EXPECT_TRUE(button(29)->body->activeSelf());
  EXPECT_FALSE(button(30)->body->activeSelf());
}

TEST_F(CampaignMapTest, ZoneNamesAreTheThirtyFourZonesOneWithAZeroWidthNonJoiner) {
  int named = 0;
  for (int boss = 14; boss <= 509; boss += 15) named += CampaignMapManager::ZoneName(boss) ? 1 : 0;
  EXPECT_EQ(named, 34);
  EXPECT_FALSE(CampaignMapManager::ZoneName(15));
  EXPECT_EQ(*CampaignMapManager::ZoneName(449), "کوه\u200cهای آلپ");
  EXPECT_EQ(*CampaignMapManager::ZoneName(14), "توپخونه");
  EXPECT_EQ(*CampaignMapManager::ZoneName(509), "دشت لوت");
}

TEST_F(CampaignMapTest, TappingAButtonSavesTheMapHeightAndAsksForItsLevel) {
  Won(5);
  EnterMenu();
  OpenMap();
  engine::Transform* press = button(6)->gameObject().transform().Find("OnScreen/Body/Button");
  ASSERT_NE(press, nullptr);
  ASSERT_TRUE(press->gameObject().GetComponent<engine::Button>()->Click());
  EXPECT_EQ(owners.Count("level 6"), 1);
  eng->StepFrames(2);
  EXPECT_EQ(popups, std::vector<int>{6});
  EXPECT_TRUE(engine::Storage::Save().HasKey(CMScroll::cameraTargetKey));
  // A closed level's button does not press.
  engine::Transform* closed = button(9)->gameObject().transform().Find("OnScreen/Body/Button");
  EXPECT_FALSE(closed->gameObject().GetComponent<engine::Button>()->Click());
}

// ---------------------------------------------------------------- keys

TEST_F(CampaignMapTest, ShowKeyTwiceMakesOneKeyAndGlowsOnlyTheFirstTime) {
  EnterMenu();
  engine::Storage::Save().SetBool(CampaignMapManager::keyAnimatedKey, false);
  CampaignMapButton* boss = button(14);
  boss->keyObjectAfterCreated.Reset();
  const auto keys = [&] {
    int n = 0;
    for (engine::Object* child : boss->keyPlaceTransform->children()) n += child->name() == "Key" ? 1 : 0;
    return n;
  };
  const int before = keys();
  EventBroker::CallShowKeyAtButtonWithIndex(14);
  EXPECT_EQ(keys(), before + 1);
  EXPECT_TRUE(engine::Storage::Save().GetBool(CampaignMapManager::keyAnimatedKey).valueOr(false));
  const engine::ObjectHandle first = boss->keyObjectAfterCreated;
  EXPECT_EQ(engine::RectTransform::Of(*first.Get()).anchoredPosition(), CampaignMapButton::KeyOffset(boss->keyPlace));
  EventBroker::CallShowKeyAtButtonWithIndex(14);
  EXPECT_EQ(keys(), before + 1);
  EXPECT_TRUE(boss->keyObjectAfterCreated == first);
  // Another button's index changes nothing here.
  EventBroker::CallShowKeyAtButtonWithIndex(29);
  EXPECT_EQ(keys(), before + 1);
}

TEST_F(CampaignMapTest, KeyOffsetsFollowTheirPlace) {
  using P = CampaignMapButton::KeyPlace;
  const std::vector<std::pair<P, engine::Vec2>> table{{P::None, {0, 0}},      {P::Up, {0, 60}},        {P::Down, {0, -60}},
                                                      {P::Left, {-60, 0}},    {P::Right, {60, 0}},     {P::UpRight, {60, 60}},
                                                      {P::UpLeft, {-60, 60}}, {P::DownRight, {60, -60}}, {P::DownLeft, {-60, -60}}};
  for (const auto& [place, offset] : table) EXPECT_EQ(CampaignMapButton::KeyOffset(place), offset) << static_cast<int>(place);
}

TEST_F(CampaignMapTest, AKeyThatCannotBeMadeIsReportedAndTheMapGoesOn) {
  std::vector<std::string> reported;
  Ulvren::DebuggingFunctions::SetAnalyticsSender([&](const std::string& text) { reported.push_back(text); });
  EnterMenu();
  CampaignMapButton* boss = button(29);
  boss->keyTemplate = nullptr;
  EventBroker::CallShowKeyAtButtonWithIndex(29);
  Ulvren::DebuggingFunctions::SetAnalyticsSender(nullptr);
  EXPECT_EQ(boss->keyObjectAfterCreated.Get(), nullptr);
  ASSERT_EQ(reported.size(), 1u);
  eng->StepFrames(2);
}

// ---------------------------------------------------------------- the zone check

TEST_F(CampaignMapTest, AnUnbeatenBossKeepsItsCloudAndShowsItsKey) {
  Boss(14);
  Won(13);
  EnterMenu();
  EventBroker::CallCheckUnlockZone(14);
  EXPECT_EQ(SavedBoss(), 14);
  EXPECT_EQ(Text(manager()->massiveCloudText), "شهر قشنگ");
  EXPECT_NE(button(14)->keyObjectAfterCreated.Get(), nullptr);
  const float cloudY = scroll()->MapPointOf(*manager()->massiveCloud.Get()).y;
  EXPECT_NEAR(cloudY, scroll()->MapPointOf(button(14)->gameObject()).y + manager()->massiveCloudOffset, 1e-3);
  EXPECT_FALSE(engine::Storage::Save().HasKey(CampaignMapManager::pendingChestKey));
}

TEST_F(CampaignMapTest, ABeatenBossFliesItsKeyMovesTheBossOnAndMovesTheClouds) {
  Won(14);
  EnterMenu();
  EventBroker::CallCheckUnlockZone(14);
  EXPECT_EQ(SavedBoss(), 29);
  EXPECT_EQ(Text(manager()->zoneNameText), "ترافیک منطقه توپخونه کنترل شد");
  EXPECT_EQ(Text(manager()->animatedCloudText), "شهر قشنگ");
  EXPECT_EQ(Text(manager()->massiveCloudText), "بلوار کامیون داران");
  const float offset = manager()->massiveCloudOffset;
  EXPECT_NEAR(scroll()->MapPointOf(*manager()->massiveCloud.Get()).y, scroll()->MapPointOf(button(29)->gameObject()).y + offset, 1e-3);
  ASSERT_TRUE(manager()->cloudAnimation->activeSelf());
  EXPECT_NEAR(scroll()->MapPointOf(*manager()->cloudAnimation.Get()).y, scroll()->MapPointOf(button(14)->gameObject()).y + offset, 1e-3);
  // The key left the button and flies to the chest, whose panel opens when it arrives.
  EXPECT_EQ(button(14)->keyObjectAfterCreated.Get(), nullptr);
  EXPECT_FALSE(menu()->panelChest->activeSelf());
  Seconds(1.2f);
  EXPECT_TRUE(menu()->panelChest->activeSelf());
  EXPECT_EQ(Text(manager()->chestUnlockPanelCoinCount), "x250");
}

TEST_F(CampaignMapTest, ClaimingTheChestPaysOnceThenTheCloudClearsAndTheViewPansToTheNextBoss) {
  Won(14);
  EnterMenu();
  OpenMap();
  EventBroker::CallCheckUnlockZone(14);
  Seconds(1.2f);
  const int coins = owners.coins;
  engine::Transform* claim = menu()->panelChest->transform().Find("Panel/Button");
  ASSERT_NE(claim, nullptr);
  ASSERT_TRUE(claim->gameObject().GetComponent<engine::Button>()->Click());
  manager()->ButtonClaim();  // a second claim pays nothing
  EXPECT_EQ(owners.coins, coins + 250);
  EXPECT_EQ(owners.Count("sound EPISODE-UNLUCK"), 1);
  EXPECT_TRUE(button(29)->body->activeSelf());  // the new zone's buttons appear
  EXPECT_TRUE(button(20)->body->activeSelf());
  EXPECT_FALSE(button(30)->body->activeSelf());
  // The cloud clears, then the pan runs for 6 s with drags blocked.
  Seconds(1.3f);
  EXPECT_FALSE(menu()->panelChest->activeSelf());  // it shrank away on the claim
  EXPECT_TRUE(manager()->panning());
  EXPECT_EQ(std::count(scroll()->scrollBlockers.begin(), scroll()->scrollBlockers.end(), 127), 1);
  EXPECT_FALSE(engine::Storage::Save().GetBool(CampaignMapManager::keyAnimatedKey).valueOr(true));
  EXPECT_EQ(button(29)->keyObjectAfterCreated.Get(), nullptr);
  Seconds(2.6f);  // 2.5 s into the pan the new key glows on the next boss
  EXPECT_NE(button(29)->keyObjectAfterCreated.Get(), nullptr);
  EXPECT_TRUE(engine::Storage::Save().GetBool(CampaignMapManager::keyAnimatedKey).valueOr(false));
  Seconds(3.6f);
  EXPECT_FALSE(manager()->panning());
  EXPECT_TRUE(scroll()->scrollBlockers.empty());
  const float cloudY = scroll()->ClampY(scroll()->MapPointOf(*manager()->massiveCloud.Get()).y);
  EXPECT_NEAR(scroll()->TargetY(), cloudY, 1e-3);
  // A claim with no zone waiting pays nothing.
  manager()->ButtonClaim();
  EXPECT_EQ(owners.coins, coins + 250);
}

// The zone unlock frame by frame, from the menu entered after the boss's win: the key flies to
// the chest, the claim starts the cloud's clip, whose alpha falls; the camera stays until the
// clip's event raises the pan, then moves; 2.5 s into the pan the new key is made and glows.
TEST_F(CampaignMapTest, TheZoneUnlockPlaysItsClipsInOrderFrameByFrame) {
  Won(14);
  EnterMenu();
  OpenMap();
  EventBroker::CallCheckUnlockZone(14);
  Seconds(1.2f);
  ASSERT_TRUE(menu()->panelChest->activeSelf());
  long scrollFrame = -1;
  struct PanWatch {
    long* frame;
    engine::Engine* eng;
    void Raised() { *frame = eng->time().frameCount; }
  } watch{&scrollFrame, &*eng};
  EventBroker::StartCameraScroll.Subscribe(&watch, &PanWatch::Raised);
  engine::Object* cloud = manager()->cloudAnimation.Get();
  engine::Object* camera = manager()->cMVCamTransform.Get();
  ASSERT_NE(cloud, nullptr);
  ASSERT_NE(camera, nullptr);
  auto* group = cloud->GetComponent<engine::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
  const float cameraStart = camera->transform().position().y;

  manager()->ButtonClaim();
  const long claimFrame = eng->time().frameCount;
  std::vector<float> alphas;
  long cameraMoved = -1, keyMade = -1;
  std::string keyState;
  while (eng->time().frameCount < claimFrame + 60 * 10) {
    eng->Step(1.0f / 60);
    const long frame = eng->time().frameCount;
    if (cloud->activeSelf()) alphas.push_back(group->alpha());
    if (cameraMoved < 0 && std::abs(camera->transform().position().y - cameraStart) > 1e-3f) cameraMoved = frame;
    if (keyMade < 0 && button(29)->keyObjectAfterCreated.Get() != nullptr) {
      keyMade = frame;
      eng->Step(1.0f / 60);
      keyState = button(29)->keyObjectAfterCreated->GetComponent<engine::Animator>()->currentStateName();
    }
  }
  EventBroker::StartCameraScroll.Unsubscribe(&watch, &PanWatch::Raised);

  // The cloud fades over its clip (about 1.2 s) and is hidden at its end.
  ASSERT_GE(alphas.size(), 60u);
  for (size_t i = 1; i < alphas.size(); ++i) EXPECT_LE(alphas[i], alphas[i - 1] + 1e-5f) << "frame " << i;
  EXPECT_LT(alphas.back(), 0.1f);
  EXPECT_FALSE(cloud->activeSelf());
  // The clip's event raised the pan once the fade was over; the camera moved only after it.
  ASSERT_GT(scrollFrame, 0);
  EXPECT_NEAR(static_cast<double>(scrollFrame - claimFrame) / 60.0, 1.2, 0.05);
  ASSERT_GT(cameraMoved, 0);
  EXPECT_GT(cameraMoved, scrollFrame);
  EXPECT_LE(cameraMoved, scrollFrame + 2);
  // 2.5 s into the pan the new key is made and glows.
  ASSERT_GT(keyMade, 0);
  EXPECT_NEAR(static_cast<double>(keyMade - scrollFrame) / 60.0, 2.5, 0.05);
  EXPECT_EQ(keyState, "Glow");
  EXPECT_FALSE(manager()->panning());
}

TEST_F(CampaignMapTest, TheLastUnlockableBossOpensTheUnfinishedEndAndThePanGoesToTheComingSoonCloud) {
  scenes->levelSettings.resize(510);
  Boss(494);
  Won(494);
  EnterMenu();
  OpenMap();
  EventBroker::CallCheckUnlockZone(494);
  EXPECT_EQ(SavedBoss(), 509);
  EXPECT_FALSE(manager()->massiveCloud->activeSelf());
  EXPECT_EQ(Text(manager()->animatedCloudText), "دشت لوت");
  EXPECT_TRUE(manager()->cloudAnimation->activeSelf());
  Seconds(1.2f);
  manager()->ButtonClaim();
  Seconds(1.3f + 6.1f);
  const float soonY = scroll()->ClampY(scroll()->MapPointOf(*manager()->comingSoonCloud.Get()).y);
  EXPECT_NEAR(scroll()->TargetY(), soonY, 1e-3);
  EXPECT_GT(scroll()->TargetY(), scroll()->MapPointOf(button(494)->gameObject()).y);
  // Beyond the last boss no cloud shows and nothing unlocks.
  manager()->massiveCloud->SetActive(true);
  EventBroker::CallCheckUnlockZone(509);
  EXPECT_FALSE(manager()->massiveCloud->activeSelf());
  EXPECT_EQ(SavedBoss(), 509);
}

TEST_F(CampaignMapTest, ABossWonWhileTheMenuWasNeverReachedStillOpensItsZone) {
  Won(14);
  Boss(14);
  EnterMenu();
  // At start-up the check runs with the open level, which is past the boss.
  EventBroker::CallCheckUnlockZone(15);
  EXPECT_EQ(SavedBoss(), 29);
  EXPECT_EQ(Text(manager()->zoneNameText), "ترافیک منطقه توپخونه کنترل شد");
  Seconds(1.2f);
  EXPECT_TRUE(menu()->panelChest->activeSelf());
  const int coins = owners.coins;
  manager()->ButtonClaim();
  EXPECT_EQ(owners.coins, coins + 250);
  EXPECT_TRUE(button(15)->body->activeSelf());
  // The next boss still matches when it is won.
  Won(29);
  Seconds(8);
  EventBroker::CallCheckUnlockZone(29);
  EXPECT_EQ(SavedBoss(), 44);
}

TEST_F(CampaignMapTest, AChestLeftUnclaimedComesBackOnTheNextVisitAndPaysOnce) {
  Won(14);
  EnterMenu();
  EventBroker::CallCheckUnlockZone(14);
  EXPECT_EQ(SavedBoss(), 29);
  // The player leaves during the key's flight.
  Seconds(0.3f);
  EnterMenu();
  EXPECT_FALSE(menu()->panelChest->activeSelf());
  EventBroker::CallCheckUnlockZone(15);
  EXPECT_EQ(SavedBoss(), 29);  // not moved on twice
  EXPECT_EQ(Text(manager()->zoneNameText), "ترافیک منطقه توپخونه کنترل شد");
  Seconds(1.2f);
  EXPECT_TRUE(menu()->panelChest->activeSelf());
  const int coins = owners.coins;
  manager()->ButtonClaim();
  EXPECT_EQ(owners.coins, coins + 250);
  // Claimed, it is gone for good.
  Seconds(8);
  EnterMenu();
  EventBroker::CallCheckUnlockZone(15);
  Seconds(1.2f);
  EXPECT_FALSE(menu()->panelChest->activeSelf());
  manager()->ButtonClaim();
  EXPECT_EQ(owners.coins, coins + 250);
  EXPECT_EQ(SavedBoss(), 29);
}

TEST_F(CampaignMapTest, ARefusedChestPaymentLeavesTheChestToClaimAgain) {
  struct Refuser {
    Ulvren::CurrencyRespone No(int) { return {false, 0}; }
  } refuser;
  Won(14);
  EnterMenu();
  OpenMap();
  EventBroker::CallCheckUnlockZone(14);
  Seconds(1.2f);
  const int coins = owners.coins;
  EventBroker::AddCoinRequest.Unsubscribe(&owners, &menutest::FakeOwners::AddCoins);
  EventBroker::AddCoinRequest.Subscribe(&refuser, &Refuser::No);
  manager()->ButtonClaim();
  EXPECT_EQ(owners.coins, coins);
  EXPECT_TRUE(engine::Storage::Save().HasKey(CampaignMapManager::pendingChestKey)) << "still to be claimed";
  EXPECT_EQ(owners.Count("sound EPISODE-UNLUCK"), 0) << "not shown as paid";
  EventBroker::AddCoinRequest.Unsubscribe(&refuser, &Refuser::No);
  EventBroker::AddCoinRequest.Subscribe(&owners, &menutest::FakeOwners::AddCoins);
  manager()->ButtonClaim();
  manager()->ButtonClaim();
  EXPECT_EQ(owners.coins, coins + 250);
  EXPECT_FALSE(engine::Storage::Save().HasKey(CampaignMapManager::pendingChestKey));
}

// A chest of no coins pays nothing and is still claimed: the cloud clears and the pan follows.
TEST_F(CampaignMapTest, AChestOfNoCoinsIsClaimedAndTheCloudClears) {
  scenes->gameData.zoneUnlockCoinReward = 0;
  Won(14);
  EnterMenu();
  OpenMap();
  EventBroker::CallCheckUnlockZone(14);
  Seconds(1.2f);
  ASSERT_TRUE(menu()->panelChest->activeSelf());
  const int coins = owners.coins;
  manager()->ButtonClaim();
  EXPECT_EQ(owners.coins, coins);
  EXPECT_FALSE(engine::Storage::Save().HasKey(CampaignMapManager::pendingChestKey));
  Seconds(0.6f);
  const float half = manager()->cloudAnimation->GetComponent<engine::CanvasGroup>()->alpha();
  EXPECT_LT(half, 0.9f) << "the cloud's clip plays";
  Seconds(1.0f);
  EXPECT_TRUE(manager()->panning());
}

}  // namespace
