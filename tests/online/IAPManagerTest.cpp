#include "online/BazaarPurchaseHandler.h"
#include "online/IAPManager.h"
#include "online/MyketPurchaseHandler.h"
#include "online/PurchaseRewards.h"

#include "OnlineTestSupport.h"
#include "support/FakeBackend.h"

#include "foundation/currency/CoinManager.h"
#include "foundation/data/JsonFields.h"
#include "foundation/data_managers/DataManager.h"
#include "foundation/data_managers/SpecialCarManager.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/storage/BackgroundWriter.h"
#include "engine/storage/SecureStore.h"

#include <cmath>
#include <limits>
#include <map>

namespace {

using Ulvren::BundleData;
using Ulvren::BundleReward;
using Ulvren::BundleRewardType;
using Ulvren::SpecialCarType;

constexpr const char* kAppToken = "0123456789abcdef0123456789abcdef01234567";
constexpr const char* kPublicKey = "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQC-test-key";
constexpr const char* kCoin1 = "com.kavonel.zurazor.coin-1";
constexpr const char* kCoin2 = "com.kavonel.zurazor.coin-2";

// The analytics calls of a purchase, as text.
class RecordingAnalytics : public AnalyticsEventManager {
 public:
  void TrackEvent(const std::string& name) override { calls.push_back("event " + name); }
  void TrackRegionalEvent(const std::string& name) override { calls.push_back("regional " + name); }
  void TrackRegionalPurchaseEvent(const std::string& name, float price) override {
    calls.push_back(fmt::format("regional purchase {} {}", name, price));
  }
  void SendDesignEvent(const std::string& c1, const std::string& c2, const std::string& c3, const std::string& c4,
                       const std::string& c5) override {
    calls.push_back("design " + DesignEventId(c1, c2, c3, c4, c5));
  }
  void SendResourceEvent(bool source, ResourceType type, float amount, const std::string& item) override {
    calls.push_back(fmt::format("resource {} {} {} {}", source ? "source" : "sink", ToString(type), amount, item));
  }
  void SendBusinessEvent(float amount, const std::string& itemType, const std::string& itemId) override {
    calls.push_back(fmt::format("business {} {} {}", amount, itemType, itemId));
  }
  int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
  std::vector<std::string> calls;
};

// Notices and requests the payout raises that no owner in these tests answers.
struct PayoutRecorder {
  std::vector<int> infiniteMinutes;
  int coinDisplays = 0;
  int carDisplays = 0;
  void Minutes(int m) { infiniteMinutes.push_back(m); }
  void Coins() { ++coinDisplays; }
  void Cars() { ++carDisplays; }
};

BundleData Bundle(std::string productId, std::vector<BundleReward> rewards, int price = 49000) {
  BundleData b;
  b.productId = std::move(productId);
  b.price = price;
  b.rewards = std::move(rewards);
  return b;
}

class IAPManagerTest : public onlinetest::OnlineTest {
 protected:
  IAPManagerTest() {
    UsePlatform(backend.baseUrl());
    managers = &engine.CreateObject("Managers");
    managers->AddComponent<DataManager>();
    scene = &managers->AddComponent<GameSceneManager>();
    scene->gameData.coinModifier = 100;
    scene->activeScene = GameSceneManager::Scenes::menu;
    managers->AddComponent<CoinManager>();
    managers->AddComponent<SpecialCarManager>();
    analytics = &managers->AddComponent<RecordingAnalytics>();
    engine.StepFrames(1);
    EventBroker::AddInfiniteEnergy.Subscribe(&payout, &PayoutRecorder::Minutes);
    EventBroker::DisplayCoin.Subscribe(&payout, &PayoutRecorder::Coins);
    EventBroker::DisplaySpecialCars.Subscribe(&payout, &PayoutRecorder::Cars);
  }

  ~IAPManagerTest() override {
    iap.reset();
    // No secret of the purchase flow reached the log: not the app token, a purchase token or
    // the store's public key.
    for (const engine::LogLine& line : log->lines()) {
      EXPECT_EQ(line.text.find(kAppToken), std::string::npos) << line.text;
      EXPECT_EQ(line.text.find(kPublicKey), std::string::npos) << line.text;
      for (const std::string& token : issued) EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
    }
  }

  // A platform whose verification host is `host`, over the same folders, store and back end.
  void UsePlatform(const std::string& host, const std::string& appToken = kAppToken) {
    Install(onlinetest::MakePlatform({{"verification", {{"host", host}, {"token", appToken}}},
                                      {"stores", {{"bazaar", {{"publicKey", kPublicKey}}}, {"myket", {{"publicKey", kPublicKey}}}}}}));
    if (!store) {
      store = std::make_shared<engine::StoreBilling>("bazaar", engine::StoreBilling::DefaultPath("bazaar"));
      store->tokenIssued().Connect([this](const engine::StorePurchase& p) {
        issued.push_back(p.purchaseToken);
        backend.AddStorePurchase(p.productId, p.purchaseToken);
      });
    }
    platform->bazaarStore = store;
    platform->myketStore = store;
  }

