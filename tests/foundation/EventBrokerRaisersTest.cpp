// The raisers with rules of their own: defaults of unanswered requests, coin scaling, the wrench
// and heart guards, the traces of missing answerers, and the raisers that change their
// arguments or result.

#include "BusTestSupport.h"

#include "engine/core/Log.h"

#include <cmath>
#include <limits>

namespace {

using Ulvren::CurrencyRespone;
using Ulvren::SpecialCarType;

// The answer expected from a refused or unanswered request. All three fields are compared, so a
// refusal that carried a balance or a report would fail as well. The stubs below answer with
// success set to true, so a default result also shows that no stub's answer came through.
bool IsDefault(const CurrencyRespone& r) { return !r.success && r.balance == 0 && !r.report.has_value(); }

TEST_F(BusTest, EveryRequestWithoutAnAnswererGivesItsDefault) {
  // Opened before the first raise, because the trace checks at the end search what the whole run
  // of calls has logged.
  engine::ScopedLogCapture log;
  // An amount of 5 passes the guard against amounts below 1, so the default here comes from the
  // missing answerer and not from that guard.
  EXPECT_TRUE(IsDefault(EventBroker::CallAddGarageCurrencyRequest(5)));
  EXPECT_TRUE(IsDefault(EventBroker::CallSubtractGarageCurrencyRequest(5)));
  EXPECT_EQ(EventBroker::CallGetGarageCurrencyRequest(), 0);
  EXPECT_TRUE(IsDefault(EventBroker::CallAddCoinRequest(5)));
  EXPECT_TRUE(IsDefault(EventBroker::CallSubtractCoinRequest(5)));
  EXPECT_EQ(EventBroker::CallGetCoinRequest(), 0);
  EXPECT_EQ(EventBroker::CallGetModifiedCoinRequest(), 0);
  EXPECT_TRUE(IsDefault(EventBroker::CallAddEnergyRequest(1)));
  EXPECT_TRUE(IsDefault(EventBroker::CallSubtractEnergyRequest()));
  EXPECT_EQ(EventBroker::CallGetEnergyRequest(), 0);
  EXPECT_EQ(EventBroker::CallGetWhenEnergyFull(), 0);
  EXPECT_EQ(EventBroker::CallGetSpecialCar(SpecialCarType::Joker), 0);
  EXPECT_FALSE(EventBroker::CallReturnLevelDataAtIndex(3).has_value());
  EXPECT_EQ(EventBroker::CallReturnNextUnlockBossIndex(3), 0);
  EXPECT_EQ(EventBroker::CallReturnBossToBeatIndex(), 0);
  EXPECT_EQ(EventBroker::CallReturnLevelCompilation(3), bus::Compilation::None);
  EXPECT_EQ(EventBroker::CallReturnOpenLevel(), 0);
  EXPECT_EQ(EventBroker::CallGetLevelLoseCount(3), 0);
  EXPECT_EQ(EventBroker::CallGetLevelLoseWithOutHelpCount(3), 0);
  EXPECT_FALSE(EventBroker::CallIsSoundPlaying("game"));
  EXPECT_EQ(EventBroker::CallOnGetActiveTab(), nullptr);
  EXPECT_EQ(EventBroker::CallOnScoreValue(), 0);
  EXPECT_EQ(EventBroker::CallGetScoreStars(), 0);

  // The traces that some of them leave.
  EXPECT_TRUE(log->Contains(engine::LogLevel::Info, "getlevellosecount is null"));
  EXPECT_TRUE(log->Contains(engine::LogLevel::Info, "GetLevelLoseWithHelpCount is null"));
  EXPECT_TRUE(log->Contains(engine::LogLevel::Info, "Returned next boss nlock from broker"));
  // The counterpart of the trace above: the line with the index is written once an answerer
  // exists, as NextBossQuestionLogsTheIndexWhenAnswered shows, and must stay out here.
  EXPECT_FALSE(log->Contains("index xheck zone in broker"));
}

// Records what the coin manager would be asked.
struct CoinManagerStub {
  std::vector<int> added, subtracted;
  // Answers with the amount just asked for, not with a running total.
  CurrencyRespone Add(int amount) {
    added.push_back(amount);
    return {true, amount};
  }
  // Answers with the negated amount, so its response differs from that of Add for the same amount.
  CurrencyRespone Subtract(int amount) {
    subtracted.push_back(amount);
    return {true, -amount};
  }
};

// One row of the table: the amount is multiplied by the modifier, and raised tells whether the
// product may reach the coin manager. The passed field is read only when raised is true, so
// refused rows leave it at 0.
struct CoinCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* label;
  int modifier;
  float amount;
  bool raised;
  int passed;  // the amount the coin manager sees when raised
};

