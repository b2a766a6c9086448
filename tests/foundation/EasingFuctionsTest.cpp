// The game's easing curves and the report hooks.

#include "foundation/common/DebuggingFunctions.h"
#include "foundation/common/EasingFuctions.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Ulvren::EaseType;
using Ulvren::EasingFuctions;

// Pairs a kind with the function that Ease should pick for it. The flag marks curves built from
// two mirrored halves, which have to pass through the middle.
struct Curve {
  EaseType type;
  float (*f)(float);
  bool inOut;
};

// The loop below sees only what is listed here, so a new curve needs its own row to be tested.
const Curve kCurves[] = {
    {EaseType::EaseInCirc, &EasingFuctions::EaseInCirc, false},
    {EaseType::EaseOutCirc, &EasingFuctions::EaseOutCirc, false},
    {EaseType::EaseInOutCirc, &EasingFuctions::EaseInOutCirc, true},
    {EaseType::EaseInCubic, &EasingFuctions::EaseInCubic, false},
    {EaseType::EaseOutCubic, &EasingFuctions::EaseOutCubic, false},
    {EaseType::EaseInOutCubic, &EasingFuctions::EaseInOutCubic, true},
    {EaseType::EaseInExpo, &EasingFuctions::EaseInExpo, false},
    {EaseType::EaseOutExpo, &EasingFuctions::EaseOutExpo, false},
    {EaseType::EaseInOutExpo, &EasingFuctions::EaseInOutExpo, true},
    {EaseType::EaseInQuad, &EasingFuctions::EaseInQuad, false},
    {EaseType::EaseOutQuad, &EasingFuctions::EaseOutQuad, false},
    {EaseType::EaseInOutQuad, &EasingFuctions::EaseInOutQuad, true},
    {EaseType::EaseInQuart, &EasingFuctions::EaseInQuart, false},
    {EaseType::EaseOutQuart, &EasingFuctions::EaseOutQuart, false},
    {EaseType::EaseInOutQuart, &EasingFuctions::EaseInOutQuart, true},
    {EaseType::EaseInQuint, &EasingFuctions::EaseInQuint, false},
    {EaseType::EaseOutQuint, &EasingFuctions::EaseOutQuint, false},
    {EaseType::EaseInOutQuint, &EasingFuctions::EaseInOutQuint, true},
    {EaseType::EaseInSine, &EasingFuctions::EaseInSine, false},
    {EaseType::EaseOutSine, &EasingFuctions::EaseOutSine, false},
    {EaseType::EaseInOutSine, &EasingFuctions::EaseInOutSine, true},
};

TEST(EasingFuctions, EveryCurveRunsFrom0To1AndEaseMatchesIt) {
  for (const Curve& c : kCurves) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // The tolerance absorbs rounding but not a wrong end point. The bare exponential 2^(10t - 10)
    // gives about 0.00098 at 0, which would fail, so that curve must treat its start apart.
    EXPECT_NEAR(c.f(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(c.f(1.0f), 1.0f, 1e-6f);
    // One-sided curves miss the midpoint: quadratic ease-in, for example, gives 0.25 at 0.5.
    if (c.inOut) {
      EXPECT_FLOAT_EQ(c.f(0.5f), 0.5f);
    }
    // Exact equality is meant: Ease must give the very result of the curve's own function, not a
    // near one.
    for (float t : {0.0f, 0.1f, 0.3f, 0.5f, 0.7f, 0.95f, 1.0f}) EXPECT_EQ(EasingFuctions::Ease(t, c.type), c.f(t));
  }
}

TEST(EasingFuctions, KnownValues) {
  // Worked by hand: 1 - 0.75² = 0.4375; 4 × 0.25³ = 0.0625; 1 - 0.5³ / 2 = 0.9375; 2^-5 = 0.03125;
  // and sin(π/6) = 0.5.
  EXPECT_FLOAT_EQ(EasingFuctions::EaseOutQuad(0.25f), 0.4375f);
  EXPECT_FLOAT_EQ(EasingFuctions::EaseInOutCubic(0.25f), 0.0625f);
  EXPECT_FLOAT_EQ(EasingFuctions::EaseInOutCubic(0.75f), 0.9375f);
  EXPECT_FLOAT_EQ(EasingFuctions::EaseInExpo(0.5f), 0.03125f);
  EXPECT_FLOAT_EQ(EasingFuctions::EaseOutSine(1.0f / 3.0f), 0.5f);
  // The circular curves take no precautions outside 0 to 1.
  EXPECT_TRUE(std::isnan(EasingFuctions::EaseInCirc(1.5f)));
}

// The time comes back exactly as given and is not clamped either, so 1.7 stays 1.7.
TEST(EasingFuctions, NoneAndUnknownKindsLeaveTimeAlone) {
  EXPECT_EQ(EasingFuctions::Ease(0.3f, EaseType::None), 0.3f);
  EXPECT_EQ(EasingFuctions::Ease(0.3f, static_cast<EaseType>(22)), 0.3f);
  EXPECT_EQ(EasingFuctions::Ease(1.7f, static_cast<EaseType>(-1)), 1.7f);
}

TEST(DebuggingFunctions, OnlyTheAnalyticsHookDelivers) {
  std::vector<std::string> sent;
  // The sender holds a reference to the local list, so it must be cleared before the test ends; a
  // later report would otherwise write to a dead vector.
  Ulvren::DebuggingFunctions::SetAnalyticsSender([&](const std::string& text) { sent.push_back(text); });
  engine::ScopedLogCapture log;
  Ulvren::DebuggingFunctions::SendAnalyticsInfo("goes nowhere");
  Ulvren::DebuggingFunctions::TempSendAnalyticsInfo("level builder failed");
  Ulvren::DebuggingFunctions::SetAnalyticsSender(nullptr);
  EXPECT_EQ(sent, std::vector<std::string>{"level builder failed"});
  // Neither hook may write to the log, so the undelivered text leaves no trace there.
  EXPECT_TRUE(log->lines().empty());
}

}  // namespace