  // The service as start-up makes it, and start-up's late step once the owners are up.
  IAPManager& Start(Ulvren::Market market = Ulvren::Market::Bazaar) {
    iap = std::static_pointer_cast<IAPManager>(IAPManager::ForMarket(market));
    iap->OwnersLoaded();
    return *iap;
  }

  // One run ends and the next begins: the service, the credential store and the store's owned
  // purchases are read again from disk.
  IAPManager& Restart(const std::string& host) {
    iap.reset();
    store.reset();
    UsePlatform(host);
    return Start();
  }

  // Steps until nothing is in flight: writes, store answers, verifications, consumes.
  void Settle() {
    for (int round = 0; round < 4; ++round) {
      engine::BackgroundWriter::Get().Flush();
      onlinetest::StepUntil(engine, [&] {
        return platform->http->pendingCount() == 0 && store->pendingCount() == 0 &&
               engine::BackgroundWriter::Get().waiting() == 0;
      });
      engine.StepFrames(2);
    }
  }

  bool Buy(const BundleData& bundle, std::vector<bool>* done = nullptr) {
    return iap->TryPurchase(bundle, "6", "shop", [done](bool ok) {
      if (done) done->push_back(ok);
    });
  }

  // The store is asked once the record of what was asked is on disk.
  void StoreAsked() { engine::BackgroundWriter::Get().Flush(); }

  int Coins() { return EventBroker::CallGetCoinRequest(); }
  int Car(SpecialCarType car) { return EventBroker::CallGetSpecialCar(car); }

  engine::ScopedLogCapture log;
  testsupport::FakeBackend backend;
  std::shared_ptr<engine::StoreBilling> store;
  std::vector<std::string> issued;
  engine::Object* managers = nullptr;
  GameSceneManager* scene = nullptr;
  RecordingAnalytics* analytics = nullptr;
  PayoutRecorder payout;
  std::shared_ptr<IAPManager> iap;
};

TEST_F(IAPManagerTest, AVerifiedPurchaseIsPaidReportedAndConsumed) {
  backend.SetVerificationToken(kAppToken);
  IAPManager& m = Start();
  EXPECT_EQ(store->initializeCount(), 1);
  std::vector<bool> done;
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Coin, 10}}), &done));
  EXPECT_TRUE(m.pending());
  Settle();

  EXPECT_EQ(done, std::vector<bool>{true});
  EXPECT_FALSE(m.pending());
  EXPECT_EQ(Coins(), 1000);
  EXPECT_GE(payout.coinDisplays, 1);
  EXPECT_FALSE(store->Owns(kCoin1));
  EXPECT_TRUE(m.unsettled().empty());
  ASSERT_EQ(issued.size(), 1u);
  EXPECT_TRUE(m.IsPaid(issued[0]));

  auto verifies = backend.RequestsTo(testsupport::FakeBackend::kVerify);
  ASSERT_EQ(verifies.size(), 1u);
  EXPECT_EQ(verifies[0].Header("Authorization"), std::string("Token ") + kAppToken);
  EXPECT_EQ(verifies[0].body, nlohmann::ordered_json({{"market_name", "QOR-GOLP"},
                                                      {"package_name", "com.kavonel.zurazor"},
                                                      {"transaction_id", issued[0]},
                                                      {"sku", kCoin1}})
                                  .dump());
  EXPECT_EQ(analytics->calls,
            (std::vector<std::string>{"event purchase_flag", "regional purchase_flag", "event first_purchase_flag",
                                      "resource source coin 10 Purchase", "design Purchase:" + std::string(kCoin1) + ":6",
                                      "regional purchase purchase_success 49000",
                                      "business 49000 Purchase " + std::string(kCoin1)}));
  EXPECT_TRUE(save().GetBool(IAPManager::kFlaggedPurchaseKey).value);
}

TEST_F(IAPManagerTest, OnlyAStatusOf200Pays) {
  struct Case {
    int status;  // 0: no answer at all
    bool pays;
  };
  IAPManager& m = Start();
  const std::string address = m.path;
  int expectedCoins = 0;
  // Each refusal stays in force for the cases after it, so the retries of the purchases kept
  // before (asked with every new purchase) are refused too.
  for (Case c : {Case{200, true}, Case{201, false}, Case{0, false}, Case{500, false}}) {
    SCOPED_TRACE(c.status);
    if (c.status != 0 && c.status != 200)
      backend.Override("POST", testsupport::FakeBackend::kVerify, testsupport::RouteOverride{c.status, "{}"});
    m.path = c.status == 0 ? "http://127.0.0.1:1/v1/api/verify/" : address;  // nothing listens on port 1
    std::vector<bool> done;
    const std::string product = fmt::format("com.kavonel.zurazor.coin{}_newversion", c.status);
    ASSERT_TRUE(Buy(Bundle(product, {{BundleRewardType::Coin, 1}}), &done));
    Settle();
    if (c.pays) expectedCoins += 100;
    EXPECT_EQ(Coins(), expectedCoins);
    EXPECT_EQ(done, c.pays ? std::vector<bool>{true} : std::vector<bool>{});
    // Paid and consumed, or kept with the store still holding it; either way the next purchase
    // may begin.
    EXPECT_EQ(store->Owns(product), !c.pays);
    EXPECT_FALSE(m.pending());
  }
  EXPECT_EQ(m.unsettled().size(), 3u);
}

