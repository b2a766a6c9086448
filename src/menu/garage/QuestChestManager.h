#pragma once
// The quest chest: runs of garage quests fill a chest. The first quest of a run hands its chest
// over (progress 0: the rewards are previewed once per chest); each completed quest adds one,
// never past the chest's count; when the run is full the chest panel opens after that quest's
// dialogue, and its open button grants the rewards once, clears the run and lets the story go on.
// The run is kept in the save file under "QUEST-CHEST-PROGRESS"; the bars (the garage screen's,
// smoothly, the quest panel's and the chest's at once) read "{count}/{progress}". Closing the
// reward preview flies its slots into the garage screen's chest bar.
//
// Special cars are granted by the rule every reward of the game follows (one more while the car
// is locked).

#include "foundation/data/GarageStoryRecords.h"
#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>
#include <vector>

class QuestChestManager : public engine::Component {
 public:
  static constexpr const char* chestPreviesKey = "PREVIEW-WAS-SHOWN";
  static constexpr float barFillSeconds = 0.3f;

  engine::Handle<engine::Slider> questProgressBar, questProgressBarInQuestPanel, chestProgress;
  engine::Handle<engine::Text> questProgressText, questProgressTextInQuestPanel, chestProgressBarTextInQuestOanel;
  engine::ObjectHandle chestProgresBarObject, questPanelProgressBar, questChestProgressBar, chestRewardPanel;
  std::vector<engine::Handle<engine::Image>> rewardImagesInPreview, rewardImagesInChestPanel, nextRewardImages;
  std::vector<engine::Handle<engine::Text>> rewardCountInPreview, rewardCounterInChestPanel, nextRewardCounters;
  engine::ObjectHandle nextRewardPanel;
  engine::Handle<engine::Text> nextRewardPanelTitle;
  std::vector<std::string> rewardIcons;  // by reward type − 1

  const std::shared_ptr<const QuestChestData>& currentQuestChestData() const { return currentQuestChestData_; }
  int currentProgress() const { return currentProgress_; }
  bool nextRewardPanelIsClosing = false;

  void SetNewQuestChestData(const std::shared_ptr<const QuestChestData>& chest, int progress);
  void AddQuestChestProgress();
  void TryShowQuestChestPanel(const bus::Callback& onChestClosed);
  // The chest panel's open button: pays only a full run, once.
  void ChestButton();
  void CloseNextRewardPanel();

  std::string Describe() const override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<const QuestChestData> currentQuestChestData_;
  int currentProgress_ = 0;
  bus::Callback OnChestClosed;
  float timerSlider = 0;
  engine::RoutineHandle barFill_;

  bool RunFull() const;
  void Save();
  void RefreshBars();
  void RebuildRewardSlots();
  void OfferPreview();
  void GrantRewards();
};
