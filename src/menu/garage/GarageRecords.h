#pragma once
// The records of the garage story as the designers make them: dialogue lines and the stage's
// dialogue asset, the characters, quests (garage and car quests, their options and onboarding
// steps). Loaded from content/garage/ by GarageContent; the records the save file keeps are in
// foundation/data/GarageStoryRecords.h.

#include "foundation/data/ConfigRecords.h"
#include "foundation/data/GarageStoryRecords.h"
#include "foundation/data/SharedEnums.h"

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A character's expression; the name is also the skin and looping animation of a skeletal character.
enum class Emotion : int { Normal = 0, Smile, Surprise, Scared, Sad, Angry, Thinking };

// What an onboarding step opens: the garage tutorial text box (Normal) and/or the options panel's tip.
enum class QuestTutorialDialogueType : int { None = 0, Normal = 1, OptionDialogue = 2 };
ULVREN_FLAG_OPERATORS(QuestTutorialDialogueType)

// Where an onboarding step points its hands.
enum class QuestTutorialHandPointer : int {
  None = 0, TutorialDialogueButton = 1, QuestPanelButton = 2, PlayButton = 4, LevelDataPanelButton = 8,
  CampaignMapTabButton = 16, All = -1
};
ULVREN_FLAG_OPERATORS(QuestTutorialHandPointer)

// What an onboarding step hides.
enum class HideGarageUiElement : int {
  None = 0, Tabs = 1, PlayButton = 2, optionCancelButton = 4, questPanelCloseButton = 8, levelDataCloseButton = 16,
  WrenchFlowPlayButton = 32, QuestButton = 64, WrenchPlus = 128, CoinPlus = 256, All = -1
};
ULVREN_FLAG_OPERATORS(HideGarageUiElement)

// When an onboarding step's analytics key is sent.
enum class garageTutorialType : int { OnWrenchRecieved = 0, OnPressPlay = 1, OnLevelStart = 2, OnCampaignMapSelect = 3 };

namespace Ulvren {
template <>
struct EnumNames<::GameCharacters> {
  static constexpr std::string_view type = "GameCharacters";
  static constexpr std::array values{ULVREN_NAME(::GameCharacters, None),   ULVREN_NAME(::GameCharacters, Mashti),
                                     ULVREN_NAME(::GameCharacters, Parmida), ULVREN_NAME(::GameCharacters, Amir),
                                     ULVREN_NAME(::GameCharacters, Ghasem), ULVREN_NAME(::GameCharacters, Jafar),
                                     ULVREN_NAME(::GameCharacters, Azita),  ULVREN_NAME(::GameCharacters, Pejman),
                                     ULVREN_NAME(::GameCharacters, FeriFoozool)};
};
template <>
struct EnumNames<::Emotion> {
  static constexpr std::string_view type = "Emotion";
  static constexpr std::array values{ULVREN_NAME(::Emotion, Normal), ULVREN_NAME(::Emotion, Smile), ULVREN_NAME(::Emotion, Surprise),
                                     ULVREN_NAME(::Emotion, Scared), ULVREN_NAME(::Emotion, Sad),   ULVREN_NAME(::Emotion, Angry),
                                     ULVREN_NAME(::Emotion, Thinking)};
};
template <>
struct EnumNames<::QuestTutorialDialogueType> {
  static constexpr std::string_view type = "QuestTutorialDialogueType";
  static constexpr std::array values{ULVREN_NAME(::QuestTutorialDialogueType, None), ULVREN_NAME(::QuestTutorialDialogueType, Normal),
                                     ULVREN_NAME(::QuestTutorialDialogueType, OptionDialogue)};
};
template <>
struct EnumNames<::QuestTutorialHandPointer> {
  static constexpr std::string_view type = "QuestTutorialHandPointer";
  static constexpr std::array values{
      ULVREN_NAME(::QuestTutorialHandPointer, None),        ULVREN_NAME(::QuestTutorialHandPointer, TutorialDialogueButton),
      ULVREN_NAME(::QuestTutorialHandPointer, QuestPanelButton), ULVREN_NAME(::QuestTutorialHandPointer, PlayButton),
      ULVREN_NAME(::QuestTutorialHandPointer, LevelDataPanelButton), ULVREN_NAME(::QuestTutorialHandPointer, CampaignMapTabButton),
      ULVREN_NAME(::QuestTutorialHandPointer, All)};
};
template <>
struct EnumNames<::HideGarageUiElement> {
  static constexpr std::string_view type = "HideGarageUiElement";
  static constexpr std::array values{
      ULVREN_NAME(::HideGarageUiElement, None),       ULVREN_NAME(::HideGarageUiElement, Tabs),
      ULVREN_NAME(::HideGarageUiElement, PlayButton), ULVREN_NAME(::HideGarageUiElement, optionCancelButton),
      ULVREN_NAME(::HideGarageUiElement, questPanelCloseButton), ULVREN_NAME(::HideGarageUiElement, levelDataCloseButton),
      ULVREN_NAME(::HideGarageUiElement, WrenchFlowPlayButton),  ULVREN_NAME(::HideGarageUiElement, QuestButton),
      ULVREN_NAME(::HideGarageUiElement, WrenchPlus), ULVREN_NAME(::HideGarageUiElement, CoinPlus),
      ULVREN_NAME(::HideGarageUiElement, All)};
};
template <>
struct EnumNames<::garageTutorialType> {
  static constexpr std::string_view type = "garageTutorialType";
  static constexpr std::array values{ULVREN_NAME(::garageTutorialType, OnWrenchRecieved), ULVREN_NAME(::garageTutorialType, OnPressPlay),
                                     ULVREN_NAME(::garageTutorialType, OnLevelStart),
                                     ULVREN_NAME(::garageTutorialType, OnCampaignMapSelect)};
};
}  // namespace Ulvren

