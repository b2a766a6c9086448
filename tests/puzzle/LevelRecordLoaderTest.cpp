// Level records: the shipped level files, every field and default, and the errors of broken files.

#include "puzzle/level/BossLevelSettings.h"
#include "puzzle/level/LevelRecordLoader.h"
#include "puzzle/level/LevelSettings.h"

#include "engine/scene/Content.h"
#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using nlohmann::json;
using Ulvren::CarColor;
using Kind = GridGameObjects::KindOfGameObject;
using Objective = Ulvren::LevelData::Objective;

// Wraps a document held in memory in a reader that carries a made-up path, so no file on disk is
// touched. The loader puts that path in front of its error texts, which is why kFile has to repeat
// it exactly, followed by a colon and a space.
LevelRecordLoader::Result ReadDocument(const json& document) {
  return LevelRecordLoader::Read(engine::ContentReader::FromJson("content/levels/test.json", document));
}

// The smallest record that loads.
json MinimalLevel() {
  // A board of 5 columns and 6 rows, so its cells run from (0, 0) to (4, 5). The broken cases
  // build on these numbers: their cells (5, 0) and (0, 6) lie just outside, and their error texts
  // quote 5 columns and 6 rows. Another size here means changing those texts too. carLimit and
  // numberOfObjectives stand at 1, the lowest values the loader accepts.
  return json{{"type", "LevelSettings"},
              {"numberOfColumns", 5},
              {"numberOfRows", 6},
              {"levelBackGrounds", {"Background"}},
              {"carLimit", 1},
              {"numberOfObjectives", 1}};
}

// x is the column and y the row, both counted from 0, with rows growing downwards.
json Cell(int x, int y) { return json{{"x", x}, {"y", y}}; }

TEST(LevelRecordLoader, LevelFilesAreNamedByLevelIndex) {
  // Three digits are a minimum width, not a limit: 0 is padded to 000 and 14 to 014, while 1200
  // keeps its four digits.
  EXPECT_EQ(LevelRecordLoader::FileNameOf(0), "levels/level_000.json");
  EXPECT_EQ(LevelRecordLoader::FileNameOf(14), "levels/level_014.json");
  EXPECT_EQ(LevelRecordLoader::FileNameOf(1200), "levels/level_1200.json");
}

TEST(LevelRecordLoader, TheFirstLevelLoads) {
  LevelRecordLoader::Result result = LevelRecordLoader::LoadLevel(0);
  ASSERT_TRUE(result.ok()) << ::testing::PrintToString(result.errors);
  // The pointer form of dynamic_cast gives null for a record of another type, so the ASSERT below
  // has to come before the first use. The record belongs to result, which must outlive this
  // pointer.
  auto* level = dynamic_cast<LevelSettings*>(result.record.get());
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->numberOfColumns, 5);
  EXPECT_EQ(level->numberOfRows, 6);
  EXPECT_EQ(level->levelObjective, Objective::Ambulance);
  EXPECT_TRUE(level->isTutorial);
  // An ASSERT, because steps 0 and 2 are indexed next and a shorter list would be read past its
  // end.
  ASSERT_EQ(level->tutorialSettings.size(), 3u);
  // The tutorial test in LevelPlayTest makes its first tap on this same cell, so moving the start
  // point in the level file means changing both tests.
  EXPECT_EQ(level->tutorialSettings[0].startPointPos, engine::Vec2Int(3, 5));
  EXPECT_EQ(level->tutorialSettings[2].onboardingDoneEvent, "11-Level-1-Third-Tap");
  // The order counts in this comparison: ColorSet lists colours as they first appear in carsList,
  // so a red car comes before the first blue one in the shipped queue.
  EXPECT_EQ(level->ColorSet(), (std::vector<NormalCarType>{NormalCarType::RedCar, NormalCarType::BlueCar}));
  EXPECT_EQ(level->hideUIElement, LevelUIElement::GaragePanel | LevelUIElement::RainbowCarButton |
                                      LevelUIElement::ClownCarButton | LevelUIElement::PoliceCarButton |
                                      LevelUIElement::TowtruckButton);
  EXPECT_FALSE(level->gridGameObjects.empty());
}

