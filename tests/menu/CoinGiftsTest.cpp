// The timed coin gifts: the free-coin tile and the coin-ad button with its popup. Their locks
// against the back end's clock, the saved moment's form, and paying once.

#include "menu/TimedRewardsFixture.h"

#include "menu/timed_rewards/CoinAdUI.h"
#include "menu/timed_rewards/FreeCoinIn8Hours.h"
#include "menu/timed_rewards/Popup_CoinAd.h"
#include "menu/popups/Popup_UpdateReward.h"

#include <cmath>

namespace {

using timedtest::TimedRewardsTest;

// Drives the two coin gifts through a real menu scene while the clock, wallet, ads and analytics
// are test doubles. A gift's lock lives in the save as a UTC moment, so the tests write or read
// that key, move the clock and enter the menu again to see the lock rebuilt. Payments are read
// from the fake wallet, and the analytics line gives the same gift in base coins. The ad tests
// build on the same fixture and start with the menu already entered.
class CoinGiftsTest : public TimedRewardsTest {
 protected:
  CoinGiftsTest() {
    save().SetBool("isWinStreakOpened", true);
    save().SetBool(Popup_UpdateReward::KeyOf(0), true);
    // Today's daily reward is taken, so no other popup waits in front.
    save().SetString(MainMenuManager::lastDailyRewardKey, engine::DateTime::Utc(2026, 3, 1).ToIso8601());
  }
  // The saved moment, within the second the back end's answers are given in.
  static void NearNow(const std::string& saved, const engine::DateTime& now) {
    // The trailing Z shows the text names a UTC instant; without it the same digits could mean
    // another moment in another zone. A failed ASSERT here leaves this helper only, not the test
    // that called it.
    ASSERT_EQ(saved.back(), 'Z') << saved;
    const std::optional<engine::DateTime> moment = engine::DateTime::Parse(saved);
    ASSERT_TRUE(moment.has_value()) << saved;
    EXPECT_LT(std::abs(moment->SecondsSince(now)), 1.0) << saved;
  }
  // A handle with no object counts as not shown, so a test that needs the object itself must check
  // for it separately.
  bool Shown(const engine::ObjectHandle& object) { return object.Get() != nullptr && object->activeSelf(); }
};

TEST_F(CoinGiftsTest, TheFreeCoinLockLastsEightHoursFromAnInvariantUtcMoment) {
  const engine::DateTime now = clock->UtcNow();
  struct Case {
    const char* name;
    std::optional<std::string> saved;
    std::optional<std::string> countdown;  // nothing: ready to claim; "": locked, no text checked
  };
  // The lock is 480 minutes. A claim 479 minutes old leaves 00:01:00, one exactly 8 hours old
  // still locks, and one more second frees it. A moment 3 hours ahead shows 8 hours rather than
  // 11, so a clock set back can't stretch the wait beyond a full lock. Texts that don't give a UTC
  // moment count as no claim.
  for (const Case& c : {
           Case{"never claimed", std::nullopt, std::nullopt},
           Case{"not a date", std::string("soon"), std::nullopt},
           Case{"an older local-time text", std::string("3/1/2026 4:00:00 AM"), std::nullopt},
           Case{"a text without its zone", std::string("2026-03-01T06:00:00"), std::nullopt},
           Case{"7 h 59 min ago", now.AddMinutes(-479).ToIso8601(), std::string("00:01:00")},
           Case{"exactly 8 h ago", now.AddHours(-8).ToIso8601(), std::string()},
           Case{"8 h and a second ago", now.AddSeconds(-8 * 3600 - 1).ToIso8601(), std::nullopt},
           Case{"3 h ahead (a clock set back)", now.AddHours(3).ToIso8601(), std::string("08:00:00")},
       }) {
    SCOPED_TRACE(c.name);
    // The save outlives each pass of the loop, so the case without a claim has to delete what the
    // case before it wrote.
    if (c.saved) save().SetString(FreeCoinIn8Hours::key, *c.saved);
    else save().DeleteKey(FreeCoinIn8Hours::key);
    ReEnter();
    FreeCoinIn8Hours* tile = Live<FreeCoinIn8Hours>();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(Shown(tile->claimButton), !c.countdown.has_value());
    EXPECT_EQ(Shown(tile->pricesText), c.countdown.has_value());
    EXPECT_FALSE(Shown(tile->timerErrorText));
    // An empty string means locked but with no text to compare: right at the 8-hour edge only the
    // lock itself is checked.
    if (c.countdown && !c.countdown->empty()) {
      EXPECT_EQ(tile->timerText->text(), *c.countdown);
    }
  }
}

TEST_F(CoinGiftsTest, TapsBeforeTheTimeAnswersPayTheFreeCoinsOnce) {
  Enter();
  FreeCoinIn8Hours* tile = Live<FreeCoinIn8Hours>();
  ASSERT_NE(tile, nullptr);
  ASSERT_TRUE(Shown(tile->claimButton));
  const int coins = owners.coins;
  // Three taps come before the server's time has been answered. The first must lock the tile by
  // itself, or each tap would pay: 2 base coins arrive as 20, once.
  for (int tap = 0; tap < 3; ++tap) tile->OnPressButton();
  EXPECT_EQ(owners.coins, coins + 20);
  EXPECT_EQ(analytics->Count("source coin 2 ReturningReward"), 1);
  EXPECT_EQ(reminders->freeCoins, 1);
  EXPECT_FALSE(Shown(tile->claimButton));
  // The moment is kept as a UTC instant.
  NearNow(save().GetString(FreeCoinIn8Hours::key).valueOr(""), clock->UtcNow());
  AnswerTime();
  tile->OnPressButton();
  EXPECT_EQ(owners.coins, coins + 20);
  EXPECT_EQ(tile->timerText->text(), "08:00:00");

  // A change of the device's zone (or its daylight-saving hour) does not move the lock.
  clock->Advance(3600);
  // Moves the device to UTC+4:30. A lock kept in local time would jump with it, but only the hour
  // that really passed is taken off: 8 hours become 7.
  clock->SetLocalOffsetMinutes(270);
  ReEnter();
  tile = Live<FreeCoinIn8Hours>();
  EXPECT_EQ(tile->timerText->text(), "07:00:00");
  // With the hour above this makes 28801 seconds since the claim, one more than the lock's 28800.
  clock->Advance(7 * 3600 + 1);
  Seconds(1.1f);
  AnswerTime();
  EXPECT_TRUE(Shown(tile->claimButton));
}

TEST_F(CoinGiftsTest, ARefusedFreeCoinPaymentLocksNothingAndWaitsForAnotherTap) {
  // Stands in for the wallet and refuses to add coins. It lives on the test's stack, so it must be
  // unsubscribed before the test ends.
  struct Refuser {
    Ulvren::CurrencyRespone No(int) { return {false, 0}; }
  } refuser;
  Enter();
  FreeCoinIn8Hours* tile = Live<FreeCoinIn8Hours>();
  ASSERT_NE(tile, nullptr);
  const int coins = owners.coins;
  EventBroker::AddCoinRequest.Unsubscribe(&owners, &menutest::FakeOwners::AddCoins);
  EventBroker::AddCoinRequest.Subscribe(&refuser, &Refuser::No);
  tile->OnPressButton();
  EXPECT_EQ(owners.coins, coins);
  // The key is saved only with a successful payment; saving it first would cost the player eight
  // hours for nothing.
  EXPECT_FALSE(save().HasKey(FreeCoinIn8Hours::key)) << "not locked";
  EXPECT_TRUE(Shown(tile->claimButton));
  EXPECT_EQ(analytics->Count("source coin 2 ReturningReward"), 0);
  EventBroker::AddCoinRequest.Unsubscribe(&refuser, &Refuser::No);
  EventBroker::AddCoinRequest.Subscribe(&owners, &menutest::FakeOwners::AddCoins);
  tile->OnPressButton();
  EXPECT_EQ(owners.coins, coins + 20);
  EXPECT_TRUE(save().HasKey(FreeCoinIn8Hours::key));
}

TEST_F(CoinGiftsTest, WithoutTheServersClockNothingIsClaimedAndWithoutTheBackEndTheTileShowsItsError) {
  owners.openLevel = 6;
  Enter();
  FreeCoinIn8Hours* tile = Live<FreeCoinIn8Hours>();
  CoinAdUI* button = Live<CoinAdUI>();
  ASSERT_NE(tile, nullptr);
  ASSERT_NE(button, nullptr);
  // Only the server is registered again after the clear, so a claim finds a back end but no clock
  // to date the lock with, and must neither pay nor save.
  ServiceLocator::Clear();
  ServiceLocator::Init();
  ServiceLocator::Register(*server);
  const int coins = owners.coins;
  tile->ClaimFreeReward();
  EXPECT_EQ(owners.coins, coins);
  EXPECT_FALSE(save().HasKey(FreeCoinIn8Hours::key));

  // Now the server is gone too. The tile swaps its claim button and icon for the error, while the
  // ad button shows its error and can still be pressed.
  ServiceLocator::Clear();
  ServiceLocator::Init();
  tile->CheckState();
  EXPECT_TRUE(Shown(tile->timerErrorText));
  EXPECT_FALSE(Shown(tile->claimButton));
  EXPECT_FALSE(Shown(tile->icon));
  // The coin-ad button stays usable.
  button->CheckState();
  EXPECT_TRUE(Shown(button->timerErrorText));
  EXPECT_TRUE(Shown(button->adButton));
  EXPECT_FALSE(button->locked());
}

TEST_F(CoinGiftsTest, TheCoinAdButtonWaitsForOpenLevelFive) {
  for (const auto& [level, shown] : {std::pair{4, false}, std::pair{5, true}}) {
    SCOPED_TRACE(level);
    // The level is set before the menu is entered again, so the new button starts out with it: 4
    // hides it and 5 shows it.
    owners.openLevel = level;
    ReEnter();
    CoinAdUI* button = Live<CoinAdUI>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->gameObject().activeSelf(), shown);
  }
}

