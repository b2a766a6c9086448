// The shop: its two views, its tiles, buying through the purchase service, the offline notice.

#include "menu/ShopFixture.h"

#include "menu/shop/LargeBundle.h"
#include "menu/shop/MoreOffers.h"
#include "menu/shop/Panel_SpecialShopItem.h"
#include "menu/shop/SmallBundle.h"

#include "engine/ui/RectTransform.h"

namespace {

using shoptest::Coin;
using shoptest::Package;
using shoptest::ShopTest;
using Catalogue = std::vector<Ulvren::BundleData>;

// The win-streak flag is saved before EnterMenu, so the scene already finds it while it is being
// built. Each test then starts with the menu open and no catalogue delivered by the test yet.
class ShopLayoutTest : public ShopTest {
 protected:
  ShopLayoutTest() {
    engine::Storage::Save().SetBool("isWinStreakOpened", true);
    EnterMenu();
  }

  // What the shop shows, top to bottom: a row as "[…]" of its tiles from the right, a large tile
  // by its product; "free" is the free-coin tile and "more" the more-offers button; a hidden tile
  // is written in parentheses.
  std::string Layout() const {
    std::string text;
    for (const engine::ObjectHandle& entry : shop()->shopBundles) {
      engine::Object* object = entry.Get();
      // A handle whose object is gone gives null and is skipped, so the text tells only of live
      // entries.
      if (object == nullptr) continue;
      if (!text.empty()) text += " ";
      // A large tile is an entry of its own, not a child of a row, so its product stands without
      // brackets. The continue also skips the hidden check below, so a large tile is never put in
      // parentheses.
      if (auto* large = object->GetComponent<LargeBundle>()) {
        text += large->bundle.productId;
        continue;
      }
      text += "[";
      for (int k = 0; k < object->transform().childCount(); ++k) {
        engine::Object& child = object->transform().GetChild(k).gameObject();
        // The free-coin tile is known by its identity, the others by their component, and the
        // first match wins. A child that fits none is written by its object name, so an unexpected
        // one shows up in the failed comparison.
        std::string name = child.handle() == shop()->freeCoinTile ? "free"
                           : child.GetComponent<MoreOffers>() != nullptr ? "more"
                           : child.GetComponent<SmallBundle>() != nullptr ? child.GetComponent<SmallBundle>()->bundle.productId
                                                                          : child.name();
        if (!child.activeSelf()) name = "(" + name + ")";
        text += (k > 0 ? " " : "") + name;
      }
      text += "]";
    }
    return text;
  }
};

TEST_F(ShopLayoutTest, RowsOfTwoInCatalogueOrder) {
  ASSERT_NE(shop(), nullptr);
  struct Case {
    const char* what;
    Catalogue catalogue;
    const char* main;
    const char* more;
  };
  // It has a valid first order, so only its type can keep it out of the main view.
  Ulvren::BundleData none = Coin("N", 2);
  none.type = Ulvren::ShopItemType::None;
  // In the first case the first orders sort the entries to A, P, B, C. B still joins A's open row
  // although P lies between them, P follows that row, and C starts the next one, which the free
  // tile fills, leaving "more" a row to itself. In the fifth case Late and Q have first order 0
  // and appear only in the second view, by their second orders 1 and 2.
  const std::vector<Case> cases{
      {"a package between small bundles does not close their row",
       {Coin("C", 4), Package("P", 2), Coin("A", 1), Coin("B", 3)}, "[A B] P [C free] [more]", "[free]"},
      {"two small bundles fill the first row", {Coin("B", 2), Coin("A", 1)}, "[A B] [free more]", "[free]"},
      {"no small bundles", {Package("P", 1)}, "P [free more]", "[free]"},
      {"an empty catalogue", {}, "[free more]", "[free]"},
      {"first order 0 waits for more offers", {Coin("A", 1), Coin("Late", 0, 100, 1), Package("Q", 0, 2)},
       "[A free] [more]", "[Late free] Q"},
      {"entries of no kind are skipped", {Coin("A", 1), none}, "[A free] [more]", "[free]"},
  };
  // The cases share one shop, so each delivery must also replace the second view left open by the
  // case before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Deliver(c.catalogue);
    EXPECT_EQ(Layout(), c.main);
    ASSERT_NE(shop()->moreOffer.Get(), nullptr);
    shop()->moreOffer->OnButtonPress();
    EXPECT_EQ(Layout(), c.more);
    // The second view has no more-offers button, and the handle must be empty at once, before a
    // frame has passed.
    EXPECT_EQ(shop()->moreOffer.Get(), nullptr);
    eng->StepFrames(1);
  }
  // One click for each of the six cases; "at least" leaves room for other clicks with the same
  // sound.
  EXPECT_GE(owners.Count("sound CLICK-2"), 6);
}