TEST(LevelRecordLoader, TheBossLevelLoadsWithTwoDifferentVariants) {
  LevelRecordLoader::Result result = LevelRecordLoader::LoadLevel(14);
  ASSERT_TRUE(result.ok()) << ::testing::PrintToString(result.errors);
  auto* boss = dynamic_cast<BossLevelSettings*>(result.record.get());
  ASSERT_NE(boss, nullptr);
  // BossLevelTest expects its seeds to draw variants 0 and 1, so the shipped file has to keep
  // both. The ASSERT also guards the two indexed reads below.
  ASSERT_EQ(boss->levelSettings.size(), 2u);
  EXPECT_NE(boss->levelSettings[0].gridGameObjects, boss->levelSettings[1].gridGameObjects);
  EXPECT_EQ(boss->levelObjective, Objective::Ice);
  EXPECT_EQ(boss->doneAction, Ulvren::LevelDoneAction::All);
  // The variants carry only their placed objects; their own level fields stay at the defaults.
  EXPECT_EQ(boss->levelSettings[0].numberOfColumns, 0);
  // A variant that sets a level field of its own is refused, as the broken case "level field in a
  // variant" shows, so an empty car list here is the normal state and the queue belongs on the
  // boss record.
  EXPECT_TRUE(boss->levelSettings[1].carsList.empty());
}

TEST(LevelRecordLoader, FieldsLeftOutTakeTheirDefaults) {
  json document = MinimalLevel();
  // nlohmann turns a brace list into an object when each element is a two-element list led by a
  // string, and into an array otherwise. The spelt-out json::array keeps the outer list an array
  // of one object. The object gives just the kind and the cell, the two fields whose absence is an
  // error.
  document["gridGameObjects"] = json::array({{{"kindOfGameObject", "RedCar"}, {"ObjectLocation", Cell(1, 2)}}});
  // A step with no fields at all is valid because it neither points the hand at a start point nor
  // highlights one. A step that does either must also give startPointPos.
  document["tutorialSettings"] = json::array({json::object()});
  LevelRecordLoader::Result result = ReadDocument(document);
  ASSERT_TRUE(result.ok()) << ::testing::PrintToString(result.errors);
  // The reference form of dynamic_cast throws std::bad_cast on a record of another type, which
  // fails the test without a null check.
  const auto& level = dynamic_cast<const LevelSettings&>(*result.record);
  EXPECT_EQ(level.garageCurrencyGain, 1);
  // Leaving doneAction out gives two flags together, not none. A record that names one flag
  // replaces the pair instead of adding to it, as the next test shows with LoadCampaignMap alone.
  EXPECT_EQ(level.doneAction, Ulvren::LevelDoneAction::LoadGarage | Ulvren::LevelDoneAction::LoadCampaignMap);
  EXPECT_EQ(level.levelObjective, Objective::Ambulance);
  EXPECT_EQ(level.hideUIElement, LevelUIElement::None);
  EXPECT_EQ(static_cast<int>(level.FreeSpecialCar), 0);
  EXPECT_EQ(level.levelStartEvent, "");
  EXPECT_TRUE(level.animationOrderArray.empty());
  const GridGameObjects& car = level.gridGameObjects.at(0);
  // The lock count defaults to 1 although carState defaults to None, so a car marked Locked
  // without a count still gets one lock.
  EXPECT_EQ(car.numberOfLocks, 1);
  EXPECT_EQ(car.direction, BoardDirection::Down);
  EXPECT_EQ(car.carState, CarStateFlags::None);
  EXPECT_EQ(car.color, CarColor::None);
  EXPECT_EQ(level.tutorialSettings.at(0), TutorialSettings{});
}

