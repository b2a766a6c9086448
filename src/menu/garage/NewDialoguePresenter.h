#pragma once
// The story's dialogue box: a speaker and a listener, each in a slot with a picture and a name
// plate. A line shows its text, plays its voice (stopping the previous line's) and sets the
// speaker's expression; the talking slot is drawn in full colour, the listening one darkened.
// A character who is not on screen enters when a line brings them, and leaves when a line
// replaces them. The next button advances; after the last line the box closes, the caller's end
// action runs and the dialogue's onboarding key is sent.
//
// Every dialogue waits 1 s before it shows. A dialogue asked for while another is waiting or on
// screen is queued and shown after it, so the end action of each one runs.
//
// A character whose animated form is set (CharacterInfo::animatedCharacter, a template of a
// skeletal character, content/skeletons/) is instantiated under its slot's anchor and plays
// "Enter"; the line shows (and its voice plays) when every character entering for it has entered. It then loops the animation
// of its expression, wearing the skin of that name, tinted dark while it listens, and plays
// "Exit" before it is released. A character without one is its still picture, which enters at once.

#include "menu/garage/GarageRecords.h"

#include "foundation/events/EventBrokerTypes.h"

#include "engine/animation/SkeletonAnimation.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class NewDialoguePresenter : public engine::Component {
 public:
  static constexpr float showDelay = 1.0f;
  static constexpr size_t lineLetters = 36;  // letters a line of the text box holds
  static inline const engine::Color listenerTint{0.3f, 0.3f, 0.3f, 1};

  struct TalkingCharacterData {
    GameCharacters character = GameCharacters::None;
    Emotion emotion = Emotion::Normal;
    engine::Handle<engine::SkeletonAnimation> skeletonView;
    engine::ObjectHandle rectTransform;
    engine::Handle<engine::Image> image;
    engine::Handle<engine::Text> nameText;
    bool isTalking = false;
    bool characterChanged = false;
  };

  engine::ObjectHandle dialogueCanvas;
  engine::ObjectHandle speakerPos, listnerPos;
  engine::Handle<engine::Image> speakerImage, listnerImage;
  engine::Handle<engine::Text> speakerName, listnerName;
  engine::Handle<engine::Text> dialogueText;
  engine::Handle<engine::Button> dialogueSkipBtn;

  // True from a ShowDialogues until its box has closed (the wait included).
  bool busy() const { return active_; }
  const std::vector<TalkingCharacterData>& talkingCharacterData() const { return slots_; }
  int dialogueIndex() const { return dialogueIndex_; }

  void ShowDialogues(const std::vector<Dialogue>& dialogues, const std::string& doneEvent, const bus::Callback& onDialogueEnd);
  void GoToNextDialogue();
  void ForceHideDialogueBox(bool callOnCompleteAction);

  std::string Describe() const override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  struct Pending {
    std::vector<Dialogue> dialogues;
    std::string doneEvent;
    bus::Callback onDialogueEnd;
  };

  bool active_ = false;
  std::deque<Pending> queue_;
  std::vector<Dialogue> dialogues_;
  std::string doneEvent_;
  bus::Callback onDialogueEnd_;
  std::vector<TalkingCharacterData> slots_;
  int dialogueIndex_ = 0;
  int generation_ = 0;  // a forced hide ends the waits of what it hid
  int entering_ = 0;    // characters still entering for the line shown

  void Begin(Pending next);
  void SetUpSlots(const Dialogue& first);
  void SlotsForLine(const Dialogue& line);
  void SetDialogueBoxSettings();
  void ReleaseCharacters(size_t slot, std::function<void()> then);
  void ReleaseChildren(engine::Object* anchor, const char* colour, bool reportLeftOvers);
  void Enter(size_t slot);
  void CharacterMade(size_t slot, int generation, engine::Object& character, const std::function<void()>& showPlate);
  void Entered(size_t slot);
  void SetCharacterAnimationSettings(TalkingCharacterData& slot);
  void SetCharacterImageSettings(TalkingCharacterData& slot);
  void displayDialogue();
  void resetDialogueSettings();
  void End();
  void StopLineSound();
};