TEST_F(ShopLayoutTest, TilesSitFromTheRightAndRowsFromTheTop) {
  Deliver({Coin("A", 1), Coin("B", 2), Package("P", 3)});
  eng->StepFrames(1);
  engine::Object* row = shop()->shopBundles[0].Get();
  ASSERT_NE(row, nullptr);
  // Child 0 is the first tile of the row, so a falling x means that the row fills from the right.
  const auto x = [&](int k) { return engine::RectTransform::Of(row->transform().GetChild(k).gameObject()).anchoredPosition().x; };
  EXPECT_GT(x(0), x(1));
  // There are three entries here: the row of A and B, the large tile P, and the row with the free
  // tile and "more".
  const auto y = [&](size_t i) { return engine::RectTransform::Of(*shop()->shopBundles[i].Get()).anchoredPosition().y; };
  EXPECT_GT(y(0), y(1));
  EXPECT_GT(y(1), y(2));
  // Only the new layout is left once the frame is over.
  Deliver({Coin("A", 1)});
  // The replaced rows leave the content only when the frame ends, so counting the children before
  // this step could still find them.
  eng->StepFrames(1);
  engine::Object* content = shop()->content.Get();
  EXPECT_EQ(content->transform().childCount(), static_cast<int>(shop()->shopBundles.size()));
}

TEST_F(ShopLayoutTest, ABoughtOneTimeBundleStaysHiddenInItsPlace) {
  // The save key marks the bundle as bought, and it is set before the delivery. The hidden tile
  // must keep its slot: if it gave it up, B and C would share the first row.
  Ulvren::BundleData once = Coin("Once", 1);
  once.oneTime = true;
  once.persistentDataKey = "SHOP-STARTER";
  engine::Storage::Save().SetBool("SHOP-STARTER", true);
  Deliver({once, Coin("B", 2), Coin("C", 3)});
  EXPECT_EQ(Layout(), "[(Once) B] [C free] [more]");
  // Laying out again from the catalogue already held must neither drop the hidden tile nor show it
  // again.
  shop()->InitiateShopBundle();
  EXPECT_EQ(Layout(), "[(Once) B] [C free] [more]");
}

