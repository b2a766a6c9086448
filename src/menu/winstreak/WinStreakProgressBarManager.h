#pragma once
// The six-cell win-streak bar of the level's win panel: the cells of the current group of six
// wins (filled, filling or empty), the best record's mark, the rewards of the group's third and
// sixth cell, and at a milestone (3, 6, 9 ...) the coin flight from the reward it reached, which
// the level screen flies and pays by its own rule.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/time/Routine.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"

#include <vector>

class WinStreakManager;

// One cell of the bar.
class WinStreakProgress : public engine::Component {
 public:
  enum class FillType { Empty = 0, FillWithAnimation = 1, InstaFill = 2 };
  static constexpr float kHiddenInset = 200;

  engine::Handle<engine::RectMask> rectMask;
  engine::Handle<engine::Text> numberText;
  engine::ObjectHandle bestIcon;

  void SetUp(FillType fillType, int number, bool isBest);

 private:
  engine::Routine Fill();
};

class WinStreakProgressBarManager : public engine::Component {
 public:
  WinStreakManager* winStreakManager = nullptr;
  std::vector<engine::Handle<WinStreakProgress>> progressBars;
  float delayPlay = 1.5f;
  engine::Handle<engine::Text> rewardCounter1, rewardCounter2, maxScoreText;
  engine::ObjectHandle parentForCoinAnimation;

  void SetUp();
};