TEST_F(IAPManagerTest, ASecondPurchaseWhileOneIsPendingIsRefusedAndTheVerifiedProductIsPaid) {
  IAPManager& m = Start();
  std::vector<bool> first, second;
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Coin, 10}}), &first));
  EXPECT_FALSE(Buy(Bundle(kCoin2, {{BundleRewardType::Coin, 500}}), &second));
  EXPECT_EQ(second, std::vector<bool>{false});
  StoreAsked();
  EXPECT_EQ(store->purchaseRequests(), std::vector<std::string>{kCoin1});
  Settle();
  EXPECT_EQ(first, std::vector<bool>{true});
  EXPECT_EQ(Coins(), 1000);

  // Once the first has ended, the next one is accepted.
  ASSERT_TRUE(Buy(Bundle(kCoin2, {{BundleRewardType::Coin, 5}}), &second));
  Settle();
  EXPECT_EQ(second, (std::vector<bool>{false, true}));
  EXPECT_EQ(Coins(), 1500);
  EXPECT_TRUE(m.unsettled().empty());
}

TEST_F(IAPManagerTest, ASuccessFromTheStoreForAnotherProductPaysThatProductsBundle) {
  // The shop's catalogue knows the product: its bundle is paid, not the pending one.
  save().SetString(ServerConnection::kShopKey,
                   nlohmann::json::array({Ulvren::ToJsonValue(Bundle(kCoin2, {{BundleRewardType::Coin, 3}}))}).dump());
  backend.AddStorePurchase(kCoin2, "an-earlier-purchase");
  IAPManager& m = Start();
  std::vector<bool> done;
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Coin, 10}}), &done));
  m.Verify({kCoin2, "an-earlier-purchase"});
  EXPECT_TRUE(m.pending());
  Settle();
  EXPECT_EQ(Coins(), 300 + 1000);
  EXPECT_EQ(done, std::vector<bool>{true});
}

TEST_F(IAPManagerTest, AVerificationWithoutAnswerIsTriedAgainAtTheNextStart) {
  Start().path = "http://127.0.0.1:1/v1/api/verify/";
  std::vector<bool> done;
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Coin, 10}, {BundleRewardType::Joker, 2}}), &done));
  Settle();
  EXPECT_TRUE(done.empty());
  EXPECT_EQ(Coins(), 0);
  ASSERT_EQ(iap->unsettled().size(), 1u);
  EXPECT_EQ(iap->unsettled()[0].stage, IAPManager::Stage::Bought);

  // The next run: the written-down purchase is verified, paid once and consumed.
  IAPManager& next = Restart(backend.baseUrl());
  ASSERT_EQ(next.unsettled().size(), 1u);
  Settle();
  EXPECT_EQ(Coins(), 1000);
  EXPECT_EQ(Car(SpecialCarType::Joker), 2);
  EXPECT_TRUE(next.unsettled().empty());
  EXPECT_FALSE(store->Owns(kCoin1));
  EXPECT_EQ(backend.VerifiedTokens(), issued);

  // A further run has nothing left to do.
  IAPManager& third = Restart(backend.baseUrl());
  Settle();
  EXPECT_TRUE(third.unsettled().empty());
  EXPECT_EQ(Coins(), 1000);
  EXPECT_EQ(backend.RequestsTo(testsupport::FakeBackend::kVerify).size(), 1u);  // the first went nowhere
}

// The stored purchases are the game's own, but a hand edit or an older build may leave one of
// another shape: it is left out with a warning naming the field, and the service still starts
// with the others.
TEST_F(IAPManagerTest, AStoredPurchaseOfAnotherShapeIsLeftOutAndTheOthersLoad) {
  const std::string good = R"({"sku": "com.kavonel.zurazor.coin-1", "token": "t-good", "stage": "bought"})";
  const struct {
    const char* record;
    const char* logged;
  } cases[] = {
      {R"({"sku": 5, "token": "t-bad", "stage": "bought"})", "field \"sku\": expected a string"},
      {R"({"sku": "x", "token": ["t"], "stage": "bought"})", "field \"token\": expected a string"},
      {R"({"sku": "x", "token": "t-bad", "stage": true})", "field \"stage\": expected a string"},
      {R"({"sku": "x", "token": "t-bad", "stage": "bought", "level": 6})", "field \"level\": expected a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    log.sink().Clear();
    ASSERT_TRUE(platform->secureStore->Set(IAPManager::kUnsettledKey, fmt::format("[{}, {}]", c.record, good)));
    IAPManager& m = Start();
    ASSERT_EQ(m.unsettled().size(), 1u);
    EXPECT_EQ(m.unsettled()[0].token, "t-good");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, c.logged));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "a stored purchase is not readable; it is left out"));
    iap.reset();
  }
}

