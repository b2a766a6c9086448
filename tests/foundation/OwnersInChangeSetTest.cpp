// The data owners inside one change set of the save file: coins, wrenches, special cars, hearts,
// infinite hearts and level progress changed together land in one write, or not at all, with the
// owners' memory and notices following the change set.

#include "foundation/DataOwnersFixture.h"

#include <atomic>

#include "foundation/currency/CoinManager.h"
#include "foundation/currency/EnergyManager.h"
#include "foundation/currency/GarageCurrencyManager.h"
#include "foundation/data_managers/LevelDataManager.h"
#include "foundation/data_managers/SpecialCarManager.h"

#include "support/CountingWriter.h"

namespace {

using Ulvren::SpecialCarType;

using testsupport::CountingWriter;

// Runs the currency, car, heart and level owners together inside one save-file batch and checks
// that the batch lands whole or leaves no trace. SetUp() seeds the save, starts the owners,
// subscribes the display counters and puts a counting writer in place. PayEverything() then stages
// one reward per owner and returns the result of Commit(). The tests compare the number of writes,
// the stored values, the owners' memory and the notices heard.
class OwnersInChangeSetTest : public DataOwnersTest {
 protected:
  void SetUp() override {
    DataOwnersTest::SetUp();
    save().SetInt("currencyCoin", 5000);
    save().SetInt("currencyEnergy", 2);
    save().SetInt(SpecialCarManager::jokerId, -1);
    AddManager<CoinManager>();
    AddManager<GarageCurrencyManager>();
    AddManager<SpecialCarManager>();
    hearts = &AddManager<EnergyManager>();
    levels = &AddManager<LevelDataManager>();
    // The owners start in this frame, before the counters subscribe and the writer is swapped, so
    // start-up notices are not counted.
    Frame();
    EventBroker::DisplayCoin.Subscribe(&coinsShown, &DisplayCounter::Heard);
    EventBroker::DisplayGarageCurrency.Subscribe(&wrenchesShown, &DisplayCounter::Heard);
    save().SetWriter(counting);
  }

  // One reward of every owner, in one change set.
  bool PayEverything() {
    // The batch has to be open before the first request, so that each owner stages its change
    // instead of saving it alone.
    engine::SaveFile::Batch batch(save());
    EXPECT_TRUE(EventBroker::CallAddCoinRequest(1000).success);
    EXPECT_TRUE(EventBroker::CallAddCoinRequest(10).success);  // builds on the staged balance
    EXPECT_TRUE(EventBroker::CallAddGarageCurrencyRequest(5).success);
    EventBroker::CallAddSpecialCar(3, SpecialCarType::Joker);
    EXPECT_TRUE(EventBroker::CallAddEnergyRequest(1).success);
    EventBroker::CallAddInfiniteEnergy(60);
    EventBroker::CallSetOpenLevelAtIndex(3);
    // Reads inside the batch see the staged value: 5000 + 1000 + 10 = 6010.
    EXPECT_EQ(EventBroker::CallGetCoinRequest(), 6010);
    EXPECT_EQ(coinsShown.count, 0);  // shown once it landed
    return batch.Commit();
  }

  std::shared_ptr<CountingWriter> counting = std::make_shared<CountingWriter>();
  EnergyManager* hearts = nullptr;
  LevelDataManager* levels = nullptr;
  DisplayCounter coinsShown;
  DisplayCounter wrenchesShown;
};

TEST_F(OwnersInChangeSetTest, EveryOwnerLandsInOneWrite) {
  ASSERT_TRUE(PayEverything());
  ASSERT_TRUE(save().Flush());
  EXPECT_EQ(counting->writes, 1);
  // One notice for each staged request, not one for the batch: coins were added twice, wrenches
  // once.
  EXPECT_EQ(coinsShown.count, 2);
  EXPECT_EQ(wrenchesShown.count, 1);
  EXPECT_EQ(hearts->currentState, EnergyManager::CurrencyState::Infinite);
  EXPECT_EQ(levels->ReturnOpenLevel(), 3);

  Reopen();
  EXPECT_EQ(save().GetInt("currencyCoin").value, 6010);
  EXPECT_EQ(save().GetInt("currencyGarageCurrency").value, 5);
  EXPECT_EQ(save().GetInt(SpecialCarManager::jokerId).value, 2);  // -1 + 3
  EXPECT_EQ(save().GetInt("currencyEnergy").value, 3);
  EXPECT_TRUE(save().GetDate(EnergyManager::infiniteKeyName).ok());
  EXPECT_EQ(dataManager->LoadGameProgressData().value.openLevel, 3);
}

TEST_F(OwnersInChangeSetTest, ARefusedChangeSetLeavesEveryOwnerAsItWas) {
  const Ulvren::GameProgressData progressBefore = levels->progressData;
  const EnergyManager::CurrencyState heartsBefore = hearts->currentState;
  // Clears out whatever SetUp() left to save. Otherwise the flush after the refused batch could
  // find something to write and the count would not stay 0.
  ASSERT_TRUE(save().Flush());
  counting->writes = 0;
  counting->refusing = true;
  // The checks inside PayEverything() still hold with a refusing writer, because the requests
  // succeed while staged and only Commit() reports the refusal.
  EXPECT_FALSE(PayEverything());
  ASSERT_TRUE(save().Flush());
  EXPECT_EQ(counting->writes, 0);

  // Memory is back as it was, nothing was announced, and the owners go on from there.
  EXPECT_EQ(EventBroker::CallGetCoinRequest(), 5000);
  EXPECT_EQ(EventBroker::CallGetGarageCurrencyRequest(), 0);
  EXPECT_EQ(EventBroker::CallGetSpecialCar(SpecialCarType::Joker), -1);
  EXPECT_EQ(hearts->energy(), 2);
  EXPECT_EQ(hearts->currentState, heartsBefore);
  EXPECT_EQ(levels->progressData.openLevel, progressBefore.openLevel);
  EXPECT_EQ(scene->currentOpenLevel, progressBefore.openLevel);
  // Progress may be absent or stored with another open level; both are fine as long as level 3 was
  // not kept. The load runs only if the key exists.
  EXPECT_FALSE(save().HasKey(DataManager::gameProgressDataID) &&
               dataManager->LoadGameProgressData().value.openLevel == 3);
  EXPECT_EQ(coinsShown.count, 0);
  EXPECT_EQ(wrenchesShown.count, 0);

  counting->refusing = false;
  // Spending exactly 5000 empties the balance and one more coin is refused, so none of the 1010
  // staged coins stayed in memory.
  EXPECT_EQ(EventBroker::CallSubtractCoinRequest(5000).balance, 0);
  EXPECT_FALSE(EventBroker::CallSubtractCoinRequest(1).success);
  Reopen();
  EXPECT_EQ(save().GetInt("currencyCoin").value, 0);
  EXPECT_EQ(save().GetInt(SpecialCarManager::jokerId).value, -1);
}

}  // namespace