// Puts both coin requests in front of one recording stub. The stub is a member of the fixture, so
// it outlives every raise in the test body, which matters because the bus is given its plain
// address.
class CoinScaling : public BusTest, public ::testing::WithParamInterface<CoinCase> {
 protected:
  void SetUp() override {
    // An override replaces the base version, so the base fixture's own preparation has to be
    // called by hand, before the subscriptions.
    BusTest::SetUp();
    EventBroker::AddCoinRequest.Subscribe(&coins, &CoinManagerStub::Add);
    EventBroker::SubtractCoinRequest.Subscribe(&coins, &CoinManagerStub::Subtract);
  }
  CoinManagerStub coins;
};

// Runs once for each row. A raised row checks the integer that arrives, a refused row checks both
// that the stub was never asked and that the caller gets the default response.
TEST_P(CoinScaling, AddMultipliesRefusesNothingAndTruncates) {
  const CoinCase& c = GetParam();
  // Set before the raise, since the raiser uses the modifier in force when it is called.
  gameData.coinModifier = c.modifier;
  CurrencyRespone r = EventBroker::CallAddCoinRequest(c.amount);
  if (c.raised) {
    // Comparing with a list of one entry checks the count as well as the value: a second raise for
    // the same call would fail here.
    ASSERT_EQ(coins.added, std::vector<int>{c.passed});
    EXPECT_TRUE(r.success);
  } else {
    EXPECT_TRUE(coins.added.empty());
    EXPECT_TRUE(IsDefault(r));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CoinScaling,
    ::testing::Values(CoinCase{"TruncatesToward0", 3, 2.5f, true, 7},  // 7.5
                      CoinCase{"FractionAbove0RaisedAs0", 1, 0.5f, true, 0},
                      CoinCase{"Whole", 10, 2.0f, true, 20},
                      CoinCase{"Nothing", 1, 0.0f, false, 0},
                      CoinCase{"LessThanNothing", 1, -1.0f, false, 0},
                      CoinCase{"NegativeModifier", -2, 3.0f, false, 0},
                      CoinCase{"Modifier0", 0, 5.0f, false, 0},
                      CoinCase{"NotANumber", 1, std::numeric_limits<float>::quiet_NaN(), false, 0},
                      CoinCase{"Infinite", 1, std::numeric_limits<float>::infinity(), false, 0},
                      CoinCase{"BeyondIntRange", 1000, 3.0e6f, false, 0}),
    [](const ::testing::TestParamInfo<CoinCase>& info) { return std::string(info.param.label); });

// Subtracting shares the scaling of adding but has a stricter lower bound: the truncated price has
// to be at least 1, where adding accepts any product above 0.
TEST_F(BusTest, SubtractCoinsScalesLogsAndRefusesAFractionOfACoin) {
  CoinManagerStub coins;
  EventBroker::SubtractCoinRequest.Subscribe(&coins, &CoinManagerStub::Subtract);
  engine::ScopedLogCapture log;

  gameData.coinModifier = 3;
  EXPECT_TRUE(EventBroker::CallSubtractCoinRequest(2.5f).success);
  EXPECT_EQ(coins.subtracted, std::vector<int>{7});
  // The log holds the scaled product before truncation, 3 times 2.5 = 7.5, although the stub was
  // asked for 7.
  EXPECT_TRUE(log->Contains(engine::LogLevel::Info, "-------------subtract= 7.5"));

  // 0.5 coins would truncate to a price of 0 that succeeds: refused, with the log line kept.
  gameData.coinModifier = 1;
  // Without this, lines from the first raise would stay in the capture and could be mistaken for
  // output of the next one.
  log.sink().Clear();
  EXPECT_TRUE(IsDefault(EventBroker::CallSubtractCoinRequest(0.5f)));
  EXPECT_TRUE(log->Contains(engine::LogLevel::Info, "-------------subtract= 0.5"));

  // A zero amount, a negative amount and, two lines on, a zero modifier all give a product that is
  // not above 0.
  EXPECT_TRUE(IsDefault(EventBroker::CallSubtractCoinRequest(0.0f)));
  EXPECT_TRUE(IsDefault(EventBroker::CallSubtractCoinRequest(-4.0f)));
  gameData.coinModifier = 0;
  EXPECT_TRUE(IsDefault(EventBroker::CallSubtractCoinRequest(4.0f)));
  // Still the single entry from the first raise, so none of the four refused calls reached the
  // coin manager.
  EXPECT_EQ(coins.subtracted, std::vector<int>{7});
}

// The scaled price, 2 times 4 = 8, is logged whether or not an answerer exists. A whole product is
// printed without decimals, hence "8" and not "8.0".
TEST_F(BusTest, SubtractCoinsLogsEvenWithNobodyToAsk) {
  engine::ScopedLogCapture log;
  gameData.coinModifier = 2;
  EXPECT_TRUE(IsDefault(EventBroker::CallSubtractCoinRequest(4.0f)));
  EXPECT_TRUE(log->Contains(engine::LogLevel::Info, "-------------subtract= 8"));
}

// Without a configuration there is no modifier to multiply by, so the request is refused instead
// of being raised unscaled. An answerer is subscribed, which rules out its absence as the cause of
// the default response.
TEST_F(BusTest, CoinRequestsWithoutConfigurationAreRefused) {
  CoinManagerStub coins;
  EventBroker::AddCoinRequest.Subscribe(&coins, &CoinManagerStub::Add);
  EventBroker::SetGameDataSource(nullptr);
  engine::ScopedLogCapture log;
  EXPECT_TRUE(IsDefault(EventBroker::CallAddCoinRequest(5.0f)));
  EXPECT_TRUE(coins.added.empty());
  // Exactly one error for one refused call. The capture starts after the source is removed, so
  // only the raise is counted.
  EXPECT_EQ(log->Count(engine::LogLevel::Error), 1u);
}

// Neither raiser applies the modifier: with a modifier of 10, a scaled answer would be 12500 and
// not 1250.
TEST_F(BusTest, BothCoinBalanceRaisersGiveTheStoredBalance) {
  struct Balance {
    int Get() { return 1250; }
  } balance;
  gameData.coinModifier = 10;
  EventBroker::GetCoinRequest.Subscribe(&balance, &Balance::Get);
  EXPECT_EQ(EventBroker::CallGetCoinRequest(), 1250);
  EXPECT_EQ(EventBroker::CallGetModifiedCoinRequest(), 1250);
}

// Stands in for the owner of wrenches or hearts and keeps the amounts it was asked for. Take
// echoes its amount as the balance. TakeOne serves the request that carries no amount, so it
// records 1 and gives a fixed balance of 4 that a caller can recognise.
struct BalanceOwnerStub {
  std::vector<int> asked;
  CurrencyRespone Take(int amount) {
    asked.push_back(amount);
    return {true, amount};
  }
  CurrencyRespone TakeOne() {
    asked.push_back(1);
    return {true, 4};
  }
};

// Each request gets its own stub, so an amount sent to the wrong member would turn up in the wrong
// list.
TEST_F(BusTest, WrenchAndHeartRaisersRefuseAmountsBelowOne) {
  BalanceOwnerStub wrenchesIn, wrenchesOut, hearts;
  EventBroker::AddGarageCurrencyRequest.Subscribe(&wrenchesIn, &BalanceOwnerStub::Take);
  EventBroker::SubtractGarageCurrencyRequest.Subscribe(&wrenchesOut, &BalanceOwnerStub::Take);
  EventBroker::AddEnergyRequest.Subscribe(&hearts, &BalanceOwnerStub::Take);

  // 0 is the highest refused amount and -3 stands for the negative ones. Letting a negative
  // through would turn an addition into a subtraction and the reverse.
  for (int amount : {0, -3}) {
    EXPECT_TRUE(IsDefault(EventBroker::CallAddGarageCurrencyRequest(amount)));
    EXPECT_TRUE(IsDefault(EventBroker::CallSubtractGarageCurrencyRequest(amount)));
    EXPECT_TRUE(IsDefault(EventBroker::CallAddEnergyRequest(amount)));
  }
  EXPECT_TRUE(wrenchesIn.asked.empty() && wrenchesOut.asked.empty() && hearts.asked.empty());

  // 1 is the lowest amount accepted. The amounts 1, 2 and 3 differ so that the three lists below
  // cannot be confused.
  EXPECT_TRUE(EventBroker::CallAddEnergyRequest(1).success);
  EXPECT_TRUE(EventBroker::CallAddGarageCurrencyRequest(2).success);
  EXPECT_TRUE(EventBroker::CallSubtractGarageCurrencyRequest(3).success);
  EXPECT_EQ(hearts.asked, std::vector<int>{1});
  EXPECT_EQ(wrenchesIn.asked, std::vector<int>{2});
  EXPECT_EQ(wrenchesOut.asked, std::vector<int>{3});
}

TEST_F(BusTest, SpendingAHeartLogsTheMarkerFirst) {
  BalanceOwnerStub hearts;
  EventBroker::SubtractEnergyRequest.Subscribe(&hearts, &BalanceOwnerStub::TakeOne);
  engine::ScopedLogCapture log;
  // The balance of 4 comes from TakeOne, so the owner's response passes through the raiser
  // unchanged.
  EXPECT_EQ(EventBroker::CallSubtractEnergyRequest().balance, 4);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Info, "<color=red>------------Substract-------------------</color>"));
}

