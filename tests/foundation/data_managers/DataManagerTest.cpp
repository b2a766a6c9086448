// The save-file access layer: answers and reports of loads and saves, missing keys told apart
// from values that cannot be read, failed saves that change nothing, the garage story's keys and
// the repair of missing keys.

#include "foundation/DataOwnersFixture.h"

#include "foundation/data_managers/SpecialCarManager.h"

using Ulvren::SpecialCarType;

namespace {

// The tests work from both sides: they save through DataManager and look at the raw keys, or plant
// raw keys and load them through DataManager. A load can end in a value, in a missing key, which
// is answered with a report, or in a value that cannot be read, which is an error with no report.
// The repair tests then run CheckGameData, which gets the open level through EventBroker, unlocks
// the cars that level has passed and saves defaults for missing keys.
class DataManagerTest : public DataOwnersTest {};

// A currency is stored under "currency" followed by its ID, so "Coin" ends up in "currencyCoin". A
// balance of 0 with success false means nothing was stored yet, which callers must tell from a
// saved balance of 0.
TEST_F(DataManagerTest, BalancesFirstRunThenSaved) {
  Ulvren::CurrencyRespone first = dataManager->LoadCurrencyWithID("Coin");
  EXPECT_FALSE(first.success);
  EXPECT_EQ(first.balance, 0);
  EXPECT_EQ(first.report, "Returned 0 for Currency: Coin , Currency Not Found");

  EXPECT_EQ(dataManager->SaveCurrencyWithID(120, "Coin"), Ulvren::CurrencyRespone(true, 120, ""));
  EXPECT_EQ(save().GetInt("currencyCoin").value, 120);
  EXPECT_EQ(dataManager->LoadCurrencyWithID("Coin"),
            Ulvren::CurrencyRespone(true, 120, "Currency Loaded With Success, Currency: Coin"));
}

TEST_F(DataManagerTest, FailedSaveAnswersFailureAndKeepsTheStoredValue) {
  dataManager->SaveCurrencyWithID(120, "Coin");
  dataManager->SaveSpecialCarWithID(2, "PoliceCar");
  FailWrites(true);

  // The answer carries the balance still stored, 120, not the 500 that was asked for, so a caller
  // can show it without loading again. The car below follows the same rule with 2 and 7.
  EXPECT_EQ(dataManager->SaveCurrencyWithID(500, "Coin"), Ulvren::CurrencyRespone(false, 120, "data save/load error"));
  Ulvren::KeyValueDataResponse<int> car = dataManager->SaveSpecialCarWithID(7, "PoliceCar");
  EXPECT_FALSE(car.success);
  EXPECT_EQ(car.value, 2);
  EXPECT_EQ(car.report, "data save/load error");
  Ulvren::GameProgressData progress;
  progress.openLevel = 3;
  EXPECT_FALSE(dataManager->SaveGameProgressData(progress));
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "data save/load error"));

  // Checked again after reopening, so that a value held only in memory cannot pass for a stored
  // one. GAME-PROGRESS was never saved before the failure and must not appear at all.
  Reopen();
  EXPECT_EQ(save().GetInt("currencyCoin").value, 120);
  EXPECT_EQ(save().GetInt("PoliceCar").value, 2);
  EXPECT_FALSE(save().HasKey("GAME-PROGRESS"));
}

// WrongType means the key holds another kind of value, such as text where a number belongs.
// Unreadable means the JSON is there but its fields do not fit the record, here a text in
// openLevel. Callers need the status, because success is false and the balance 0 for a missing key
// as well.
TEST_F(DataManagerTest, UnreadableValuesAreErrorsNotMissingKeys) {
  save().SetString("currencyCoin", "a lot");
  save().SetJson("GAME-PROGRESS", {{"openLevel", "seven"}});
  save().SetBool("JokerCar", true);

  engine::SaveStatus status = engine::SaveStatus::Ok;
  Ulvren::CurrencyRespone coins = dataManager->LoadCurrencyWithID("Coin", &status);
  EXPECT_EQ(status, engine::SaveStatus::WrongType);
  EXPECT_FALSE(coins.success);
  EXPECT_EQ(coins.balance, 0);
  EXPECT_FALSE(coins.report.has_value());

  Ulvren::KeyValueDataResponse<Ulvren::GameProgressData> progress = dataManager->LoadGameProgressData(&status);
  EXPECT_EQ(status, engine::SaveStatus::Unreadable);
  EXPECT_FALSE(progress.success);
  EXPECT_FALSE(progress.report.has_value());

  Ulvren::KeyValueDataResponse<int> car = dataManager->LoadSpecialCarWithID("JokerCar", &status);
  EXPECT_EQ(status, engine::SaveStatus::WrongType);
  EXPECT_FALSE(car.success);
  EXPECT_FALSE(car.report.has_value());
  // One error for each of the three loads above.
  EXPECT_EQ(log->Count(engine::LogLevel::Error), 3u);

  // Missing keys are answered with their reports, and are no error.
  log.sink().Clear();
  // The other keys asked for below were never written in this test, so only this one has to be
  // deleted.
  save().DeleteKey("GAME-PROGRESS");
  dataManager->LoadCurrencyWithID("Energy", &status);
  EXPECT_EQ(status, engine::SaveStatus::Missing);
  EXPECT_EQ(dataManager->LoadGameProgressData().report, "game progress data load fail due to ==> key not found");
  EXPECT_EQ(dataManager->LoadSpecialCarWithID("ClownCar").report, "Special car load fail due to ==> key not found, Car: ClownCar");
  EXPECT_EQ(dataManager->LoadMenuTutorialDataWithID("MenuTutorial").report, "Menu Tutorial load fail due to ==> key not found");
  EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u);
}

