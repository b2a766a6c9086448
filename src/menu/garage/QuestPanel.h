#pragma once
// The quest panel: the customer's picture, the quest's number and title, its wrench cost and the
// do button. Paying flies a wrench from the header's wrench to the do button and then lets the
// garage story apply the quest.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>

class QuestPanel : public engine::Component {
 public:
  static constexpr float flightSeconds = 1.5f;
  static constexpr size_t infoLetters = 16;

  engine::Handle<engine::Image> customerImage;
  engine::Handle<engine::Text> questNumber, questInfoText, questNeededCurrency;
  engine::ObjectHandle topPanelWrench, doButtonWrench, movingWrench;
  engine::Handle<engine::Button> doButton;
  engine::ObjectHandle closeButton;

  // The do button.
  void DoQuest();
  void moveWrenchToButton(int neededCurrency, std::function<void()> onComplete);
  static void SendEvent(const std::string& eventName);

 protected:
  void OnEnable() override;

 private:
  void Finish(const std::function<void()>& onComplete);
};
