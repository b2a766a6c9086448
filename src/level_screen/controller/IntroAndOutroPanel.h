#pragma once
// The level's start and end ribbon: its title and objective line for the start, the win and the
// loss, and the steps its clips lead to: the third-attempt offer at the start, the moves-left
// conversion after a win, the lose panel after a loss. Called by the clip events of the ribbon's
// animator (content/animators/LevelRibbon.json).

#include "engine/animation/AnimationEventReceiver.h"
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

// The ribbon's texts of one objective kind.
struct LevelObjectiveInfo {
  std::string start, endWin, endLose;
};

class IntroAndOutroPanel : public engine::AnimationEventReceiver {
 public:
  engine::Handle<engine::Text> infoText, titleText;
  std::vector<LevelObjectiveInfo> levelObjectiveInfo;  // by objective kind

  void SetPanelInfoAtStart();
  void ShowThirdAttemptPanel();
  void SetPanelInfoOnWin();
  void ShowCarToScoreAnimation();
  void SetPanelInfoOnLose();
  void ShowLosePanel();

  // The offer made to a player who lost the level twice in a row (Popup_3thAttempt).
  static void OpenThirdAttemptOffer();

 protected:
  void Awake() override;

 private:
  // The objective line: `two` for a level with two objectives, else the kind's own text.
  void SetInfo(const char* two, std::string LevelObjectiveInfo::*one);
};
