#pragma once
// Shared set-up for tests of a running level: an engine, an empty bus, the scene-flow manager
// holding the level records, the level scene's puzzle objects, a recorder of the bus members the
// board and the intro raise, and the level screen: the stand-in for tests of the puzzle alone,
// or, for whole levels (realScreen), the game's own level screen with the stand-in only writing
// down what the screen is told, and the player's progress kept in a save file of the test's own.

#include "level_screen/controller/GameUiManager.h"
#include "level_screen/layout/LevelScreenLayout.h"
#include "level_screen/tutorial/DialogueBoxBtn.h"
#include "puzzle/LevelScreenStandIn.h"
#include "puzzle/animation/GameAnimationManager.h"
#include "puzzle/core/LevelScene.h"
#include "puzzle/core/LoadLevel.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/level/BossLevelSettings.h"
#include "puzzle/level/LevelRecordLoader.h"
#include "puzzle/level/LevelSettings.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/audio/AudioManager.h"
#include "foundation/currency/CoinManager.h"
#include "foundation/currency/GarageCurrencyManager.h"
#include "foundation/currency/GoldenReserveManager.h"
#include "foundation/data/GameData.h"
#include "foundation/data_managers/DataManager.h"
#include "foundation/data_managers/LevelDataManager.h"
#include "foundation/services/ServiceLocator.h"
#include "menu/StatManager.h"
#include "menu/WinStreakManager.h"
#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/rendering/Camera.h"
#include "engine/rendering/Screen.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

// What the board and the intro raise on the bus, with the time of each raise.
struct BoardBusLog {
  struct Raise {
    std::string what;
    double time = 0;
    int id = 0;
    engine::Vec2Int cell;
    int number = 0;  // an order, flags or a size
  };
  std::vector<Raise> raises;

  static double Now() { return engine::Engine::Get().time().time; }
  std::vector<Raise> Of(const std::string& what) const {
    std::vector<Raise> found;
    for (const Raise& r : raises)
      if (r.what == what) found.push_back(r);
    return found;
  }

  void Tile(int id, engine::Vec2Int cell, int order) { raises.push_back({"tile", Now(), id, cell, order}); }
  void Shadow(int id, Ulvren::ShadowDirection flags) {
    raises.push_back({"shadow", Now(), id, {}, static_cast<int>(flags)});
  }
  void Generic(int id, BoardDirection, engine::Vec2Int cell, int order) {
    raises.push_back({"generic", Now(), id, cell, order});
  }
  void Car(int id, BoardDirection, engine::Vec2Int cell, int order, bool, CarStateFlags state, int, Ulvren::CarColor) {
    raises.push_back({"car", Now(), id, cell, static_cast<int>(state) * 1000 + order});
  }
  void Gate(BoardDirection, int size, int order) { raises.push_back({"gate", Now(), 0, {}, size * 1000 + order}); }
  void FallDown(const bus::SceneObject&, int id, float) { raises.push_back({"fall", Now(), id, {}, 0}); }
  void PopUp(int id, float) { raises.push_back({"pop", Now(), id, {}, 0}); }
  void Sound(const std::string& name) { raises.push_back({"play " + name, Now(), 0, {}, 0}); }
  void StopSound(const std::string& name) { raises.push_back({"stop " + name, Now(), 0, {}, 0}); }
  void Ribbon(const std::string& trigger) { raises.push_back({"ribbon " + trigger, Now(), 0, {}, 0}); }
  void End() { raises.push_back({"end", Now(), 0, {}, 0}); }

  void Listen() {
    EventBroker::OnSetTileDefaultValuesOnLoad.Subscribe(this, &BoardBusLog::Tile);
    EventBroker::OnInstantiateTileShadows.Subscribe(this, &BoardBusLog::Shadow);
    EventBroker::OnSetDefaultValuesOnLoad.Subscribe(this, &BoardBusLog::Generic);
    EventBroker::OnSetCarDefaultValuesOnLoad.Subscribe(this, &BoardBusLog::Car);
    EventBroker::OnSetGateDefaultValuuuesOnLoad.Subscribe(this, &BoardBusLog::Gate);
    EventBroker::StartObjectFallDownAnimation.Add(this, &BoardBusLog::FallDown);
    EventBroker::ShowObjectiveAnimation.Subscribe(this, &BoardBusLog::PopUp);
    EventBroker::PlaySound.Subscribe(this, &BoardBusLog::Sound);
    EventBroker::StopSound.Subscribe(this, &BoardBusLog::StopSound);
    EventBroker::ShowLevelIntroAndOutro.Subscribe(this, &BoardBusLog::Ribbon);
    EventBroker::OnAllAnimationsEnd.Subscribe(this, &BoardBusLog::End);
  }
};

class LevelFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    EventBroker::ResetAllForTests();
    engine::Object& managers = eng.CreateObject("Managers");
    scenes = engine::MakeHandle(&managers.AddComponent<GameSceneManager>());
    scenes->gameData.maxScoreCoefficient = 1.0f;
    if (!realScreen) return;
    // The shipped score curve, and the managers a won level records itself with.
    GameData shipped;
    (void)GameData::Load(shipped);
    scenes->gameData.scoreProgressCurve = shipped.scoreProgressCurve;
    ServiceLocator::Clear();
    ServiceLocator::Init();
    ServiceLocator::Register(std::make_shared<StatManager>());
    ServiceLocator::Register(std::make_shared<WinStreakManager>());
    ServiceLocator::Register(reserve);
    managers.AddComponent<DataManager>();
    managers.AddComponent<LevelDataManager>();
    managers.AddComponent<GarageCurrencyManager>();
    managers.AddComponent<CoinManager>();
    engine::Storage::Save().SetBool("GarageUnlocked", true);
    eng.Step(kFrame);
    EventBroker::CallSetOpenLevelAtIndex(0);
  }
  void TearDown() override {
    EventBroker::ResetAllForTests();
    AudioManager::SetLevelSource({});
    if (realScreen) ServiceLocator::Clear();
  }

  // A plain level of the given size: one background, one red car in the queue, ten moves and
  // one ambulance to take out.
  static std::shared_ptr<LevelSettings> MakeLevel(int columns, int rows) {
    auto level = std::make_shared<LevelSettings>();
    level->numberOfColumns = columns;
    level->numberOfRows = rows;
    level->levelBackGrounds = {"Background_Zone1_A"};
    level->carsList = {NormalCarType::RedCar};
    level->carLimit = 10;
    level->numberOfObjectives = 1;
    level->levelObjective = Ulvren::LevelData::Objective::Ambulance;
    return level;
  }
  static GridGameObjects Placed(GridGameObjects::KindOfGameObject kind, int x, int y, int order = 0,
                                BoardDirection direction = BoardDirection::Down) {
    GridGameObjects placed;
    placed.kindOfGameObject = kind;
    placed.ObjectLocation = {x, y};
    placed.animationOrder = order;
    placed.direction = direction;
    return placed;
  }
  static std::shared_ptr<LevelsType> ShippedLevel(int index) {
    LevelRecordLoader::Result read = LevelRecordLoader::LoadLevel(index);
    EXPECT_TRUE(read.ok()) << (read.errors.empty() ? "" : read.errors.front());
    return read.record;
  }

  // Makes `record` the current level and the level scene's objects; nothing has started yet.
  void Prepare(std::shared_ptr<LevelsType> record, int index = 0) {
    if (scenes->levelSettings.size() <= static_cast<size_t>(index)) scenes->levelSettings.resize(index + 1);
    const bool boss = dynamic_cast<const BossLevelSettings*>(record.get()) != nullptr;
    scenes->currentLevelData = Ulvren::LevelData{fmt::format("{}", index + 1), index, boss, false};
    scenes->levelSettings[static_cast<size_t>(index)] = std::move(record);
    scenes->currentLevel = index;
    busLog.Listen();
    screen = engine::MakeHandle(&eng.CreateObject("Game UI").AddComponent<LevelScreenStandIn>());
    parts = LevelScene::Build(eng);
    if (realScreen) {
      EventBroker::CallSetOpenLevelAtIndex(index);  // the player's newest level
      screen->RecordOnly();
      levelScreen = LevelScreenLayout::Build(eng);
    }
  }
  // Prepares and runs the build frame.
  void Play(std::shared_ptr<LevelsType> record, int index = 0) {
    Prepare(std::move(record), index);
    eng.Step(kFrame);
  }

  LevelStateManager& level() { return *parts.levelState; }
  LoadLevel& builder() { return *parts.builder; }
  engine::Vec2 cell() const { return {PuzzleTemplates::kCellPixels / 100.0f, PuzzleTemplates::kCellPixels / 100.0f}; }
  bool Holds(const std::string& effect) {
    const auto& list = level().activeVFX;
    return std::find(list.begin(), list.end(), effect) != list.end();
  }

  // Steps frames until `state` is current; false when it is not within `seconds`.
  bool RunUntilState(BaseState* state, double seconds = 15) {
    return eng.RunUntil([&] { return level().currentState == state; }, static_cast<int>(seconds * 60));
  }
  // The screen point (pixels) of a board cell's centre, through the level's camera.
  engine::Vec2 ScreenOf(engine::Vec2Int cellAt) {
    const engine::Vec2 size = cell();
    const engine::Vec3 world{size.x * static_cast<float>(cellAt.x), -size.y * static_cast<float>(cellAt.y), 0.0f};
    const engine::Vec3 screen = level().mainCamera->WorldToScreenPoint(world);
    return {screen.x, screen.y};
  }
  // One finger on the touch screen, a frame for each change.
  void Press(engine::Vec2Int at, int finger = 0) {
    engine::Input::Get().InjectTouchDown(finger, ScreenOf(at));
    eng.Step(kFrame);
  }
  void Slide(engine::Vec2Int to, int finger = 0) {
    engine::Input::Get().InjectTouchMove(finger, ScreenOf(to));
    eng.Step(kFrame);
  }
  void Release(engine::Vec2Int at, int finger = 0) {
    engine::Input::Get().InjectTouchUp(finger, ScreenOf(at));
    eng.Step(kFrame);
  }
  // A tap on a cell, which a finger can only make where the screen shows it.
  void Tap(engine::Vec2Int at, int finger = 0) {
    const engine::Vec2 screen = ScreenOf(at);
    if (screen.x < 0 || screen.y < 0 || screen.x > static_cast<float>(engine::Screen::width()) ||
        screen.y > static_cast<float>(engine::Screen::height()))
      ADD_FAILURE() << "cell " << at.x << "," << at.y << " lies off the screen, at " << screen.x << "," << screen.y;
    Press(at, finger);
    Release(at, finger);
  }

  // What a tutorial step asks for before its tap, pressed as a player does: its dialogue's
  // button, a special car's button the hand points at (whole levels only).
  void FollowTutorialButtons() {
    GameUiManager* ui = levelScreen.Get();
    if (ui == nullptr) return;
    for (int guard = 0; guard < 8 && level().isTutorial; ++guard) {
      const int before = level().numberOftoturialMovesDone;
      // The dialogue's button, read and pressed.
      engine::Object* box = ui->dialogueBox.Get();
      DialogueBoxBtn* dialogue = box != nullptr ? box->GetComponent<DialogueBoxBtn>() : nullptr;
      if (box != nullptr && box->activeInHierarchy() && dialogue != nullptr && dialogue->button.Get() != nullptr &&
          dialogue->button->activeInHierarchy()) {
        dialogue->button->GetComponent<engine::Button>()->Click();
        eng.StepFrames(1);
        if (level().numberOftoturialMovesDone == before) return;
        continue;
      }
      // A special car's button the hand points at.
      engine::Handle<engine::Button> pointed;
      for (const TutorialSettings& step : level().tutorialSettings) {
        if (step.useAtMoveNumbers != level().numberOftoturialMovesDone) continue;
        using H = TutorialSettings::HandPointerAt;
        if (step.handPointerAt == H::RainbowCarButton) pointed = ui->rainbowCarBtn;
        if (step.handPointerAt == H::ClownCarButton) pointed = ui->clownCarBtn;
        if (step.handPointerAt == H::PoliceCarButton) pointed = ui->policeCarBtn;
        if (step.handPointerAt == H::TowtruckButton) pointed = ui->towTruckBtn;
      }
      if (pointed.Get() == nullptr || !pointed->Click()) return;
      eng.StepFrames(1);
      if (level().numberOftoturialMovesDone == before) return;
    }
  }

  // Frames until the win panel is shown, then what the win recorded: at least one star, stored as
  // the level screen counted them, the next level open, and the win told on the bus.
  void ExpectRecordedWin(int index) {
    ASSERT_TRUE(realScreen);
    ASSERT_TRUE(eng.RunUntil([&] { return !screen->CallsStartingWith("WinOrLosePanels").empty(); }, 60 * 60))
        << "the win panel never opened";
    EXPECT_EQ(screen->CallsStartingWith("WinOrLosePanels").size(), 1u);
    EXPECT_EQ(screen->CallsStartingWith("WinOrLosePanels true").size(), 1u);
    const int stars = EventBroker::CallGetScoreStars();
    EXPECT_GE(stars, 1) << "score " << levelScreen->scoreValue << " of " << levelScreen->maxScoreValue;
    EXPECT_EQ(static_cast<int>(EventBroker::CallReturnLevelCompilation(index)), stars);
    EXPECT_EQ(EventBroker::CallReturnOpenLevel(), index + 1);
  }

  // Set in the constructor of a whole-level fixture.
  bool realScreen = false;
  engine::ScopedStorage storage;
  std::shared_ptr<GoldenReserveManager> reserve = std::make_shared<GoldenReserveManager>();
  engine::Engine eng;
  engine::Handle<GameSceneManager> scenes;
  engine::Handle<LevelScreenStandIn> screen;
  engine::Handle<GameUiManager> levelScreen;
  LevelScene::Parts parts;
  BoardBusLog busLog;
};