// Open level 6 is past the button's threshold of 5. The menu is entered in the constructor, so a
// test finds the button live and unlocked.
class CoinAdTest : public CoinGiftsTest {
 protected:
  CoinAdTest() {
    owners.openLevel = 6;
    Enter();
    button = Live<CoinAdUI>();
  }
  // Gives nullptr unless the single open popup is the coin ad's, so callers assert on the result
  // before using it.
  Popup_CoinAd* Open() {
    button->OnButtonPress();
    eng->StepFrames(1);
    EXPECT_EQ(coordinator->popups().size(), 1u);
    return Popups<Popup_CoinAd>() == 1 ? dynamic_cast<Popup_CoinAd*>(coordinator->popups()[0]) : nullptr;
  }
  CoinAdUI* button = nullptr;
};

TEST_F(CoinAdTest, TheWatchedAdLocksThenPaysAtItsEndAndADuplicateEndPaysNothing) {
  ASSERT_NE(button, nullptr);
  ASSERT_FALSE(button->locked());
  // Ready, the button's clip plays: its sun rays turn.
  ASSERT_NE(button->animator.Get(), nullptr);
  EXPECT_TRUE(button->animator->enabled());
  const float rays = button->SunRayEffectImage->transform().localEulerAngles().z;
  Seconds(0.5f);
  EXPECT_NE(button->SunRayEffectImage->transform().localEulerAngles().z, rays);
  Popup_CoinAd* popup = Open();
  ASSERT_NE(popup, nullptr);
  popup->coinReward = 20;
  // The outcome is scripted before the press, because the press is what asks for the ad.
  ads->ScriptShow(engine::RewardedAdOutcome::Reward);
  popup->OnPressButton();
  popup->OnPressButton();  // one ad is asked for
  EXPECT_EQ(ads->shown().size(), 1u);
  // Read after the presses, so the 200 coins below are what the ad's end brought: 20 base coins
  // times ten.
  const int coins = owners.coins;
  eng->StepFrames(3);
  // Paid when the ad ended, before the coin has flown; the lock is saved already.
  EXPECT_EQ(owners.coins, coins + 200);
  NearNow(save().GetString(CoinAdUI::key).valueOr(""), clock->UtcNow());
  EXPECT_EQ(analytics->Count("source coin 20 CoinAd"), 1);
  // The end event is a broadcast and can come twice; the second finds no ad waiting to be paid.
  EventBroker::CallCoinAdEnd();
  EXPECT_EQ(owners.coins, coins + 200);
  AnswerTime();
  EXPECT_TRUE(button->locked());
  EXPECT_FALSE(button->animator->enabled()) << "a locked button does not play";
  EXPECT_EQ(button->timerText->text(), "02:00:00");
  Seconds(2.5f);
  EXPECT_EQ(Popups<Popup_CoinAd>(), 0);  // the flight ended and the popup closed
  EXPECT_EQ(owners.coins, coins + 200);
}

