// The shipped garage story reads without mistakes and lasts through the shipped levels; a broken
// file is reported by file and field.

#include "menu/garage/GarageContent.h"

#include "foundation/audio/SoundTable.h"
#include "foundation/data/GameSaveKeys.h"

#include "engine/animation/SkeletonData.h"
#include "engine/core/Log.h"
#include "engine/scene/Content.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

namespace {

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(GarageContent, TheShippedStoryReadsWithoutMistakes) {
  std::vector<std::string> errors;
  const GarageStoryContent story = GarageContent::Load(errors);
  EXPECT_TRUE(errors.empty()) << Join(errors);
  EXPECT_GE(story.stages.size(), 4u);
  for (int c = 1; c <= 8; ++c) EXPECT_FALSE(story.characters.caracterInfo.at(static_cast<size_t>(c)).name.empty());
  bool carStage = false, dialogueOnly = false, taggedOption = false;
  for (const GarageStageLook& stage : story.stages) {
    carStage = carStage || stage.data.state == Ulvren::StageState::Car;
    dialogueOnly = dialogueOnly || stage.data.state == Ulvren::StageState::None;
    for (const GarageQuestLook& q : stage.quests)
      for (const Option& o : q.quest->options) taggedOption = taggedOption || !o.requierdTag.empty();
  }
  EXPECT_TRUE(carStage && dialogueOnly && taggedOption);
  // The ids are save keys: the game's table holds them, so no catalogue entry writes over them.
  for (const GarageStageLook& stage : story.stages) EXPECT_TRUE(Ulvren::IsGameSaveKey(stage.data.stageID)) << stage.data.stageID;
  for (const GarageItemLook& item : story.items) EXPECT_TRUE(Ulvren::IsGameSaveKey(item.iD)) << item.iD;
}

// Every line of the story is voiced, by a sound of the game's table; every member of the cast has
// its skeletal character.
TEST(GarageContent, EveryLineHasAVoiceOfTheSoundTableAndEveryCharacterItsSkeleton) {
  std::vector<std::string> errors;
  const GarageStoryContent story = GarageContent::Load(errors);
  std::set<std::string> sounds;
  for (const SoundTableRow& row : SoundTableRows()) sounds.insert(std::string(row.name));
  int lines = 0;
  const auto check = [&](const std::vector<Dialogue>& dialogues) {
    for (const Dialogue& d : dialogues) {
      ++lines;
      EXPECT_TRUE(sounds.count(d.dialogueSoundName)) << "\"" << d.dialogueSoundName << "\" of the line \"" << d.dialogue << "\"";
    }
  };
  for (const GarageStageLook& stage : story.stages) {
    const std::shared_ptr<Stage>& s = stage.data.stageDialogue;
    if (!s) continue;
    check(s->introDialogue);
    check(s->outroDialogue);
    for (const QuestDialogue& q : s->questDialogues) check(q.dialogues);
  }
  EXPECT_GE(lines, 59);
  for (int c = 1; c <= 8; ++c) {
    const CharacterInfo& info = story.characters.caracterInfo.at(static_cast<size_t>(c));
    EXPECT_TRUE(engine::SkeletonData::Load(info.animatedCharacter).ok()) << info.name;
  }
}

// Wrenches come from won levels and the onboarding gifts; the quests must cost at least all of
// them, so that a new player has a quest to spend them on until the last shipped level.
TEST(GarageContent, TheStoryLastsThroughTheShippedLevels) {
  std::vector<std::string> errors;
  const GarageStoryContent story = GarageContent::Load(errors);
  int earned = 0;
  for (int i = 0; i < 60; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "levels/level_%03d.json", i);
    const engine::Content::Text text = engine::Content::ReadText(name);
    ASSERT_TRUE(text.ok) << text.error;
    earned += nlohmann::json::parse(text.text).value("garageCurrencyGain", 0);
  }
  int costs = 0;
  for (const GarageStageLook& stage : story.stages)
    for (const GarageQuestLook& q : stage.quests) {
      costs += q.quest->neededCurrency;
      for (const QuestTutorial& t : q.quest->questTutorials) earned += t.wrenchAmount;
    }
  EXPECT_GE(costs, earned) << "the story runs out of quests before the last shipped level";
}

TEST(GarageContent, MistakesNameTheFileAndTheField) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("garage-content-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "garage");
  for (const char* file : {"characters.json", "chests.json", "stages.json"})
    std::filesystem::copy_file(engine::Content::Folder() / "garage" / file, folder / "garage" / file,
                               std::filesystem::copy_options::overwrite_existing);
  nlohmann::json stages = nlohmann::json::parse(std::ifstream(folder / "garage" / "stages.json"));
  stages["stages"][1]["quests"][0]["indexInUpdateList"] = 99;
  stages["stages"][2]["quests"][0]["questChestData"] = "NoSuchChest";
  stages["stages"][0]["stageDialogue"]["introDialogue"][0]["speaker"] = "Nobody";
  // A waiting scene before the first stage (nothing comes before it) and one without its button.
  stages["stages"][0]["stageDialogue"]["waitingScene"] = stages["stages"][1]["stageDialogue"]["waitingScene"];
  stages["stages"][1]["stageDialogue"]["waitingScene"]["button"] = "";
  std::ofstream(folder / "garage" / "stages.json") << stages.dump();
  std::vector<std::string> errors;
  {
    engine::ScopedContentFolder scoped(folder);
    GarageContent::Load(errors);
  }
  std::filesystem::remove_all(folder);
  const std::string all = Join(errors);
  EXPECT_NE(all.find("garage/stages.json: field \"stages[1].quests[0].indexInUpdateList\""), std::string::npos) << all;
  EXPECT_NE(all.find("stages[2].quests[0].questChestData"), std::string::npos) << all;
  EXPECT_NE(all.find("stages[0].stageDialogue.introDialogue[0].speaker"), std::string::npos) << all;
  EXPECT_NE(all.find("stages[0].stageDialogue.waitingScene\""), std::string::npos) << all;
  EXPECT_NE(all.find("stages[1].stageDialogue.waitingScene.button"), std::string::npos) << all;
}

}  // namespace