// One line of a story dialogue.
class Dialogue {
 public:
  GameCharacters speaker = GameCharacters::None;
  Emotion speakerExpression = Emotion::Normal;
  std::string dialogueSoundName;  // "" plays nothing
  GameCharacters listner = GameCharacters::None;
  std::string dialogue;
};

// The lines played when a quest is completed, and the quest's title.
struct QuestDialogue {
  std::string questInfo;
  std::vector<Dialogue> dialogues;
  std::string doneEvent;
};

// A pause before a stage's intro: a panel with its text and one button that goes on to the intro
// (the garage waiting while the finished car is out on the road).
struct WaitingScene {
  std::string title;
  std::string text;
  std::string button;
  std::string doneEvent;  // the onboarding key of its button
};

// The dialogue asset of a stage: intro, outro and one entry per quest.
class Stage {
 public:
  std::optional<WaitingScene> waitingScene;  // shown before the intro; none goes straight to it
  std::string introDoneEvent;
  std::vector<Dialogue> introDialogue;
  std::string outroDoneEvent;
  std::vector<Dialogue> outroDialogue;
  std::vector<QuestDialogue> questDialogues;
};

// One character of the story.
struct CharacterInfo {
  GameCharacters characterType = GameCharacters::None;
  std::string name;
  std::string customerImage;      // the customer's picture on the quest panel
  std::string characterImage;     // the still picture of the dialogue box
  std::string animatedCharacter;  // template of a skeletal character; "" uses the still picture
};

// The character table, indexed by the GameCharacters value (entry 0 stands for None).
struct CharacterManager {
  std::vector<CharacterInfo> caracterInfo;

  const CharacterInfo* Find(GameCharacters c) const {
    const auto i = static_cast<size_t>(c);
    return i < caracterInfo.size() ? &caracterInfo[i] : nullptr;
  }
};

// An analytics key of an onboarding step, sent on a later action.
struct garageTutorialEvents {
  garageTutorialType type = garageTutorialType::OnWrenchRecieved;
  std::string eventName;
};

// One onboarding step of a quest.
struct QuestTutorial {
  int showOnlyAtLevelIndex = -1;  // negative: at any level
  QuestTutorialDialogueType tutorialDialogue = QuestTutorialDialogueType::None;
  std::string DialogueText;
  std::string OptionDialogueText;
  bool showButtonOnDialogueBox = false;
  QuestTutorialHandPointer showHandPointerAt = QuestTutorialHandPointer::None;
  int wrenchAmount = 0;
  HideGarageUiElement hideUiElements = HideGarageUiElement::None;
  Ulvren::Tabs lockTabs = Ulvren::Tabs::None;
  std::vector<garageTutorialEvents> events;
};

// The three onboarding analytics keys of a quest ("" sends nothing).
struct QuestEvents {
  std::string OnPanelOpen;
  std::string OnDoButtonPress;
  std::string OnOptionSelect;
};

// A renovation step of the story; a CarQuest or a GarageQuest.
class Quest {
 public:
  virtual ~Quest() = default;

  QuestEvents events;
  int neededCurrency = 0;
  std::string animationName;      // animator state played when the choice is applied
  engine::ObjectHandle questButton;  // the quest's button over the garage
  std::string optionNote;
  std::vector<QuestTutorial> questTutorials;
  std::vector<Option> options;
  std::shared_ptr<const QuestChestData> questChestData;  // set on the first quest of a chest run
};

// A quest of a car stage: it changes one part of the customer's car.
class CarQuest : public Quest {
 public:
  bool mustBeRemoved = false;
  engine::ObjectHandle spriteRenderer;  // the car part (an object with an image)
};

// A quest of a garage stage: it changes one of GarageManager::garageUpdates.
class GarageQuest : public Quest {
 public:
  int indexInUpdateList = 0;
};