TEST_F(ShopLayoutTest, TilesShowTheirAmountsByAtlasName) {
  // The coin name carries the amount times the modifier: 2.5 × 10 gives 25 and 100 × 10 gives
  // 1000. A count keeps its fraction, as in X1.5, while a whole number is written without one, as
  // in X2 below.
  EXPECT_EQ(ShopBundle::CoinSpriteName(2.5f, 10), "Shop_25");
  EXPECT_EQ(ShopBundle::CoinSpriteName(100, 10), "Shop_1000");
  EXPECT_EQ(ShopBundle::CountSpriteName(1.5f), "Shop_X1.5");
  EXPECT_EQ(ShopBundle::InfiniteSpriteName(30), "Shop_Infinite_X30");

  Ulvren::BundleData small = Coin("A", 1, 2.5f);
  small.additionalReward = {Ulvren::BundleRewardType::Police, 2};
  std::vector<std::string> specials;
  // The listener is a local object that the broker calls through its address, so it must be
  // unsubscribed before the test returns.
  struct Heard {
    std::vector<std::string>* list;
    void On(const bus::SpriteRef& s) { list->push_back(s); }
  } heard{&specials};
  EventBroker::OnSetUpSpecialShopItemUi.Subscribe(&heard, &Heard::On);
  Deliver({small, Package("P", 2)});
  auto* tile = shop()->shopBundles[0]->transform().GetChild(0).gameObject().GetComponent<SmallBundle>();
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->coinCount->sprite(), "Shop_25");
  EXPECT_EQ(tile->buttonText->text(), "۴۹٬۰۰۰ تومان");
  EXPECT_TRUE(tile->label->activeSelf());
  EXPECT_EQ(tile->additionalRewardImage->sprite(), "ShopReward_Police");
  EXPECT_EQ(tile->additionalRewardCounter->sprite(), "Shop_X2");
  auto* large = shop()->shopBundles[1]->GetComponent<LargeBundle>();
  ASSERT_NE(large, nullptr);
  // The package holds 500 coins, shown as 5000. Coins have their own image, so the reward slots
  // begin with the second reward: the jokers in slot 0 and the minutes in slot 1. Slot 2 has no
  // reward left and is hidden.
  EXPECT_EQ(large->coinCount->sprite(), "Shop_5000");
  EXPECT_EQ(large->label->sprite(), "ShopLabel_BestOffer");
  EXPECT_EQ(large->rewardsCount[0]->sprite(), "Shop_X2");
  EXPECT_EQ(large->rewardsCount[1]->sprite(), "Shop_Infinite_X30");
  EXPECT_FALSE(large->rewardsIconsImage[2]->gameObject().activeSelf());
  // Each layout tells the menu again.
  shop()->InitiateShopBundle();
  // One call comes from the delivery and one from the second layout. The package sets no
  // additional reward and adds no call.
  EXPECT_EQ(specials, (std::vector<std::string>{"ShopReward_Police", "ShopReward_Police"}));
  EventBroker::OnSetUpSpecialShopItemUi.Unsubscribe(&heard, &Heard::On);
}

// Offline, the shop says so in place of its loading indicator: never the two at once.
TEST_F(ShopLayoutTest, OfflineTheShopSaysSoAndKeepsWhatItShowed) {
  int notices = 0;
  struct Counter {
    int* n;
    void On() { ++*n; }
  } counter{&notices};
  EventBroker::ShowNoInternetPanel.Subscribe(&counter, &Counter::On);
  Deliver({Coin("A", 1)});
  EXPECT_FALSE(shop()->loadingOBJ->activeSelf());
  shop()->SetUp();
  // The catalogue is empty but the status is a failure, so the shop must keep the tiles of the
  // last good answer instead of laying out an empty shop.
  Deliver({}, TranslatedStatusCode::InternetProblem);
  EXPECT_EQ(notices, 1);
  EXPECT_TRUE(shop()->offlineOBJ->activeSelf());
  EXPECT_FALSE(shop()->loadingOBJ->activeSelf());
  EXPECT_EQ(Layout(), "[A free] [more]");
  // Opened again, it is loading again, and no longer offline.
  shop()->SetUp();
  EXPECT_FALSE(shop()->offlineOBJ->activeSelf());
  EXPECT_TRUE(shop()->loadingOBJ->activeSelf());
  Deliver({Coin("B", 1)});
  EXPECT_FALSE(shop()->offlineOBJ->activeSelf());
  EXPECT_EQ(Layout(), "[B free] [more]");
  EventBroker::ShowNoInternetPanel.Unsubscribe(&counter, &Counter::On);

  // No answer at all (no account yet): after a while the shop says it cannot reach the store.
  shop()->SetUp();
  // The wait is checked on both sides of its limit: one second before it the shop still loads, and
  // 1.5 seconds later, half a second past it, the notice stands. Reading the limit from the shop
  // keeps the test right if the value changes.
  Seconds(shop()->answerWaitSeconds - 1);
  EXPECT_FALSE(shop()->offlineOBJ->activeSelf());
  EXPECT_TRUE(shop()->loadingOBJ->activeSelf());
  Seconds(1.5f);
  EXPECT_TRUE(shop()->offlineOBJ->activeSelf());
  EXPECT_FALSE(shop()->loadingOBJ->activeSelf());
}

