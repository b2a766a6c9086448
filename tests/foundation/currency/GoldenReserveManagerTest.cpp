// The golden reserve: filling up to the upper limit, emptying, the buyable range, failed saves
// and a stored value that cannot be read.

#include "foundation/DataOwnersFixture.h"

#include "foundation/currency/GoldenReserveManager.h"

namespace {

// Each test puts a raw value under the reserve's save key and then checks what the manager makes
// of it. The manager is built with 60 as its lower and 90 as its upper limit.
class GoldenReserveTest : public DataOwnersTest {
 protected:
  GoldenReserveManager reserve{60, 90};
};

TEST_F(GoldenReserveTest, FillsUpToTheLimitAndEmpties) {
  struct Case {
    std::optional<int> stored;
    int added;
    int after;
  };
  // An amount of -1 empties the reserve instead of being subtracted, so 40 becomes 0, not 39. Sums
  // are cut at the upper limit: 88 + 3 = 91 is kept as 90. A missing key counts as 0, so adding 3
  // gives 3.
  const Case cases[] = {
      {88, 3, 90}, {90, 3, 90}, {90, 0, 90}, {40, -1, 0}, {90, -1, 0}, {std::nullopt, 3, 3}, {0, 2147483647, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.stored.value_or(-99) << " + " << c.added);
    if (c.stored) save().SetInt("GOLDEN-RESERVE-VALUE", *c.stored);
    else save().DeleteKey("GOLDEN-RESERVE-VALUE");
    EXPECT_TRUE(reserve.AddCoin(c.added));
    EXPECT_EQ(reserve.GetGoldenReserveValue(), c.after);
    EXPECT_EQ(reserve.IsFull(), c.after == 90);
  }
}

TEST_F(GoldenReserveTest, BuyableFromTheLowerLimit) {
  EXPECT_EQ(reserve.GetGoldenReserveValue(), 0);  // missing
  EXPECT_FALSE(reserve.IsFull());
  // Both limits count as buyable. 91 is written straight to the save because AddCoin stops at 90.
  for (auto [value, buyable] : {std::pair{59, false}, {60, true}, {90, true}, {91, false}}) {
    save().SetInt("GOLDEN-RESERVE-VALUE", value);
    EXPECT_EQ(reserve.IsInValidLimit(), buyable) << value;
  }
  EXPECT_EQ(GoldenReserveManager().UpperLimit(), 90);
  EXPECT_EQ(GoldenReserveManager().LowerLimit(), 60);
}

TEST_F(GoldenReserveTest, FailedSaveAnswersFalseAndKeepsTheValue) {
  save().SetInt("GOLDEN-RESERVE-VALUE", 50);
  FailWrites(true);
  EXPECT_FALSE(reserve.AddCoin(3));
  EXPECT_FALSE(reserve.AddCoin(-1));
  EXPECT_EQ(reserve.GetGoldenReserveValue(), 50);
}

// Reading falls back to 0, but AddCoin must not build on that 0, or the stored text would be lost.
TEST_F(GoldenReserveTest, UnreadableValueIsNeverWrittenOver) {
  save().SetString("GOLDEN-RESERVE-VALUE", "full");
  EXPECT_EQ(reserve.GetGoldenReserveValue(), 0);
  EXPECT_FALSE(reserve.AddCoin(3));
  EXPECT_FALSE(reserve.AddCoin(-1));
  EXPECT_EQ(save().GetString("GOLDEN-RESERVE-VALUE").value, "full");
}

}  // namespace
