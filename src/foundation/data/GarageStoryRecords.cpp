/*
 * Generates the JSON conversions of the garage story's records from their field lists.
 */
#include "foundation/data/GarageStoryRecords.h"

#include "foundation/data/JsonFields.h"

namespace Ulvren {
// Stays inside Ulvren because the header declares these functions there, beside the type.
ULVREN_JSON_RECORD_DEFINE(QuestChestRewardData, amount, type)
}  // namespace Ulvren

ULVREN_JSON_RECORD_DEFINE(CarQuestSave, addedTags, sprites, mustBeRemoved)
ULVREN_JSON_RECORD_DEFINE(CurrentQuestData, currentQuestIndex, currentStageIndex, currentStageID, currentStageName,
                          introIsPlayed, outroIsPlayed)
ULVREN_JSON_RECORD_DEFINE(QuestChestData, questTitle, numberOfQuests, rewards)