TEST_F(DataManagerTest, RecordsRoundTrip) {
  Ulvren::GameProgressData progress;
  progress.openLevel = 4;
  progress.bossLevelToBeat = 14;
  // The maps are keyed by level index and need not be complete: levels 1 to 3 have no entry and
  // must not gain one on the way through the save.
  progress.levelProgress = {{0, Ulvren::GameProgressData::Compilation::StarX3}, {4, Ulvren::GameProgressData::Compilation::None}};
  progress.loseLevelProgress = {{4, 2}};
  ASSERT_TRUE(dataManager->SaveGameProgressData(progress));
  Ulvren::KeyValueDataResponse<Ulvren::GameProgressData> loaded = dataManager->LoadGameProgressData();
  EXPECT_TRUE(loaded.success);
  EXPECT_EQ(loaded.value, progress);
  EXPECT_EQ(loaded.key, "GAME-PROGRESS");
  EXPECT_EQ(loaded.report, "game progress data loaded with success");

  DataManager::MenuTutorialList steps(2);
  steps[0].text = "N";
  steps[1].showThisAt = 7;
  steps[1].done = true;
  EXPECT_TRUE(dataManager->SaveMenuTutorialDataWithID(steps, "MenuTutorial").success);
  Ulvren::KeyValueDataResponse<DataManager::MenuTutorialList> tutorial = dataManager->LoadMenuTutorialDataWithID("MenuTutorial");
  EXPECT_TRUE(tutorial.success);
  EXPECT_EQ(tutorial.value, steps);
  EXPECT_EQ(tutorial.report, "Menu Tutorial Data loaded with success");

  // -1 has to survive the trip unchanged, because the repair tells a locked car, -1, from an
  // unlocked one with a count of 0.
  EXPECT_EQ(dataManager->SaveSpecialCarWithID(-1, "TowtruckCar").report, "");
  EXPECT_EQ(dataManager->LoadSpecialCarWithID("TowtruckCar").report, "Special car loaded with success, Car: TowtruckCar");
}

