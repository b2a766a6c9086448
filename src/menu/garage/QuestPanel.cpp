/*
 * Fills the quest panel from GarageManager's current quest each time it is enabled, and takes the
 * payment when the do button is pressed. DoQuest locks the button and hands moveWrenchToButton a
 * callback that applies the quest. Free quests, and paid ones whose flight objects are missing, go
 * straight to Finish; otherwise Finish waits for the wrench to land.
 */
#include "menu/garage/QuestPanel.h"

#include "menu/garage/GarageManager.h"

#include "foundation/data_managers/DataManager.h"
#include "foundation/events/EventBroker.h"

#include "engine/storage/Storage.h"
#include "engine/time/Tweens.h"
#include "engine/ui/TextFormat.h"
#include "engine/ui/Localization.h"

#include <fmt/format.h>

namespace {

void SetShown(const engine::ObjectHandle& h, bool on) {
  if (engine::Object* o = h.Get()) o->SetActive(on);
}

}  // namespace

void QuestPanel::SendEvent(const std::string& eventName) { GarageManager::SendOnboardingEvent(eventName); }

void QuestPanel::OnEnable() {
  GarageManager* garage = GarageManager::Instance();
  Quest* quest = garage != nullptr ? garage->CurrentQuest() : nullptr;
  // Without a current quest the panel keeps its earlier contents and sends no event.
  if (quest == nullptr) return;
  SendEvent(quest->events.OnPanelOpen);
  if (const Ulvren::StageData* stage = garage->CurrentStage())
    if (const CharacterInfo* info = garage->CharacterInfo.Find(stage->customer))
      if (engine::Image* image = customerImage.Get()) image->SetSprite(info->customerImage);
  // The number counts from 1: with 0 quests done the label shows 1. The pattern comes from the
  // localization table at run time, hence fmt::runtime.
  if (engine::Text* t = questNumber.Get())
    t->SetText(fmt::format(fmt::runtime(engine::Localization::Shared().Get("garage-quest-number")), garage->numberOfQuestsDone + 1));
  if (engine::Text* t = questInfoText.Get())
    if (const QuestDialogue* d = garage->CurrentQuestDialogue()) t->SetText(engine::TextFormat::WrapWords(d->questInfo, infoLetters));
  if (engine::Text* t = questNeededCurrency.Get()) t->SetText(std::to_string(quest->neededCurrency));
  if (engine::Button* b = doButton.Get()) b->SetInteractable(true);
  SetShown(doButtonWrench, quest->neededCurrency > 0);
  if (engine::Text* t = questNeededCurrency.Get()) t->gameObject().SetActive(quest->neededCurrency > 0);
}

void QuestPanel::DoQuest() {
  GarageManager* garage = GarageManager::Instance();
  Quest* quest = garage != nullptr ? garage->CurrentQuest() : nullptr;
  if (quest == nullptr) return;
  // Locked before the payment, so a second press during the flight cannot pay again. OnEnable
  // unlocks it, as does a refused payment.
  if (engine::Button* b = doButton.Get()) b->SetInteractable(false);
  SendEvent(quest->events.OnDoButtonPress);
  moveWrenchToButton(quest->neededCurrency, [] {
    if (GarageManager* g = GarageManager::Instance()) g->DoQuest();
  });
}

// The callback runs while the panel is still active; hiding the panel comes last.
void QuestPanel::Finish(const std::function<void()>& onComplete) {
  if (onComplete) onComplete();
  SetShown(closeButton, true);
  gameObject().SetActive(false);
}

void QuestPanel::moveWrenchToButton(int neededCurrency, std::function<void()> onComplete) {
  engine::Object* wrench = movingWrench.Get();
  if (neededCurrency <= 0) {
    if (wrench != nullptr) wrench->SetActive(false);
    Finish(onComplete);
    return;
  }
  if (EventBroker::CallGetGarageCurrencyRequest() < neededCurrency) {
    Finish(onComplete);
    return;
  }
  // The wrenches and the record that the quest is paid land in one write; a refused payment takes
  // nothing, and the quest waits for another press.
  bool paid = false;
  {
    engine::SaveFile::Batch pay(engine::Storage::Save());
    DataManager* data = DataManager::Find("QuestPanel");
    // The chain stops at the first failure, so the paid record is written only after the
    // subtraction succeeded, and Commit runs only after both.
    paid = data != nullptr && EventBroker::CallSubtractGarageCurrencyRequest(neededCurrency).success && data->SaveQuestPanelState(true) &&
           pay.Commit();
  }
  if (!paid) {
    engine::Log::Error("garage: the quest's {} wrenches could not be paid; nothing was taken", neededCurrency);
    if (engine::Button* b = doButton.Get()) b->SetInteractable(true);
    return;
  }
  EventBroker::CallPlaySound("WRENCH-SPENT");
  engine::Object* from = topPanelWrench.Get();
  engine::Object* to = doButtonWrench.Get();
  // The payment is already committed here, so a missing flight object skips the animation but not
  // the quest.
  if (wrench == nullptr || from == nullptr || to == nullptr) {
    Finish(onComplete);
    return;
  }
  wrench->SetActive(true);
  wrench->transform().SetLocalScale({4, 4, 1});
  wrench->transform().SetPosition(from->transform().position());
  // Two scalings of 0.75 s each, 4 to 6 and then 6 to 2, fill the 1.5 s of the move below.
  engine::Tweens::Scale(*wrench, engine::Vec3{6, 6, 1}, flightSeconds / 2)
      .SetEase(engine::Ease::InSine)
      .OnComplete([h = movingWrench] {
        if (engine::Object* w = h.Get()) engine::Tweens::Scale(*w, engine::Vec3{2, 2, 1}, flightSeconds / 2).SetEase(engine::Ease::OutSine);
      });
  // Handles are captured instead of pointers because the panel or the wrench may be destroyed
  // during the flight. If the panel is gone, the callback still runs, so the paid quest is
  // applied.
  engine::ObjectHandle self = gameObject().handle();
  engine::Tweens::Move(*wrench, to->transform().position(), flightSeconds)
      .SetEase(engine::Ease::InOutQuint)
      .OnComplete([self, h = movingWrench, onComplete = std::move(onComplete)] {
        if (engine::Object* w = h.Get()) w->SetActive(false);
        engine::Object* o = self.Get();
        QuestPanel* panel = o != nullptr ? o->GetComponent<QuestPanel>() : nullptr;
        if (panel != nullptr) panel->Finish(onComplete);
        else if (onComplete) onComplete();
      });
}
