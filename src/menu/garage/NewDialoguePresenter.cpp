#include "menu/garage/NewDialoguePresenter.h"

#include "menu/garage/GarageManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Log.h"
#include "engine/ui/TextFormat.h"
#include "engine/time/Routine.h"

#include <fmt/format.h>

namespace {

void SetShown(const engine::ObjectHandle& h, bool on) {
  if (engine::Object* o = h.Get()) o->SetActive(on);
}

const CharacterInfo* InfoOf(GameCharacters c) {
  GarageManager* garage = GarageManager::Instance();
  return garage != nullptr ? garage->CharacterInfo.Find(c) : nullptr;
}

}  // namespace

void NewDialoguePresenter::Awake() {
  EventBroker::OnShowDialogues.Subscribe(this, &NewDialoguePresenter::ShowDialogues);
  EventBroker::OnForceHideDialogues.Subscribe(this, &NewDialoguePresenter::ForceHideDialogueBox);
}

void NewDialoguePresenter::OnDestroy() {
  EventBroker::OnShowDialogues.Unsubscribe(this, &NewDialoguePresenter::ShowDialogues);
  EventBroker::OnForceHideDialogues.Unsubscribe(this, &NewDialoguePresenter::ForceHideDialogueBox);
}

void NewDialoguePresenter::ShowDialogues(const std::vector<Dialogue>& dialogues, const std::string& doneEvent,
                                         const bus::Callback& onDialogueEnd) {
  Pending next{dialogues, doneEvent, onDialogueEnd};
  if (active_) {
    queue_.push_back(std::move(next));
    return;
  }
  Begin(std::move(next));
}

void NewDialoguePresenter::Begin(Pending next) {
  active_ = true;
  doneEvent_ = next.doneEvent;
  const int generation = ++generation_;
  StartRoutine([this, generation, next = std::move(next)]() -> engine::Routine {
    co_await engine::WaitForSeconds(showDelay);
    if (generation != generation_) co_return;
    dialogues_ = next.dialogues;
    onDialogueEnd_ = next.onDialogueEnd;
    if (dialogues_.empty()) {
      End();
      co_return;
    }
    SetShown(dialogueCanvas, true);
    dialogueIndex_ = 0;
    SetUpSlots(dialogues_.front());
    SlotsForLine(dialogues_.front());
    SetDialogueBoxSettings();
  });
}

void NewDialoguePresenter::SetUpSlots(const Dialogue& first) {
  slots_.clear();
  TalkingCharacterData speaker;
  speaker.character = first.speaker;
  speaker.emotion = first.speakerExpression;
  speaker.rectTransform = speakerPos;
  speaker.image = speakerImage;
  speaker.nameText = speakerName;
  speaker.isTalking = true;
  speaker.characterChanged = true;
  TalkingCharacterData listener;
  listener.character = first.listner;
  listener.rectTransform = listnerPos;
  listener.image = listnerImage;
  listener.nameText = listnerName;
  listener.characterChanged = true;
  slots_.push_back(speaker);
  slots_.push_back(listener);
}

void NewDialoguePresenter::SlotsForLine(const Dialogue& line) {
  if (slots_.size() != 2) return;
  TalkingCharacterData* speaker = nullptr;
  TalkingCharacterData* listener = nullptr;
  for (size_t i = 0; i < 2; ++i)
    if (slots_[i].character == line.speaker) {
      speaker = &slots_[i];
      speaker->isTalking = true;
      speaker->emotion = line.speakerExpression;
      slots_[1 - i].isTalking = false;
      break;
    }
  for (size_t i = 0; i < 2; ++i)
    if (&slots_[i] != speaker && slots_[i].character == line.listner) {
      listener = &slots_[i];
      listener->isTalking = false;
      slots_[1 - i].isTalking = true;
      break;
    }
  if (speaker == nullptr)
    for (auto& slot : slots_)
      if (slot.isTalking) {
        if (slot.character != line.speaker) slot.characterChanged = true;
        slot.character = line.speaker;
        slot.emotion = line.speakerExpression;
        break;
      }
  if (listener == nullptr)
    for (auto& slot : slots_)
      if (!slot.isTalking) {
        if (slot.character != line.listner) slot.characterChanged = true;
        slot.character = line.listner;
        break;
      }
}

void NewDialoguePresenter::SetDialogueBoxSettings() {
  if (engine::Button* next = dialogueSkipBtn.Get()) next->SetInteractable(false);
  if (engine::Text* t = dialogueText.Get()) t->SetText("");
  for (auto& slot : slots_) {
    if (slot.characterChanged) {
      EventBroker::CallPlaySound(slot.character != GameCharacters::None ? "ENTER-THE-CHARACTER" : "EXIT-THE-CHARACTER");
      // A still picture leaves at once and the new character enters in its place.
      if (engine::Image* image = slot.image.Get()) image->gameObject().SetActive(false);
      Enter(slot);
    } else {
      SetCharacterImageSettings(slot);
    }
  }
  // Still pictures enter at once: the line shows once both slots are set.
  if (engine::Button* next = dialogueSkipBtn.Get()) next->SetInteractable(true);
  displayDialogue();
}