TEST_F(DataManagerTest, GarageStoryKeys) {
  // Choices of a car stage and the sprite of a garage item, as JSON texts.
  CarQuestSave choices({"red", ""}, {"car/red_door", ""}, {false, true});
  ASSERT_TRUE(dataManager->SaveNarrativeProgressData("stage-1", choices));
  std::optional<CarQuestSave> loaded;
  EXPECT_TRUE(dataManager->TryLoadNarrativeProgressData("stage-1", loaded));
  EXPECT_EQ(loaded, choices);

  ASSERT_TRUE(dataManager->SaveNarrativeProgressData("garage-wall", bus::SpriteRef("")));
  std::optional<bus::SpriteRef> sprite;
  EXPECT_TRUE(dataManager->TryLoadNarrativeProgressData("garage-wall", sprite));
  EXPECT_EQ(sprite, "");

  // loaded still holds the choices of stage-1 here. The failed load must clear it, or a caller
  // that ignores the answer would go on with another stage's choices.
  EXPECT_FALSE(dataManager->TryLoadNarrativeProgressData("stage-2", loaded));
  EXPECT_FALSE(loaded.has_value());

  // A text that is not the record is an error, for the out form and the callback form alike.
  save().SetString("stage-3", "{not json");
  EXPECT_FALSE(dataManager->TryLoadNarrativeProgressData("stage-3", loaded));
  std::vector<std::string> failures;
  auto onFailure = [&](const std::string& why) { failures.push_back(why); };
  // In the callback form exactly one side is expected to run, so the success callback fails the
  // test if it is reached. The record type picks the "car quest" or "garage quest" wording, and
  // the text after the arrow tells a missing key from an unreadable one.
  dataManager->TryLoadNarrativeProgressData(
      "stage-2", [](const CarQuestSave&, const std::string&) { FAIL(); }, onFailure);
  dataManager->TryLoadNarrativeProgressData(
      "garage-door", [](const bus::SpriteRef&, const std::string&) { FAIL(); }, onFailure);
  dataManager->TryLoadNarrativeProgressData(
      "stage-3", [](const CarQuestSave&, const std::string&) { FAIL(); }, onFailure);
  EXPECT_EQ(failures, (std::vector<std::string>{"car quest data load fail due to ==> key not found",
                                                "garage quest data load fail due to ==> key not found",
                                                "car quest data load fail due to ==> data cannot be read"}));
  std::string report;
  dataManager->TryLoadNarrativeProgressData(
      "garage-wall", [&](const bus::SpriteRef&, const std::string& text) { report = text; }, onFailure);
  // The space at the front belongs to the report, and the comparison is exact.
  EXPECT_EQ(report, " garage quest data loaded with success");

  // The story position.
  std::optional<CurrentQuestData> position;
  EXPECT_FALSE(dataManager->TryLoadCurrentNarrativeProgressState(position));
  CurrentQuestData at(2, 1, "stage-1", "Garage", true, false);
  ASSERT_TRUE(dataManager->SaveCurrentNarrativeProgressState(at));
  EXPECT_TRUE(dataManager->TryLoadCurrentNarrativeProgressState(position));
  EXPECT_EQ(position, at);

  // Quests done and the quest panel state.
  int done = -1;
  // done starts at -1 so that the 0 below shows the failed load wrote to it rather than leaving it
  // alone.
  EXPECT_FALSE(dataManager->TryLoadNumberOfQuestsDone(done));
  EXPECT_EQ(done, 0);
  dataManager->SaveNumberOfQuestsDone(3);
  EXPECT_TRUE(dataManager->TryLoadNumberOfQuestsDone(done));
  EXPECT_EQ(done, 3);
  // A missing key answers false, so on a first run the caller gets an ordinary answer and needs no
  // case of its own.
  EXPECT_FALSE(dataManager->TryLoadQuestPanelState());
  dataManager->SaveQuestPanelState(true);
  EXPECT_TRUE(dataManager->TryLoadQuestPanelState());

  EXPECT_TRUE(dataManager->DeleteSavedKey("stage-1"));
  // Deleting a key that is already gone is a success too, so callers need not check for it first.
  EXPECT_TRUE(dataManager->DeleteSavedKey("stage-1"));
  EXPECT_FALSE(save().HasKey("stage-1"));
}

// The answer says whether a chest was loaded, not whether anything was stored. Progress is filled
// in either way: 0 when nothing is stored, and 4 after a save without a chest, although the answer
// is still false.
TEST_F(DataManagerTest, QuestChestIsSetOnlyWithAChest) {
  std::optional<QuestChestData> chest;
  int progress = -1;
  EXPECT_FALSE(dataManager->TryLoadQuestChestProgressData(chest, progress));
  EXPECT_EQ(progress, 0);

  dataManager->SaveCurrentQuestChestProgressData(std::nullopt, 4);
  EXPECT_FALSE(dataManager->TryLoadQuestChestProgressData(chest, progress));
  EXPECT_FALSE(chest.has_value());
  EXPECT_EQ(progress, 4);

  QuestChestData wooden{"Wooden chest", 3, {{50, Ulvren::DailySpinType::Coin}}};
  dataManager->SaveCurrentQuestChestProgressData(wooden, 1);
  EXPECT_TRUE(dataManager->TryLoadQuestChestProgressData(chest, progress));
  ASSERT_TRUE(chest.has_value());
  EXPECT_EQ(chest->questTitle, "Wooden chest");
  EXPECT_EQ(chest->rewards.size(), 1u);
  EXPECT_EQ(progress, 1);
}

// A second DataManager removes itself by the end of the frame and leaves the instance pointing at
// the first. Otherwise code holding the first and code asking for the instance would work on
// different objects.
TEST_F(DataManagerTest, OneInstanceForTheWholeRun) {
  EXPECT_EQ(DataManager::instance.Get(), dataManager);
  engine::Object& later = eng.CreateObject("Later");
  later.AddComponent<DataManager>();
  Frame();
  EXPECT_EQ(DataManager::instance.Get(), dataManager);
  EXPECT_EQ(later.GetComponent<DataManager>(), nullptr);
  EXPECT_TRUE(managers->persistent());
}

// ---------------------------------------------------------------- repair