TEST_F(BusTest, NextBossQuestionLogsTheIndexWhenAnswered) {
  struct Progress {
    // Adds 15 so that question and answer differ: 14 gives 29, and the log line checked below must
    // carry the 14.
    int NextBoss(int levelIndex) { return levelIndex + 15; }
  } progress;
  EventBroker::ReturnNextUnlockBossIndex.Subscribe(&progress, &Progress::NextBoss);
  engine::ScopedLogCapture log;
  EXPECT_EQ(EventBroker::CallReturnNextUnlockBossIndex(14), 29);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Info, "index xheck zone in broker: 14"));
}

// Reacts only to its own direction and then leaves the list, so one subscription gives at most one
// move. It unsubscribes from inside the raise that is calling it, which relies on a raise running
// over the list as it stood at the start.
struct Car {
  BoardDirection own;
  int moves = 0;
  void Move(BoardDirection direction) {
    if (direction != own) return;
    ++moves;
    EventBroker::MoveCars.Unsubscribe(this, &Car::Move);
  }
};

TEST_F(BusTest, MoveCarsTellsWhetherACarWasRegistered) {
  // With no car in the list the answer is false, which is how the caller learns that nobody could
  // react.
  EXPECT_FALSE(EventBroker::CallMoveCars(BoardDirection::Down));

  Car first{BoardDirection::Left}, second{BoardDirection::Left};
  EventBroker::MoveCars.Subscribe(&first, &Car::Move);
  EventBroker::MoveCars.Subscribe(&second, &Car::Move);
  // Both move and leave during the raise; the second still hears it, and the answer stays true.
  EXPECT_TRUE(EventBroker::CallMoveCars(BoardDirection::Left));
  EXPECT_EQ(first.moves, 1);
  EXPECT_EQ(second.moves, 1);
  // Both cars removed themselves in the raise before, so the list is empty again and neither
  // counter grows.
  EXPECT_FALSE(EventBroker::CallMoveCars(BoardDirection::Left));
}

