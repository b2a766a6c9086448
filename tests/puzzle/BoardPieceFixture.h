#pragma once
// Shared set-up for tests of single board pieces: an engine, an empty bus, a level state on a
// small board of tiled cells, helpers that make a piece and give it its place the way the level
// builder does, cars with or without a lock and a sleep mark, and a recorder of what the pieces
// raise on the bus.

#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/states/LevelStateManager.h"
#include "puzzle/tiles/Tiles.h"

#include "foundation/events/EventBroker.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/rendering/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

// What board pieces raise, in order, as short lines ("sound CLICK-1", "score 50", ...).
struct PieceBusLog {
  std::vector<std::string> lines;
  std::vector<int> generic;  // ids of OnSetDefaultValuesOnLoad raises
  std::vector<engine::Vec2Int> genericCells;
  std::vector<int> genericOrders;
  std::vector<bus::TransformRef> reactionPlaces;

  void Sound(const std::string& name) { lines.push_back("sound " + name); }
  void Group() { lines.push_back("objective group"); }
  void Score(int number, engine::Vec3, engine::Color) { lines.push_back(fmt::format("score {}", number)); }
  void Objective(engine::Vec3, int scale, bus::Objective objective) {
    lines.push_back(fmt::format("objective {} scale {}", static_cast<int>(objective), scale));
  }
  void Reaction(const bus::TransformRef& place, Ulvren::EmojiType emoji, engine::Color, Ulvren::EmojiBackgroundType back) {
    reactionPlaces.push_back(place);
    lines.push_back(fmt::format("reaction {} {}", static_cast<int>(emoji), static_cast<int>(back)));
  }
  void Executed(int carId) { lines.push_back(fmt::format("executed {}", carId)); }
  void Generic(int id, BoardDirection direction, engine::Vec2Int cell, int order) {
    generic.push_back(id);
    genericCells.push_back(cell);
    genericOrders.push_back(order);
    lines.push_back(fmt::format("defaults {}", static_cast<int>(direction)));
  }
  std::vector<std::string> Starting(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : lines)
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
  }

  void Listen() {
    EventBroker::PlaySound.Subscribe(this, &PieceBusLog::Sound);
    EventBroker::PlayObjectiveGroup.Subscribe(this, &PieceBusLog::Group);
    EventBroker::ShowScoreNumberAtLocation.Subscribe(this, &PieceBusLog::Score);
    EventBroker::MoveObjectAnimation.Subscribe(this, &PieceBusLog::Objective);
    EventBroker::OnShowReactionsAtLocation.Subscribe(this, &PieceBusLog::Reaction);
    EventBroker::OnFunctionalGridExecuted.Subscribe(this, &PieceBusLog::Executed);
    EventBroker::OnSetDefaultValuesOnLoad.Subscribe(this, &PieceBusLog::Generic);
  }
};

class BoardPieceFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  static constexpr int kColumns = 5;
  static constexpr int kRows = 5;

  BoardPieceFixture() {
    EventBroker::ResetAllForTests();
    level = engine::MakeHandle(&eng.CreateObject("Level State Manager").AddComponent<LevelStateManager>());
    level->SetRandom(&random);
    eng.Step(kFrame);
    level->board.CreateGrid(kColumns, kRows);
    for (int x = 0; x < kColumns; ++x)
      for (int y = 0; y < kRows; ++y) {
        auto cell = std::make_shared<GridData>();
        cell->baseTile = engine::MakeHandle(&eng.CreateObject("Tile").AddComponent<Tiles>());
        level->board.gridData[x][y] = cell;
      }
    log.Listen();
  }
  ~BoardPieceFixture() override { EventBroker::ResetAllForTests(); }

  GridData& At(int x, int y) { return *level->board.gridData[x][y]; }

  // A piece made as the builder makes one and given its place at once.
  template <class T>
  T& Place(engine::Vec2Int cell, BoardDirection direction = BoardDirection::Down, int order = 7) {
    engine::Object& o = eng.CreateObject("Piece");
    o.AddComponent<engine::SpriteRenderer>();
    T& piece = o.AddComponent<T>();
    EventBroker::CallOnSetDefaultValuesOnLoad(o.GetInstanceID(), direction, cell, order);
    return piece;
  }

  // An animator on `o` whose controller has the lock's trigger and counter.
  static engine::Animator& LockAnimator(engine::Object& o) {
    auto& animator = o.AddComponent<engine::Animator>();
    auto parsed = engine::AnimatorController::Parse(
        R"({"parameters": [{"name": "Enter", "type": "trigger"}, {"name": "Exit", "type": "trigger"},
                           {"name": "lockNum", "type": "int"}],
            "states": [{"name": "Idle"}]})",
        "TestLock");
    animator.SetController(parsed.controller);
    return animator;
  }

  // A car standing on `cell`, facing `direction`, with a hidden lock and sleep mark when asked.
  CarController& Car(engine::Vec2Int cell, BoardDirection direction, bool withLock, bool withSleepMark) {
    engine::Object& o = eng.CreateObject("Car");
    o.AddComponent<engine::SpriteRenderer>();
    CarController& car = o.AddComponent<CarController>();
    car.currentDirection = direction;
    car.currentPositionInArray = cell;
    At(cell.x, cell.y).car = engine::MakeHandle(&car);
    if (withLock) {
      engine::Object& lock = eng.CreateObject("Lock", &o);
      car.carLock = lock.handle();
      car.carLockAnimator = engine::MakeHandle(&LockAnimator(lock));
      lock.SetActive(false);
    }
    if (withSleepMark) {
      engine::Object& mark = eng.CreateObject("Sleep", &o);
      car.sleeping = mark.handle();
      mark.SetActive(false);
    }
    car.OnSpecialMove.Connect([this] { ++specialMoves; });
    return car;
  }

  engine::Engine eng;
  engine::Random random{7};
  engine::Handle<LevelStateManager> level;
  PieceBusLog log;
  int specialMoves = 0;
};