TEST(LevelRecordLoader, EveryFieldIsReadByNameOrNumber) {
  // Wherever the defaults test pins a field that is set here, this document gives it another
  // value, so a field the loader failed to read would show up. The document must also pass the
  // loader's checks: 30 by 30 is the largest board, which makes (29, 29) its last cell; the start
  // point at (0, 29) is there for the tutorial step that points at it; the gate has its size; and
  // the track bend sits on a railway piece.
  json document = {
      {"type", "LevelSettings"},
      {"garageCurrencyGain", 2},
      {"levelBackGrounds", {"A", "B"}},
      {"carsList", {"GreenCar", 3, "GreenCar"}},
      {"shuffleCarList", true},
      {"shuffleAtStart", true},
      {"reward", {"TowTruck", "ClownCar"}},
      {"shuffleRewardList", true},
      {"carLimit", 20},
      {"numberOfObjectives", 8},
      {"numberOfSecondObjectives", 2},
      {"requiredMovesToGetReward", 5},
      {"frustrationLimit", -1},
      {"levelObjective", "Mertro"},
      {"secondObjective", 14},
      {"numberOfSheeps", 4},
      {"numberOfRows", 30},
      {"numberOfColumns", 30},
      {"removeGrids", {{{"RemoveGridAt", Cell(29, 29)}}}},
      {"useDefaultAnimation", true},
      {"doneAction", "LoadCampaignMap"},
      {"levelStartEvent", "tutorial_match_02"},
      {"levelDoneEvent", "win_match_02"},
      {"isTutorial", true},
      {"tutorialSettings",
       {{{"attributionShowEvent", "show"},
         {"attributionDoneEvent", "done"},
         {"onboardingDoneEvent", "onboarding"},
         {"darkenTheScreen", true},
         {"useAtMoveNumbers", 3},
         {"lightUpUIElement", {"ScoreBar", "PauseButton"}},
         {"arrowPointerAt", "PoliceCarButton"},
         {"handPointerAt", "StartPoint"},
         {"higlightStartPoint", true},
         {"enableSadowCar", true},
         {"startPointPos", Cell(0, 29)},
         {"lightUpGridCellAt", {Cell(1, 1), Cell(2, 1)}},
         {"showDialogueAt", "Bottom"},
         {"ShowButtonOnDialogueBox", true},
         {"imageType", "Multiplelock"},
         {"dialogueName", "Tutorial_Lock"}}}},
      {"hideUIElement", "All"},
      {"hideOnFirstRun", true},
      {"FreeSpecialCar", {"Clown", "Police"}},
      {"numberOfFreeMoves", 2},
      {"UnlockAtTheEndOfTheLevel", 17},
      {"animationOrderArray", {{4, 5}, {6}}},
      {"gridGameObjects",
       {{{"kindOfGameObject", "StartPoint"}, {"ObjectLocation", Cell(0, 29)}, {"direction", "Top"}},
        {{"kindOfGameObject", "GarbageTruck"},
         {"color", "Purple"},
         {"ObjectLocation", Cell(1, 0)},
         {"direction", "Right"},
         {"animationOrder", 9},
         {"carState", {"Locked", "UnderTarp"}},
         {"numberOfLocks", 3}},
        {{"kindOfGameObject", 27}, {"ObjectLocation", Cell(2, 0)}, {"size", 2}},
        {{"kindOfGameObject", "Railway"}, {"ObjectLocation", Cell(3, 0)}, {"direction", "leftToBottom"}}}}};
  LevelRecordLoader::Result result = ReadDocument(document);
  ASSERT_TRUE(result.ok()) << ::testing::PrintToString(result.errors);
  const auto& level = dynamic_cast<const LevelSettings&>(*result.record);

  EXPECT_EQ(level.garageCurrencyGain, 2);
  EXPECT_EQ(level.levelBackGrounds, (std::vector<std::string>{"A", "B"}));
  // The middle entry is written as the number 3 and comes back as YellowCar, so names and numbers
  // may be mixed in one list. The second GreenCar stays: carsList is a queue, and dropping repeats
  // is left to ColorSet.
  EXPECT_EQ(level.carsList,
            (std::vector<NormalCarType>{NormalCarType::GreenCar, NormalCarType::YellowCar, NormalCarType::GreenCar}));
  EXPECT_TRUE(level.shuffleCarList);
  EXPECT_TRUE(level.shuffleAtStart);
  EXPECT_EQ(level.reward, (std::vector<PowerUpType>{PowerUpType::TowTruck, PowerUpType::ClownCar}));
  EXPECT_TRUE(level.shuffleRewardList);
  EXPECT_EQ(level.carLimit, 20);
  EXPECT_EQ(level.numberOfObjectives, 8);
  EXPECT_EQ(level.numberOfSecondObjectives, 2);
  EXPECT_EQ(level.requiredMovesToGetReward, 5);
  EXPECT_EQ(level.frustrationLimit, -1);
  EXPECT_EQ(level.levelObjective, Objective::Mertro);
  // Written as the number 14 in the document, while levelObjective above is given by name. The two
  // must differ in kind, or the record would be refused.
  EXPECT_EQ(level.secondObjective, Objective::FireTruck);
  EXPECT_EQ(level.numberOfSheeps, 4);
  EXPECT_EQ(level.numberOfRows, 30);
  EXPECT_EQ(level.numberOfColumns, 30);
  EXPECT_EQ(level.removeGrids, (std::vector<LevelsType::RemoveData>{{{29, 29}}}));
  EXPECT_TRUE(level.useDefaultAnimation);
  EXPECT_EQ(level.doneAction, Ulvren::LevelDoneAction::LoadCampaignMap);
  EXPECT_EQ(level.levelStartEvent, "tutorial_match_02");
  EXPECT_EQ(level.levelDoneEvent, "win_match_02");
  EXPECT_TRUE(level.isTutorial);
  EXPECT_EQ(level.hideUIElement, LevelUIElement::All);
  EXPECT_TRUE(level.hideOnFirstRun);
  // A flag field takes a list of names, which are joined with a bitwise or. It also takes a single
  // name, as hideUIElement does with All, or the combined bits as one number, as the next field
  // but one does with 17. A number with unknown bits is an error.
  EXPECT_EQ(level.FreeSpecialCar, Ulvren::SpecialCarType::Clown | Ulvren::SpecialCarType::Police);
  EXPECT_EQ(level.numberOfFreeMoves, 2);
  EXPECT_EQ(level.UnlockAtTheEndOfTheLevel, Ulvren::LockedUiElements::JokerBtn | Ulvren::LockedUiElements::Garage);
  EXPECT_EQ(level.animationOrderArray, (std::vector<std::vector<int>>{{4, 5}, {6}}));

  // The expected step is built by hand and compared as a whole, so one wrong field fails the
  // comparison. A new field of TutorialSettings that takes part in equality should be set both in
  // the document and here.
  TutorialSettings step;
  step.attributionShowEvent = "show";
  step.attributionDoneEvent = "done";
  step.onboardingDoneEvent = "onboarding";
  step.darkenTheScreen = true;
  step.useAtMoveNumbers = 3;
  step.lightUpUIElement = LevelUIElement::ScoreBar | LevelUIElement::PauseButton;
  step.arrowPointerAt = TutorialSettings::ArrowPointerAt::PoliceCarButton;
  step.handPointerAt = TutorialSettings::HandPointerAt::StartPoint;
  step.higlightStartPoint = true;
  step.enableSadowCar = true;
  step.startPointPos = {0, 29};
  step.lightUpGridCellAt = {{1, 1}, {2, 1}};
  step.showDialogueAt = TutorialSettings::ShowDialogueAt::Bottom;
  step.ShowButtonOnDialogueBox = true;
  step.imageType = Ulvren::DialogueBoxImage::Multiplelock;
  step.dialogueName = "Tutorial_Lock";
  EXPECT_EQ(level.tutorialSettings, std::vector<TutorialSettings>{step});

  // Stops the test before objects 1 to 3 are indexed. Object 0 is the start point that the
  // tutorial step needs, and its fields are not compared.
  ASSERT_EQ(level.gridGameObjects.size(), 4u);
  GridGameObjects truck;
  truck.kindOfGameObject = Kind::GarbageTruck;
  truck.color = CarColor::Purple;
  truck.ObjectLocation = {1, 0};
  truck.direction = BoardDirection::Right;
  truck.animationOrder = 9;
  truck.carState = CarStateFlags::Locked | CarStateFlags::UnderTarp;
  truck.numberOfLocks = 3;
  EXPECT_EQ(level.gridGameObjects[1], truck);
  // The kind was given as the number 27.
  EXPECT_EQ(level.gridGameObjects[2].kindOfGameObject, Kind::Gate);
  EXPECT_EQ(level.gridGameObjects[2].size, 2);
  // Bends are accepted here because the piece is a railway; the same kind of value on a car is
  // refused in the broken cases.
  EXPECT_EQ(level.gridGameObjects[3].direction, BoardDirection::leftToBottom);
}

