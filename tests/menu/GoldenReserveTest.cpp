// The golden reserve's menu button, its popup and its unlock panel.

#include "menu/ShopFixture.h"

#include "menu/golden_reserve/GoldenReserveUI.h"
#include "menu/golden_reserve/Popup_GoldenReserve.h"
#include "menu/golden_reserve/Popup_GoldenReserveUnlock.h"
#include "menu/popups/Popup_WrenchFlow.h"

#include <set>

namespace {

using shoptest::ShopTest;
using State = Popup_GoldenReserve::ReserveState;

// The map's scroll blockers, as the map would keep them.
struct Blockers {
  // A multiset, so an id added twice must be removed twice. A plain set would hide an unpaired
  // Add.
  std::multiset<int> ids;
  void Add(int id) { ids.insert(id); }
  // Erases through the iterator so that one copy goes. Erasing by value would drop every copy of
  // the id at once. An id that isn't held is ignored.
  void Remove(int id) {
    if (auto it = ids.find(id); it != ids.end()) ids.erase(it);
  }
};

class GoldenReserveTest : public ShopTest {
 protected:
  GoldenReserveTest() {
    engine::Storage::Save().SetBool("isWinStreakOpened", true);
    engine::Storage::Save().SetBool("SpecialDeal", true);  // the special offer stays out of the way
    scenes->gameData.goldReserve.productId = "com.kavonel.zurazor.golden-reserve";
    scenes->gameData.goldReserve.type = Ulvren::ShopItemType::Package;
    EventBroker::AddToScrollBlockers.Subscribe(&blockers, &Blockers::Add);
    EventBroker::RemoveFromScrollBlockers.Subscribe(&blockers, &Blockers::Remove);
  }
  // Searches the scene on each call instead of keeping a pointer, since the tests enter the menu
  // more than once. Null when the side bar or the button in it is missing, and button() passes
  // that null on.
  engine::Object* buttonObject() const {
    engine::Object* side = eng->Find("SideButtons");
    engine::Transform* o = side != nullptr ? side->transform().Find("GoldenReserveButton") : nullptr;
    return o != nullptr ? &o->gameObject() : nullptr;
  }
  GoldenReserveUI* button() const { return buttonObject() != nullptr ? buttonObject()->GetComponent<GoldenReserveUI>() : nullptr; }
  // Gives the first reserve popup in the coordinator's list, or null when none is open, so a test
  // can use it both to reach the popup and to check that it is gone.
  Popup_GoldenReserve* popup() const {
    for (Popup* p : coordinator->popups())
      if (auto* reserve = dynamic_cast<Popup_GoldenReserve*>(p)) return reserve;
    return nullptr;
  }
  // Closes the popups the menu opened on entry (the update reward), so that the reserve's is the front one.
  void ClearPopups() {
    while (!coordinator->popups().empty()) coordinator->Back();
    eng->StepFrames(1);
  }
  void Unlocked() { engine::Storage::Save().SetBool(MainMenuManager::goldReserveUnlockedKey, true); }
  Blockers blockers;
};

TEST_F(GoldenReserveTest, ThePopupShowsTheStateOfTheReserve) {
  Unlocked();
  owners.openLevel = 20;
  // Keeps the popup from opening by itself on entry, so the one found below is the one the button
  // opened.
  scenes->showGoldReserve = false;
  EnterMenu();
  ClearPopups();
  struct Case {
    int value;
    State state;
    const char* number;
    bool buyable;
  };
  // The saved value is a tenth of the coins shown: 59 reads "590". The cases sit on the edges: 59
  // is one short of the 600 mark, 60 is the first that can be bought, and 90 reaches the 900 mark
  // and counts as full.
  for (const Case& c : {Case{59, State::NotEnough, "590", false}, Case{60, State::InLimit, "600", true}, Case{75, State::InLimit, "750", true},
                        Case{90, State::FULL, "900", true}}) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(reserve->SaveGoldenReserveValue(c.value));
    button()->OpenGoldenReserve_Popup();
    eng->StepFrames(1);
    Popup_GoldenReserve* p = popup();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->reserveState, c.state);
    EXPECT_EQ(p->numberText->text(), c.number);
    EXPECT_EQ(p->checkPoints_Text[0]->text(), "0");
    EXPECT_EQ(p->checkPoints_Text[1]->text(), "600");
    EXPECT_EQ(p->checkPoints_Text[2]->text(), "900");
    EXPECT_EQ(p->buyButton->interactable(), c.buyable);
    EXPECT_EQ(p->fullImage_GO->activeSelf(), c.state == State::FULL);
    // Counts the visible guide texts as well as matching their state, so that neither a missing
    // guide nor two at once can pass.
    int shown = 0;
    for (const auto& guide : p->guideTexts) {
      shown += guide.guideText_GO->activeSelf() ? 1 : 0;
      if (guide.guideText_GO->activeSelf()) {
        EXPECT_EQ(guide.reserveState, c.state);
      }
    }
    EXPECT_EQ(shown, 1);
    button()->CheckValue();
    EXPECT_EQ(button()->fullBubble_GO->activeSelf(), c.state == State::FULL);
    // The popup must be gone before the next value is saved, or popup() could return this one with
    // the old number.
    p->Close();
    eng->StepFrames(1);
  }
}

