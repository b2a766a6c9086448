/*
 * Fills in a tutorial tip and closes it once, whether the OK button or the event bus asks first.
 * SetUp stores the gift, event key and end action that Close later uses up. With a gift, closing
 * runs through two callbacks, the wrench's arrival and then a short delay, so each looks the box
 * up again by handle.
 */
#include "menu/garage/Modal_GarageTutorialDialogue.h"

#include "menu/garage/GarageManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/ui/TextFormat.h"

namespace {

void SetShown(const engine::ObjectHandle& h, bool on) {
  if (engine::Object* o = h.Get()) o->SetActive(on);
}

}  // namespace

void Modal_GarageTutorialDialogue::Awake() {
  EventBroker::OnCloseTutorialDialogue.Subscribe(this, &Modal_GarageTutorialDialogue::Close);
  subscribed_ = true;
}

// Reached from both Close and OnDestroy; the flag makes the second call do nothing.
void Modal_GarageTutorialDialogue::Unsubscribe() {
  if (subscribed_) EventBroker::OnCloseTutorialDialogue.Unsubscribe(this, &Modal_GarageTutorialDialogue::Close);
  subscribed_ = false;
}

void Modal_GarageTutorialDialogue::OnDestroy() { Unsubscribe(); }

void Modal_GarageTutorialDialogue::SetUp(const std::string& dialogueText, bool hasButton, bool hasHand, int gift,
                                         const std::string& event, bus::Callback closeAction) {
  SetShown(oKButtonGO, hasButton);
  SetShown(touchBlocker, hasButton);
  SetShown(handPointer, hasHand);
  SetShown(wrench, gift > 0);
  if (engine::Text* t = text.Get()) t->SetText(engine::TextFormat::WrapWords(dialogueText, lineLetters));
  wrenchCount = gift;
  wrenchEvent = event;
  onClose = std::move(closeAction);
}

void Modal_GarageTutorialDialogue::Close() {
  // The OK button and the bus may both ask; the box closes once.
  if (closing_) return;
  closing_ = true;
  Unsubscribe();
  if (engine::Button* ok = okButton.Get()) ok->SetInteractable(false);
  if (wrenchCount <= 0) {
    bus::Callback done = std::move(onClose);
    if (done) done();
    // The base is named outright: a plain Close() would come back to this override and stop at
    // closing_.
    Modal::Close();
    return;
  }
  EventBroker::CallPlaySound("WRENCH-SPENT");
  engine::Object* from = oKButtonGO.Get();
  // Without an OK button object the wrench starts from the box itself.
  const engine::Vec3 start = from != nullptr ? from->transform().position() : transform().position();
  auto self = engine::MakeHandle(this);
  EventBroker::CallOnAddTutorialWrench(wrench, start, oKButtonGO, [self] {
    Modal_GarageTutorialDialogue* box = self.Get();
    if (box == nullptr) return;
    GarageManager::SendOnboardingEvent(box->wrenchEvent);
    box->wrenchEvent.clear();
    // The gift is credited only on arrival, so the count must stay untouched until then.
    EventBroker::CallAddGarageCurrencyRequest(box->wrenchCount);
    box->Invoke("close", closeDelay, [self] {
      Modal_GarageTutorialDialogue* b = self.Get();
      if (b == nullptr) return;
      bus::Callback done = std::move(b->onClose);
      if (done) done();
      b->Modal::Close();
    });
  });
}