TEST(LevelRecordLoader, IntroOrderComesFromTheArrayOnlyWhereItCoversTheCell) {
  LevelSettings level;
  GridGameObjects placed;
  placed.animationOrder = 7;
  placed.ObjectLocation = {1, 1};
  // The outer index is the column and the inner one the row, and the columns may differ in length.
  // Column 0 holds 1 and 2 for its rows 0 and 1, while column 1 holds just 3 for its row 0. A cell
  // beyond its column's end falls back to the object's own animationOrder, here 7.
  level.animationOrderArray = {{1, 2}, {3}};
  EXPECT_EQ(level.IntroOrderOf(placed), 7);  // useDefaultAnimation is off
  level.useDefaultAnimation = true;
  EXPECT_EQ(level.IntroOrderOf(placed), 7);  // column 1 has no row 1
  placed.ObjectLocation = {0, 1};
  // Column 0, row 1 is covered, so the 2 from the array wins over the object's own 7.
  EXPECT_EQ(level.IntroOrderOf(placed), 2);
  level.animationOrderArray.clear();
  // With the switch still on, an empty array covers no cell, so the object's own order applies
  // again.
  EXPECT_EQ(level.IntroOrderOf(placed), 7);
}

TEST(LevelRecordLoader, ColourSetKeepsTheFirstAppearanceOfEachCar) {
  LevelSettings level;
  // Red and blue each come back later in the queue and are skipped there, so these five cars give
  // three colours: red, blue, green.
  level.carsList = {NormalCarType::RedCar, NormalCarType::BlueCar, NormalCarType::RedCar, NormalCarType::GreenCar,
                    NormalCarType::BlueCar};
  EXPECT_EQ(level.ColorSet(),
            (std::vector<NormalCarType>{NormalCarType::RedCar, NormalCarType::BlueCar, NormalCarType::GreenCar}));
  level.carsList.clear();
  EXPECT_TRUE(level.ColorSet().empty());
}

// One mistake and its message. The change is applied to a fresh MinimalLevel, and it takes the
// document by reference so that a case can also replace it completely, as the boss cases do with
// Boss(). The error leaves out the file prefix, which the loop adds.
struct BrokenCase {
  const char* name;
  std::function<void(json&)> change;
  const char* error;  // the whole error line
};