TEST_F(IAPManagerTest, AnUnsettledPurchaseIsTriedAgainBeforeTheNextPurchase) {
  IAPManager& m = Start();
  backend.Override("POST", testsupport::FakeBackend::kVerify, testsupport::RouteOverride{500, "{}", {}, 1});
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Coin, 10}})));
  Settle();
  EXPECT_EQ(Coins(), 0);
  ASSERT_TRUE(Buy(Bundle(kCoin2, {{BundleRewardType::Coin, 1}})));
  Settle();
  EXPECT_EQ(Coins(), 1100);
  EXPECT_TRUE(m.unsettled().empty());
}

TEST_F(IAPManagerTest, ASuccessDeliveredTwicePaysOnce) {
  IAPManager& m = Start();
  store->ScriptPurchase(engine::StorePurchaseAnswer::SuccessTwice);
  std::vector<bool> done;
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Coin, 10}}), &done));
  Settle();
  EXPECT_EQ(done, std::vector<bool>{true});
  EXPECT_EQ(Coins(), 1000);

  // Reported once more, straight to the service: the token is remembered as paid.
  ASSERT_EQ(issued.size(), 1u);
  m.Verify({kCoin1, issued[0]});
  Settle();
  EXPECT_EQ(Coins(), 1000);
  EXPECT_EQ(backend.RequestsTo(testsupport::FakeBackend::kVerify).size(), 1u);
  EXPECT_EQ(analytics->Count("event first_purchase_flag"), 1);
}

TEST_F(IAPManagerTest, AFailedConsumeIsAskedAgainWithoutPayingTwice) {
  IAPManager& m = Start();
  store->ScriptConsume(false, "service unavailable");
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Coin, 10}})));
  Settle();
  EXPECT_EQ(Coins(), 1000);
  ASSERT_EQ(m.unsettled().size(), 1u);
  EXPECT_EQ(m.unsettled()[0].stage, IAPManager::Stage::Paid);
  EXPECT_TRUE(store->Owns(kCoin1));

  // The same product again: the consume is asked first, so the store sells it again.
  std::vector<bool> done;
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Coin, 10}}), &done));
  Settle();
  EXPECT_EQ(done, std::vector<bool>{true});
  EXPECT_EQ(Coins(), 2000);
  EXPECT_TRUE(m.unsettled().empty());
  EXPECT_EQ(store->consumeRequests(), (std::vector<std::string>{kCoin1, kCoin1, kCoin1}));
}

TEST_F(IAPManagerTest, AFailedConsumeIsAskedAgainAtTheNextStart) {
  Start();
  store->ScriptConsume(false);
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Coin, 10}})));
  Settle();
  IAPManager& next = Restart(backend.baseUrl());
  Settle();
  EXPECT_EQ(Coins(), 1000);
  EXPECT_TRUE(next.unsettled().empty());
  EXPECT_FALSE(store->Owns(kCoin1));
}

TEST_F(IAPManagerTest, AStoreFailureAnswersFalseAndConnectsTheStoreAgain) {
  IAPManager& m = Start();
  store->ScriptPurchase(engine::StorePurchaseAnswer::Failure, "payment cancelled");
  std::vector<bool> done;
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Coin, 10}}), &done));
  Settle();
  EXPECT_EQ(done, std::vector<bool>{false});
  EXPECT_EQ(store->initializeCount(), 2);
  EXPECT_FALSE(m.pending());
  EXPECT_FALSE(m.currentBundle.has_value());
  // The lose panel buys without a callback.
  store->ScriptPurchase(engine::StorePurchaseAnswer::Failure);
  ASSERT_TRUE(m.TryPurchase(Bundle(IAPManager::kOnLoseProductId, {}), "3", "lose", nullptr));
  Settle();
  EXPECT_EQ(store->initializeCount(), 3);
  EXPECT_EQ(Coins(), 0);
}

TEST_F(IAPManagerTest, RewardsArePaidOncePerPurchaseAndLeaveTheBundleAsItWas) {
  IAPManager& m = Start();
  for (SpecialCarType car : {SpecialCarType::Joker, SpecialCarType::Police, SpecialCarType::Clown})
    EventBroker::CallAddSpecialCar(-1, car);  // locked
  BundleData pack = Bundle("com.kavonel.zurazor.bundle_pack_1",
                           {{BundleRewardType::Joker, 2}, {BundleRewardType::Police, 1}, {BundleRewardType::Coin, 10},
                            {BundleRewardType::InfiniteEnergy, 30}, {BundleRewardType::None, 99}});
  pack.additionalReward = {BundleRewardType::Clown, 1};
  const BundleData shown = pack;
  for (int purchase = 1; purchase <= 2; ++purchase) {
    SCOPED_TRACE(purchase);
    ASSERT_TRUE(m.TryPurchase(pack, "6", "shop", nullptr));
    Settle();
    EXPECT_EQ(pack, shown);
  }
  // Locked cars (−1) get their amount plus one the first time.
  EXPECT_EQ(Car(SpecialCarType::Joker), 2 + 2);
  EXPECT_EQ(Car(SpecialCarType::Police), 1 + 1);
  EXPECT_EQ(Car(SpecialCarType::Clown), 1 + 1);
  EXPECT_EQ(Coins(), 2000);
  EXPECT_EQ(payout.infiniteMinutes, (std::vector<int>{30, 30}));
  EXPECT_EQ(analytics->Count("resource source clown 1 Purchase"), 2);
  EXPECT_EQ(analytics->Count("resource source joker 2 Purchase"), 2);
  EXPECT_EQ(analytics->Count("event first_purchase_flag"), 1);
  EXPECT_EQ(analytics->Count("event purchase_flag"), 2);
}