void NewDialoguePresenter::Enter(TalkingCharacterData& slot) {
  engine::Text* name = slot.nameText.Get();
  engine::Object* plate = name != nullptr && name->transform().parent() != nullptr ? &name->transform().parent()->gameObject() : nullptr;
  if (slot.character == GameCharacters::None) {
    if (plate != nullptr) plate->SetActive(false);
    slot.characterChanged = false;
    return;
  }
  const CharacterInfo* info = InfoOf(slot.character);
  if (engine::Image* image = slot.image.Get(); image != nullptr && info != nullptr) image->SetSprite(info->characterImage);
  if (plate != nullptr) plate->SetActive(true);
  if (name != nullptr) {
    name->gameObject().SetActive(true);
    name->SetText(info != nullptr ? info->name : "");
  }
  SetCharacterImageSettings(slot);
  slot.characterChanged = false;
}

void NewDialoguePresenter::SetCharacterImageSettings(TalkingCharacterData& slot) {
  engine::Image* image = slot.image.Get();
  if (image == nullptr || slot.character == GameCharacters::None) return;
  image->gameObject().SetActive(true);
  image->SetColor(slot.isTalking ? engine::Color::white() : listenerTint);
}

void NewDialoguePresenter::displayDialogue() {
  if (dialogueIndex_ < 0 || dialogueIndex_ >= static_cast<int>(dialogues_.size())) return;
  const Dialogue& line = dialogues_[static_cast<size_t>(dialogueIndex_)];
  if (engine::Text* t = dialogueText.Get()) t->SetText(engine::TextFormat::WrapWords(line.dialogue, lineLetters));
  if (dialogueIndex_ > 0) {
    const std::string& before = dialogues_[static_cast<size_t>(dialogueIndex_ - 1)].dialogueSoundName;
    if (!before.empty()) EventBroker::CallStopSound(before);
  }
  if (!line.dialogueSoundName.empty()) EventBroker::CallPlaySound(line.dialogueSoundName);
}

void NewDialoguePresenter::GoToNextDialogue() {
  if (!active_ || dialogues_.empty()) return;
  ++dialogueIndex_;
  if (dialogueIndex_ < static_cast<int>(dialogues_.size())) {
    SlotsForLine(dialogues_[static_cast<size_t>(dialogueIndex_)]);
    SetDialogueBoxSettings();
    return;
  }
  End();
}

void NewDialoguePresenter::StopLineSound() {
  const int before = dialogueIndex_ - 1;
  if (before >= 0 && before < static_cast<int>(dialogues_.size())) {
    const std::string& sound = dialogues_[static_cast<size_t>(before)].dialogueSoundName;
    if (!sound.empty()) EventBroker::CallStopSound(sound);
  }
}

void NewDialoguePresenter::resetDialogueSettings() {
  StopLineSound();
  for (auto& slot : slots_)
    if (engine::Image* image = slot.image.Get()) image->gameObject().SetActive(false);
  slots_.clear();
  SetShown(dialogueCanvas, false);
}

void NewDialoguePresenter::End() {
  resetDialogueSettings();
  active_ = false;
  bus::Callback onEnd = std::move(onDialogueEnd_);
  onDialogueEnd_ = nullptr;
  const std::string done = std::move(doneEvent_);
  doneEvent_.clear();
  dialogues_.clear();
  dialogueIndex_ = 0;
  if (onEnd) onEnd();
  GarageManager::SendOnboardingEvent(done);
  if (!active_ && !queue_.empty()) {
    Pending next = std::move(queue_.front());
    queue_.pop_front();
    Begin(std::move(next));
  }
}

void NewDialoguePresenter::ForceHideDialogueBox(bool callOnCompleteAction) {
  ++generation_;
  StopLineSound();
  for (auto& slot : slots_) {
    if (engine::Image* image = slot.image.Get()) image->gameObject().SetActive(false);
    if (engine::Text* name = slot.nameText.Get()) name->gameObject().SetActive(false);
  }
  slots_.clear();
  SetShown(dialogueCanvas, false);
  queue_.clear();
  active_ = false;
  bus::Callback onEnd = std::move(onDialogueEnd_);
  onDialogueEnd_ = nullptr;
  const std::string done = std::move(doneEvent_);
  doneEvent_.clear();
  dialogues_.clear();
  if (callOnCompleteAction) {
    if (onEnd) onEnd();
    GarageManager::SendOnboardingEvent(done);
  }
}

std::string NewDialoguePresenter::Describe() const {
  if (!active_) return fmt::format("hidden queued={}", queue_.size());
  return fmt::format("line={}/{} queued={}", dialogueIndex_ + 1, dialogues_.size(), queue_.size());
}