// Fills in just the two required fields. A case that is about another field sets it afterwards on
// the stored object, so that field is the one thing wrong.
json Placed(const char* kind, json cell) { return json{{"kindOfGameObject", kind}, {"ObjectLocation", cell}}; }
// Sets the direction explicitly, because a placed object without one faces Down, which would
// change where the arrow leads.
json Arrow(json cell, const char* direction) {
  json arrow = Placed("Arrow", std::move(cell));
  arrow["direction"] = direction;
  return arrow;
}

// Takes the board size and the other level fields from MinimalLevel and moves the placed objects
// into one variant, since a boss record may not place objects itself. The result is meant to load,
// so a case built on it must add exactly one mistake.
json Boss() {
  json boss = MinimalLevel();
  boss["type"] = "BossLevelSettings";
  boss["levelSettings"] = json::array({{{"gridGameObjects", json::array({Placed("RedCar", Cell(0, 0))})}}});
  return boss;
}

// Has to match the path given in ReadDocument, or each broken case fails on its prefix.
const std::string kFile = "content/levels/test.json: ";

TEST(LevelRecordLoader, BrokenRecordsNameTheFileAndTheField) {
  // The error texts are compared in full, so rewording a message in the loader means changing it
  // here too. A case that needs several edits uses the others to set the scene, so that a single
  // rule is broken.
  const BrokenCase cases[] = {
      {"board too wide", [](json& d) { d["numberOfColumns"] = 31; },
       "field \"numberOfColumns\": the board must be 1 to 30 cells wide, not 31"},
      {"board too high", [](json& d) { d["numberOfRows"] = 32; },
       "field \"numberOfRows\": the board must be 1 to 30 cells high, not 32"},
      {"no board", [](json& d) { d["numberOfRows"] = 0; },
       "field \"numberOfRows\": the board must be 1 to 30 cells high, not 0"},
      {"board size missing", [](json& d) { d.erase("numberOfColumns"); }, "field \"numberOfColumns\": missing"},
      {"unknown record type", [](json& d) { d["type"] = "LevelsType"; },
       "field \"type\": unknown record type \"LevelsType\": expected \"LevelSettings\" or \"BossLevelSettings\""},
      {"boss without variants", [](json& d) { d = Boss(); d["levelSettings"] = json::array(); },
       "field \"levelSettings\": a boss record needs at least one variant"},
      {"boss variants missing", [](json& d) { d = Boss(); d.erase("levelSettings"); },
       "field \"levelSettings\": missing"},
      {"boss objects outside the variants", [](json& d) { d = Boss(); d["gridGameObjects"] = json::array(); },
       "field \"gridGameObjects\": a boss record places its objects in the variants of levelSettings"},
      {"variants on an ordinary level", [](json& d) { d["levelSettings"] = json::array(); },
       "field \"levelSettings\": only a BossLevelSettings record has variants"},
      {"level field in a variant", [](json& d) { d = Boss(); d["levelSettings"][0]["carLimit"] = 3; },
       "field \"levelSettings[0].carLimit\": a variant holds only its placed objects; set this on the boss record"},
      {"variant object off the board",
       [](json& d) { d = Boss(); d["levelSettings"][0]["gridGameObjects"][0]["ObjectLocation"] = Cell(5, 0); },
       "field \"levelSettings[0].gridGameObjects[0].ObjectLocation\": cell (5, 0) lies outside the board of 5 "
       "columns and 6 rows"},
      {"object below the board", [](json& d) { d["gridGameObjects"] = json::array({Placed("Garden", Cell(0, 6))}); },
       "field \"gridGameObjects[0].ObjectLocation\": cell (0, 6) lies outside the board of 5 columns and 6 rows"},
      {"hole off the board", [](json& d) { d["removeGrids"] = json::array({{{"RemoveGridAt", Cell(-1, 2)}}}); },
       "field \"removeGrids[0].RemoveGridAt\": cell (-1, 2) lies outside the board of 5 columns and 6 rows"},
      {"lit cell off the board",
       [](json& d) { d["tutorialSettings"] = json::array({{{"lightUpGridCellAt", {Cell(1, 1), Cell(1, 9)}}}}); },
       "field \"tutorialSettings[0].lightUpGridCellAt[1]\": cell (1, 9) lies outside the board of 5 columns and 6 "
       "rows"},
      {"cell without a row", [](json& d) { d["gridGameObjects"] = json::array({Placed("Garden", json{{"x", 1}})}); },
       "field \"gridGameObjects[0].ObjectLocation.y\": missing"},
      {"unknown kind", [](json& d) { d["gridGameObjects"] = json::array({Placed("Boat", Cell(0, 0))}); },
       "field \"gridGameObjects[0].kindOfGameObject\": unknown KindOfGameObject \"Boat\""},
      {"unused kind number",
       [](json& d) { d["gridGameObjects"] = json::array({{{"kindOfGameObject", 7}, {"ObjectLocation", Cell(0, 0)}}}); },
       "field \"gridGameObjects[0].kindOfGameObject\": unknown KindOfGameObject 7"},
      {"kind missing", [](json& d) { d["gridGameObjects"] = json::array({{{"ObjectLocation", Cell(0, 0)}}}); },
       "field \"gridGameObjects[0].kindOfGameObject\": missing"},
      {"unknown colour",
       [](json& d) { d["gridGameObjects"] = json::array({Placed("Cone1", Cell(0, 0))}); d["gridGameObjects"][0]["color"] = "Teal"; },
       "field \"gridGameObjects[0].color\": unknown CarColor \"Teal\""},
      {"colour number out of range",
       [](json& d) { d["gridGameObjects"] = json::array({Placed("Cone1", Cell(0, 0))}); d["gridGameObjects"][0]["color"] = 10; },
       "field \"gridGameObjects[0].color\": unknown CarColor 10"},
      {"unknown queue car", [](json& d) { d["carsList"] = json::array({"RedCar", "PinkCar"}); },
       "field \"carsList[1]\": unknown NormalCars \"PinkCar\""},
      {"unknown reward car", [](json& d) { d["reward"] = json::array({4}); }, "field \"reward[0]\": unknown PowerUps 4"},
      {"unknown objective", [](json& d) { d["levelObjective"] = "Dragon"; },
       "field \"levelObjective\": unknown Objective \"Dragon\""},
      {"unknown screen element", [](json& d) { d["hideUIElement"] = json::array({"ScoreBar", "Sidebar"}); },
       "field \"hideUIElement[1]\": unknown UIElement \"Sidebar\""},
      {"unknown flag bits", [](json& d) { d["FreeSpecialCar"] = 16; },
       "field \"FreeSpecialCar\": unknown SpecialCarType flags 16"},
      {"track bend on a car",
       [](json& d) { d["gridGameObjects"] = json::array({Placed("RedCar", Cell(0, 0))}); d["gridGameObjects"][0]["direction"] = "topToLeft"; },
       "field \"gridGameObjects[0].direction\": topToLeft is a track bend: only sheep-road and railway pieces take "
       "bends"},
      {"arrows facing each other",
       [](json& d) {
         // Both arrows lie in row 2: the one at (0, 2) sends a car right to (3, 2), which sends it
         // back. The red car between them at (2, 2) does not excuse the loop. The error is
         // reported on the loop's first arrow in gridGameObjects, here index 0.
         d["gridGameObjects"] = json::array({Arrow(Cell(0, 2), "Right"), Placed("RedCar", Cell(2, 2)), Arrow(Cell(3, 2), "Left")});
       },
       "field \"gridGameObjects[0].direction\": the arrows at (0, 2), (3, 2) lead into one another: a car would turn "
       "between them for ever"},
      {"a ring of arrows",
       [](json& d) {
         // The arrow at (4, 0) points up off the board and is not part of the ring, so the error
         // names index 1. The ring runs right from (1, 1) to (4, 1), down to (4, 4), left to (1,
         // 4) and up to (1, 1) again. The message lists the cells in that travel order, and the
         // empty cells between the arrows do not break the ring.
         d["gridGameObjects"] = json::array({Arrow(Cell(4, 0), "Top"), Arrow(Cell(1, 1), "Right"), Arrow(Cell(4, 1), "Down"),
                                 Arrow(Cell(4, 4), "Left"), Arrow(Cell(1, 4), "Top")});
       },
       "field \"gridGameObjects[1].direction\": the arrows at (1, 1), (4, 1), (4, 4), (1, 4) lead into one another: a "
       "car would turn between them for ever"},
      {"objective piece without a model",
       [](json& d) { d["levelObjective"] = "ClearTheBoard"; d["gridGameObjects"] = json::array({Placed("Objective", Cell(0, 0))}); },
       "field \"gridGameObjects[0].kindOfGameObject\": levelObjective ClearTheBoard has no piece to place"},
      {"second objective piece without a model",
       [](json& d) { d["secondObjective"] = "None"; d["gridGameObjects"] = json::array({Placed("SecondObjective", Cell(0, 0))}); },
       "field \"gridGameObjects[0].kindOfGameObject\": secondObjective None has no piece to place"},
      {"gate without a size", [](json& d) { d["gridGameObjects"] = json::array({Placed("Gate", Cell(0, 0))}); },
       "field \"gridGameObjects[0].size\": a gate needs a size of at least 1"},
      {"negative locks",
       [](json& d) { d["gridGameObjects"] = json::array({Placed("RedCar", Cell(0, 0))}); d["gridGameObjects"][0]["numberOfLocks"] = -1; },
       "field \"gridGameObjects[0].numberOfLocks\": must not be negative"},
      {"negative move allowance", [](json& d) { d["carLimit"] = -5; }, "field \"carLimit\": must not be negative"},
      {"no cars", [](json& d) { d["carLimit"] = 0; },
       "field \"carLimit\": a level needs at least 1 car: with none its maximum score is 0 and it can earn no star"},
      {"no move allowance at all", [](json& d) { d.erase("carLimit"); },
       "field \"carLimit\": a level needs at least 1 car: with none its maximum score is 0 and it can earn no star"},
      {"two objectives of one kind",
       [](json& d) {
         // Both objectives are set, because levelObjective left at its default is Ambulance and
         // would not clash with Grass.
         d["levelObjective"] = "Grass";
         d["secondObjective"] = "Grass";
         d["numberOfSecondObjectives"] = 2;
       },
       "field \"secondObjective\": Grass is the levelObjective too: a second objective must be of another kind"},
      {"no objective count", [](json& d) { d["numberOfObjectives"] = 0; },
       "field \"numberOfObjectives\": a level needs at least 1 objective: its background steps by completed "
       "objectives"},
      {"no background", [](json& d) { d["levelBackGrounds"] = json::array(); },
       "field \"levelBackGrounds\": a level needs at least one background"},
      {"empty background key", [](json& d) { d["levelBackGrounds"] = json::array({"A", ""}); },
       "field \"levelBackGrounds[1]\": an empty sprite reference"},
      {"misspelt field", [](json& d) { d["carlimit"] = 5; }, "field \"carlimit\": unknown field"},
      {"misspelt object field",
       [](json& d) { d["gridGameObjects"] = json::array({Placed("RedCar", Cell(0, 0))}); d["gridGameObjects"][0]["colour"] = "Red"; },
       "field \"gridGameObjects[0].colour\": unknown field"},
      {"wrong value type", [](json& d) { d["shuffleCarList"] = "yes"; }, "field \"shuffleCarList\": expected true or false"},
      {"tutorial hand at a cell without a start point",
       [](json& d) {
         // A start point somewhere on the board is not enough: this one is at (2, 5) while the
         // hand points at (3, 5), and the cells must match.
         d["gridGameObjects"] = json::array({Placed("StartPoint", Cell(2, 5))});
         d["tutorialSettings"] = json::array({{{"handPointerAt", "StartPoint"}, {"startPointPos", Cell(3, 5)}}});
       },
       "field \"tutorialSettings[0].startPointPos\": no start point is placed at (3, 5)"},
      {"tutorial start point on a hole",
       [](json& d) {
         // The start point is placed on the very cell the hand points at, but that cell is cut out
         // of the board. It then counts as not placed, and the message is the same as for an empty
         // cell.
         d["removeGrids"] = json::array({{{"RemoveGridAt", Cell(2, 5)}}});
         d["gridGameObjects"] = json::array({Placed("StartPoint", Cell(2, 5))});
         d["tutorialSettings"] = json::array({{{"handPointerAt", "StartPoint"}, {"startPointPos", Cell(2, 5)}}});
       },
       "field \"tutorialSettings[0].startPointPos\": no start point is placed at (2, 5)"},
      {"tutorial highlight without its cell", [](json& d) { d["tutorialSettings"] = json::array({{{"higlightStartPoint", true}}}); },
       "field \"tutorialSettings[0].startPointPos\": missing: the step points at a start point"},
      {"boss variant without the tutorial's start point",
       [](json& d) {
         // This replaces the whole document, so it has to come before the edits below.
         d = Boss();
         // Boss() makes one variant, so index 1 is one past the end: on a non-const array
         // nlohmann's operator[] appends the missing element, which becomes an object when its
         // field is set. Variant 1 then has the start point and variant 0 does not. Since the game
         // may draw either board, the tutorial cell is required in each variant, and the error
         // names variant 0.
         d["levelSettings"][1]["gridGameObjects"] = json::array({Placed("StartPoint", Cell(2, 5))});
         d["tutorialSettings"] = json::array({{{"higlightStartPoint", true}, {"startPointPos", Cell(2, 5)}}});
       },
       "field \"tutorialSettings[0].startPointPos\": variant 0 places no start point at (2, 5)"},
      {"intro order array wider than the board",
       [](json& d) { d["animationOrderArray"] = json::array({{1}, {1}, {1}, {1}, {1}, {1}}); },
       "field \"animationOrderArray\": 6 columns, more than the board's 5"},
      {"intro order column taller than the board",
       [](json& d) { d["animationOrderArray"] = json::array({json::array({1, 2, 3, 4, 5, 6, 7})}); },
       "field \"animationOrderArray[0]\": 7 rows, more than the board's 6"},
  };
  for (const BrokenCase& c : cases) {
    // A new document for each case, so one change cannot leak into the next.
    json document = MinimalLevel();
    c.change(document);
    LevelRecordLoader::Result result = ReadDocument(document);
    EXPECT_FALSE(result.ok()) << c.name;
    // The whole list is compared, so a mistake that also set off a second error would fail here.
    // These are EXPECTs, not ASSERTs, so one failing case does not hide the later ones, and the
    // case name tells which it was.
    EXPECT_EQ(result.errors, std::vector<std::string>{kFile + c.error}) << c.name;
  }
}

