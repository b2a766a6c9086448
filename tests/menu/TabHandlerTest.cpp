// The menu's tabs: which requests open a tab and which are refused (never with their callback),
// switches asked for during a slide, locks, the hand on the map button, the active tab, the map's
// level-4 request and the garage's first opening.

#include "menu/MenuFixture.h"

namespace {

using menutest::MenuTest;
using Ulvren::Tabs;

class TabsTest : public MenuTest {
 protected:
  TabsTest() {
    MenuLinks::Get().loadGarageStage = [this] { ++stageLoads; };
    MenuLinks::Get().openLevelPopup = [](int) {};
    engine::Storage::Save().SetBool("isWinStreakOpened", true);
    EnterMenu();
  }
  // Asks for a tab through the bus; answers whether its callback ran by the time it returns.
  void Ask(Tabs tab, bool slide, int* calls) {
    EventBroker::CallOnOpenTab(tab, [calls] { ++*calls; }, slide);
  }
  TabState* Active() { return EventBroker::CallOnGetActiveTab(); }

  int stageLoads = 0;
};

TEST_F(TabsTest, OnlyTheThreeTabsOpenAndARefusedRequestNeverCallsBack) {
  EXPECT_EQ(Active(), nullptr);
  int calls = 0;
  for (Tabs t : {Tabs::None, Tabs::All, Tabs::Shop | Tabs::Garage}) Ask(t, false, &calls);
  EXPECT_EQ(Active(), nullptr);
  EXPECT_EQ(calls, 0);

  Ask(Tabs::CampaignMap, false, &calls);
  EXPECT_EQ(calls, 1);  // without the slide, at once
  EXPECT_EQ(Active(), tabs()->tab_CapmpaignMap.get());
  Ask(Tabs::CampaignMap, true, &calls);  // the current tab
  tabs()->OnTabClick(2);
  Seconds(0.5f);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(tabs()->isOpening);
}

TEST_F(TabsTest, TheCallbackRunsWhenTheSlideEnds) {
  int calls = 0;
  Ask(Tabs::CampaignMap, false, &calls);
  Ask(Tabs::Shop, true, &calls);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(tabs()->isOpening);
  EXPECT_EQ(tabs()->tab_Shop->canvas->sortingOrder(), Tab_Shop::slidingOrder);
  Seconds(0.3f);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(tabs()->isOpening);
  EXPECT_EQ(tabs()->tab_Shop->canvas->sortingOrder(), Tab_Shop::openOrder);
  EXPECT_FALSE(tabs()->tab_CapmpaignMap->isOpen);
  EXPECT_FALSE(tabs()->tab_CapmpaignMap->canvas->enabled());
}

TEST_F(TabsTest, ASwitchAskedForDuringASlideIsRefusedAndNothingStaysBusy) {
  int calls = 0;
  Ask(Tabs::CampaignMap, false, &calls);
  // Map → shop → map inside the slide: the way back is refused.
  Ask(Tabs::Shop, true, &calls);
  Seconds(0.05f);
  Ask(Tabs::CampaignMap, true, &calls);
  tabs()->OnTabClick(3);
  Seconds(0.3f);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Active(), tabs()->tab_Shop.get());
  EXPECT_FALSE(tabs()->isOpening);
  // And afterwards the map opens again.
  Ask(Tabs::CampaignMap, true, &calls);
  Seconds(0.3f);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(Active(), tabs()->tab_CapmpaignMap.get());
}

TEST_F(TabsTest, BackToATabStillClosingIsRefusedCleanly) {
  int calls = 0;
  Ask(Tabs::CampaignMap, false, &calls);
  Ask(Tabs::Shop, false, &calls);  // opens at once; the map closes for a moment
  EXPECT_TRUE(tabs()->tab_CapmpaignMap->isOpen);
  Ask(Tabs::CampaignMap, false, &calls);  // still closing
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(tabs()->isOpening);
  EXPECT_EQ(Active(), tabs()->tab_Shop.get());
  Seconds(0.3f);
  Ask(Tabs::CampaignMap, false, &calls);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(Active(), tabs()->tab_CapmpaignMap.get());
  EXPECT_FALSE(tabs()->isOpening);
}

