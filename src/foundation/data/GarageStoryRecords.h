#pragma once
// Records of the garage story that the save file keeps: the story position, the applied choices
// of a car stage, a quest chest and its rewards; and the small story kinds the shared records
// refer to. Sprites are named by their asset reference text ("" for none).

#include "foundation/data/JsonDecl.h"
#include "foundation/data/SharedEnums.h"

#include <string>
#include <vector>

namespace Ulvren {

// One reward of a quest chest.
struct QuestChestRewardData {
  int amount = 0;
  DailySpinType type = DailySpinType::None;
};
ULVREN_JSON_RECORD(QuestChestRewardData)

}  // namespace Ulvren

// The story's characters.
enum class GameCharacters : int { None = 0, Mashti, Parmida, Amir, Ghasem, Jafar, Azita, Pejman, FeriFoozool };

// The base of saved quest choices.
struct QuestSave {
  bool operator==(const QuestSave&) const = default;
};

// The applied choices of one car stage, one entry per completed quest of the car, in quest order.
struct CarQuestSave : QuestSave {
  std::vector<std::string> addedTags;   // tag the quest's choice added ("" when none was chosen)
  std::vector<std::string> sprites;     // sprite the car part got ("" when none was chosen)
  std::vector<bool> mustBeRemoved;      // the quest hid the car part

  CarQuestSave() = default;
  // One completed quest.
  CarQuestSave(std::string tag, std::string sprite, bool removed)
      : addedTags{std::move(tag)}, sprites{std::move(sprite)}, mustBeRemoved{removed} {}
  CarQuestSave(std::vector<std::string> tags, std::vector<std::string> spriteRefs, std::vector<bool> removed)
      : addedTags(std::move(tags)), sprites(std::move(spriteRefs)), mustBeRemoved(std::move(removed)) {}

  bool operator==(const CarQuestSave&) const = default;
};
ULVREN_JSON_RECORD(CarQuestSave)

// The player's position in the garage story.
struct CurrentQuestData {
  int currentQuestIndex = 0;  // equals the stage's quest count when every quest is done
  int currentStageIndex = 0;
  std::string currentStageID;
  std::string currentStageName;
  bool introIsPlayed = false;
  bool outroIsPlayed = false;

  CurrentQuestData() = default;
  CurrentQuestData(int questIndex, int stageIndex, std::string stageID, std::string stageName, bool introPlayed, bool outroPlayed)
      : currentQuestIndex(questIndex),
        currentStageIndex(stageIndex),
        currentStageID(std::move(stageID)),
        currentStageName(std::move(stageName)),
        introIsPlayed(introPlayed),
        outroIsPlayed(outroPlayed) {}

  bool operator==(const CurrentQuestData&) const = default;
};
ULVREN_JSON_RECORD(CurrentQuestData)

// A quest chest: a run of quests that fills it, and what it gives.
struct QuestChestData {
  std::string questTitle;  // title of the reward preview; "" means the preview is never shown
  int numberOfQuests = 0;
  std::vector<Ulvren::QuestChestRewardData> rewards;
};
ULVREN_JSON_RECORD(QuestChestData)