TEST(LevelRecordLoader, FilesThatAreMissingOrNotJsonAreReportedAndLogged) {
  // Declared first because locals are destroyed in reverse order: the log capture and the content
  // folder override end before the temporary folder does.
  engine::ScopedTemporaryFolder dir;
  const std::filesystem::path folder = dir.path() / "content";
  std::filesystem::create_directories(folder / "levels");
  engine::ScopedContentFolder scoped(folder);
  // The text stops after a comma with its brace still open, so it cannot be parsed. The stream is
  // a temporary, closed at the end of the statement, so the text is on disk before the loader
  // opens the file.
  std::ofstream(folder / "levels" / "level_003.json") << "{\"type\": \"LevelSettings\",";
  std::ofstream(folder / "levels" / "level_004.json")
      << R"({"type": "LevelSettings", "numberOfColumns": 5, "numberOfRows": 6, "carLimit": 1e400})";
  // Must be in place before the first load, since the log lines checked at the end are written
  // during the loads.
  engine::ScopedLogCapture log;

  // Only levels 3 and 4 were written to the temporary folder, so index 2 has a valid file name but
  // no file.
  LevelRecordLoader::Result missing = LevelRecordLoader::LoadLevel(2);
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.errors, std::vector<std::string>{"content/levels/level_002.json: file not found"});

  LevelRecordLoader::Result garbled = LevelRecordLoader::LoadLevel(3);
  EXPECT_FALSE(garbled.ok());
  ASSERT_EQ(garbled.errors.size(), 1u);
  // Only the beginning is compared, because the rest is the JSON parser's own wording. The size is
  // asserted first so that errors[0] exists.
  EXPECT_TRUE(garbled.errors[0].starts_with("content/levels/level_003.json: not valid JSON")) << garbled.errors[0];

  // A number no double holds is refused like any other mistake, with its file and field.
  LevelRecordLoader::Result overflowing = LevelRecordLoader::LoadLevel(4);
  // 1e400 is far above the largest double, about 1.8e308. The file also leaves out
  // levelBackGrounds, yet the overflow is the only error: the load fails while parsing, before the
  // record's rules are checked.
  EXPECT_FALSE(overflowing.ok());
  EXPECT_EQ(overflowing.errors, std::vector<std::string>{"content/levels/level_004.json: field \"carLimit\": not "
                                                          "valid JSON: number overflow parsing '1e400'"});

  // A negative index is turned down before a file is looked for, so this message carries no path.
  LevelRecordLoader::Result negative = LevelRecordLoader::LoadLevel(-1);
  EXPECT_FALSE(negative.ok());
  EXPECT_EQ(negative.errors, std::vector<std::string>{"level index -1 is out of range: level files start at 0"});

  // A failed load both returns its errors and logs them at Error level, so a caller that drops the
  // result still leaves a trace. The later checks look for just a part of the line.
  EXPECT_TRUE(log.sink().Contains(engine::LogLevel::Error, "content/levels/level_002.json: file not found"));
  EXPECT_TRUE(log.sink().Contains(engine::LogLevel::Error, "level_003.json: not valid JSON"));
  EXPECT_TRUE(log.sink().Contains(engine::LogLevel::Error, "level index -1 is out of range"));
}

TEST(LevelRecordLoader, EveryProblemOfAFileIsReportedAtOnce) {
  json document = MinimalLevel();
  // Three unrelated mistakes: a board wider than 30, an unknown car in the queue and an unknown
  // kind of object. Reading goes on after each of them.
  document["numberOfColumns"] = 40;
  document["carsList"] = json::array({"Bus"});
  document["gridGameObjects"] = json::array({Placed("Tank", Cell(0, 0))});
  LevelRecordLoader::Result result = ReadDocument(document);
  EXPECT_FALSE(result.ok());
  // Exactly three, so no mistake sets off a follow-up error. The object's cell (0, 0) lies inside
  // a board of any valid size and adds none of its own.
  EXPECT_EQ(result.errors.size(), 3u) << ::testing::PrintToString(result.errors);
}

}  // namespace
