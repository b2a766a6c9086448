#pragma once
// Shared set-up for tests of the event bus: an empty bus before and after each test, and a
// configuration for the coin raisers to read.

#include "foundation/data/GameData.h"
#include "foundation/events/EventBroker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class BusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventBroker::ResetAllForTests();
    gameData.coinModifier = 1;
    EventBroker::SetGameDataSource([this] { return &gameData; });
  }
  void TearDown() override { EventBroker::ResetAllForTests(); }

  GameData gameData;
};

// A plain listener that writes its name when it hears something and may then act.
struct Listener {
  std::string name;
  std::vector<std::string>* heard = nullptr;
  std::function<void()> then;

  void Hear() {
    heard->push_back(name);
    if (then) then();
  }
  void HearSound(const std::string& sound) { heard->push_back(name + ":" + sound); }
};
