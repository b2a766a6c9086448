// The rules every member of the bus shares: order, duplicates, changes during a raise, equality
// of handlers, requests, and the kinds of owner.

#include "BusTestSupport.h"

#include <memory>
#include <stdexcept>
#include <utility>

namespace {

using Heard = std::vector<std::string>;

// Three listeners share one list, so the order of names in it is the order in which handlers ran.
// The tests subscribe them, call Raise and compare what Take returns; a listener's then action
// lets a test change the subscriptions or throw in the middle of a raise.
class EventBrokerRules : public BusTest {
 protected:
  Heard heard;
  Listener a{"A", &heard, nullptr};
  Listener b{"B", &heard, nullptr};
  Listener c{"C", &heard, nullptr};

  void Raise() { EventBroker::CallPlayObjectiveGroup(); }
  // Hands over the names and leaves the list empty, so each comparison sees only what was heard
  // since the last one.
  Heard Take() { return std::exchange(heard, {}); }
};

TEST_F(EventBrokerRules, RunsHandlersInSubscriptionOrderAndDuplicatesRunTwice) {
  EventBroker::PlayObjectiveGroup.Subscribe(&a, &Listener::Hear);
  EventBroker::PlayObjectiveGroup.Subscribe(&b, &Listener::Hear);
  EventBroker::PlayObjectiveGroup.Subscribe(&a, &Listener::Hear);
  Raise();
  EXPECT_EQ(Take(), (Heard{"A", "B", "A"}));

  // One unsubscribe takes away one entry: the newest of the equal ones, so A still runs first.
  EventBroker::PlayObjectiveGroup.Unsubscribe(&a, &Listener::Hear);
  Raise();
  // Removing the oldest A instead would have left B, A.
  EXPECT_EQ(Take(), (Heard{"A", "B"}));
}

// A raise works on the list as it was when it began, so C is still called after A has removed it.
// An owner must therefore stay usable until the running raise is over. In the second raise A
// removes C again, which finds nothing and does no harm.
TEST_F(EventBrokerRules, HandlerRemovedDuringARaiseStillRunsInIt) {
  a.then = [this] { EventBroker::PlayObjectiveGroup.Unsubscribe(&c, &Listener::Hear); };
  EventBroker::PlayObjectiveGroup.Subscribe(&a, &Listener::Hear);
  EventBroker::PlayObjectiveGroup.Subscribe(&b, &Listener::Hear);
  EventBroker::PlayObjectiveGroup.Subscribe(&c, &Listener::Hear);
  Raise();
  EXPECT_EQ(Take(), (Heard{"A", "B", "C"}));
  Raise();
  EXPECT_EQ(Take(), (Heard{"A", "B"}));
}

TEST_F(EventBrokerRules, HandlerAddedDuringARaiseFirstRunsOnTheNext) {
  a.then = [this] {
    EventBroker::PlayObjectiveGroup.Subscribe(&b, &Listener::Hear);
    a.then = nullptr;
  };
  EventBroker::PlayObjectiveGroup.Subscribe(&a, &Listener::Hear);
  Raise();
  EXPECT_EQ(Take(), (Heard{"A"}));
  Raise();
  EXPECT_EQ(Take(), (Heard{"A", "B"}));
}

// A and B are neighbours and both leave while being called. A raise that walked the live list by
// position would skip B once A's removal had moved it forward.
TEST_F(EventBrokerRules, HandlerThatRemovesItselfDoesNotStopTheOthers) {
  a.then = [this] { EventBroker::PlayObjectiveGroup.Unsubscribe(&a, &Listener::Hear); };
  b.then = [this] { EventBroker::PlayObjectiveGroup.Unsubscribe(&b, &Listener::Hear); };
  EventBroker::PlayObjectiveGroup.Subscribe(&a, &Listener::Hear);
  EventBroker::PlayObjectiveGroup.Subscribe(&b, &Listener::Hear);
  EventBroker::PlayObjectiveGroup.Subscribe(&c, &Listener::Hear);
  Raise();
  EXPECT_EQ(Take(), (Heard{"A", "B", "C"}));
  Raise();
  EXPECT_EQ(Take(), (Heard{"C"}));
}

TEST_F(EventBrokerRules, NestedRaiseReadsTheListCurrentAtThatMoment) {
  // A subscribes C and raises the same member again: the inner raise sees C, the outer does not,
  // and the inner raise ends before the outer goes on to B.
  bool once = true;
  a.then = [&] {
    // The inner raise calls A again, and this flag ends the recursion there. The full order is A
    // from the outer raise, then A, B, C from the inner one, then B from the outer.
    if (!once) return;
    once = false;
    EventBroker::PlayObjectiveGroup.Subscribe(&c, &Listener::Hear);
    Raise();
  };
  EventBroker::PlayObjectiveGroup.Subscribe(&a, &Listener::Hear);
  EventBroker::PlayObjectiveGroup.Subscribe(&b, &Listener::Hear);
  Raise();
  EXPECT_EQ(Take(), (Heard{"A", "A", "B", "C", "B"}));
}

TEST_F(EventBrokerRules, HandlersAreEqualByObjectAndOperationOnly) {
  EventBroker::PlaySound.Subscribe(&a, &Listener::HearSound);
  EventBroker::PlaySound.Subscribe(&b, &Listener::HearSound);
  // Another object with the same operation, another operation of no list: nothing to remove.
  EventBroker::PlaySound.Unsubscribe(&c, &Listener::HearSound);
  EventBroker::PlayObjectiveGroup.Unsubscribe(&a, &Listener::Hear);
  EventBroker::CallPlaySound("CAR-IN");
  EXPECT_EQ(Take(), (Heard{"A:CAR-IN", "B:CAR-IN"}));

  // A and B share the operation, so only the object tells their entries apart, and B has to stay.
  EventBroker::PlaySound.Unsubscribe(&a, &Listener::HearSound);
  EventBroker::CallPlaySound("CLICK-1");
  EXPECT_EQ(Take(), (Heard{"B:CLICK-1"}));
}

// Each version of Close writes its own word, which shows which body has run.
struct BaseScreen {
  virtual ~BaseScreen() = default;
  virtual void Close() { closed = "base"; }
  std::string closed;
};
struct ShopScreen : BaseScreen {
  void Close() override { closed = "shop"; }
};

TEST_F(EventBrokerRules, OverriddenOperationRunsTheObjectsOwnOverride) {
  ShopScreen shop;
  // The operation is named through the base class. A call through a pointer to a virtual member
  // function is dispatched on the object, so the override of ShopScreen runs.
  EventBroker::ShowNoInternetPanel.Subscribe(&shop, &BaseScreen::Close);
  EventBroker::CallShowNoInternetPanel();
  EXPECT_EQ(shop.closed, "shop");
  // The same object and base operation have to be named again to match the entry.
  EventBroker::ShowNoInternetPanel.Unsubscribe(&shop, &BaseScreen::Close);
  EXPECT_FALSE(EventBroker::ShowNoInternetPanel.HasSubscribers());
}

// An exception is not caught by the raise: it reaches the caller and B is never called. A is in
// the list because a listener writes its name before it runs its action.
TEST_F(EventBrokerRules, FailingHandlerStopsTheRaiseAndReachesTheCaller) {
  a.then = [] { throw std::runtime_error("broken handler"); };
  EventBroker::PlayObjectiveGroup.Subscribe(&a, &Listener::Hear);
  EventBroker::PlayObjectiveGroup.Subscribe(&b, &Listener::Hear);
  EXPECT_THROW(Raise(), std::runtime_error);
  EXPECT_EQ(Take(), (Heard{"A"}));
}

// Answers balance requests from a field set by the test: {0, 10} means a balance of 0 and an
// answer of 10.
struct CoinOwner {
  int balance = 0;
  int answer = 0;
  int Get() const { return answer; }
  Ulvren::CurrencyRespone Add(int amount) {
    balance += amount;
    return {true, balance};
  }
};

// Every handler runs, but answers are not added up: with 10 and 20 the result is 20, not 30. With
// no handler it is 0.
TEST_F(EventBrokerRules, RequestAnswersWithTheLastHandlerRun) {
  CoinOwner first{0, 10}, second{0, 20};
  EXPECT_EQ(EventBroker::CallGetCoinRequest(), 0);
  EventBroker::GetCoinRequest.Subscribe(&first, &CoinOwner::Get);
  EXPECT_EQ(EventBroker::CallGetCoinRequest(), 10);
  // The bus does not hold a request to one answerer: with two, the later one's answer counts.
  EventBroker::GetCoinRequest.Subscribe(&second, &CoinOwner::Get);
  EXPECT_EQ(EventBroker::CallGetCoinRequest(), 20);
}

struct SoundService {
  std::vector<std::string> played;
  void Play(const std::string& name) { played.push_back(name); }
};

TEST_F(EventBrokerRules, SharedOwnerIsFollowedAndSkippedOnceGone) {
  auto service = std::make_shared<SoundService>();
  // Observes the service without owning it, so it can show later whether the bus held a reference
  // of its own.
  std::weak_ptr<SoundService> watch = service;
  EventBroker::PlaySound.Subscribe(service, &SoundService::Play);
  EventBroker::CallPlaySound("MATCH3-GROUP");
  EXPECT_EQ(service->played, (std::vector<std::string>{"MATCH3-GROUP"}));

  // The same pair unsubscribes, whichever way the owner is named.
  EventBroker::PlaySound.Unsubscribe(service.get(), &SoundService::Play);
  EXPECT_FALSE(EventBroker::PlaySound.HasSubscribers());

  EventBroker::PlaySound.Subscribe(service, &SoundService::Play);
  service.reset();  // the bus keeps no service alive
  EXPECT_TRUE(watch.expired());
  // Nobody unsubscribed, yet the entry no longer counts, because its owner is gone.
  EXPECT_FALSE(EventBroker::PlaySound.HasSubscribers());
  EventBroker::CallPlaySound("CAR-IN");  // skipped, no crash
}

// A free function has no object to carry the list, so it finds it here. A test must set this
// before raising, since it points into the fixture and is stale once that test ends.
Heard* freeHeard = nullptr;
void FreeHandler(Ulvren::SpecialCarType type) { freeHeard->push_back("free:" + Ulvren::EnumToText(type)); }

// Two subscriptions less one removal leave one call, the same duplicate rule as for member
// functions.
TEST_F(EventBrokerRules, FreeFunctionsSubscribeByTheirAddress) {
  freeHeard = &heard;
  EventBroker::UseSpecialCar.Subscribe(&FreeHandler);
  EventBroker::UseSpecialCar.Subscribe(&FreeHandler);
  EventBroker::UseSpecialCar.Unsubscribe(&FreeHandler);
  EventBroker::CallUseSpecialCar(Ulvren::SpecialCarType::Police);
  EXPECT_EQ(Take(), (Heard{"free:Police"}));
}

// These fields use Add, Remove and Raise in place of Subscribe, Unsubscribe and a raiser alone.
// Two equal entries give two calls with 7, and after one removal a direct Raise gives one call
// with 8.
TEST_F(EventBrokerRules, PlainFieldFollowsTheListRules) {
  struct Faller {
    Heard* heard;
    void Fall(const bus::SceneObject&, int id, float) { heard->push_back(std::to_string(id)); }
  } faller{&heard};
  EventBroker::StartObjectFallDownAnimation.Add(&faller, &Faller::Fall);
  EventBroker::StartObjectFallDownAnimation.Add(&faller, &Faller::Fall);
  EventBroker::CallStartObjectFallDownAnimation({}, 7, 0.5f);
  EXPECT_EQ(Take(), (Heard{"7", "7"}));
  EventBroker::StartObjectFallDownAnimation.Remove(&faller, &Faller::Fall);
  EventBroker::StartObjectFallDownAnimation.Raise({}, 8, 0.5f);
  EXPECT_EQ(Take(), (Heard{"8"}));
}

// The bodies are empty because only the signature and address matter: these handlers are
// subscribed and never raised.
void FreeHandlerDirection(BoardDirection) {}
void FreeHandlerDialogue(Ulvren::DialogueType) {}

// Fills one member of each kind: a member-function handler, a free function, a plain field and the
// back-button stack. The state is shared by the whole process, so entries left behind would reach
// later tests.
TEST_F(EventBrokerRules, ResetEmptiesEveryMember) {
  EventBroker::PlaySound.Subscribe(&a, &Listener::HearSound);
  EventBroker::MoveCars.Subscribe(&FreeHandlerDirection);
  EventBroker::OnPlayNextDialogue.Add(&FreeHandlerDialogue);
  EventBroker::OnBackButtonPressed.Subscribe(&a, &Listener::Hear);
  EventBroker::ResetAllForTests();
  EXPECT_FALSE(EventBroker::PlaySound.HasSubscribers());
  EXPECT_FALSE(EventBroker::MoveCars.HasSubscribers());
  EXPECT_FALSE(EventBroker::OnPlayNextDialogue.HasSubscribers());
  EXPECT_TRUE(EventBroker::BackButtonPressed.empty());
}

}  // namespace
