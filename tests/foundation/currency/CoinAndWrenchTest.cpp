// Coins and wrenches through the bus: adding, refusing when short, display notices, the coin
// modifier's rescale at start, failed saves that pay nothing, and stored balances that cannot be
// read.

#include "foundation/DataOwnersFixture.h"

#include "foundation/currency/CoinManager.h"
#include "foundation/currency/GarageCurrencyManager.h"
#include "support/FailingNthWrite.h"

#include <functional>

using Ulvren::CurrencyRespone;

namespace {

// One of the two balances, as the bus reaches it.
struct Balance {
  const char* name;
  const char* key;
  const char* notEnough;
  std::function<CurrencyRespone(int)> add;
  std::function<CurrencyRespone(int)> subtract;
  std::function<int()> get;
  bus::Event<void()>* display;
};

const Balance kCoins{"coins", "currencyCoin", "Not Enough Coins for this Operation",
                     [](int a) { return EventBroker::CallAddCoinRequest(static_cast<float>(a)); },
                     [](int a) { return EventBroker::CallSubtractCoinRequest(static_cast<float>(a)); },
                     [] { return EventBroker::CallGetCoinRequest(); }, &EventBroker::DisplayCoin};
const Balance kWrenches{"wrenches", "currencyGarageCurrency", "Not Enough GarageCurrency for this Operation",
                        [](int a) { return EventBroker::CallAddGarageCurrencyRequest(a); },
                        [](int a) { return EventBroker::CallSubtractGarageCurrencyRequest(a); },
                        [] { return EventBroker::CallGetGarageCurrencyRequest(); }, &EventBroker::DisplayGarageCurrency};

void PrintTo(const Balance& b, std::ostream* os) { *os << b.name; }

class BalanceTest : public DataOwnersTest, public ::testing::WithParamInterface<Balance> {
 protected:
  void SetUp() override {
    DataOwnersTest::SetUp();
    AddManager<CoinManager>();
    AddManager<GarageCurrencyManager>();
    Frame();
    GetParam().display->Subscribe(&shown, &DisplayCounter::Heard);
  }
  DisplayCounter shown;
};

TEST_P(BalanceTest, AddThenSpendDownToZeroThenRefuse) {
  const Balance& b = GetParam();
  EXPECT_EQ(b.add(30), CurrencyRespone(true, 30, ""));
  EXPECT_EQ(b.subtract(30), CurrencyRespone(true, 0, ""));
  EXPECT_EQ(shown.count, 2);

  EXPECT_EQ(b.subtract(1), CurrencyRespone(false, 0, b.notEnough));
  EXPECT_EQ(shown.count, 2);
  b.add(5);
  EXPECT_EQ(b.subtract(6), CurrencyRespone(false, 5, b.notEnough));
  EXPECT_EQ(b.get(), 5);
  EXPECT_EQ(save().GetInt(b.key).value, 5);
}

TEST_P(BalanceTest, FailedSaveAnswersFailureAndPaysNothing) {
  const Balance& b = GetParam();
  b.add(40);
  shown.count = 0;
  FailWrites(true);
  EXPECT_EQ(b.add(25), CurrencyRespone(false, 40, "data save/load error"));
  EXPECT_EQ(b.subtract(10), CurrencyRespone(false, 40, "data save/load error"));
  EXPECT_EQ(shown.count, 0);
  EXPECT_EQ(b.get(), 40);

  FailWrites(false);
  EXPECT_EQ(b.add(1), CurrencyRespone(true, 41, ""));
  Reopen();
  EXPECT_EQ(save().GetInt(b.key).value, 41);
}

TEST_P(BalanceTest, UnreadableBalanceIsNeverWrittenOver) {
  const Balance& b = GetParam();
  save().SetString(b.key, "a fortune");
  EXPECT_EQ(b.get(), 0);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "data save/load error"));

  CurrencyRespone added = b.add(10);
  EXPECT_FALSE(added.success);
  EXPECT_EQ(shown.count, 0);
  EXPECT_EQ(save().GetString(b.key).value, "a fortune");

  // Once the value reads again, the balance works from it.
  save().SetInt(b.key, 70);
  EXPECT_EQ(b.add(10), CurrencyRespone(true, 80, ""));
}