TEST_F(IAPManagerTest, AmountsAreClampedBeforeTheyBecomeWholeNumbers) {
  const float huge = 1e30f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  PurchaseRewards::Pay(BundleReward{BundleRewardType::Coin, nan});
  PurchaseRewards::Pay(BundleReward{BundleRewardType::Coin, -5});
  EXPECT_EQ(Coins(), 0);
  PurchaseRewards::Pay(BundleReward{BundleRewardType::Coin, huge});
  EXPECT_GT(Coins(), 2147483000);
  PurchaseRewards::Pay(BundleReward{BundleRewardType::Joker, huge});
  EXPECT_EQ(Car(SpecialCarType::Joker), std::numeric_limits<int>::max());
  EventBroker::CallAddSpecialCar(-1, SpecialCarType::TowTruck);
  PurchaseRewards::Pay(BundleReward{BundleRewardType::TowTruck, -3});
  EXPECT_EQ(Car(SpecialCarType::TowTruck), 0);  // unlocked, nothing more
  PurchaseRewards::Pay(BundleReward{BundleRewardType::InfiniteEnergy, huge});
  PurchaseRewards::Pay(BundleReward{BundleRewardType::InfiniteEnergy, -std::numeric_limits<float>::infinity()});
  EXPECT_EQ(payout.infiniteMinutes, (std::vector<int>{std::numeric_limits<int>::max(), 0}));

  for (int modifier : {1, 3, 100, 1000, 7777}) {
    const float largest = PurchaseRewards::LargestBaseCoins(modifier);
    EXPECT_LT(static_cast<float>(modifier) * largest, 2147483648.0f) << modifier;
    EXPECT_GT(static_cast<double>(modifier) * largest, 2147483520.0 * 0.999) << modifier;
  }
}

TEST_F(IAPManagerTest, AOneTimeBundleMayNotWriteOneOfTheGamesOwnSaveKeys) {
  IAPManager& m = Start();
  save().SetInt("currencyCoin", 5);
  for (const char* key : {"currencyCoin", "GAME-PROGRESS", "STAT-WinsForWinStreak", "signed", "PLAYER-HAS-FLAGGED-PURCHASE"}) {
    SCOPED_TRACE(key);
    BundleData deal = Bundle("com.kavonel.zurazor.specialdeal-1", {{BundleRewardType::Coin, 10}});
    deal.oneTime = true;
    deal.persistentDataKey = key;
    std::vector<bool> done;
    EXPECT_FALSE(Buy(deal, &done));
    EXPECT_EQ(done, std::vector<bool>{false});
  }
  EXPECT_TRUE(store->purchaseRequests().empty());
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "one of the game's own save keys"));

  // A deal's own key is written before the shop's callback runs.
  BundleData deal = Bundle("com.kavonel.zurazor.specialdeal-1", {{BundleRewardType::Coin, 10}});
  deal.oneTime = true;
  deal.persistentDataKey = "SpecialDeal";
  std::vector<bool> seenKey;
  ASSERT_TRUE(m.TryPurchase(deal, "6", "offer", [&](bool ok) { seenKey.push_back(ok && save().HasKey("SpecialDeal")); }));
  Settle();
  EXPECT_EQ(seenKey, std::vector<bool>{true});
}

TEST_F(IAPManagerTest, NothingIsVerifiedWithoutASafeAddressOrAToken) {
  struct Case {
    std::string host;
    std::string token;
    const char* why;
  };
  for (const Case& c : {Case{"http://verify.example.org", kAppToken, "must be https"},
                        Case{"", kAppToken, "no verification host"}, Case{backend.baseUrl(), "", "no verification token"}}) {
    SCOPED_TRACE(c.why);
    iap.reset();
    UsePlatform(c.host, c.token);
    IAPManager& m = Start();
    const size_t before = m.unsettled().size();
    ASSERT_TRUE(Buy(Bundle(fmt::format("com.kavonel.zurazor.coin-{}", before + 3), {{BundleRewardType::Coin, 1}})));
    Settle();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, c.why));
    EXPECT_EQ(m.unsettled().size(), before + 1);
    EXPECT_FALSE(m.pending());
  }
  EXPECT_TRUE(backend.RequestsTo(testsupport::FakeBackend::kVerify).empty());
  EXPECT_EQ(Coins(), 0);
}