// Covers three raisers whose handlers do not get the arguments as the caller gave them: one drops
// a coordinate, one reorders its arguments and one supplies a value itself.
TEST_F(BusTest, RaisersThatReshapeTheirArguments) {
  struct Screen {
    engine::Vec2 trail;
    engine::Vec3 objectivePlace;
    int objectiveScale = 0;
    bus::Objective objective = bus::Objective::None;
    // Starts at -1 so that the 0 expected at the end can only come from the raise.
    int infinite = -1;
    void Trail(engine::Vec2 p) { trail = p; }
    void Objective(engine::Vec3 p, int scale, bus::Objective o) {
      objectivePlace = p;
      objectiveScale = scale;
      objective = o;
    }
    void Infinite(int v) { infinite = v; }
  } screen;
  EventBroker::MoveCounterTrail.Subscribe(&screen, &Screen::Trail);
  EventBroker::MoveObjectAnimation.Subscribe(&screen, &Screen::Objective);
  EventBroker::CheckInfiniteEnergy.Subscribe(&screen, &Screen::Infinite);

  // The caller gives three coordinates and the handler receives two: the 9 in z is dropped.
  EventBroker::CallMoveCounterTrail({1.5f, -2.0f, 9.0f});
  EXPECT_EQ(screen.trail, (engine::Vec2{1.5f, -2.0f}));

  // The caller names the objective before the scale, while the handler takes the scale before the
  // objective.
  EventBroker::CallMoveObjectAnimation({3, 4, 0}, bus::Objective::Ice, 2);
  EXPECT_EQ(screen.objectivePlace, (engine::Vec3{3, 4, 0}));
  EXPECT_EQ(screen.objectiveScale, 2);
  EXPECT_EQ(screen.objective, bus::Objective::Ice);

  // Takes no argument, and the handlers receive 0.
  EventBroker::CallCheckInfiniteEnergy();
  EXPECT_EQ(screen.infinite, 0);
}

