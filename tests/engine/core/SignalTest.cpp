// Raising a callback list while its callbacks connect and disconnect.

#include "engine/core/Signal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SignalTest, RaiseSeesTheListAsItWasWhenItBegan) {
  engine::Signal<int> signal;
  std::string seen;
  int second = 0;
  signal.Connect([&](int v) {
    seen += "a" + std::to_string(v);
    signal.Disconnect(second);  // still called in this raise: it was connected when it began
    signal.Connect([&](int w) { seen += "c" + std::to_string(w); });  // waits for the next raise
  });
  second = signal.Connect([&](int v) { seen += "b" + std::to_string(v); });
  signal(1);
  EXPECT_EQ(seen, "a1b1");
  EXPECT_EQ(signal.size(), 2u);
  seen.clear();
  signal(2);  // b is gone for good; c, connected during the first raise, is called now
  EXPECT_EQ(seen, "a2c2");
}

TEST(SignalTest, ACallbackMayDisconnectItselfAndRaiseAgain) {
  engine::Signal<> signal;
  int calls = 0;
  int self = 0;
  self = signal.Connect([&] {
    ++calls;
    signal.Disconnect(self);
    signal();  // nested: it is no longer connected
  });
  int other = 0;
  signal.Connect([&] { ++other; });
  signal();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(other, 2);  // once in the nested raise, once in the outer one
  EXPECT_EQ(signal.size(), 1u);
}

TEST(SignalTest, AThrowingCallbackLeavesTheListUsable) {
  engine::Signal<> signal;
  int id = signal.Connect([&] {
    signal.Disconnect(id);
    throw std::runtime_error("boom");
  });
  EXPECT_THROW(signal(), std::runtime_error);
  EXPECT_EQ(signal.size(), 0u);
  int calls = 0;
  signal.Connect([&] { ++calls; });
  signal();
  EXPECT_EQ(calls, 1);
}

}  // namespace
