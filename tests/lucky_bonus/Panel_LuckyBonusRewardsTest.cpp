// Missions, the stake and the rewards of the Lucky Bonus panel: the cost at each gain, START's
// charge, the claim and what it grants, the reward cards, and the event window's end.

#include "lucky_bonus/LuckyBonusFixture.h"

#include "lucky_bonus/MissionRewardCard.h"

namespace {

using luckytest::FlatLayout;
using luckytest::LuckyBonusTest;
using luckytest::Resource;
using C = TileType;
using Reward = Ulvren::BundleRewardType;
using Car = Ulvren::SpecialCarType;
using R = AnalyticsEventManager::ResourceType;

class RewardsTest : public LuckyBonusTest {
 protected:
  // Returns a marker when the object or its text component is missing, so a wrong path shows up as
  // a failed comparison instead of a null dereference.
  std::string Text(Panel_LuckyBonus* panel, const std::string& path) const {
    engine::Object* o = FindIn(panel, path);
    auto* text = o != nullptr ? o->GetComponent<engine::Text>() : nullptr;
    return text != nullptr ? text->text() : "<none>";
  }
  // Returns null past the end of the card list; callers that need the card have to check it first.
  MissionRewardCard* Card(Panel_LuckyBonus* panel, size_t i) const {
    return i < panel->_missionRewardCards.size() ? panel->_missionRewardCards[i].Get() : nullptr;
  }
  // Presses START and lets the deck come up.
  void Start(Panel_LuckyBonus* panel) {
    panel->StartLevel();
    // START does not open the board to taps at once. The tests read CanInteract after this wait,
    // when the deck is up.
    Seconds(0.6f);
  }
};

TEST_F(RewardsTest, TheCostIsTheGainTimesTheWholeCostInShownCoins) {
  scenes->gameData.coinModifier = 5;
  scenes->gameData.LevelRewards[2].Cost = 40;
  // A fractional cost, to show at which step it is cut: 12 × 3 = 36, whereas multiplying first
  // would give 38.7 and so 38.
  scenes->gameData.LevelRewards[3].Cost = 12.9f;
  bonus.SetMissionNumber(2);
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red}));
  EXPECT_TRUE(FindIn(panel, "StartButton")->activeSelf()) << "from mission 2 on, START";
  EXPECT_EQ(Text(panel, "Winnings"), "جوایز X1");
  panel->ChangeWinningGain();
  EXPECT_EQ(panel->currentGain(), 2);
  // 40 base coins at gain 2 are 80, and the modifier of 5 turns them into 400 shown coins.
  EXPECT_EQ(Text(panel, "StartButton/Cost"), "400");
  EXPECT_EQ(Text(panel, "Winnings"), "جوایز X2");
  const int before = owners.coins;
  Start(panel);
  EXPECT_EQ(owners.coins, before - 400);
  EXPECT_TRUE(Panel_LuckyBonus::CanInteract);
  // Analytics counts base coins, before the modifier: 80 and not the 400 taken from the player.
  // The leading false marks coins spent; grants are reported with true.
  EXPECT_EQ(analytics->resources, (std::vector<Resource>{{false, R::coin, 80, "LuckyBonus"}}));
  EXPECT_NE(std::find(analytics->design.begin(), analytics->design.end(), "LiveOps:MiniGame:PlayPaid:31"), analytics->design.end());

  bonus.SetMissionNumber(3);
  panel->ChangeWinningGain();  // locked while the board is played
  EXPECT_EQ(panel->currentGain(), 2);
  Panel_LuckyBonus* other = Open(FlatLayout({C::Red}));
  // A new panel begins at gain 1 again, so two presses bring it to 3.
  other->ChangeWinningGain();
  other->ChangeWinningGain();
  EXPECT_EQ(other->CurrentLevelCost(), 36) << "12.9 at gain 3: the whole part 12, times 3";
  other->ChangeWinningGain();
  EXPECT_EQ(other->currentGain(), 1) << "1 → 2 → 3 → 1";
}

TEST_F(RewardsTest, TooFewCoinsOpenTheShopAndChargeNothing) {
  bonus.SetMissionNumber(2);
  // One coin below the price, to test the edge of the check.
  owners.coins = 29;  // mission 2 costs 3 base coins: 30 shown
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red}));
  panel->StartLevel();
  eng->StepFrames(2);
  EXPECT_EQ(owners.coins, 29);
  EXPECT_EQ(owners.Count("tab 1"), 1) << "the shop tab";
  EXPECT_EQ(Current(), nullptr) << "the panel closed";
  // No spending may be reported for a charge that was not made.
  EXPECT_TRUE(analytics->resources.empty());
}