// Several members share one raiser name, and the argument types alone decide which member is
// raised. Each handler writes its own word, so a changed signature that slid a call to another
// overload would show in the list.
TEST_F(BusTest, OverloadedRaisersReachTheirOwnMembers) {
  std::vector<std::string> heard;
  struct Board {
    // A local struct cannot use the local variables of its function, so the list comes in through
    // a pointer.
    std::vector<std::string>* heard;
    void Tile(int, engine::Vec2Int, int) { heard->push_back("tile"); }
    void Object(int, BoardDirection, engine::Vec2Int, int) { heard->push_back("object"); }
    void Car(int, BoardDirection, engine::Vec2Int, int, bool, CarStateFlags, int, Ulvren::CarColor) { heard->push_back("car"); }
    void TutorialStart(int, BoardDirection, int, const std::vector<int>&) { heard->push_back("tutorial"); }
    void Gate(BoardDirection, int, int) { heard->push_back("gate"); }
    void Proximity() { heard->push_back("proximity"); }
    void OneProximity(int id) { heard->push_back("proximity " + std::to_string(id)); }
  } board{&heard};
  EventBroker::OnSetTileDefaultValuesOnLoad.Subscribe(&board, &Board::Tile);
  EventBroker::OnSetDefaultValuesOnLoad.Subscribe(&board, &Board::Object);
  EventBroker::OnSetCarDefaultValuesOnLoad.Subscribe(&board, &Board::Car);
  EventBroker::OnSetToturialStartPointDefaultValuesOnLoad.Subscribe(&board, &Board::TutorialStart);
  EventBroker::OnSetGateDefaultValuuuesOnLoad.Subscribe(&board, &Board::Gate);
  EventBroker::OnProximityCheck.Subscribe(&board, &Board::Proximity);
  EventBroker::OnAProximityCheck.Subscribe(&board, &Board::OneProximity);

  EventBroker::CallOnSetDefaultValuesOnLoad(1, engine::Vec2Int{2, 3}, 4);
  EventBroker::CallOnSetDefaultValuesOnLoad(1, BoardDirection::Top, engine::Vec2Int{2, 3}, 4);
  EventBroker::CallOnSetDefaultValuesOnLoad(1, BoardDirection::Top, engine::Vec2Int{2, 3}, 1, true, CarStateFlags::None, 0,
                                            Ulvren::CarColor::None);
  EventBroker::CallOnSetDefaultValuesOnLoad(1, BoardDirection::Right, 2, std::vector<int>{1, 3});
  EventBroker::CallOnSetDefaultValuesOnLoad(BoardDirection::Left, 2, 5);
  EventBroker::CallOnProximityCheck();
  EventBroker::CallOnProximityCheck(42);
  // Seven calls and seven entries in call order: no call reached a second member, and the
  // proximity check with an id kept its 42.
  EXPECT_EQ(heard, (std::vector<std::string>{"tile", "object", "car", "tutorial", "gate", "proximity", "proximity 42"}));
}