TEST_F(IAPManagerTest, EachMarketHasItsHandlerAndCode) {
  EXPECT_EQ(IAPManager::ForMarket(Ulvren::Market::HillaPay), nullptr);
  EXPECT_EQ(IAPManager::ForMarket(Ulvren::Market::ZarinPal), nullptr);

  IAPManager& bazaar = Start(Ulvren::Market::Bazaar);
  EXPECT_NE(dynamic_cast<BazaarPurchaseHandler*>(bazaar.handler.get()), nullptr);
  EXPECT_EQ(store->initializeCount(), 1);

  // The second store's service is connected twice at start: by its handler, then by the service.
  IAPManager& myket = Start(Ulvren::Market::Myket);
  EXPECT_NE(dynamic_cast<MyketPurchaseHandler*>(myket.handler.get()), nullptr);
  EXPECT_EQ(store->initializeCount(), 3);
  EXPECT_TRUE(log->Contains("calling initialize myket"));
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Coin, 1}})));
  Settle();
  EXPECT_TRUE(log->Contains("Purchasing with myket"));
  EXPECT_TRUE(log->Contains("consumePurchaseSucceededEvent: " + std::string(kCoin1)));
  auto verifies = backend.RequestsTo(testsupport::FakeBackend::kVerify);
  ASSERT_EQ(verifies.size(), 1u);
  EXPECT_EQ(verifies[0].Json()["market_name"], "MYKET");
  EXPECT_EQ(IAPManager::MarketName(Ulvren::Market::Bazaar), "QOR-GOLP");
}

TEST_F(IAPManagerTest, DuringALevelAVerifiedPurchaseRefreshesTheSpecialCarButtons) {
  scene->activeScene = GameSceneManager::Scenes::Game;
  Start();
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Joker, 1}})));
  Settle();
  EXPECT_EQ(payout.carDisplays, 1);
  EXPECT_EQ(Car(SpecialCarType::Joker), 1);
}

// ---------------------------------------------------------------- paid once, never lost

// A store handler whose purchases are never answered, unless the test answers them.
class SilentHandler : public BazaarPurchaseHandler {
 public:
  using BazaarPurchaseHandler::BazaarPurchaseHandler;
  void Purchase(const std::string&, OnSuccess success, OnFailure) override { held = std::move(success); }
  OnSuccess held;
};

TEST_F(IAPManagerTest, NothingIsPaidBeforeTheOwnersHaveLoaded) {
  save().SetInt("currencyCoin", 5000);
  iap = std::static_pointer_cast<IAPManager>(IAPManager::ForMarket(Ulvren::Market::Bazaar));
  backend.AddStorePurchase(kCoin1, "from-an-earlier-run");
  iap->Verify({kCoin1, "from-an-earlier-run"});
  Settle();
  EXPECT_EQ(Coins(), 5000);
  ASSERT_EQ(iap->unsettled().size(), 1u);
  EXPECT_EQ(iap->unsettled()[0].stage, IAPManager::Stage::Bought);  // no bundle known yet: waits

  // Start-up's late step pays what waited, onto the loaded balance, once.
  save().SetString(ServerConnection::kShopKey,
                   nlohmann::json::array({Ulvren::ToJsonValue(Bundle(kCoin1, {{BundleRewardType::Coin, 10}}))}).dump());
  iap->OwnersLoaded();
  Settle();
  EXPECT_EQ(Coins(), 6000);
  EXPECT_TRUE(iap->IsPaid("from-an-earlier-run"));
  iap->SettleUnfinished();
  Settle();
  EXPECT_EQ(Coins(), 6000);
}

// The paid-token guard: a store answer carrying a token that was paid ends the pending purchase,
// pays nothing and asks nobody again.
TEST_F(IAPManagerTest, AStoreAnswerForATokenAlreadyPaidEndsThePendingPurchaseAndPaysNothing) {
  save().SetString(ServerConnection::kShopKey,
                   nlohmann::json::array({Ulvren::ToJsonValue(Bundle(kCoin1, {{BundleRewardType::Coin, 10}}))}).dump());
  IAPManager& m = Start();
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Coin, 10}})));
  Settle();
  ASSERT_EQ(Coins(), 1000);
  ASSERT_EQ(issued.size(), 1u);
  const std::string paid = issued[0];

  // The next purchase of the product is answered with the old token.
  std::vector<bool> done;
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Coin, 10}}), &done));
  StoreAsked();
  store->purchaseSucceeded()(engine::StorePurchase{kCoin1, paid});
  EXPECT_EQ(done, std::vector<bool>{false});
  EXPECT_FALSE(m.pending());
  EXPECT_EQ(Coins(), 1000);
  EXPECT_EQ(backend.RequestsTo(testsupport::FakeBackend::kVerify).size(), 1u);

  // The store's own answer to that request found no one listening; it is settled from the
  // store's list at the next start, and paid once.
  Settle();
  IAPManager& next = Restart(backend.baseUrl());
  Settle();
  ASSERT_EQ(issued.size(), 2u);
  EXPECT_EQ(Coins(), 2000);
  EXPECT_TRUE(next.unsettled().empty());
  EXPECT_FALSE(store->Owns(kCoin1));
}

