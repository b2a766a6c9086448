/*
 * Checks how an ad's load and show requests turn into listener notices, first with scripted
 * outcomes and then through the on-screen panel. Notices are collected as text in the order they
 * arrive, so one comparison covers content, order and count. Loading finishes on an engine step,
 * so the tests step a frame between preparing an ad and expecting it loaded.
 */
#include "engine/ads/RewardedAdPanel.h"
#include "engine/ads/RewardedAds.h"

#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Everything a listener heard, as text.
struct Listener {
  std::vector<std::string> heard;
  // The callbacks capture this object's address, so it must stay in place for as long as they can
  // be called.
  RewardedAdListener Make() {
    return {[this](const std::string& id) { heard.push_back("loaded " + id); },
            [this](const RewardedAdClosed& c) { heard.push_back((c.rewarded ? "reward " : "cancel ") + c.placementId); },
            [this](const RewardedAdError& e) { heard.push_back("error " + e.placementId + ": " + e.reason); }};
  }
};

// Members are destroyed in reverse order, so the engine is there before the ads and outlives them.
class RewardedAdsTest : public ::testing::Test {
 protected:
  Engine engine;
  RewardedAds ads;
  Listener listener;
};

TEST_F(RewardedAdsTest, OnlyRegisteredListenersHearAndScriptedShowsEndAsScripted) {
  ads.Prepare("p1");  // not configured yet: an error nobody hears
  engine.StepFrames(1);
  ads.Configure("app");
  const int id = ads.RegisterListener(listener.Make());
  ads.Prepare("p1");
  EXPECT_FALSE(ads.IsLoaded("p1"));
  engine.StepFrames(1);
  EXPECT_TRUE(ads.IsLoaded("p1"));

  // Outcomes are used in order, one for each show that goes ahead. The second show below fails as
  // not loaded and uses none, so the scripted error waits for the third.
  ads.ScriptShow(RewardedAdOutcome::Cancel);
  ads.ScriptShow(RewardedAdOutcome::Error, "network down");
  ads.ScriptShow(RewardedAdOutcome::DoubleClose);
  ads.Show("p1");      // cancel
  ads.Show("p1");      // used up by the show before: not loaded
  engine.StepFrames(1);
  ads.Prepare("p1");
  ads.Show("p1");      // loading: shown once loaded, with the scripted error
  engine.StepFrames(1);
  ads.Prepare("p1");
  engine.StepFrames(1);
  ads.Show("p1");      // double close
  ads.Prepare("p2");
  engine.StepFrames(1);
  EXPECT_EQ(listener.heard,
            (std::vector<std::string>{"loaded p1", "cancel p1", "error p1: the ad is not loaded", "loaded p1",
                                      "error p1: network down", "loaded p1", "reward p1", "reward p1", "loaded p2"}));

  // An ad for p2 is loaded by now, so showing it would add a tenth entry if the listener were
  // still registered.
  ads.UnregisterListener(id);
  ads.Show("p2");
  engine.StepFrames(1);
  EXPECT_EQ(listener.heard.size(), 9u);
  EXPECT_EQ(ads.pendingCount(), 0u);
}

TEST_F(RewardedAdsTest, ALoadFailureIsAnErrorAndTheAdStaysUnloaded) {
  ads.Configure("app");
  ads.RegisterListener(listener.Make());
  ads.ScriptLoadFailure("p1", "no fill");
  ads.Prepare("p1");
  // This show is waiting on the load; the failure answers both with a single error.
  ads.Show("p1");
  engine.StepFrames(1);
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"error p1: no fill"}));
  EXPECT_FALSE(ads.IsLoaded("p1"));
}

TEST_F(RewardedAdsTest, ThePanelPaysOnlyWhenClosedAfterItsCountdown) {
  ads.Configure("app");
  ads.RegisterListener(listener.Make());
  ads.SetPresenter(RewardedAdPanel::Presenter(2.0f));
  auto panel = [&]() { return engine.Find("RewardedAdPanel"); };

  struct Case {
    float watchSeconds;
    bool closeByButton;
    const char* heard;
  };
  // At 60 frames a second, 0.5 s is 30 frames, short of the 2 s countdown, and 2.5 s is 150, past
  // it. The last case destroys the panel after the countdown and still gets a cancel.
  for (Case c : {Case{0.5f, true, "cancel p1"}, Case{2.5f, true, "reward p1"}, Case{2.5f, false, "cancel p1"}}) {
    SCOPED_TRACE(c.heard);
    listener.heard.clear();
    ads.Prepare("p1");
    engine.StepFrames(1);
    ads.Show("p1");
    ASSERT_NE(panel(), nullptr);
    auto* shown = panel()->GetComponent<RewardedAdPanel>();
    ASSERT_NE(shown, nullptr);
    engine.StepFrames(static_cast<int>(c.watchSeconds * 60));
    if (c.closeByButton) ASSERT_TRUE(shown->closeButton()->Click());
    else engine.Destroy(panel());
    engine.StepFrames(2);
    EXPECT_EQ(panel(), nullptr);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"loaded p1", c.heard}));
  }
}

}  // namespace
}  // namespace engine