TEST_F(RewardsTest, ABoardStartsOnlyWhenItsChargeWentThroughAndAFreeBoardNeedsNone) {
  // Answers the charge request with a refusal, in place of the fake owners.
  struct Refuser {
    Ulvren::CurrencyRespone No(int) { return {false, 0}; }
  } refuser;
  bonus.SetMissionNumber(2);
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red}));
  // The fake owners have to leave the event first, so that the refuser is the one who answers the
  // charge.
  EventBroker::SubtractCoinRequest.Unsubscribe(&owners, &menutest::FakeOwners::SubtractCoins);
  EventBroker::SubtractCoinRequest.Subscribe(&refuser, &Refuser::No);
  panel->StartLevel();
  Seconds(0.6f);
  EXPECT_FALSE(Panel_LuckyBonus::CanInteract) << "the deck stays down";
  // A refused charge leaves the gain free to change, since no board has started.
  EXPECT_FALSE(panel->gainLocked());
  EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "refused"));
  EXPECT_TRUE(analytics->resources.empty());

  // A mission whose cost is less than one whole coin is free: no charge is asked.
  scenes->gameData.LevelRewards[2].Cost = 0.5f;
  Panel_LuckyBonus* free = Open(FlatLayout({C::Red}));
  EXPECT_EQ(free->CurrentLevelCost(), 0);
  // The refuser is still subscribed here. The board starting all the same shows that a cost of 0
  // does not depend on the charge's answer.
  Start(free);
  EXPECT_TRUE(Panel_LuckyBonus::CanInteract);
  EXPECT_TRUE(free->gainLocked());
}

TEST_F(RewardsTest, TheGainIsLockedFromStartToTheClaim) {
  bonus.SetMissionNumber(2);
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red}));
  Start(panel);  // paid at gain 1
  // Two presses on an unlocked gain would bring it to 3, so reading 1 afterwards shows that both
  // were ignored.
  panel->ChangeWinningGain();
  panel->ChangeWinningGain();
  EXPECT_EQ(panel->currentGain(), 1);
  WinBoard(panel);
  panel->ChangeWinningGain();
  EXPECT_EQ(panel->currentGain(), 1) << "won but not claimed: still locked";
  // The claim is offered one second after the win, so the test waits before taking it.
  Seconds(1.0f);
  const int before = owners.coins;
  panel->TakingReward();
  // 30 × 1 × 10: base amount, gain, and the modifier this test leaves unchanged.
  EXPECT_EQ(owners.coins, before + 300) << "mission 2 pays 30 base coins at gain 1";
  panel->ChangeWinningGain();
  EXPECT_EQ(panel->currentGain(), 2) << "free again for the next mission";
}

