// Every sound the game can ask for is heard: each sound of the table (named sounds and the members
// of every group) has a clip described in the content, and every name the game's code asks the
// sound owner for, by a fixed text or through a board piece's sound field, is a sound or a group
// of the table. A name the game asks for that the table does not hold stays silent, so it must be
// one of the few listed here; a new one is a typo or a sound that needs a row.

#include "desktop/ClipSynth.h"

#include "foundation/audio/SoundTable.h"
#include "puzzle/cells/BaseFunctionalGrid.h"
#include "puzzle/core/LoadLevel.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/obstacles/DynamicObstacle.h"
#include "puzzle/obstacles/TrafficLight.h"
#include "puzzle/trains/TrainEngineScript.h"

#include "engine/core/Engine.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Content.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Names the board asks for that are no sound of the game: the sound owner ignores them.
const std::set<std::string> kAskedForWithoutSound = {
    "OBSTACLE-CHANGE", "OBSTACLE-DESTROY", "SHEEP-MOVE-GROUP", "SHEEP-FINISH", "METRO-MOVE", "METRO-FINISH",
};

// Name -> where it is asked for.
using Asked = std::map<std::string, std::string>;

// Fixed texts handed to the bus's sound requests, and the sound-name constants, in the game's code.
void AskedInCode(Asked& asked) {
  const std::filesystem::path source = engine::Content::Folder() / ".." / "src";
  const std::regex request(R"re(Call(PlaySound|PlaySoundGroup|PlayCheeringGroup|PlayPositiveGroup|StopSound)\("([^"]+)"\))re");
  const std::regex constant(R"re(k\w*Sound\w*\s*=\s*"([^"]+)")re");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    if (entry.path().string().find("/engine/") != std::string::npos) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string code = text.str();
    const std::string where = std::filesystem::relative(entry.path(), source).string();
    for (std::sregex_iterator it(code.begin(), code.end(), request), end; it != end; ++it) asked.emplace((*it)[2], where);
    for (std::sregex_iterator it(code.begin(), code.end(), constant), end; it != end; ++it) asked.emplace((*it)[1], where);
  }
}

// The sound fields of every board piece, as its template makes it.
void AskedByBoardPieces(Asked& asked) {
  engine::Engine e;
  PuzzleTemplates::Register(e.assets());
  for (const std::string& key : e.assets().templateKeys()) {
    engine::Object* made = e.assets().Instantiate(key);
    if (!made) continue;
    const std::string where = "template " + key;
    for (auto* o : e.FindObjectsOfType<DynamicObstacle>(true)) {
      asked.emplace(o->ChangingSoundName, where);
      asked.emplace(o->destructionSoundName, where);
    }
    for (auto* o : e.FindObjectsOfType<TrafficLight>(true)) asked.emplace(o->ChangingSoundName, where);
    for (auto* o : e.FindObjectsOfType<BaseFunctionalGrid>(true)) asked.emplace(o->functionSoundName, where);
    for (auto* o : e.FindObjectsOfType<TrainEngineScript>(true)) {
      asked.emplace(o->moveSound, where);
      asked.emplace(o->finishSound, where);
    }
    e.Destroy(made);
    e.Step(1 / 60.0f);
  }
  for (int objective = 0; objective <= static_cast<int>(Ulvren::LevelData::Objective::Tree); ++objective)
    asked.emplace(LoadLevel::ObjectiveStartSound(static_cast<Ulvren::LevelData::Objective>(objective)), "objective start");
  asked.erase("");  // an empty field plays nothing
}

TEST(SoundCensus, EverySoundOfTheTableHasAClipWithADescription) {
  const SoundClips clips = LoadSoundClips();
  ASSERT_TRUE(clips.ok()) << clips.errors.front();
  const desktop::ClipSynth synth = desktop::ClipSynth::Load();
  ASSERT_TRUE(synth.ok()) << synth.errors().front();
  for (const SoundTableRow& row : SoundTableRows()) {
    auto clip = clips.byName.find(std::string(row.name));
    ASSERT_NE(clip, clips.byName.end()) << row.name;
    const desktop::ClipDescription* described = synth.Find(clip->second.clip);
    ASSERT_NE(described, nullptr) << row.name << " plays \"" << clip->second.clip << "\", which has no description";
    EXPECT_EQ(described->length, clip->second.length) << row.name;
  }
}

TEST(SoundCensus, EveryNameTheGameAsksForIsASoundOrAGroup) {
  std::set<std::string> known;
  for (const SoundTableRow& row : SoundTableRows()) {
    known.insert(std::string(row.name));
    if (!row.group.empty()) known.insert(std::string(row.group));
  }
  Asked asked;
  AskedInCode(asked);
  AskedByBoardPieces(asked);
  ASSERT_GT(asked.size(), 30u);
  for (const auto& [name, where] : asked) {
    if (kAskedForWithoutSound.count(name)) continue;
    EXPECT_TRUE(known.count(name)) << "\"" << name << "\" (" << where << ") is no sound of the game";
  }
  // The list stays true: each name on it is still asked for and still has no sound.
  for (const std::string& name : kAskedForWithoutSound) {
    EXPECT_TRUE(asked.count(name)) << name << " is no longer asked for";
    EXPECT_FALSE(known.count(name)) << name << " is a sound now";
  }
}

}  // namespace
