/*
 * Drives the store through scripted purchases and consumes and checks what its signals report, in
 * which order and on which frame. Heard subscribes to the four outcome signals and files what they
 * carry, so a test sends requests, steps the engine and then compares the lists. An answer shows
 * up only after a StepFrames call, so a check placed ahead of the step sees the earlier state. The
 * last two tests give the store a file and check what a second store, or a store opened on a
 * hand-written file, loads from it.
 */
#include "engine/store/StoreBilling.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace engine {
namespace {

// What the store reported, in order.
struct Heard {
  std::vector<StorePurchase> bought;
  std::vector<std::string> failed;
  std::vector<StorePurchase> consumed;
  std::vector<std::string> consumeFailed;

  // The lambdas hold this, so a Heard must stay where it was built and be alive while the store
  // can still emit.
  explicit Heard(StoreBilling& store) {
    store.purchaseSucceeded().Connect([this](const StorePurchase& p) { bought.push_back(p); });
    store.purchaseFailed().Connect([this](const std::string& e) { failed.push_back(e); });
    store.consumeSucceeded().Connect([this](const StorePurchase& p) { consumed.push_back(p); });
    store.consumeFailed().Connect([this](const std::string& e) { consumeFailed.push_back(e); });
  }
};

class StoreBillingTest : public ::testing::Test {
 protected:
  Engine engine;
  ScopedPaths paths;
};

TEST_F(StoreBillingTest, ScriptedOutcomesArriveOnALaterFrame) {
  StoreBilling store("bazaar");
  Heard heard(store);
  store.Purchase("coin-1");  // before Initialize
  store.Initialize("key");
  // A scripted answer serves one purchase: coin-1 takes the failure and coin-2, asked next, gets
  // the default.
  store.ScriptPurchase(StorePurchaseAnswer::Failure, "payment failed");
  store.Purchase("coin-1");
  store.Purchase("coin-2");  // the default answer: success
  EXPECT_TRUE(heard.failed.empty());
  EXPECT_TRUE(heard.bought.empty());
  engine.StepFrames(1);
  // The request made before Initialize is answered through the same signal, a frame later, and
  // keeps its place ahead of the scripted failure.
  EXPECT_EQ(heard.failed, (std::vector<std::string>{"billing service is not initialised", "payment failed"}));
  ASSERT_EQ(heard.bought.size(), 1u);
  EXPECT_EQ(heard.bought[0].productId, "coin-2");
  EXPECT_EQ(heard.bought[0].purchaseToken.size(), 64u);
  EXPECT_TRUE(store.Owns("coin-2"));
  EXPECT_FALSE(store.Owns("coin-1"));

  // Owned and not consumed: refused until consumed.
  store.Purchase("coin-2");
  engine.StepFrames(1);
  EXPECT_EQ(heard.failed.back(), "item already owned");
  // The scripted failure goes to the first Consume, for coin-2; coin-9 was not bought and fails
  // for its own reason. A failed consume leaves the item owned.
  store.ScriptConsume(false, "service unavailable");
  store.Consume("coin-2");
  store.Consume("coin-9");
  engine.StepFrames(1);
  EXPECT_EQ(heard.consumeFailed, (std::vector<std::string>{"service unavailable", "item not owned"}));
  EXPECT_TRUE(store.Owns("coin-2"));
  // Both requests fall in one frame and are settled in order: the consume frees coin-2, so the
  // purchase behind it is accepted and gets a new token.
  store.Consume("coin-2");
  store.Purchase("coin-2");
  engine.StepFrames(1);
  ASSERT_EQ(heard.consumed.size(), 1u);
  EXPECT_EQ(heard.consumed[0], heard.bought[0]);
  ASSERT_EQ(heard.bought.size(), 2u);
  EXPECT_NE(heard.bought[1].purchaseToken, heard.bought[0].purchaseToken);
}

TEST_F(StoreBillingTest, ASuccessCanBeDeliveredTwiceAndEveryTokenIsIssuedOnce) {
  StoreBilling store("myket");
  Heard heard(store);
  std::vector<StorePurchase> issued;
  // Reports a token when it is made, not when it is delivered: a doubled success gives two entries
  // in heard.bought and one here.
  store.tokenIssued().Connect([&](const StorePurchase& p) { issued.push_back(p); });
  store.Initialize("key");
  store.ScriptPurchase(StorePurchaseAnswer::SuccessTwice);
  store.Purchase("pack");
  engine.StepFrames(1);
  ASSERT_EQ(heard.bought.size(), 2u);
  EXPECT_EQ(heard.bought[0], heard.bought[1]);
  ASSERT_EQ(issued.size(), 1u);
  EXPECT_EQ(issued[0], heard.bought[0]);

  std::set<std::string> tokens;
  for (int i = 0; i < 20; ++i) {
    // An owned item is refused, so each round has to consume before it buys again.
    store.Consume("pack");
    store.Purchase("pack");
    engine.StepFrames(1);
  }
  // The set drops duplicates, so equal sizes mean that no token came up twice.
  for (const StorePurchase& p : issued) tokens.insert(p.purchaseToken);
  EXPECT_EQ(tokens.size(), issued.size());
}

TEST_F(StoreBillingTest, OwnedPurchasesSurviveARestartAndTokensStayOutOfTheLog) {
  ScopedLogCapture log;
  const auto file = StoreBilling::DefaultPath("bazaar");
  std::string token;
  {
    // This scope ends the first store before the second opens the same file, so what the second
    // one owns was read back from it.
    StoreBilling store("bazaar", file);
    Heard heard(store);
    store.Initialize("the-public-key");
    store.Purchase("coin-1");
    store.Purchase("coin-2");
    engine.StepFrames(1);
    ASSERT_EQ(heard.bought.size(), 2u);
    token = heard.bought[0].purchaseToken;
    store.Consume("coin-2");
    engine.StepFrames(1);
  }
  StoreBilling again("bazaar", file);
  ASSERT_EQ(again.OwnedPurchases().size(), 1u);
  EXPECT_EQ(again.OwnedPurchases()[0], (StorePurchase{"coin-1", token}));
  for (const LogLine& line : log->lines()) {
    EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("the-public-key"), std::string::npos) << line.text;
  }
}