TEST_F(RewardsTest, AClaimGrantsOnceAdvancesTheMissionAndReportsWhatWasGranted) {
  scenes->gameData.coinModifier = 5;
  // Covers the kinds a claim treats differently: coins, a car, minutes of energy, and None, which
  // grants nothing and is absent from the report below.
  scenes->gameData.LevelRewards[0].bundleRewards = {{Reward::Coin, 20}, {Reward::Police, 2}, {Reward::InfiniteEnergy, 15}, {Reward::None, 4}};
  owners.cars[Car::Police] = -1;  // locked
  // Read after 0.3 s, before the first tile is on the board. The gain is already locked, because
  // mission 0 starts without START.
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red}), 0.3f);
  panel->ChangeWinningGain();  // before the board starts: the free board of mission 0 plays at gain 2
  EXPECT_EQ(panel->currentGain(), 1) << "mission 0's board started with the panel";
  panel->Close();
  Seconds(0.1f);

  // Gain 2 is chosen while START waits (mission 2), so the claim pays at 2.
  scenes->gameData.LevelRewards[2].bundleRewards = scenes->gameData.LevelRewards[0].bundleRewards;
  bonus.SetMissionNumber(2);
  panel = Open(FlatLayout({C::Red}));
  panel->ChangeWinningGain();
  Start(panel);
  WinBoard(panel);
  Seconds(1.0f);
  ASSERT_TRUE(FindIn(panel, "ClaimButton")->activeSelf());
  EXPECT_EQ(Text(panel, "RewardPlace/CoinReward/Amount"), "X200");
  const int coins = owners.coins;
  // Drops the charge that START reported, so the list compared below holds the claim's grants and
  // nothing else.
  analytics->resources.clear();
  panel->TakingReward();
  panel->TakingReward();  // a second press grants nothing
  EXPECT_EQ(owners.coins, coins + 200) << "20 × 2 × 5";
  // The count goes from -1 to 0 by the unlock and then up by 4. Adding to the locked value
  // directly would end at 3.
  EXPECT_EQ(owners.cars[Car::Police], 4) << "locked: unlocked by one, and 2 × 2 added";
  EXPECT_EQ(buttonStates, (decltype(buttonStates){{Car::Police, Ulvren::SpecialCarState::Normal}}));
  // Minutes are multiplied by the gain as well, 15 × 2, but not by the coin modifier.
  EXPECT_EQ(infiniteMinutes, 30);
  // The reports follow the order of the reward list. Coins appear as 20 × 2 = 40 base coins,
  // although the player received 200.
  EXPECT_EQ(analytics->resources, (std::vector<Resource>{{true, R::coin, 40, "LuckyBonus"},
                                                        {true, R::police, 4, "LuckyBonus"},
                                                        {true, R::heart, 30, "LuckyBonus"}}));
  // The mission moves on in the claim itself, before the flight of the reward has run, so what is
  // saved does not wait for the animation.
  EXPECT_EQ(bonus.MissionNumber(), 3);
  EXPECT_FALSE(FindIn(panel, "ClaimButton")->activeSelf());
  // The reward flies to its card, the card is ticked, the next mission's START comes up.
  Seconds(2.0f);
  EXPECT_TRUE(Card(panel, 2)->_tikIcon->activeSelf());
  EXPECT_TRUE(FindIn(panel, "StartButton")->activeSelf());
  EXPECT_EQ(panel->CurrentLevelCost(), 2 * 4) << "mission 3 at the gain kept";
}

TEST_F(RewardsTest, ClosingInTheSecondBeforeTheClaimStillPaysTheWonBoard) {
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red}));
  WinBoard(panel);
  ASSERT_TRUE(panel->boardWon());
  ASSERT_FALSE(FindIn(panel, "ClaimButton")->activeSelf());
  const int coins = owners.coins;
  // Closing makes the claim itself when the board is won. Dropping it because the button is not up
  // yet would cost the player the reward.
  panel->Close();
  EXPECT_EQ(owners.coins, coins + 100) << "mission 0: 10 base coins";
  EXPECT_EQ(bonus.MissionNumber(), 1);
  EXPECT_NE(std::find(analytics->design.begin(), analytics->design.end(), "LiveOps:MiniGame:TakeRewardMission_1:31"), analytics->design.end());
  // Runs past the moment when the claim would have been offered, to catch a second payment.
  Seconds(2.0f);
  EXPECT_EQ(owners.coins, coins + 100) << "paid once";
}

TEST_F(RewardsTest, AWindowEndingWhileAClaimShowsPaysItsOwnMissionAndStartsOverAtZero) {
  bonus.SetUpNewStreakEvent(clock->LocalNow());
  bonus.SetMissionNumber(3);
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red}));
  Start(panel);
  WinBoard(panel);
  Seconds(1.0f);
  ASSERT_TRUE(FindIn(panel, "ClaimButton")->activeSelf());
  const int coins = owners.coins;
  // Jumps two seconds past the end of the 24-hour window that was set up at the start of this
  // test.
  clock->Advance(24 * 3600.0 + 2);
  Seconds(2.2f);
  // Mission 0 would have paid 100, so 400 shows that the reward was paid before the mission was
  // set back.
  EXPECT_EQ(owners.coins, coins + 400) << "mission 3's 40 base coins, not mission 0's";
  EXPECT_EQ(bonus.MissionNumber(), 0);
  EXPECT_GT(bonus.GetFinishDate(), clock->LocalNow().AddHours(23));
  Panel_LuckyBonus* fresh = Current();
  ASSERT_NE(fresh, nullptr);
  // The old pointer is used for comparison only; its panel has been replaced and must not be read
  // any more.
  EXPECT_NE(fresh, panel) << "a fresh panel runs the new window";
}