class CheckGameDataTest : public DataManagerTest {
 protected:
  // The base has to be set up first. No LevelDataManager runs in these tests, so open answers the
  // question for the open level in its place.
  void SetUp() override {
    DataManagerTest::SetUp();
    EventBroker::ReturnOpenLevel.Subscribe(&open, &OpenLevelAnswer::Answer);
  }
  void SetCars(int joker, int clown, int police, int towTruck) {
    save().SetInt("JokerCar", joker);
    save().SetInt("ClownCar", clown);
    save().SetInt("PoliceCar", police);
    save().SetInt("TowtruckCar", towTruck);
  }
  // Asks the running SpecialCarManager, not the save, in the same order as SetCars takes its
  // arguments. One must have been started, or there is nobody to answer.
  std::vector<int> Cars() {
    return {EventBroker::CallGetSpecialCar(SpecialCarType::Joker), EventBroker::CallGetSpecialCar(SpecialCarType::Clown),
            EventBroker::CallGetSpecialCar(SpecialCarType::Police), EventBroker::CallGetSpecialCar(SpecialCarType::TowTruck)};
  }
  OpenLevelAnswer open;
};

TEST_F(CheckGameDataTest, UnlocksTheCarsTheOpenLevelHasPassed) {
  struct Case {
    int openLevel;
    std::vector<int> before;
    std::vector<int> after;  // joker, clown, police, tow truck
  };
  // Rows on either side of a step pin it down: the joker opens between 10 and 11, the tow truck
  // between 55 and 56. Clown and police are still locked at 24 and open at 43. Only -1 is raised
  // to 0; in the last row the counts 3, 0 and 2 stay, and just the tow truck changes.
  const Case cases[] = {
      {56, {-1, -1, -1, -1}, {0, 0, 0, 0}},
      {55, {-1, -1, -1, -1}, {0, 0, 0, -1}},
      {43, {-1, -1, -1, -1}, {0, 0, 0, -1}},
      {24, {-1, -1, -1, -1}, {0, -1, -1, -1}},
      {11, {-1, -1, -1, -1}, {0, -1, -1, -1}},
      {10, {-1, -1, -1, -1}, {-1, -1, -1, -1}},
      {60, {3, 0, 2, -1}, {3, 0, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.openLevel);
    // The stock owner works from the counts it loads when it starts: a fresh one per case.
    SetCars(c.before[0], c.before[1], c.before[2], c.before[3]);
    engine::Object& cars = eng.CreateObject("Cars");
    cars.AddComponent<SpecialCarManager>();
    Frame();
    // The level has to be set before CheckGameData, which asks for it during the call.
    open.openLevel = c.openLevel;
    dataManager->CheckGameData();
    EXPECT_EQ(Cars(), c.after);
    // The old owner must be gone before the next case adds its own, or two would answer for the
    // same cars.
    eng.Destroy(&cars);
    Frame();
  }
}

// Only a missing key gets a default. What is stored stays, even the number under WATCHED-AD, where
// the default would be a bool. The second run finds nothing missing, so even a flush has nothing
// to write.
TEST_F(CheckGameDataTest, SavesMissingDefaultsOnceAndKeepsWhatIsThere) {
  save().SetString("DialySpinTime", "2026-03-01T10:00:00Z");
  save().SetInt("WATCHED-AD", 1);  // another type: left alone too
  dataManager->CheckGameData();
  EXPECT_EQ(save().GetBool("GarageUnlocked").value, false);
  EXPECT_EQ(save().GetBool("DialySpinUnlocked").value, false);
  EXPECT_EQ(save().GetString("DialySpinTime").value, "2026-03-01T10:00:00Z");
  EXPECT_EQ(save().GetBool("CURRENT-KEY-ANIMATED").value, true);
  EXPECT_EQ(save().GetString("ENERGY-INFINITE-TIME").value, "");
  EXPECT_EQ(save().GetInt("WATCHED-AD").value, 1);

  FailWrites(false);  // counts the writes from here on
  dataManager->CheckGameData();
  ASSERT_TRUE(save().Flush());
  EXPECT_EQ(writer->attempts(), 0);
}

TEST_F(CheckGameDataTest, TheMissingDefaultsAreOneWriteAndAFailedOneIsDoneAgain) {
  FailWrites(true);
  dataManager->CheckGameData();
  EXPECT_EQ(writer->attempts(), 1);
  // 7 is one line from the save file plus one for each of the six default keys.
  EXPECT_EQ(log->Count(engine::LogLevel::Error), 7u);  // the save file's line, and ours per key
  // The defaults succeed or fail together. None may linger after the failed write, or the next run
  // would take it for present and skip it.
  EXPECT_FALSE(save().HasKey("GarageUnlocked"));
  EXPECT_FALSE(save().HasKey("WATCHED-AD"));

  FailWrites(false);
  dataManager->CheckGameData();
  ASSERT_TRUE(save().Flush());
  // The count runs on from the failed try: one failed write plus one good one. The flush adds
  // none.
  EXPECT_EQ(writer->attempts(), 2);
  Reopen();
  EXPECT_EQ(save().GetBool("GarageUnlocked").value, false);
  EXPECT_EQ(save().GetBool("WATCHED-AD").value, false);
}

}  // namespace
