#pragma once
// The golden reserve's menu button: shown from open level index 17 on, with a bubble while the
// reserve is full. One frame after it is enabled it checks itself: below level 17 it hides;
// otherwise, while the run's flag (GameSceneManager::showGoldReserve) is set, it opens the
// reserve popup by itself, or, the very first time ("GoldReserveUnlocked" not yet saved), plays
// the reserve's unlock pickup instead (the popup then opens by itself from the next run on).

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

class GoldenReserveUI : public engine::Component {
 public:
  static constexpr int openAtLevelIndex = 17;

  engine::ObjectHandle fullBubble_GO;

  void ShowGoldReserve();
  void OpenGoldenReserve_Popup();
  void CheckValue();

 protected:
  void OnEnable() override;

 private:
  void ButtonCheck();
};