// The stake lands with the board's record; a window that ends under the board gives it back in
// the write that opens the new window.
TEST_F(RewardsTest, AStakeIsSavedWithItsBoardAndAWindowEndingUnderItGivesItBack) {
  bonus.SetUpNewStreakEvent(clock->LocalNow());
  bonus.SetMissionNumber(2);
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red}));
  const int before = owners.coins;
  Start(panel);
  EXPECT_EQ(owners.coins, before - 30);
  // The record is written when the board starts. The stake is held in base coins: 3, where the
  // player paid 30.
  const std::optional<LuckyBonusManager::Board> board = bonus.GetBoard();
  ASSERT_TRUE(board.has_value());
  EXPECT_EQ(board->mission, 2);
  EXPECT_EQ(board->stake, 3);
  EXPECT_FALSE(board->won);
  // The window's text ties the board to the window it was paid in.
  EXPECT_EQ(board->window, bonus.WindowText());

  clock->Advance(24 * 3600.0 + 2);
  Seconds(2.2f);
  EXPECT_EQ(owners.coins, before) << "the stake goes back";
  EXPECT_FALSE(bonus.GetBoard().has_value());
  EXPECT_EQ(bonus.MissionNumber(), 0);
  // Waits longer to show that the refund is not made again: the record went with it, so nothing is
  // left to give back.
  Seconds(3.0f);
  EXPECT_EQ(owners.coins, before) << "once";
}

// A won board's record outlives its panel (a scene change destroys it without a close): the next
// panel pays it, once; a claim made after the menu renewed the window keeps the new window at its
// free mission 0.
TEST_F(RewardsTest, AWonBoardLeftWithItsPanelIsPaidOnceAndOnlyMovesItsOwnWindowOn) {
  bonus.SetUpNewStreakEvent(clock->LocalNow());
  bonus.SetMissionNumber(3);
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red}));
  Start(panel);
  WinBoard(panel);
  ASSERT_TRUE(bonus.GetBoard().has_value());
  EXPECT_TRUE(bonus.GetBoard()->won);
  const int coins = owners.coins;
  // Destroys the object directly. Close would have paid the board, as the test above on closing
  // shows, and the record would not be left over.
  eng->Destroy(&panel->gameObject());
  Seconds(0.1f);
  EXPECT_EQ(owners.coins, coins) << "not paid yet";

  Panel_LuckyBonus* next = Open(FlatLayout({C::Red}));
  // Paid while the next panel opens, with no claim pressed, and the mission moves from 3 to 4.
  EXPECT_EQ(owners.coins, coins + 400) << "mission 3's 40 base coins";
  EXPECT_EQ(bonus.MissionNumber(), 4);
  EXPECT_FALSE(bonus.GetBoard().has_value());
  next->Close();
  Seconds(0.1f);
  // Opens and closes once more: with the record cleared, neither step has anything left to pay.
  Open(FlatLayout({C::Red}))->Close();
  Seconds(0.1f);
  EXPECT_EQ(owners.coins, coins + 400) << "paid once";

  // Mission 0 won, then the window renewed before the claim.
  bonus.SetMissionNumber(0);
  panel = Open(FlatLayout({C::Red}));
  WinBoard(panel);
  Seconds(1.0f);
  ASSERT_TRUE(FindIn(panel, "ClaimButton")->activeSelf());
  // The window is renewed behind the panel's back, so the won board now belongs to a window that
  // is over.
  bonus.Renew(clock->LocalNow());
  const int beforeClaim = owners.coins;
  panel->TakingReward();
  EXPECT_EQ(owners.coins, beforeClaim + 100) << "mission 0's reward is still paid";
  // A claim in the same window would have moved the mission to 1 and used up the free board of the
  // new window.
  EXPECT_EQ(bonus.MissionNumber(), 0) << "the new window keeps its free mission 0";
}

TEST_F(RewardsTest, APanelOpenedOnAnEndedWindowMakesWayForAFreshOneAtMissionZero) {
  bonus.SetMissionNumber(5);
  // A window begun 25 hours ago ended one hour ago, so the panel meets an expired event as it
  // opens.
  bonus.SetUpNewStreakEvent(clock->LocalNow().AddHours(-25));
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red}), 0.1f);
  ASSERT_NE(Current(), nullptr);
  EXPECT_NE(Current(), panel);
  // The panel opened first has to be gone and not just covered, or two would run on the same
  // window.
  EXPECT_EQ(coordinator->panels().size(), 1u);
  EXPECT_EQ(bonus.MissionNumber(), 0);
  EXPECT_GT(bonus.GetFinishDate(), clock->LocalNow().AddHours(23));
}