// The failed-payout stop: a payout the save refuses is not reported as paid, not consumed and not
// marked paid; it is paid once it can be.
// A payout whose write the disk refuses (a full disk) is paid in memory and shown, but the store
// keeps the purchase and nothing reports it paid until the write lands: a crash meanwhile pays it
// again at the next start, from the store.
TEST_F(IAPManagerTest, APayoutWhoseWriteFailsIsNeitherConsumedNorReportedUntilItLands) {
  IAPManager& m = Start();
  auto failing = std::make_shared<engine::FaultyFileWriter>();
  save().SetWriter(failing);
  failing->SetFailing(true);
  std::vector<bool> done;
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Coin, 10}, {BundleRewardType::Joker, 2}}), &done));
  ASSERT_TRUE(onlinetest::StepUntil(engine, [&] { return !m.pending(); }));
  engine.StepSeconds(1);
  EXPECT_EQ(done, std::vector<bool>{true});
  EXPECT_EQ(Coins(), 1000);
  EXPECT_EQ(Car(SpecialCarType::Joker), 2);
  EXPECT_TRUE(store->Owns(kCoin1));
  ASSERT_EQ(m.unsettled().size(), 1u);
  EXPECT_EQ(m.unsettled()[0].stage, IAPManager::Stage::Paid);
  EXPECT_EQ(analytics->Count("business 49000 Purchase " + std::string(kCoin1)), 0);
  EXPECT_EQ(analytics->Count("resource source coin 10 Purchase"), 0);
  EXPECT_TRUE(onlinetest::StepUntil(engine, [&] { return log->Contains(engine::LogLevel::Error, "save file: could not write"); }));
  EXPECT_TRUE(store->Owns(kCoin1));

  // The disk takes writes again: the grant lands, then the store consumes it and it is reported.
  failing->SetFailing(false);
  Settle();
  EXPECT_FALSE(store->Owns(kCoin1));
  EXPECT_TRUE(m.unsettled().empty());
  EXPECT_EQ(analytics->Count("business 49000 Purchase " + std::string(kCoin1)), 1);
  EXPECT_EQ(analytics->Count("resource source coin 10 Purchase"), 1);

  // And nothing more at the next start.
  IAPManager& next = Restart(backend.baseUrl());
  Settle();
  EXPECT_EQ(Coins(), 1000);
  EXPECT_EQ(Car(SpecialCarType::Joker), 2);
  EXPECT_TRUE(next.unsettled().empty());
  EXPECT_EQ(backend.RequestsTo(testsupport::FakeBackend::kVerify).size(), 1u);  // verified once
}

TEST_F(IAPManagerTest, AVerificationWhose200WasLostIsPaidOnceOnThe409AndConsumed) {
  // The request goes out and no answer comes back; the service did verify it.
  Start().path = "http://127.0.0.1:1/v1/api/verify/";
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Coin, 10}})));
  Settle();
  ASSERT_EQ(issued.size(), 1u);
  backend.AddVerifiedPurchase(kCoin1, issued[0]);
  EXPECT_EQ(Coins(), 0);

  IAPManager& next = Restart(backend.baseUrl());
  Settle();
  auto verifies = backend.RequestsTo(testsupport::FakeBackend::kVerify);
  ASSERT_EQ(verifies.size(), 1u);
  EXPECT_EQ(Coins(), 1000);
  EXPECT_TRUE(next.unsettled().empty());
  EXPECT_FALSE(store->Owns(kCoin1));

  // The shop tile can be bought again.
  std::vector<bool> done;
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Coin, 10}}), &done));
  Settle();
  EXPECT_EQ(done, std::vector<bool>{true});
  EXPECT_EQ(Coins(), 2000);
}

TEST_F(IAPManagerTest, A409ForATokenWithNoUnansweredRequestFromHereIsRefused) {
  IAPManager& m = Start();
  save().SetString(ServerConnection::kShopKey,
                   nlohmann::json::array({Ulvren::ToJsonValue(Bundle(kCoin2, {{BundleRewardType::Coin, 3}}))}).dump());
  backend.AddVerifiedPurchase(kCoin2, "verified-elsewhere");
  for (int attempt = 0; attempt < 2; ++attempt) {
    m.Verify({kCoin2, "verified-elsewhere"});
    Settle();
  }
  EXPECT_EQ(backend.RequestsTo(testsupport::FakeBackend::kVerify).size(), 2u);
  EXPECT_EQ(Coins(), 0);
  ASSERT_EQ(m.unsettled().size(), 1u);
  EXPECT_EQ(m.unsettled()[0].stage, IAPManager::Stage::Bought);
}