TEST_F(GoldenReserveTest, BuyingPaysTheReserveAndEmptiesItEvenWithThePopupGone) {
  Unlocked();
  owners.openLevel = 20;
  scenes->showGoldReserve = false;
  EnterMenu();
  ClearPopups();
  // The first pass leaves the popup open while the purchase completes. The second closes it in
  // between, so the payment must not depend on the popup.
  for (bool closeFirst : {false, true}) {
    SCOPED_TRACE(closeFirst);
    ASSERT_TRUE(reserve->SaveGoldenReserveValue(90));
    button()->OpenGoldenReserve_Popup();
    eng->StepFrames(1);
    Popup_GoldenReserve* p = popup();
    ASSERT_NE(p, nullptr);
    // Read anew in each pass, because the coins of the first purchase are still there in the
    // second. A value of 90 pays 90 * 10 = 900.
    const int before = owners.coins;
    p->TryPurchase(0);
    // The configuration's product is left as it is: the reserve's value went with a copy.
    EXPECT_TRUE(scenes->gameData.goldReserve.rewards.empty());
    if (closeFirst) p->Close();
    Settle();
    EXPECT_EQ(owners.coins, before + 900);
    EXPECT_EQ(reserve->GetGoldenReserveValue(), 0);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_FALSE(button()->fullBubble_GO->activeSelf());
    EXPECT_TRUE(blockers.ids.empty());
  }
}

TEST_F(GoldenReserveTest, TheFirstShowingAtLevel17PlaysTheUnlockAndTheNextRunOpensThePopup) {
  owners.openLevel = 16;
  EnterMenu();
  EXPECT_FALSE(buttonObject()->activeSelf());
  EXPECT_FALSE(engine::Storage::Save().HasKey(MainMenuManager::goldReserveUnlockedKey));

  owners.openLevel = 17;
  EnterMenu();
  EXPECT_EQ(popup(), nullptr);
  EXPECT_TRUE(engine::Storage::Save().GetBool(MainMenuManager::goldReserveUnlockedKey).value);
  engine::Object* unlock = eng->Find("GoldenReserveUnlockPanel");
  ASSERT_NE(unlock, nullptr);
  EXPECT_TRUE(unlock->activeSelf());
  EXPECT_FALSE(scenes->showGoldReserve);
  EXPECT_TRUE(buttonObject()->activeSelf());
  // It shows the reserve's pile of coins above its name.
  const engine::Transform* picture = buttonObject()->transform().Find("Picture");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->gameObject().GetComponent<engine::Image>()->sprite(), "GoldenReservePicture");

  // The same run: the popup does not open by itself.
  EnterMenu();
  EXPECT_EQ(popup(), nullptr);
  // The next run: once.
  scenes->showGoldReserve = true;
  EnterMenu();
  EXPECT_NE(popup(), nullptr);
  popup()->Close();
  EnterMenu();
  EXPECT_EQ(popup(), nullptr);
}

TEST_F(GoldenReserveTest, TheUnlockPanelClosesItselfAndNeverLeavesTheMapFrozen) {
  owners.openLevel = 17;
  EnterMenu();
  engine::Object* unlock = eng->Find("GoldenReserveUnlockPanel");
  ASSERT_TRUE(unlock != nullptr && unlock->activeSelf());
  // The panel blocks the map's scrolling under its own instance id, so its blocker can be told
  // from those of other popups.
  const int id = unlock->GetInstanceID();
  EXPECT_EQ(blockers.ids.count(id), 1u);

  // Another popup waits in the queue: closing the unlock panel leaves it alone.
  coordinator->OpenPopup<Popup_WrenchFlow>();
  unlock->GetComponent<Popup_GoldenReserveUnlock>()->Close();
  EXPECT_FALSE(unlock->activeSelf());
  EXPECT_EQ(Popups<Popup_WrenchFlow>(), 1);
  EXPECT_EQ(blockers.ids.count(id), 0u);
  EXPECT_EQ(owners.Count("sound CLICK-1"), 1);

  // Closed by the back key: the blocker goes too, and only the panel closes.
  unlock->SetActive(true);
  EXPECT_EQ(blockers.ids.count(id), 1u);
  coordinator->OnBackKey();
  Seconds(0.3f);  // it shrinks away first
  EXPECT_FALSE(unlock->activeSelf());
  EXPECT_EQ(blockers.ids.count(id), 0u);
  EXPECT_EQ(Popups<Popup_WrenchFlow>(), 1);
}

}  // namespace
