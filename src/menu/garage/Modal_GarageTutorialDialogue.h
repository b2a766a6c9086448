#pragma once
// The garage tutorial's text box: a tip of the onboarding, with an OK button (and a touch blocker
// behind it) when the step asks for one, a pointing hand, and the wrenches it gives. Closing it
// (the OK button, or the main menu's play button through the bus) flies the gift to the header,
// credits it on arrival and closes 0.1 s later; without a gift it closes at once.

#include "foundation/events/EventBrokerTypes.h"
#include "foundation/navigation/Modal.h"

#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <string>

class Modal_GarageTutorialDialogue : public Modal {
 public:
  static constexpr float closeDelay = 0.1f;
  static constexpr size_t lineLetters = 36;

  engine::ObjectHandle touchBlocker;
  engine::Handle<engine::Button> okButton;
  engine::ObjectHandle oKButtonGO, handPointer;
  engine::Handle<engine::Text> text;
  engine::ObjectHandle wrench;
  bus::Callback onClose;
  int wrenchCount = 0;
  std::string wrenchEvent;

  void SetUp(const std::string& dialogueText, bool hasButton, bool hasHand, int wrenchCount, const std::string& wrenchEvent,
             bus::Callback onClose);
  void Close() override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
  bool closing_ = false;
  void Unsubscribe();
};
