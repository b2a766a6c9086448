// The special deal's menu button and popup.

#include "menu/ShopFixture.h"

#include "menu/special_offer/Popup_SpecialOffer.h"
#include "menu/special_offer/SpecialOfferUI.h"

#include <cctype>
#include <sstream>

namespace {

using shoptest::ShopTest;

// Unlike the shop tests, the constructor does not enter the menu: each test first sets the open
// level, which decides whether the offer is shown.
class SpecialOfferTest : public ShopTest {
 protected:
  SpecialOfferTest() {
    engine::Storage::Save().SetBool("isWinStreakOpened", true);
    // Tests take the front popup to be the special offer, so no other popup may open ahead of it.
    scenes->showGoldReserve = false;
    Ulvren::BundleData deal = shoptest::Package("com.kavonel.zurazor.special-1", 0);
    // A one-time deal leaves its key in the save when bought, and the tests read that key to tell
    // whether the purchase went through.
    deal.oneTime = true;
    deal.persistentDataKey = GameData::kSpecialDealKey;
    scenes->gameData.specialDeals = {deal};
  }
  // Gives null when the side buttons or the offer's button are missing. The tests use the result
  // unchecked, so they must enter the menu first.
  engine::Object* button() const {
    engine::Object* side = eng->Find("SideButtons");
    engine::Transform* o = side != nullptr ? side->transform().Find("SpecialOfferButton") : nullptr;
    return o != nullptr ? &o->gameObject() : nullptr;
  }
};

TEST_F(SpecialOfferTest, ShownFromLevel26AndOpenedByItselfOnce) {
  owners.openLevel = 25;
  EnterMenu();
  EXPECT_FALSE(button()->activeSelf());
  EXPECT_EQ(Popups<Popup_SpecialOffer>(), 0);

  owners.openLevel = 26;
  EnterMenu();
  EXPECT_TRUE(button()->activeSelf());
  ASSERT_EQ(Popups<Popup_SpecialOffer>(), 1);
  // Opening by itself uses up this flag, which is why the later visit shows the button but no
  // popup.
  EXPECT_FALSE(scenes->showSpecialOffer);
  auto* popup = dynamic_cast<Popup_SpecialOffer*>(coordinator->popups().front());
  EXPECT_EQ(popup->priceText->text(), "۴۹٬۰۰۰ تومان");

  // Closed without buying: the button stays, and the popup waits for a reason to open again.
  popup->Close();
  eng->StepFrames(1);
  EXPECT_EQ(Popups<Popup_SpecialOffer>(), 0);
  EXPECT_TRUE(button()->activeSelf());
  EnterMenu();
  EXPECT_TRUE(button()->activeSelf());
  EXPECT_EQ(Popups<Popup_SpecialOffer>(), 0);
}

// Each reward of the list reads with its number first, as Persian puts a number before its unit:
// the coins as paid (× the coin modifier), the minutes of unlimited hearts before their name.
TEST_F(SpecialOfferTest, TheListReadsEachNumberBeforeItsUnit) {
  // The additional reward is listed last, after the package's own three.
  scenes->gameData.specialDeals[0].additionalReward = {Ulvren::BundleRewardType::Police, 1};
  owners.openLevel = 30;
  EnterMenu();
  ASSERT_EQ(Popups<Popup_SpecialOffer>(), 1);
  auto* popup = dynamic_cast<Popup_SpecialOffer*>(coordinator->popups().front());
  ASSERT_NE(popup->rewardsText.Get(), nullptr);
  // The package's 500 coins at modifier 10 read as 5000, followed by 2 jokers, 30 minutes and 1
  // police car.
  EXPECT_EQ(menutest::ReadFromTheRight(*popup->rewardsText), "۵۰۰۰ سکه، ۲ ماشین جوکر، ۳۰ دقیقه جان بی‌نهایت، ۱ ماشین پلیس");
  // The list wraps between rewards: no line ends on a number whose unit went to the next one.
  std::istringstream lines(popup->rewardsText->text());
  int count = 0;
  // The cast matters because the bytes of Persian text lie above 127 and may be negative as plain
  // char, for which isdigit is undefined.
  for (std::string line; std::getline(lines, line); ++count)
    EXPECT_FALSE(!line.empty() && std::isdigit(static_cast<unsigned char>(line.back()))) << line;
  // Without a wrap there would be no line break to check, and the loop above would prove nothing.
  EXPECT_GT(count, 1) << "the list is long enough to wrap";
}

TEST_F(SpecialOfferTest, BoughtTheButtonGoesForGood) {
  owners.openLevel = 30;
  EnterMenu();
  ASSERT_EQ(Popups<Popup_SpecialOffer>(), 1);
  auto* popup = dynamic_cast<Popup_SpecialOffer*>(coordinator->popups().front());
  const int before = owners.coins;
  // Index 0 is the only deal the fixture sets up. It pays 500 × 10 = 5000 coins.
  popup->TryPurchase(0);
  Settle();
  EXPECT_EQ(owners.coins, before + 5000);
  EXPECT_TRUE(engine::Storage::Save().HasKey(GameData::kSpecialDealKey));
  EXPECT_FALSE(button()->activeSelf());
  EXPECT_EQ(Popups<Popup_SpecialOffer>(), 0);

  // The flag was used up by the first opening. Setting it again shows that the purchase, and not
  // the spent flag, keeps the popup away.
  scenes->showSpecialOffer = true;
  EnterMenu();
  EXPECT_FALSE(button()->activeSelf());
  EXPECT_EQ(Popups<Popup_SpecialOffer>(), 0);
}

TEST_F(SpecialOfferTest, AFailedPurchaseLeavesThePopupOpen) {
  owners.openLevel = 30;
  EnterMenu();
  auto* popup = dynamic_cast<Popup_SpecialOffer*>(coordinator->popups().front());
  // The answer must be set before the purchase starts. Nothing may then be saved, and both the
  // popup and the button stay for another try.
  store->SetDefaultPurchaseAnswer(engine::StorePurchaseAnswer::Failure);
  popup->TryPurchase(0);
  Settle();
  EXPECT_EQ(Popups<Popup_SpecialOffer>(), 1);
  EXPECT_TRUE(button()->activeSelf());
  EXPECT_FALSE(engine::Storage::Save().HasKey(GameData::kSpecialDealKey));
}

}  // namespace

namespace {

TEST_F(SpecialOfferTest, AnAnswerAfterThePopupIsGoneIsPaidAndTheButtonGoesNextVisit) {
  owners.openLevel = 30;
  EnterMenu();
  auto* popup = dynamic_cast<Popup_SpecialOffer*>(coordinator->popups().front());
  ASSERT_NE(popup, nullptr);
  const int before = owners.coins;
  popup->TryPurchase(0);
  // The popup closes while the purchase is still open, so the payment and the saved key cannot
  // depend on it.
  popup->Close();
  eng->StepFrames(1);
  Settle();
  EXPECT_EQ(owners.coins, before + 5000);
  EXPECT_TRUE(engine::Storage::Save().HasKey(GameData::kSpecialDealKey));
  // The button is checked only after entering the menu again, when its state is worked out from
  // the saved key.
  EnterMenu();
  EXPECT_FALSE(button()->activeSelf());
}

}  // namespace