TEST_F(CoinAdTest, LeavingDuringTheFlightKeepsThePayment) {
  Popup_CoinAd* popup = Open();
  ASSERT_NE(popup, nullptr);
  popup->coinReward = 20;
  ads->ScriptShow(engine::RewardedAdOutcome::Reward);
  popup->OnPressButton();
  const int coins = owners.coins;
  eng->StepFrames(3);
  // Leaves the menu while the coin is still flying. The payment must not depend on the flight's
  // end, which this popup won't reach.
  ReEnter();
  Seconds(2);
  EXPECT_EQ(owners.coins, coins + 200);
  EXPECT_TRUE(Live<CoinAdUI>()->locked());
}

TEST_F(CoinAdTest, ACancelClosesALoadFailureGivesTheButtonBackAndAnUnaskedEndPaysNothing) {
  Popup_CoinAd* popup = Open();
  ASSERT_NE(popup, nullptr);
  const int coins = owners.coins;
  // The popup is open but its button hasn't been pressed, so an ad's end from elsewhere earns
  // nothing.
  EventBroker::CallCoinAdEnd();  // nobody asked
  EXPECT_EQ(owners.coins, coins);

  ads->ScriptShow(engine::RewardedAdOutcome::Cancel);
  popup->OnPressButton();
  eng->StepFrames(3);
  EXPECT_EQ(Popups<Popup_CoinAd>(), 0);
  EXPECT_EQ(owners.coins, coins);
  // A cancelled ad saves no moment, so the button can be tried again at once.
  EXPECT_FALSE(save().HasKey(CoinAdUI::key));

  popup = Open();
  ASSERT_NE(popup, nullptr);
  popup->OnPressButton();
  EXPECT_TRUE(popup->isButtonPress);
  // A failed load keeps the popup open and clears the pressed flag; left set, that flag would
  // block the retry made below.
  EventBroker::CallAdWasntLoaded();
  EXPECT_FALSE(popup->isButtonPress);
  EXPECT_TRUE(popup->watchButton->activeSelf());
  EXPECT_EQ(Popups<Popup_CoinAd>(), 1);
  popup->OnPressButton();
  EXPECT_TRUE(popup->isButtonPress);
}

}  // namespace