TEST_F(RewardsTest, AFinishedCycleStartsOverAtSetUp) {
  // Missions run from 0 to 17, so 18 stands for a cycle whose last reward has been claimed.
  bonus.SetMissionNumber(18);
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red}));
  EXPECT_EQ(bonus.MissionNumber(), 0);
  EXPECT_FALSE(FindIn(panel, "StartButton")->activeSelf()) << "mission 0 is free";
  // Mission 0 still has a cost of 1 in the data; it is free because it starts without START, not
  // because its cost is 0.
  EXPECT_EQ(panel->CurrentLevelCost(), 1);
  EXPECT_FALSE(Card(panel, 0)->_lockIcon->activeSelf());
  EXPECT_TRUE(Card(panel, 1)->_lockIcon->activeSelf());
}

TEST_F(RewardsTest, TheLastMissionsClaimOpensAFreshPanelAtMissionZero) {
  bonus.SetMissionNumber(17);
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red}));
  Start(panel);
  WinBoard(panel);
  Seconds(1.0f);
  panel->TakingReward();
  // The claim leaves the mission at 18, and the return to 0 follows within the two seconds below,
  // together with the fresh panel.
  EXPECT_EQ(bonus.MissionNumber(), 18);
  Seconds(2.0f);
  EXPECT_EQ(bonus.MissionNumber(), 0);
  EXPECT_NE(std::find(analytics->design.begin(), analytics->design.end(), "LiveOps:MiniGame:Finish:31"), analytics->design.end());
  ASSERT_NE(Current(), nullptr);
  EXPECT_NE(Current(), panel);
}

TEST_F(RewardsTest, EachCardShowsItsOwnRewardAndHidesTheSlotsItDoesNotUse) {
  scenes->gameData.coinModifier = 10;
  MissionRewardDetails chest;
  chest.IsChest = true;
  chest.bundleRewards = {{Reward::Coin, 10}, {Reward::Clown, 1}, {Reward::InfiniteEnergy, 15}};
  scenes->gameData.LevelRewards[4] = chest;
  scenes->gameData.LevelRewards[5].bundleRewards = {{Reward::Coin, 20}};
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red}), 0.2f);
  panel->Close();
  // Mission 4 waits for START, so the gain can still be changed when the panel opens.
  bonus.SetMissionNumber(4);
  panel = Open(FlatLayout({C::Red}), 0.2f);
  panel->ChangeWinningGain();
  MissionRewardCard* card = Card(panel, 4);
  ASSERT_NE(card, nullptr);
  // A chest's card shows the gain alone, because its rewards differ in amount; a card with one
  // reward shows the full amount, as card 5 does further down.
  EXPECT_EQ(card->_rewardText->text(), "X2");
  struct Slot {
    int slot;
    const char* text;  // nullptr: hidden
  };
  // Coins take the gain and the modifier, 10 × 2 × 10 = 200. The other rewards take the gain
  // alone: 1 × 2 clowns and 15 × 2 minutes, which appear in the heart slot. Slots without a reward
  // in the bundle must be hidden.
  for (const Slot& s : {Slot{MissionRewardCard::CoinSlot, "X200"}, Slot{MissionRewardCard::JokerSlot, nullptr},
                        Slot{MissionRewardCard::ClownSlot, "X2"}, Slot{MissionRewardCard::PoliceSlot, nullptr},
                        Slot{MissionRewardCard::TowTruckSlot, nullptr}, Slot{MissionRewardCard::HeartSlot, "X30"}}) {
    const ChestDetails& d = card->chestDetails[static_cast<size_t>(s.slot)];
    EXPECT_EQ(d._ChestRewardObjects->activeSelf(), s.text != nullptr) << "slot " << s.slot;
    if (s.text != nullptr) {
      EXPECT_EQ(d._ChestRewardTexts->text(), s.text) << "slot " << s.slot;
    }
  }
  EXPECT_EQ(Card(panel, 5)->_rewardText->text(), "X400") << "20 × 2 × 10";
  // The texts are filled in while the details are still closed; ShowChestDetails just brings them
  // up.
  EXPECT_FALSE(card->_chestDetails->activeSelf());
  card->ShowChestDetails();
  EXPECT_TRUE(card->_chestDetails->activeSelf());
}

}  // namespace
