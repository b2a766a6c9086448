/*
 * Plays dialogues one at a time through a speaker slot and a listener slot. ShowDialogues starts
 * or queues a dialogue, and Begin waits and then prepares the first line. For each line
 * SlotsForLine decides who stands where, SetDialogueBoxSettings moves characters out and in, and
 * displayDialogue shows the text once the count in entering_ has run down. Waits and loads
 * remember the generation_ they began under and give up when it has changed, so whatever tears the
 * box down must raise it. GoToNextDialogue steps on, and End closes the box before it starts the
 * next in the queue.
 */
#include "menu/garage/NewDialoguePresenter.h"

#include "menu/garage/GarageManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/ui/TextFormat.h"
#include "engine/time/Routine.h"

#include <fmt/format.h>

namespace {

void SetShown(const engine::ObjectHandle& h, bool on) {
  if (engine::Object* o = h.Get()) o->SetActive(on);
}

// Null when there is no garage manager or it has no record of the character; callers must check.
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
  // Copied, because the dialogue may wait in the queue long after the caller's arguments are gone.
  Pending next{dialogues, doneEvent, onDialogueEnd};
  if (active_) {
    queue_.push_back(std::move(next));
    return;
  }
  Begin(std::move(next));
}

void NewDialoguePresenter::Begin(Pending next) {
  // Set before the wait, so a dialogue asked for during the delay is queued instead of starting
  // beside this one.
  active_ = true;
  doneEvent_ = next.doneEvent;
  const int generation = ++generation_;
  StartRoutine([this, generation, next = std::move(next)]() -> engine::Routine {
    co_await engine::WaitForSeconds(showDelay);
    // A forced hide during the delay has raised generation_, and this dialogue then never opens.
    if (generation != generation_) co_return;
    dialogues_ = next.dialogues;
    onDialogueEnd_ = next.onDialogueEnd;
    // A dialogue without lines still goes through End, so its end action and key are sent and the
    // queue moves on.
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

// Both slots start as changed, so the first line brings both characters in even though
// SlotsForLine finds them already in place.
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

// Keeps a character who is already on screen in the same slot and only switches who talks.
// Newcomers take the slot left over. With A talking and B listening, a line from B to A swaps the
// isTalking flags and changes no one; a line from C to A makes B's slot the talking one and puts C
// there.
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
  // A new speaker takes whichever slot is marked as talking. The loops above have already moved
  // that mark away from a listener who stays, so that listener is not overwritten.
  if (speaker == nullptr)
    for (auto& slot : slots_)
      if (slot.isTalking) {
        if (slot.character != line.speaker) slot.characterChanged = true;
        slot.character = line.speaker;
        slot.emotion = line.speakerExpression;
        break;
      }
  // The new listener likewise takes the slot that is not talking, which is never the one just
  // given to the speaker.
  if (listener == nullptr)
    for (auto& slot : slots_)
      if (!slot.isTalking) {
        if (slot.character != line.listner) slot.characterChanged = true;
        slot.character = line.listner;
        break;
      }
}

void NewDialoguePresenter::SetDialogueBoxSettings() {
  // The button stays locked until the line shows; GoToNextDialogue reads this same state to refuse
  // a step during an entrance.
  if (engine::Button* next = dialogueSkipBtn.Get()) next->SetInteractable(false);
  if (engine::Text* t = dialogueText.Get()) t->SetText("");
  entering_ = 0;
  // Counted before any slot is handled, because a still picture enters inside the loop below and
  // counts itself off at once. A slot emptied to None is left out, since Enter never reports it.
  for (const auto& slot : slots_) entering_ += slot.characterChanged && slot.character != GameCharacters::None ? 1 : 0;
  // Kept apart from entering_, which may already be back at 0 after the loop; testing the counter
  // there would show the line a second time.
  const bool entering = entering_ > 0;
  for (size_t i = 0; i < slots_.size(); ++i) {
    TalkingCharacterData& slot = slots_[i];
    if (slot.characterChanged) {
      EventBroker::CallPlaySound(slot.character != GameCharacters::None ? "ENTER-THE-CHARACTER" : "EXIT-THE-CHARACTER");
      const int generation = generation_;
      ReleaseCharacters(i, [this, i, generation] {
        // The slot is passed by index and checked again, since slots_ may have been cleared while
        // the old character was leaving.
        if (generation == generation_ && i < slots_.size()) Enter(i);
      });
    } else if (slot.skeletonView.Get() != nullptr) {
      SetCharacterAnimationSettings(slot);
    } else {
      SetCharacterImageSettings(slot);
    }
  }
  // With no one entering the line shows now; else each entering character shows it.
  if (!entering) {
    if (engine::Button* next = dialogueSkipBtn.Get()) next->SetInteractable(true);
    displayDialogue();
  }
}

void NewDialoguePresenter::ReleaseChildren(engine::Object* anchor, const char* colour, bool reportLeftOvers) {
  if (anchor == nullptr) return;
  // The children are listed first, because releasing them while walking the anchor could shift the
  // indices.
  std::vector<engine::Object*> children;
  for (int c = 0; c < anchor->transform().childCount(); ++c) children.push_back(&anchor->transform().GetChild(c).gameObject());
  for (engine::Object* child : children) {
    // A child the asset service does not release as its own instance is destroyed directly, so the
    // anchor is cleared either way.
    if (engine().assets().ReleaseInstance(child)) continue;
    engine::Log::Warning("<color={}>Couldnt release character</color>", colour);
    if (reportLeftOvers) engine::Log::Warning("<color={}>Character was still there</color>", colour);
    engine().Destroy(child);
  }
}

// Empties a slot and then calls `then`: at once for a still picture or an empty slot, or after the
// length of "Exit" for an animated character. If the dialogue is torn down meanwhile, `then` is
// not called.
void NewDialoguePresenter::ReleaseCharacters(size_t index, std::function<void()> then) {
  TalkingCharacterData& slot = slots_[index];
  engine::SkeletonAnimation* view = slot.skeletonView.Get();
  if (view == nullptr) {
    if (engine::Image* image = slot.image.Get()) image->gameObject().SetActive(false);
    then();
    return;
  }
  EventBroker::CallPlaySound("EXIT-THE-CHARACTER");
  view->SetAnimation(0, "Exit", false);
  const float d = view->AnimationDuration("Exit");
  // Let go before the wait, so nothing sets an expression on the character while it plays its
  // exit.
  slot.skeletonView.Reset();
  engine::ObjectHandle anchor = slot.rectTransform;
  const int generation = generation_;
  StartRoutine([this, anchor, d, generation, then = std::move(then)]() -> engine::Routine {
    co_await engine::WaitForSeconds(d);
    if (generation != generation_) co_return;
    ReleaseChildren(anchor.Get(), "blue", true);
    then();
  });
}

// Brings the slot's character in by one of three ways: None only hides the name plate, an animated
// character is loaded and finished in CharacterMade, and anything else shows its still picture.
// The last two must each lead to one Entered call, or the line stays hidden and the button locked.
void NewDialoguePresenter::Enter(size_t index) {
  TalkingCharacterData& slot = slots_[index];
  engine::Text* name = slot.nameText.Get();
  // The plate is the parent of the name text, so hiding it takes the name along.
  engine::Object* plate = name != nullptr && name->transform().parent() != nullptr ? &name->transform().parent()->gameObject() : nullptr;
  if (slot.character == GameCharacters::None) {
    if (plate != nullptr) plate->SetActive(false);
    slot.characterChanged = false;
    return;
  }
  const CharacterInfo* info = InfoOf(slot.character);
  // Kept by handle: an animated character shows its plate when it has been made.
  const engine::ObjectHandle plateHandle = plate != nullptr ? plate->handle() : engine::ObjectHandle();
  const engine::Handle<engine::Text> nameHandle = slot.nameText;
  const std::string shownName = info != nullptr ? info->name : "";
  const auto showPlate = [plateHandle, nameHandle, shownName] {
    if (engine::Object* p = plateHandle.Get()) p->SetActive(true);
    if (engine::Text* n = nameHandle.Get()) {
      n->gameObject().SetActive(true);
      n->SetText(shownName);
    }
  };
  engine::Object* anchor = slot.rectTransform.Get();
  // The animated form needs a name in the record, an anchor and a registered template; if one is
  // absent the still picture is used.
  if (info != nullptr && !info->animatedCharacter.empty() && anchor != nullptr && engine().assets().HasTemplate(info->animatedCharacter)) {
    const int generation = generation_;
    // The load may finish after this component is gone, so the callback holds a handle and not
    // `this`.
    const engine::Handle<NewDialoguePresenter> self = engine::MakeHandle(this);
    engine().assets().InstantiateAsync(info->animatedCharacter, anchor, [self, index, generation, showPlate](const engine::AssetHandle<engine::Object>& h) {
      NewDialoguePresenter* box = self.Get();
      engine::Object* character = h.instance().Get();
      if (box == nullptr || character == nullptr) return;
      box->CharacterMade(index, generation, *character, showPlate);
    });
    return;
  }
  if (engine::Image* image = slot.image.Get(); image != nullptr && info != nullptr) image->SetSprite(info->characterImage);
  showPlate();
  SetCharacterImageSettings(slot);
  slot.characterChanged = false;
  Entered(index);
}

// Finishes an animated entrance once its object exists. A load that comes back to another
// generation is released straight away, so it can't appear in a later dialogue's slot.
void NewDialoguePresenter::CharacterMade(size_t index, int generation, engine::Object& character, const std::function<void()>& showPlate) {
  if (generation != generation_ || index >= slots_.size()) {
    engine().assets().ReleaseInstance(&character);  // the dialogue moved on while it loaded
    return;
  }
  TalkingCharacterData& entered = slots_[index];
  entered.skeletonView = engine::MakeHandle(character.GetComponent<engine::SkeletonAnimation>());
  engine::SkeletonAnimation* view = entered.skeletonView.Get();
  showPlate();
  if (view == nullptr) {  // not a skeletal character after all: the still picture stands in
    engine().assets().ReleaseInstance(&character);
    SetCharacterImageSettings(entered);
    entered.characterChanged = false;
    Entered(index);
    return;
  }
  engine::TrackEntryRef enter = view->SetAnimation(0, "Enter", false);
  // Must run while characterChanged is still true: that makes the expression queue behind "Enter"
  // instead of replacing it.
  SetCharacterAnimationSettings(entered);
  entered.characterChanged = false;
  // With no "Enter" track there is no completion to wait for, so the character counts as entered
  // now.
  if (!enter) {
    Entered(index);
    return;
  }
  const engine::Handle<NewDialoguePresenter> self = engine::MakeHandle(this);
  enter->complete.Connect([self, index, generation](engine::TrackEntry&) {
    NewDialoguePresenter* box = self.Get();
    // The generation check keeps an old entrance from counting down the entering_ of a later
    // dialogue.
    if (box != nullptr && generation == box->generation_) box->Entered(index);
  });
}

void NewDialoguePresenter::Entered(size_t) {
  // The line shows once, when the last character entering for it has entered.
  if (--entering_ > 0) return;
  if (engine::Button* next = dialogueSkipBtn.Get()) next->SetInteractable(true);
  displayDialogue();
}

void NewDialoguePresenter::SetCharacterAnimationSettings(TalkingCharacterData& slot) {
  engine::SkeletonAnimation* view = slot.skeletonView.Get();
  if (view == nullptr) return;
  if (engine::Image* image = slot.image.Get()) image->gameObject().SetActive(false);
  if (slot.characterChanged) EventBroker::CallPlaySound("ENTER-THE-CHARACTER");
  // A listener is only tinted and keeps the animation and skin it has; the expression is applied
  // when it talks.
  if (!slot.isTalking) {
    view->SetColor(listenerTint);
    return;
  }
  view->SetColor(engine::Color::white());
  // The emotion's text serves as both skin and animation name, so a skeleton needs both under that
  // exact name.
  const std::string expression = Ulvren::EnumToText(slot.emotion);
  view->SetSkin(expression);
  if (slot.characterChanged) view->AddAnimation(0, expression, true, 1.0f);
  else view->SetAnimation(0, expression, true);
}

void NewDialoguePresenter::SetCharacterImageSettings(TalkingCharacterData& slot) {
  engine::Image* image = slot.image.Get();
  if (image == nullptr || slot.character == GameCharacters::None) return;
  image->gameObject().SetActive(true);
  image->SetColor(slot.isTalking ? engine::Color::white() : listenerTint);
}

void NewDialoguePresenter::displayDialogue() {
  // Guards the index, which equals the number of lines once the last one has been passed.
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
  // Held while characters enter: the line has not shown yet.
  if (const engine::Button* next = dialogueSkipBtn.Get(); next != nullptr && !next->interactable()) return;
  // After the last line the index is left one past the end, which StopLineSound relies on.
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
  ++generation_;  // characters still entering or leaving stop there
  for (auto& slot : slots_) {
    ReleaseChildren(slot.rectTransform.Get(), "red", false);
    slot.skeletonView.Reset();
    if (engine::Image* image = slot.image.Get()) image->gameObject().SetActive(false);
  }
  // Needs dialogues_ and dialogueIndex_ as they were, so End clears them only after this.
  StopLineSound();
  slots_.clear();
  SetShown(dialogueCanvas, false);
}

void NewDialoguePresenter::End() {
  resetDialogueSettings();
  active_ = false;
  // The action and the key are moved into locals and the members emptied first, because the action
  // may ask for a new dialogue and that would fill them again.
  bus::Callback onEnd = std::move(onDialogueEnd_);
  onDialogueEnd_ = nullptr;
  const std::string done = std::move(doneEvent_);
  doneEvent_.clear();
  dialogues_.clear();
  dialogueIndex_ = 0;
  if (onEnd) onEnd();
  GarageManager::SendOnboardingEvent(done);
  // Checked again, since the end action may have begun a dialogue of its own; the queue then waits
  // for that one to end.
  if (!active_ && !queue_.empty()) {
    Pending next = std::move(queue_.front());
    queue_.pop_front();
    Begin(std::move(next));
  }
}

// Closes the box at once, without exit animations. Queued dialogues are dropped along with their
// end actions; the flag concerns only the dialogue that was active.
void NewDialoguePresenter::ForceHideDialogueBox(bool callOnCompleteAction) {
  ++generation_;
  for (auto& slot : slots_) {
    ReleaseChildren(slot.rectTransform.Get(), "red", true);
    slot.skeletonView.Reset();
    if (engine::Image* image = slot.image.Get()) image->gameObject().SetActive(false);
    if (engine::Text* name = slot.nameText.Get()) name->gameObject().SetActive(false);
  }
  StopLineSound();
  slots_.clear();
  SetShown(dialogueCanvas, false);
  queue_.clear();
  // Cleared before the end action runs, so a dialogue that action asks for starts directly.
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
