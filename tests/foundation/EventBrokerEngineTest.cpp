// The bus with real components: subscription on enable and disable, and handlers whose object
// the engine destroys, before or during a raise.

#include "BusTestSupport.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/time/Tweens.h"

namespace {

using Heard = std::vector<std::string>;

// Redraws the coin counter while enabled.
class CoinCounter : public engine::Component {
 public:
  explicit CoinCounter(Heard* heard) : heard_(heard) {}
  void Redraw() { heard_->push_back(name()); }

 protected:
  void OnEnable() override { EventBroker::DisplayCoin.Subscribe(this, &CoinCounter::Redraw); }
  void OnDisable() override { EventBroker::DisplayCoin.Unsubscribe(this, &CoinCounter::Redraw); }

 private:
  Heard* heard_;
};

// Leaves for another scene when the coins are redrawn, taking the current scene's objects with it.
class SceneSwitcher : public engine::Component {
 public:
  void Leave() { engine().LoadScene("Other"); }

 protected:
  void Awake() override {
    EventBroker::DisplayCoin.Subscribe(this, &SceneSwitcher::Leave);
    EventBroker::GetEnergyRequest.Subscribe(this, &SceneSwitcher::LeaveAndAnswer);
  }
  void OnDestroy() override {
    EventBroker::DisplayCoin.Unsubscribe(this, &SceneSwitcher::Leave);
    EventBroker::GetEnergyRequest.Unsubscribe(this, &SceneSwitcher::LeaveAndAnswer);
  }

 private:
  int LeaveAndAnswer() {
    Leave();
    return 1;
  }
};

// Answers the heart count and never unsubscribes.
class ForgetfulHearts : public engine::Component {
 public:
  int Count() { return 5; }

 protected:
  void Awake() override { EventBroker::GetEnergyRequest.Subscribe(this, &ForgetfulHearts::Count); }
};

// Slides its counter in when the coins are redrawn; the slide's end touches the counter.
class SlidingCounter : public engine::Component {
 public:
  explicit SlidingCounter(int* slid) : slid_(slid) {}
  void Redraw() {
    engine::Tweens::Value(0.0f, 1.0f, 0.5f, [this](float v) { at_ = v; }).OnComplete([this] { *slid_ += at_ > 0 ? 1 : 0; });
  }

 protected:
  void Awake() override { EventBroker::DisplayCoin.Subscribe(this, &SlidingCounter::Redraw); }
  void OnDestroy() override { EventBroker::DisplayCoin.Unsubscribe(this, &SlidingCounter::Redraw); }

 private:
  int* slid_;
  float at_ = 0;
};

// A run-long object that redraws the coins from its own update once.
class CoinRaiser : public engine::Component {
 protected:
  void Update() override {
    if (!raised_) EventBroker::CallDisplayCoin();
    raised_ = true;
  }

 private:
  bool raised_ = false;
};

class EventBrokerWithEngine : public BusTest {
 protected:
  void SetUp() override {
    BusTest::SetUp();
    eng.RegisterScene("Start", [this](engine::Engine& e) {
      e.CreateObject("Counter").AddComponent<CoinCounter>(&heard);
      e.CreateObject("Hearts").AddComponent<ForgetfulHearts>();
    });
    eng.RegisterScene("Other", [](engine::Engine&) {});
  }

  // A run-long object that switches scenes from inside a raise.
  void AddSwitcherFirst() {
    auto& switcher = eng.CreateObject("Switcher");
    eng.DontDestroyOnLoad(switcher);
    switcher.AddComponent<SceneSwitcher>();
  }

  Heard heard;
  engine::Engine eng;
};

TEST_F(EventBrokerWithEngine, ComponentHearsWhileEnabled) {
  eng.LoadScene("Start");
  EventBroker::CallDisplayCoin();
  EXPECT_EQ(heard, (Heard{"Counter"}));

  engine::Object* counter = eng.Find("Counter");
  counter->SetActive(false);
  EventBroker::CallDisplayCoin();
  counter->SetActive(true);
  EventBroker::CallDisplayCoin();
  EXPECT_EQ(heard, (Heard{"Counter", "Counter"}));
}

TEST_F(EventBrokerWithEngine, HandlerOfAnObjectDestroyedDuringTheRaiseIsSkipped) {
  AddSwitcherFirst();
  eng.LoadScene("Start");
  ASSERT_EQ(EventBroker::DisplayCoin.size(), 2u);
  // The switcher runs first and unloads the scene at once; the counter's entry is still in the
  // list the raise walks, but its object is gone and its memory released.
  EventBroker::CallDisplayCoin();
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(eng.Find("Counter"), nullptr);
  EXPECT_EQ(EventBroker::DisplayCoin.size(), 1u);  // it unsubscribed as it went
}

TEST_F(EventBrokerWithEngine, RequestWhoseAnswererWasDestroyedGivesTheDefault) {
  eng.LoadScene("Start");
  EXPECT_EQ(EventBroker::CallGetEnergyRequest(), 5);

  eng.Destroy(eng.Find("Hearts"));
  eng.Step(1.0f / 60.0f);
  // The component never unsubscribed: its entry stays, skipped, until the list next changes.
  EXPECT_FALSE(EventBroker::GetEnergyRequest.HasSubscribers());
  EXPECT_EQ(EventBroker::CallGetEnergyRequest(), 0);
}

TEST_F(EventBrokerWithEngine, AnswererDestroyedDuringTheRaiseIsSkipped) {
  AddSwitcherFirst();
  eng.LoadScene("Start");
  // The switcher answers 1 and unloads the scene, so the hearts (which would answer 5 last) are
  // gone before their turn.
  EXPECT_EQ(EventBroker::CallGetEnergyRequest(), 1);
}

// A handler runs as its component's code, whoever raised it: what it starts ends with it, not
// with the raiser (here a run-long object that outlives the scene).
TEST_F(EventBrokerWithEngine, ATweenAHandlerStartsEndsWithTheHandlersComponent) {
  int slid = 0;
  eng.RegisterScene("Sliding", [&slid](engine::Engine& e) { e.CreateObject("Counter").AddComponent<SlidingCounter>(&slid); });
  for (bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "leaving within the slide" : "staying");
    slid = 0;
    eng.LoadScene("Sliding");
    auto& raiser = eng.CreateObject("Raiser");
    eng.DontDestroyOnLoad(raiser);
    raiser.AddComponent<CoinRaiser>();
    eng.StepFrames(10);
    if (leave) eng.LoadScene("Other");
    eng.StepFrames(60);
    EXPECT_EQ(slid, leave ? 0 : 1);
    EXPECT_EQ(eng.tweens().activeCount(), 0u);
    eng.Destroy(&raiser);
    eng.StepFrames(1);
  }
}

}  // namespace