INSTANTIATE_TEST_SUITE_P(Currencies, BalanceTest, ::testing::Values(kCoins, kWrenches),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- coin units

class CoinTest : public DataOwnersTest {
 protected:
  // A start of the coin owner with `configured` as the coin modifier.
  void StartCoins(int configured) {
    scene->gameData.coinModifier = configured;
    coins = &AddManager<CoinManager>();
    Frame();
  }
  void Restart(int configured) {
    eng.Destroy(coins);
    Frame();
    StartCoins(configured);
  }
  CoinManager* coins = nullptr;
};

TEST_F(CoinTest, BaseCoinsBecomeDisplayCoins) {
  StartCoins(10);
  EXPECT_EQ(EventBroker::CallAddCoinRequest(10), CurrencyRespone(true, 100, ""));
  // 0.05 base coins are 0.5 display coins: raised as 0, added as nothing.
  EXPECT_EQ(EventBroker::CallAddCoinRequest(0.05f), CurrencyRespone(true, 100, ""));
  EXPECT_EQ(EventBroker::CallAddCoinRequest(0), CurrencyRespone());
  EXPECT_EQ(EventBroker::CallSubtractCoinRequest(3), CurrencyRespone(true, 70, ""));
  EXPECT_EQ(EventBroker::CallGetCoinRequest(), 70);
  EXPECT_EQ(EventBroker::CallGetModifiedCoinRequest(), 70);
}

TEST_F(CoinTest, ChangedModifierRescalesOnce) {
  struct Case {
    std::optional<int> last;  // stored "LastCoinModifier"
    int configured;
    int balance;
    int rescaled;
  };
  const Case cases[] = {
      {std::nullopt, 10, 0, 0},  // a first run
      {std::nullopt, 10, 7, 70},
      {5, 10, 70, 140},
      {10, 5, 75, 37},   // lowered: × new ÷ old, never the quotient 0
      {3, 2, 100, 66},
      {10, 10, 75, 75},
      {1, 1000000, 5000, 2147483647},  // beyond the range of the balance: the largest one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.configured << " after " << c.last.value_or(1) << " with " << c.balance);
    save().DeleteAll();
    if (c.last) save().SetInt("LastCoinModifier", *c.last);
    save().SetInt("currencyCoin", c.balance);
    if (coins) Restart(c.configured);
    else StartCoins(c.configured);
    EXPECT_EQ(EventBroker::CallGetCoinRequest(), c.rescaled);
    EXPECT_EQ(save().GetInt("LastCoinModifier").valueOr(1), c.configured);

    // The next start with the same modifier changes nothing.
    Restart(c.configured);
    EXPECT_EQ(EventBroker::CallGetCoinRequest(), c.rescaled);
  }
}

TEST_F(CoinTest, RescaleWaitsForABalanceItCanSave) {
  save().SetInt("LastCoinModifier", 5);
  save().SetInt("currencyCoin", 70);
  FailWrites(true);
  StartCoins(10);
  FailWrites(false);
  EXPECT_EQ(save().GetInt("currencyCoin").value, 70);
  EXPECT_EQ(save().GetInt("LastCoinModifier").value, 5);
  Restart(10);
  EXPECT_EQ(save().GetInt("currencyCoin").value, 140);
  EXPECT_EQ(save().GetInt("LastCoinModifier").value, 10);
}

// The rescaled balance reached the disk, the new modifier did not: the balance goes back, so the
// next start rescales exactly once.
TEST_F(CoinTest, ARescaleWhoseModifierCannotBeSavedPutsTheBalanceBack) {
  save().SetInt("LastCoinModifier", 5);
  save().SetInt("currencyCoin", 70);
  auto writer = std::make_shared<testsupport::FailingNthWrite>(2);
  save().SetWriter(writer);
  StartCoins(10);
  EXPECT_EQ(writer->attempts(), 3);  // the balance, the modifier (failed), the balance put back
  save().SetWriter(nullptr);
  Reopen();
  EXPECT_EQ(save().GetInt("currencyCoin").value, 70);
  EXPECT_EQ(save().GetInt("LastCoinModifier").value, 5);
  Restart(10);
  EXPECT_EQ(EventBroker::CallGetCoinRequest(), 140);
  Restart(10);
  EXPECT_EQ(EventBroker::CallGetCoinRequest(), 140);
}

TEST_F(CoinTest, UnreadableBalanceIsNotRescaled) {
  save().SetInt("LastCoinModifier", 5);
  save().SetString("currencyCoin", "plenty");
  StartCoins(10);
  EXPECT_EQ(save().GetString("currencyCoin").value, "plenty");
  EXPECT_EQ(save().GetInt("LastCoinModifier").value, 5);
}

}  // namespace
