// The out-of-moves panel: which pair it offers, the repeat-loser bonus, prices and car packs,
// paying with coins or an ad, and the grants.

#include "level_screen/rescue/RescueFixture.h"

#include "engine/ui/TextFormat.h"

#include <gtest/gtest.h>

namespace {

// Tests the panel's pairing and bonus rules as plain functions, then plays whole rescues on a
// built level screen. A test sets the options, the coins and the lose count, OutOfMoves opens the
// panel, and Play picks a side and presses play. The bank records charges, grants and shop
// openings as lines of text, which the tests count. The panel's offerPackIndex goes up when a
// rescue is taken and chooses the pair for the next opening, so the order of rescues within a test
// matters.
TEST(NoMoreMovesPanelRules, PairsGoTwoByTwoAndTheLastPairRepeats) {
  struct Case {
    int count, pack, right, left;
  };
  // With 5 options the third pair would begin at option 4 and lack a partner, so it steps back to
  // 3 and 4. With 3 options the second pair is 1 and 2, which offers option 1 a second time.
  for (const Case& c : {Case{2, 0, 0, 1}, Case{2, 1, 0, 1}, Case{2, 5, 0, 1}, Case{3, 0, 0, 1}, Case{3, 1, 1, 2},
                        Case{3, 2, 1, 2}, Case{4, 1, 2, 3}, Case{5, 2, 3, 4}, Case{5, 3, 3, 4}}) {
    EXPECT_EQ(NoMoreMovesPanel::RightIndex(c.count, c.pack), c.right) << c.count << " options, pair " << c.pack;
    EXPECT_EQ(NoMoreMovesPanel::LeftIndex(c.count, c.pack), c.left) << c.count << " options, pair " << c.pack;
  }
}

TEST(NoMoreMovesPanelRules, TheBonusGrowsByFiveFromTheFourthLossUpToThirty) {
  // The position in the list is the lose count. Each loss from the fourth adds 5: 4 gives 5, 7
  // gives 20, 9 gives 30, and later ones stay at 30.
  const int expected[] = {0, 0, 0, 0, 5, 10, 15, 20, 25, 30, 30, 30, 30};
  for (int loses = 0; loses <= 12; ++loses) EXPECT_EQ(NoMoreMovesPanel::ExtraMoveOn5thLose(loses), expected[loses]) << loses;
}

class NoMoreMovesPanelTest : public RescueFixture {
 protected:
  // An offer lists its moves, price, discounted price, cars and the count of each car; a price of
  // 0 makes it an ad option. Prices are multiplied by ten for the player, so 90 costs 900 and the
  // discounted 150 costs 1500.
  void SetUp() override {
    RescueFixture::SetUp();
    // The shipped shape: an ad option (the extra-move option), a coin option, a discounted pack.
    scenes->gameData.loseAlternativeOptions = {Offer(5, 0), Offer(5, 90, 0, {Car::Joker}, {1}),
                                               Offer(10, 190, 150, {Car::Clown, Car::Police}, {1, 1})};
  }
  // Chooses a side and presses play.
  void Play(bool rightSide) {
    // The chosen side is kept, so a later playBtnFunction on its own tries the same option again.
    rightSide ? panel().rightBtnFunction() : panel().leftBtnFunction();
    panel().playBtnFunction();
  }
  // Call this after play has been pressed: it scripts how the ad ends and runs a few frames for
  // the outcome to reach the panel.
  void WatchAd(engine::RewardedAdOutcome outcome = engine::RewardedAdOutcome::Reward) {
    ads().ScriptShow(outcome);
    eng.StepFrames(3);
  }
  void GrantLockedTowTruck(bool coins) {
    // The price decides the way of paying: 10 goes through the coins and 0 through an ad, so both
    // ways are checked for the same grant.
    scenes->gameData.loseAlternativeOptions = {Offer(5, coins ? 10 : 0, 0, {Car::TowTruck}, {1}), Offer(5, 10)};
    bank.cars[Car::TowTruck] = -1;
    bank.buttons[Car::TowTruck] = Ulvren::SpecialCarState::Locked;
    bank.coins = 1000;
    OutOfMoves();
    Play(true);
    if (!coins) WatchAd();
    EXPECT_EQ(bank.Count("add car 8 2"), 1) << "one more than the count to a locked car";
    // A locked car counts as -1, so adding 2 leaves the one car that was offered.
    EXPECT_EQ(bank.cars[Car::TowTruck], 1);
    EXPECT_EQ(bank.buttons[Car::TowTruck], Ulvren::SpecialCarState::Normal);
    EXPECT_EQ(bank.shownAmounts[Car::TowTruck], 1);
  }
};

TEST_F(NoMoreMovesPanelTest, ThreeOptionsOfferTheFirstPairThenTheLastPairAgainAndAgain) {
  bank.coins = 100000;
  OutOfMoves();
  EXPECT_EQ(TextOf(panel().right.numberOfMoves), "۵");
  EXPECT_EQ(TextOf(panel().left.numberOfMoves), "۵");
  Play(false);  // the coin option, 90 × 10
  EXPECT_EQ(bank.Count("subtract 900"), 1);
  EXPECT_EQ(panel().offerPackIndex, 1);
  EXPECT_FALSE(Shown(ui->noMoveMovesPanel));

  // The index is 1 in the first pass and 2 in the second, and with three options both lead to
  // options 1 and 2.
  for (int rescue = 1; rescue <= 2; ++rescue) {
    OutOfMoves();
    ASSERT_TRUE(Shown(ui->noMoveMovesPanel));
    EXPECT_EQ(TextOf(panel().right.numberOfMoves), "۵") << "option 1 on the right";
    EXPECT_EQ(TextOf(panel().left.numberOfMoves), "۱۰") << "option 2 on the left";
    Play(true);
    // Option 1 now stands on the right and costs the same 900 as before, so the count of that
    // charge goes up by one in each pass.
    EXPECT_EQ(bank.Count("subtract 900"), 1 + rescue);
  }
}

TEST_F(NoMoreMovesPanelTest, TwoOptionsAlwaysOfferTheSamePair) {
  scenes->gameData.loseAlternativeOptions = {Offer(3, 10), Offer(8, 20)};
  // Option 1 becomes the extra-move option, which gives 5 moves in place of its configured 8.
  panel().extraMoveElementIndex = 1;
  bank.coins = 100000;
  for (int rescue = 0; rescue < 3; ++rescue) {
    OutOfMoves();
    EXPECT_EQ(TextOf(panel().right.numberOfMoves), "۳");
    EXPECT_EQ(TextOf(panel().left.numberOfMoves), "۵") << "the extra-move option gives 5 without a bonus";
    Play(false);
    // The last recorded line is the grant, and it must match the 5 on the label.
    EXPECT_EQ(bank.lines.back(), "moves 5");
  }
}

TEST_F(NoMoreMovesPanelTest, FromTheFourthLossTheExtraMoveOptionCountsUpItsBonusAndGivesIt) {
  // The first loss with a bonus: 5 moves on top of the option's 5.
  bank.loseCount = 4;
  OutOfMoves();
  engine::SkeletonAnimation* animation = panel().extraMoveAnimation.Get();
  ASSERT_NE(animation, nullptr);
  EXPECT_TRUE(animation->enabled());
  EXPECT_EQ(animation->skinName(), "5");
  EXPECT_EQ(TextOf(panel().right.numberOfMoves), "۵") << "before the animation's number_change";
  Seconds(0.7);  // the event comes at 0.6 s
  EXPECT_EQ(TextOf(panel().right.numberOfMoves), "۱۰");
  Seconds(1.0);
  EXPECT_FALSE(animation->enabled()) << "the animation goes once it has played";
  // The bonus goes into the panel's own copy of the option. Written into gameData, it would be
  // added again at the next opening.
  EXPECT_EQ(panel().playerChoices[0].numberOfMOVES, 10);
  EXPECT_EQ(scenes->gameData.loseAlternativeOptions[0].numberOfMOVES, 5) << "the configuration is not written";

  Play(true);  // the ad option
  WatchAd();
  EXPECT_EQ(bank.Count("moves 10"), 1);
}

TEST_F(NoMoreMovesPanelTest, TheBonusSkinAndMovesFollowTheLoseCount) {
  struct Case {
    int loses;
    const char* skin;
    int moves;
  };
  // The moves are 5 plus the bonus: 5 losses give 5 + 10 = 15, 9 losses give 5 + 30 = 35. An empty
  // skin marks a row without a bonus, where the skin is not checked.
  for (const Case& c : {Case{3, "", 5}, Case{5, "10", 15}, Case{9, "30", 35}, Case{12, "30", 35}}) {
    bank.loseCount = c.loses;
    OutOfMoves();
    Seconds(2);
    engine::SkeletonAnimation* animation = panel().extraMoveAnimation.Get();
    if (*c.skin != 0) {
      EXPECT_EQ(animation->skinName(), c.skin) << c.loses;
    }
    EXPECT_EQ(TextOf(panel().right.numberOfMoves), engine::TextFormat::Number(c.moves, true)) << c.loses;
    EXPECT_EQ(panel().playerChoices[0].numberOfMOVES, c.moves) << c.loses;
    EXPECT_EQ(scenes->gameData.loseAlternativeOptions[0].numberOfMOVES, 5) << c.loses;
    // Hidden again, so the next row opens the panel anew with its own lose count.
    ui->noMoveMovesPanel.Get()->SetActive(false);
  }
}

TEST_F(NoMoreMovesPanelTest, TheBonusIsOnlyOnTheExtraMoveOptionWhenItIsOnTheRight) {
  scenes->gameData.loseAlternativeOptions = {Offer(4, 10), Offer(6, 20)};
  panel().extraMoveElementIndex = 1;  // on the left
  // Seven losses would be worth 20 extra moves, so a bonus given on the wrong side would show
  // clearly in the labels.
  bank.loseCount = 7;
  OutOfMoves();
  Seconds(2);
  EXPECT_EQ(TextOf(panel().right.numberOfMoves), "۴");
  EXPECT_EQ(TextOf(panel().left.numberOfMoves), "۵") << "the extra-move option stays at 5";
  EXPECT_EQ(panel().extraMoveAnimation->setupPoseResets(), 0) << "no count-up";
}

TEST_F(NoMoreMovesPanelTest, PricesShowScaledWithTheDiscountStruckThroughAndTheDiscountIsCharged) {
  OutOfMoves();
  // The pair is chosen when the panel opens, so the index is changed first and the panel then
  // hidden and opened again.
  panel().offerPackIndex = 1;
  ui->noMoveMovesPanel.Get()->SetActive(false);
  OutOfMoves();
  const NoMoreMovesPanel::Side& right = panel().right;  // 90, no discount
  const NoMoreMovesPanel::Side& left = panel().left;    // 190, 150 off
  EXPECT_FALSE(Shown(right.freeIcon));
  EXPECT_TRUE(Shown(right.price));
  EXPECT_EQ(TextOf(right.priceText), "۹۰۰");
  EXPECT_FALSE(Shown(right.lineOnOriginalPrice));
  EXPECT_TRUE(Shown(left.lineOnOriginalPrice));
  EXPECT_EQ(TextOf(left.priceText), "۱۹۰۰");
  EXPECT_EQ(TextOf(left.offPriceText), "۱۵۰۰");
  EXPECT_TRUE(Shown(panel().buyBTN));
  EXPECT_FALSE(Shown(panel().adBTN));

  bank.coins = 1500;  // exactly the discounted price
  Play(false);
  EXPECT_EQ(bank.Count("subtract 1500"), 1);
  EXPECT_EQ(bank.Count("shop"), 0);
  EXPECT_EQ(level->currentState, &level->vfxState);
  EXPECT_FALSE(Shown(ui->noMoveMovesPanel));
}

TEST_F(NoMoreMovesPanelTest, TooFewCoinsOpenTheShopAndLeaveThePanelAsItWas) {
  OutOfMoves();
  // One coin below the price of 900.
  bank.coins = 899;
  Play(false);
  EXPECT_EQ(bank.Count("shop"), 1);
  EXPECT_EQ(bank.Count("subtract"), 0);
  EXPECT_EQ(bank.Count("moves"), 0);
  EXPECT_TRUE(Shown(ui->noMoveMovesPanel));
  // The index stays, so the same pair is still on offer after the visit to the shop.
  EXPECT_EQ(panel().offerPackIndex, 0);
  bank.coins = 900;  // exactly the price
  panel().playBtnFunction();
  EXPECT_EQ(bank.Count("subtract 900"), 1);
  EXPECT_EQ(bank.Count("moves 5"), 1);
}

TEST_F(NoMoreMovesPanelTest, ARefusedChargeBuysNoMovesAndLeavesTheOffer) {
  OutOfMoves();
  bank.coins = 5000;
  // The coins would suffice, but the charge itself fails. The grant must therefore depend on the
  // result of the charge and not on the balance alone.
  bank.refuse = true;
  Play(false);
  EXPECT_EQ(bank.Count("moves"), 0);
  EXPECT_EQ(bank.coins, 5000);
  EXPECT_TRUE(Shown(ui->noMoveMovesPanel)) << "the offer stays";
  EXPECT_NE(level->currentState, &level->vfxState);
  bank.refuse = false;
  panel().playBtnFunction();
  EXPECT_EQ(bank.Count("subtract 900"), 1);
  EXPECT_EQ(bank.Count("moves 5"), 1);
}

TEST_F(NoMoreMovesPanelTest, TheAdOptionShowsTheFreeIconAndPaysOnTheAdsReward) {
  OutOfMoves();
  EXPECT_TRUE(Shown(panel().right.freeIcon));
  EXPECT_FALSE(Shown(panel().right.price));
  EXPECT_TRUE(Shown(panel().adBTN));
  EXPECT_FALSE(Shown(panel().buyBTN));
  Play(true);
  WatchAd(engine::RewardedAdOutcome::Cancel);
  EXPECT_EQ(bank.Count("moves"), 0);
  EXPECT_TRUE(Shown(ui->noMoveMovesPanel)) << "a cancelled ad leaves the panel to be used again";
  // buttonSelected marks a press that is still being handled. It has to be cleared after a
  // cancelled ad, or the next press would be ignored.
  EXPECT_FALSE(panel().buttonSelected);
  panel().playBtnFunction();
  WatchAd();
  EXPECT_EQ(bank.Count("moves 5"), 1);
  EXPECT_EQ(level->currentState, &level->vfxState);
  EXPECT_FALSE(Shown(ui->noMoveMovesPanel));
  EXPECT_EQ(panel().offerPackIndex, 1);
  // The cancelled ad and the one that paid.
  EXPECT_EQ(ads().shown().size(), 2u);
}

TEST_F(NoMoreMovesPanelTest, PlayPressedTwiceWhileTheAdIsAwaitedShowsOneAdAndPaysOnce) {
  OutOfMoves();
  Play(true);
  // The first press is still waiting for its ad, so these two must neither ask for another nor
  // lead to a second grant.
  panel().playBtnFunction();
  panel().playBtnFunction();
  WatchAd();
  EXPECT_EQ(ads().shown().size(), 1u);
  EXPECT_EQ(bank.Count("moves"), 1);
  EXPECT_EQ(panel().offerPackIndex, 1);
}

TEST_F(NoMoreMovesPanelTest, AnAdAfterNoInternetPaysOnce) {
  OutOfMoves();
  platform->device->SetInternetReachability(engine::InternetReachability::NotReachable);
  Play(true);
  // The press ends at once without an ad, and the later reward must count once even though play
  // was pressed twice.
  EXPECT_FALSE(panel().buttonSelected) << "no internet gives the button back";
  platform->device->SetInternetReachability(engine::InternetReachability::Reachable);
  panel().playBtnFunction();
  WatchAd();
  EXPECT_EQ(bank.Count("moves"), 1);
}

TEST_F(NoMoreMovesPanelTest, AnAdRewardThatArrivesAfterThePanelWasHiddenIsStillPaid) {
  OutOfMoves();
  Play(true);
  // The panel is hidden between the press and the ad's outcome. The reward must not depend on the
  // panel being visible, as the player has already watched the ad.
  ui->noMoveMovesPanel.Get()->SetActive(false);
  WatchAd();
  EXPECT_EQ(bank.Count("moves 5"), 1);
  EXPECT_EQ(level->currentState, &level->vfxState);
  EXPECT_EQ(panel().offerPackIndex, 1);
  EXPECT_FALSE(panel().buttonSelected);
}

TEST_F(NoMoreMovesPanelTest, CarPacksShowOneToFourCarsAndFiveAreAllGrantedWithoutAPack) {
  // The panel has groups for one to four cars, so five cars show none of them but are still
  // granted in full. Joker is in the list twice to check that repeated cars add up.
  const std::vector<Car> five = {Car::Joker, Car::Clown, Car::Police, Car::TowTruck, Car::Joker};
  scenes->gameData.loseAlternativeOptions = {Offer(5, 10, 0, {Car::Clown, Car::Police}, {2, 3}),
                                             Offer(5, 10, 0, five, {1, 1, 1, 1, 1})};
  bank.coins = 100000;
  OutOfMoves();
  const NoMoreMovesPanel::Side& right = panel().right;
  // The group's index is the number of different cars less one, so two cars show group 1 alone.
  for (int group = 0; group < 4; ++group) EXPECT_EQ(Shown(right.packs[group]), group == 1) << "X" << group + 1;
  EXPECT_EQ(TextOf(right.packTexts[1][0]), "X2");
  EXPECT_EQ(TextOf(right.packTexts[1][1]), "X3");
  EXPECT_EQ(right.packImages[1][0]->sprite(), panel().clownCarSprite);
  EXPECT_EQ(right.packImages[1][1]->sprite(), panel().policeCarSprite);
  for (int group = 0; group < 4; ++group) EXPECT_FALSE(Shown(panel().left.packs[group])) << "X" << group + 1;

  bank.cars = {{Car::Joker, 2}, {Car::Clown, 0}, {Car::Police, 0}, {Car::TowTruck, 0}};
  Play(false);
  // 2 in stock plus one for each of the two Joker entries.
  EXPECT_EQ(bank.cars[Car::Joker], 4);
  EXPECT_EQ(bank.cars[Car::Clown], 1);
  EXPECT_EQ(bank.cars[Car::Police], 1);
  EXPECT_EQ(bank.cars[Car::TowTruck], 1);
  EXPECT_EQ(bank.shownAmounts[Car::Joker], 4);
  EXPECT_EQ(bank.shownAmounts[Car::TowTruck], 1);
}

TEST_F(NoMoreMovesPanelTest, ALockedCarGrantedOneBoughtWithCoinsEndsWithOneAndANormalButton) {
  GrantLockedTowTruck(true);
}

TEST_F(NoMoreMovesPanelTest, ALockedCarGrantedOneByAnAdEndsWithOneAndANormalButton) { GrantLockedTowTruck(false); }

TEST_F(NoMoreMovesPanelTest, TheBonusDesignEventIsSentOncePerRescueTakenNotOnAPressThatOpensTheShop) {
  // The extra-move option costs coins here.
  scenes->gameData.loseAlternativeOptions = {Offer(5, 50), Offer(5, 90)};
  // Six losses give a bonus of 15, so the option's 5 moves become 20.
  bank.loseCount = 6;
  OutOfMoves();
  Seconds(2);
  Play(true);
  EXPECT_EQ(bank.Count("shop"), 1);
  // The message is evaluated only when the check fails, and then the list does have a first entry.
  EXPECT_TRUE(analytics->events.empty()) << analytics->events.front();
  bank.coins = 500;
  panel().playBtnFunction();
  ASSERT_EQ(analytics->events.size(), 1u);
  // The event carries the same 20 moves that the grant gives, and it is sent only now that the
  // rescue has been paid for.
  EXPECT_EQ(analytics->events[0], "extra-move  :20-extra-move-on_lose:7attempts-6");
  EXPECT_EQ(bank.Count("moves 20"), 1) << "the moves the option showed";
}

// "No thanks" hands the level to the lose flow: the lose ribbon, then the lose panel.
TEST_F(NoMoreMovesPanelTest, GivingUpHidesThePanelAndShowsTheLosePanel) {
  OutOfMoves();
  panel().GiveUp();
  EXPECT_FALSE(Shown(ui->noMoveMovesPanel));
  // The lose panel does not follow at once, as the ribbon comes first; the limit keeps the test
  // from waiting forever.
  EXPECT_TRUE(eng.RunUntil([&] { return Shown(ui->losePanel); }, 600));
  EXPECT_EQ(level->currentState, &level->finishState);
}

}  // namespace