TEST_F(IAPManagerTest, APendingPurchaseEndsWithATimeOutOrTheStoresAnswerForAnotherProduct) {
  auto handler = std::make_shared<SilentHandler>(store, kPublicKey);
  iap = std::make_shared<IAPManager>(handler, Ulvren::Market::Bazaar);
  iap->OwnersLoaded();
  save().SetString(ServerConnection::kShopKey,
                   nlohmann::json::array({Ulvren::ToJsonValue(Bundle(kCoin2, {{BundleRewardType::Coin, 3}}))}).dump());

  // No answer at all: the purchase ends at the time-out, and the next one may begin.
  std::vector<bool> done;
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Coin, 10}}), &done));
  StoreAsked();
  engine.Step(static_cast<float>(IAPManager::kDefaultTimeoutSeconds) - 1);
  EXPECT_TRUE(iap->pending());
  engine.Step(2);
  EXPECT_FALSE(iap->pending());
  EXPECT_EQ(done, std::vector<bool>{false});

  // The store answers with another product: that one is paid, the pending one ends.
  std::vector<bool> second;
  ASSERT_TRUE(Buy(Bundle(kCoin1, {{BundleRewardType::Coin, 10}}), &second));
  StoreAsked();
  backend.AddStorePurchase(kCoin2, "another-product");
  handler->held(SuccessPurchase{kCoin2, "another-product"});
  EXPECT_EQ(second, std::vector<bool>{false});
  EXPECT_FALSE(iap->pending());
  Settle();
  EXPECT_EQ(Coins(), 300);
  EXPECT_EQ(second, std::vector<bool>{false});
  EXPECT_TRUE(iap->IsPaid("another-product"));
}

// A grant inside an open change set would only be staged there: the consume waits for its write.
TEST_F(IAPManagerTest, APayoutAskedForInsideAnOpenChangeSetWaitsForItsWrite) {
  save().SetString(ServerConnection::kShopKey,
                   nlohmann::json::array({Ulvren::ToJsonValue(Bundle(kCoin1, {{BundleRewardType::Coin, 10}}))}).dump());
  iap = std::static_pointer_cast<IAPManager>(IAPManager::ForMarket(Ulvren::Market::Bazaar));
  backend.AddStorePurchase(kCoin1, "verified-early");
  iap->Verify({kCoin1, "verified-early"});
  Settle();
  ASSERT_EQ(iap->unsettled().size(), 1u);
  ASSERT_EQ(iap->unsettled()[0].stage, IAPManager::Stage::Verified);

  {
    engine::SaveFile::Batch undone(save());
    iap->OwnersLoaded();
    EXPECT_EQ(Coins(), 0);
  }
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(iap->unsettled()[0].stage, IAPManager::Stage::Verified);

  {
    engine::SaveFile::Batch landed(save());
    iap->SettleUnfinished();
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(landed.Commit());
  }
  EXPECT_EQ(Coins(), 1000);
  EXPECT_TRUE(iap->IsPaid("verified-early"));
}

// Killed after the store charged and before its answer reached the game: the game has no record
// of the token, only of the product it asked for. The next start finds the purchase the store
// still holds and pays it like a fresh answer, with the bundle bought (not the shop's offer of
// the product now), once, and consumes it.
TEST_F(IAPManagerTest, APurchaseTheStoreChargedWhoseAnswerNeverArrivedIsPaidAtTheNextStart) {
  save().SetInt("currencyCoin", 5000);
  Start();
  ASSERT_TRUE(Buy(Bundle(kCoin2, {{BundleRewardType::Coin, 10}, {BundleRewardType::Joker, 2}})));
  StoreAsked();
  ASSERT_TRUE(store->Owns(kCoin2));
  ASSERT_EQ(issued.size(), 1u);
  save().SetString(ServerConnection::kShopKey,
                   nlohmann::json::array({Ulvren::ToJsonValue(Bundle(kCoin2, {{BundleRewardType::Coin, 99}}))}).dump());

  IAPManager& next = Restart(backend.baseUrl());  // the store's answer is lost with the run
  Settle();
  EXPECT_EQ(Coins(), 6000);
  EXPECT_EQ(Car(SpecialCarType::Joker), 2);
  EXPECT_TRUE(next.IsPaid(issued[0]));
  EXPECT_TRUE(next.unsettled().empty());
  EXPECT_FALSE(store->Owns(kCoin2));
  EXPECT_EQ(backend.VerifiedTokens(), issued);

  // Nothing is left for a further start, and the product can be bought again.
  IAPManager& third = Restart(backend.baseUrl());
  Settle();
  EXPECT_EQ(Coins(), 6000);
  EXPECT_EQ(backend.RequestsTo(testsupport::FakeBackend::kVerify).size(), 1u);
  std::vector<bool> done;
  ASSERT_TRUE(Buy(Bundle(kCoin2, {{BundleRewardType::Coin, 10}}), &done));
  Settle();
  EXPECT_EQ(done, std::vector<bool>{true});
  EXPECT_EQ(Coins(), 7000);
  EXPECT_TRUE(third.unsettled().empty());
}

}  // namespace
