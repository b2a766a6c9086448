#pragma once
// The garage story: the player renovates the garage and customers' cars stage by stage with the
// wrenches won in levels, one quest at a time, while the characters talk before the first quest,
// after each quest and after the last one.
//
// The controller keeps the position in the save file ("NARRATIVE-PROGRESS"), rebuilds the garage
// from the saved choices whenever the story is loaded (LoadStage: the garage tab's first opening,
// the end of a car's exit clip, the end of a stage), plays intros and outros through the dialogue
// box, applies the onboarding steps of the current quest, hands chest runs to the quest chest and
// runs the quest itself: the quest panel, paying wrenches, options filtered by the stage's tags,
// the preview, the apply clip whose event completes the quest, and what is saved per car stage
// (its stageID) and per garage object (its iD).
//
// A stage may open with a waiting scene, a panel whose button starts the intro; the intro counts
// as started only then, so a visit left while it shows comes back to it.
//
// Guards of the flow: a LoadStage while a dialogue is on screen is refused (the dialogue's own end
// runs the story on); a quest completes once however often its clip event fires; a cancelled
// quest is refunded only while "QUEST-PANEL-STATE" says it was paid; the onboarding gift of a step
// is given once per stage and quest.
//
// The newest instance wins: an older one's object is destroyed.

#include "menu/garage/GarageRecords.h"

#include "foundation/data/SharedEnums.h"
#include "foundation/events/EventBrokerTypes.h"

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/rendering/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NewDialoguePresenter;
class QuestManager;
class QuestOption;

class GarageManager : public engine::Component {
 public:
  static constexpr const char* onboardingStageFixKey = "OnboardingStageFix";
  static constexpr const char* newOnboardingKey = "PLAYER-IS-UP-FOR-NEW-ONBOARDING";
  static constexpr const char* garageTutorialShownKey = "GARAGE-TUTORIAL-IS-SHOWN";

  static GarageManager* Instance() { return instance_.Get(); }

  // ---- the story (editor data)
  std::vector<Ulvren::StageData> stageData;
  std::vector<Ulvren::GarageUpdates> garageUpdates;
  engine::Handle<engine::Camera> garageCamera;
  CharacterManager CharacterInfo;
  // Where a car stage's car is instantiated.
  engine::ObjectHandle carParent;

  // ---- screens and buttons
  engine::ObjectHandle questPanel, noCurrencyPanel, optionPanel, endOfTheStoryPanel;
  std::vector<engine::Handle<QuestOption>> buttons;
  engine::ObjectHandle optionNotes;
  engine::Handle<engine::Text> optionNotesText, optionPanelName;
  engine::ObjectHandle optionsTutorialDialogueBox;
  engine::Handle<engine::Text> optionsTutorialDialogueBoxText;
  engine::ObjectHandle questPanelButtonHand, playButtonHand;
  engine::Handle<engine::Button> playButton, campaignMapTabButton;
  std::vector<engine::Handle<engine::Button>> lockButtons;
  std::vector<engine::ObjectHandle> buttonDescriptions;
  engine::ObjectHandle wrenchIcon, tabObject, playButtonGO, optionCancelButton, questPanelCloseButton;
  engine::Handle<engine::Button> wrenchFlowPlayButton;
  engine::ObjectHandle wrenchPlusButton, coinPlusButton;
  engine::Handle<NewDialoguePresenter> dialoguePresenter;
  // The waiting scene shown before a stage's intro, when the stage has one.
  engine::ObjectHandle waitingScenePanel;
  engine::Handle<engine::Text> waitingSceneTitle, waitingSceneText, waitingSceneButtonText;

  // ---- handed to the level popup
  bool showLevelDataClose = true;
  bool showLevelDataHandPointer = false;
  std::string panelLevelDataEvent;
  std::string wrenchDoneEvent, playButtonEvent, campaignMapTabEvent;