TEST_F(TabsTest, LocksTakeTheLowByteAndTheHandLocksWithoutTheLockLook) {
  int calls = 0;
  EventBroker::CallOnLockTabs(Tabs::All);
  for (TabState* t : {static_cast<TabState*>(tabs()->tab_Shop.get()), static_cast<TabState*>(tabs()->tab_Garage.get()),
                      static_cast<TabState*>(tabs()->tab_CapmpaignMap.get())})
    EXPECT_TRUE(t->isLocked);
  EXPECT_FALSE(tabs()->garageButton.button->interactable());
  EXPECT_TRUE(tabs()->garageButton.lock->activeSelf());
  Ask(Tabs::Garage, false, &calls);
  EXPECT_EQ(calls, 0);

  EventBroker::CallOnUnlockTabs(Tabs::Garage);
  EXPECT_FALSE(tabs()->tab_Garage->isLocked);
  EXPECT_TRUE(tabs()->tab_Shop->isLocked);
  EXPECT_TRUE(tabs()->garageButton.button->interactable());
  EXPECT_FALSE(tabs()->garageButton.lock->activeSelf());
  EventBroker::CallOnUnlockTabs(Tabs::All);

  EventBroker::CallOnShowHandOnTabs(Tabs::CampaignMap);
  EXPECT_TRUE(tabs()->campaignMapButtonHand->activeSelf());
  EXPECT_TRUE(tabs()->tab_Shop->isLocked);
  EXPECT_TRUE(tabs()->tab_Garage->isLocked);
  EXPECT_TRUE(tabs()->shopButton.button->interactable());
  EXPECT_FALSE(tabs()->shopButton.lock->activeSelf());
  tabs()->OnTabClick(1);
  EXPECT_EQ(Active(), nullptr);
  EventBroker::CallOnHideHandOnTabs(Tabs::CampaignMap);
  EXPECT_FALSE(tabs()->campaignMapButtonHand->activeSelf());
  EXPECT_TRUE(tabs()->tab_Shop->isLocked);
  EventBroker::CallOnShowHandOnTabs(Tabs::Garage);  // only the map has a hand
  EXPECT_FALSE(tabs()->campaignMapButtonHand->activeSelf());
}

TEST_F(TabsTest, TheMapOpenedBySlideAtOpenLevelFourAsksForLevelFour) {
  owners.openLevel = 4;
  int calls = 0;
  Ask(Tabs::CampaignMap, false, &calls);
  Seconds(0.3f);
  EXPECT_EQ(owners.Count("level 4"), 0);
  Ask(Tabs::Shop, false, &calls);
  Seconds(0.3f);
  Ask(Tabs::CampaignMap, true, &calls);
  Seconds(0.3f);
  EXPECT_EQ(owners.Count("level 4"), 1);
}

TEST_F(TabsTest, TheGarageLoadsItsStoryOnItsFirstOpeningOneFrameLater) {
  owners.openLevel = 2;
  int calls = 0;
  Ask(Tabs::Garage, false, &calls);
  EXPECT_EQ(stageLoads, 0);
  EXPECT_EQ(calls, 0);  // its opening waits for the story
  eng->StepFrames(1);
  EXPECT_EQ(stageLoads, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(tabs()->playButton->activeSelf());
  Ask(Tabs::CampaignMap, true, &calls);
  EXPECT_FALSE(tabs()->playButton->activeSelf());
  Seconds(0.3f);
  Ask(Tabs::Garage, true, &calls);
  Seconds(0.3f);
  EXPECT_EQ(stageLoads, 1);
  EXPECT_EQ(calls, 3);
}

TEST_F(TabsTest, ThePlayButtonStaysHiddenAtTheFirstLevel) {
  owners.openLevel = 0;
  int calls = 0;
  Ask(Tabs::Garage, false, &calls);
  eng->StepFrames(1);
  EXPECT_FALSE(tabs()->playButton->activeSelf());
}

}  // namespace