// ---------------------------------------------------------------- the back-button stack

class BackButtonStackTest : public BusTest {
 protected:
  // Both listeners write here, so the order of the names is the order in which the handlers ran.
  std::vector<std::string> heard;
  Listener a{"A", &heard, nullptr};
  Listener b{"B", &heard, nullptr};
};

// Entries are run from the end where they were added, one for each press. Running an entry does
// not remove it; only Unsubscribe does.
TEST_F(BackButtonStackTest, OnlyTheNewestEntryRuns) {
  EventBroker::OnBackButtonPressed.Subscribe(&a, &Listener::Hear);
  EventBroker::OnBackButtonPressed.Subscribe(&b, &Listener::Hear);
  EXPECT_TRUE(EventBroker::CallOnBackButtonPressed());
  EXPECT_TRUE(EventBroker::CallOnBackButtonPressed());  // B stayed, so B again
  EXPECT_EQ(heard, (std::vector<std::string>{"B", "B"}));

  // B closes itself when run: the press still counts, and the next one reaches A.
  b.then = [this] { EventBroker::OnBackButtonPressed.Unsubscribe(&b, &Listener::Hear); };
  heard.clear();
  EXPECT_TRUE(EventBroker::CallOnBackButtonPressed());
  EXPECT_TRUE(EventBroker::CallOnBackButtonPressed());
  EXPECT_EQ(heard, (std::vector<std::string>{"B", "A"}));

  EventBroker::OnBackButtonPressed.Unsubscribe(&a, &Listener::Hear);
  // An empty stack answers false, which tells the caller that no handler took the press.
  EXPECT_FALSE(EventBroker::CallOnBackButtonPressed());
}

// Subscribing A, B, A and removing A once leaves B, A, so A still answers the next press. This is
// the reverse of the ordinary lists, where the newest of the equal entries goes.
TEST_F(BackButtonStackTest, RemovingTakesTheOldestEqualEntry) {
  EventBroker::OnBackButtonPressed.Subscribe(&a, &Listener::Hear);
  EventBroker::OnBackButtonPressed.Subscribe(&b, &Listener::Hear);
  EventBroker::OnBackButtonPressed.Subscribe(&a, &Listener::Hear);
  EventBroker::OnBackButtonPressed.Unsubscribe(&a, &Listener::Hear);  // leaves B, A
  EventBroker::CallOnBackButtonPressed();
  EXPECT_EQ(heard, (std::vector<std::string>{"A"}));
  // The size is asserted first because front() on an empty container is undefined. The front is
  // the oldest entry, and here it must be B.
  ASSERT_EQ(EventBroker::BackButtonPressed.size(), 2u);
  EXPECT_EQ(EventBroker::BackButtonPressed.front(), EventBroker::backPressed::Member(&b, &Listener::Hear));
}

// An unmatched removal must not simply pop the top entry: A would be lost although B was named.
TEST_F(BackButtonStackTest, RemovingAHandlerNeverPushedChangesNothing) {
  EventBroker::OnBackButtonPressed.Subscribe(&a, &Listener::Hear);
  EventBroker::OnBackButtonPressed.Unsubscribe(&b, &Listener::Hear);
  EXPECT_EQ(EventBroker::BackButtonPressed.size(), 1u);
  EXPECT_TRUE(EventBroker::CallOnBackButtonPressed());
  EXPECT_EQ(heard, (std::vector<std::string>{"A"}));
}

}  // namespace