TEST_F(ShopLayoutTest, ABoughtBundlePaysAndTheShopLaysOutAgain) {
  Ulvren::BundleData once = Coin("com.kavonel.zurazor.starter", 1, 50);
  once.oneTime = true;
  once.persistentDataKey = "SHOP-STARTER";
  Deliver({once, Coin("B", 2)});
  const int before = owners.coins;
  // This only starts the purchase. The store and the verification answer later, so the results are
  // read after Settle.
  shop()->shopBundles[0]->transform().GetChild(0).gameObject().GetComponent<SmallBundle>()->TryPurchase();
  Settle();
  EXPECT_EQ(owners.coins, before + 500);  // 50 base coins at modifier 10
  EXPECT_TRUE(engine::Storage::Save().HasKey("SHOP-STARTER"));
  // The test neither delivers nor lays out again, so the hidden tile comes from the shop's own
  // reaction to the purchase.
  EXPECT_EQ(Layout(), "[(com.kavonel.zurazor.starter) B] [free more]");
}

TEST_F(ShopLayoutTest, AnAnswerAfterTheShopIsGoneIsPaidAndTouchesNothing) {
  // This opens a shop as a panel of its own, apart from the one in the shop tab, so that it can be
  // closed while the purchase is still running.
  coordinator->OpenPanel<Panel_Shop>();
  Panel_Shop* panel = coordinator->currentPanel.Get() ? dynamic_cast<Panel_Shop*>(coordinator->currentPanel.Get()) : nullptr;
  ASSERT_NE(panel, nullptr);
  server->shopDataRecived({Coin("com.kavonel.zurazor.coin-1", 1, 100)}, 0, TranslatedStatusCode::OK);
  const int before = owners.coins;
  panel->TryPurchase(panel->bundles[0]);
  // Had the purchase already ended here, closing the panel would no longer test a late answer.
  ASSERT_TRUE(iap->pending());
  panel->Close();
  // The frame lets the closed panel go before Settle brings the answers in.
  eng->StepFrames(1);
  Settle();
  EXPECT_FALSE(iap->pending());
  EXPECT_EQ(owners.coins, before + 1000);
  // Exactly one token was verified: the purchase was neither lost nor checked twice.
  EXPECT_EQ(backend.VerifiedTokens().size(), 1u);
}

TEST_F(ShopLayoutTest, TheSpecialItemPopupLeadsToTheShopTab) {
  // The link is a function object that the menu fills in; calling an empty one would throw, so the
  // test stops here instead.
  ASSERT_TRUE(MenuLinks::Get().openSpecialShopItem);
  MenuLinks::Get().openSpecialShopItem("ShopReward_Police");
  ASSERT_EQ(Popups<Panel_SpecialShopItem>(), 1);
  auto* popup = dynamic_cast<Panel_SpecialShopItem*>(coordinator->popups().front());
  EXPECT_EQ(popup->rewardIcon->sprite(), "ShopReward_Police");
  // Tab requests may have been recorded before, so only the one added by closing the popup is
  // counted.
  const int tabs = owners.Count("tab 1");
  popup->Close();
  EXPECT_EQ(owners.Count("tab 1"), tabs + 1);
  eng->StepFrames(1);
  EXPECT_EQ(Popups<Panel_SpecialShopItem>(), 0);
}

}  // namespace
