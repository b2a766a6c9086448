#pragma once
// The menu scene with a purchase service that really buys: the store stand-in of Bazaar, the
// verification of the fake back end and the payout through the bus (coins reach the fake data
// owners, in shown units). The catalogue is handed to the shop as the back-end client would.

#include "menu/MenuFixture.h"

#include "online/OnlineTestSupport.h"
#include "support/FakeBackend.h"

#include "menu/popups/Popup_UpdateReward.h"
#include "menu/shop/Panel_Shop.h"

#include "foundation/currency/GoldenReserveManager.h"
#include "online/IAPManager.h"

#include "engine/storage/BackgroundWriter.h"
#include "engine/store/StoreBilling.h"

namespace shoptest {

inline Ulvren::BundleData Coin(const std::string& id, int firstOrder, float coins = 100, int secondOrder = 0) {
  Ulvren::BundleData b;
  b.productId = id;
  b.priceString = "۴۹٬۰۰۰ تومان";
  b.type = Ulvren::ShopItemType::Coin;
  b.firstOrder = firstOrder;
  b.secondOrder = secondOrder;
  b.rewards = {{Ulvren::BundleRewardType::Coin, coins}};
  return b;
}

inline Ulvren::BundleData Package(const std::string& id, int firstOrder, int secondOrder = 0) {
  Ulvren::BundleData b = Coin(id, firstOrder, 500, secondOrder);
  b.type = Ulvren::ShopItemType::Package;
  b.label = Ulvren::ShopItemLabel::BestOffer;
  b.rewards.push_back({Ulvren::BundleRewardType::Joker, 2});
  b.rewards.push_back({Ulvren::BundleRewardType::InfiniteEnergy, 30});
  return b;
}

class ShopTest : public menutest::MenuTest {
 protected:
  static constexpr const char* kAppToken = "0123456789abcdef0123456789abcdef01234567";

  ShopTest() {
    platform = onlinetest::MakePlatform({{"verification", {{"host", backend.baseUrl()}, {"token", kAppToken}}}});
    store = std::make_shared<engine::StoreBilling>("bazaar");
    store->tokenIssued().Connect([this](const engine::StorePurchase& p) { backend.AddStorePurchase(p.productId, p.purchaseToken); });
    platform->bazaarStore = store;
    OnlinePlatform::Install(platform);
    iap = std::static_pointer_cast<IAPManager>(IAPManager::ForMarket(Ulvren::Market::Bazaar));
    iap->OwnersLoaded();  // start-up's late step
    ServiceLocator::Register(iap);
    reserve = std::make_shared<GoldenReserveManager>(60, 90);
    ServiceLocator::Register(reserve);
    // The update reward of this build was taken: no popup of its own waits in front.
    engine::Storage::Save().SetBool(Popup_UpdateReward::KeyOf(0), true);
  }
  ~ShopTest() override {
    if (eng) eng->StepFrames(1);
  }

  // The shop of the shop tab.
  Panel_Shop* shop() const {
    engine::Object* tab = eng->Find("Tab_Shop");
    if (tab == nullptr) return nullptr;
    engine::Transform* panel = tab->transform().Find("Root/ShopHolder/Panel_Shop");
    return panel != nullptr ? panel->gameObject().GetComponent<Panel_Shop>() : nullptr;
  }
  void Deliver(const std::vector<Ulvren::BundleData>& catalogue, TranslatedStatusCode status = TranslatedStatusCode::OK) {
    server->shopDataRecived(catalogue, 0, status);
  }
  // Steps until the store and the verification have answered.
  void Settle() {
    for (int round = 0; round < 4; ++round) {
      engine::BackgroundWriter::Get().Flush();
      onlinetest::StepUntil(*eng, [&] {
        return platform->http->pendingCount() == 0 && store->pendingCount() == 0 &&
               engine::BackgroundWriter::Get().waiting() == 0;
      });
      eng->StepFrames(2);
    }
  }

  testsupport::FakeBackend backend;
  std::shared_ptr<OnlinePlatform> platform;
  std::shared_ptr<engine::StoreBilling> store;
  std::shared_ptr<IAPManager> iap;
  std::shared_ptr<GoldenReserveManager> reserve;
};

}  // namespace shoptest