  // ---- state
  engine::Handle<engine::Animator> garageAnimator;
  engine::Handle<QuestManager> car;
  std::vector<std::shared_ptr<Quest>> currentQuests;
  CurrentQuestData currentQuestData;
  int numberOfQuestsDone = 0;
  std::string loadedSpriteRefrence;
  std::string loadedTag;
  bool optionSelected = false;
  std::string defaultSprite;
  Ulvren::TriState defaultState = Ulvren::TriState::NotSet;
  std::vector<std::string> activeTags;
  std::optional<QuestTutorial> lastQuestTutorial;

  // ---- the story
  // (Re)builds the story scene from the saved position. Refused (logged, false) while a dialogue
  // is on screen.
  bool LoadStage();
  void ShowPlayButton();
  void HidePlayButton();
  void PlayIntroAnimation();
  void ShowIntroDialogue();
  void ShowOutroDialogue();
  void PlayOutroAnimation();
  void CheckForQuestChest(const Ulvren::StageData& currentStage);
  // The waiting scene's button: sends its onboarding key and starts the stage's intro. A press
  // after the first (the panel is gone) does nothing.
  void WaitingSceneButton();
  void LoadNumberOfQuests();
  void SendAttributionEvent(const std::string& eventKey);

  // ---- the quest
  void OpenQuestPanel();
  void CloseQuestPanel();
  void DoQuest();
  void ShowOptionsPanel(const std::vector<Ulvren::OptionSourceInfo>& options);
  void OptionClick(const bus::SpriteRef& sprite, const std::string& tag);
  void ApplyOption();
  void CancelOption();
  void SetQuestData();
  void GetCurrentQuestData(const std::vector<std::shared_ptr<CarQuest>>& quests);

  // ---- onboarding steps
  void ApplyTutorialSettings(const std::vector<QuestTutorial>& steps);
  void ResetTutorialSettings();
  void AddTutorialWrench(const bus::SceneObject& wrench, engine::Vec3 startPos, const bus::TransformRef& parent,
                         const bus::Callback& onComplete);
  void SendPlayButtonEvent();
  void SendCampaignMapTabEvent();
  void OnTutorialFinish();

  // The current quest and stage (nullptr when there is none).
  Quest* CurrentQuest() const;
  const Ulvren::StageData* CurrentStage() const;
  // The object the current quest changes, and whether the quest removes it.
  engine::Object* QuestObject() const;
  bool QuestRemoves() const;
  // The current stage dialogue's entry for the current quest (nullptr when there is none).
  const QuestDialogue* CurrentQuestDialogue() const;
  // The save key of an onboarding gift: "Normal{stage id}Quest{quest index}Level{open level}".
  std::string TutorialGiftKey() const;
  // True once the gift of the current stage and quest was received, at any level or balance.
  bool TutorialGiftReceived() const;

  // The onboarding step event of a key: a design event "newonboarding", "puzzle", key and the
  // attribution event of the key; nothing for an empty key.
  static void SendOnboardingEvent(const std::string& key);

  std::string Describe() const override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  static inline engine::Handle<GarageManager> instance_;

  bool subscribed_ = false;
  // The quest index whose choice is being applied (its clip is playing); -1 when none.
  int applyingQuest_ = -1;
  engine::ObjectHandle carInstance_;
  bool playListener_ = false, mapListener_ = false;

  int OpenLevel() const;
  int NumberOfLevels() const;
  void SavePosition();
  void ShowCurrentQuestButton(bool show);
  void HideAllQuestButtons();
  bool InstantiateCar(const Ulvren::StageData& stage);
  void ReleaseCar();
  void RestoreGarageObjects();
  void NextStageAfterDialogueOnly();
  // Marks the intro started, saves and plays it.
  void StartIntro();
  // Shows the stage's waiting scene; false when it has none.
  bool ShowWaitingScene(const Ulvren::StageData& stage);
  void ShowTutorialTextBox(const QuestTutorial& step);
  void PutBackPreview();
  void Unsubscribe();
};