// The file is the game's own, but a hand edit or an older build may leave an entry of another
// shape: that entry is dropped with a warning naming the file and field, the others still load.
TEST_F(StoreBillingTest, AnOwnedPurchaseOfAnotherShapeIsDroppedAndTheOthersLoad) {
  const auto file = StoreBilling::DefaultPath("bazaar");
  // The bad entry sits at index 1 between two good ones, so the messages name owned[1], and a load
  // that gave up there would lose coin-3.
  const struct {
    const char* entry;
    const char* logged;
  } cases[] = {
      {R"({"productId": 7, "purchaseToken": "t-bad"})", "owned[1].productId\": expected a string"},
      {R"({"productId": "coin-2", "purchaseToken": {"a": 1}})", "owned[1].purchaseToken\": expected a string"},
      {R"({"productId": "coin-2"})", "owned[1].purchaseToken\": missing"},
      {R"("coin-2")", "owned[1]\": expected an object"},
      {R"({"productId": "", "purchaseToken": "t-bad"})", "an empty product or token"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    // A new capture for each case, so that a warning from the case before cannot satisfy the
    // checks.
    ScopedLogCapture log;
    std::filesystem::create_directories(file.parent_path());
    // Opening the stream empties the file of the previous case, and the temporary closes it at the
    // end of the statement, before the store reads it.
    std::ofstream(file) << R"({"format": "zurazor-store", "version": 1, "values": {"owned": [)"
                        << R"({"productId": "coin-1", "purchaseToken": "t-1"}, )" << c.entry
                        << R"(, {"productId": "coin-3", "purchaseToken": "t-3"}]}})";
    StoreBilling store("bazaar", file);
    EXPECT_EQ(store.OwnedPurchases(),
              (std::vector<StorePurchase>{{"coin-1", "t-1"}, {"coin-3", "t-3"}}));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "an owned purchase on file is not readable"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, c.logged));
  }
}

}  // namespace
}  // namespace engine
