// Grass and snow: they lie in their cell's flat-object slot and empty it when they go; snow melts
// once when named, holding the turn loop until its clip ends, and its going counts the Ice
// objective.

#include "puzzle/BoardPieceFixture.h"
#include "puzzle/cells/GrassScript.h"
#include "puzzle/cells/Snow.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/objectives/ObjectiveDestruction.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace {

using engine::Vec2Int;
using Objective = Ulvren::LevelData::Objective;

class FlatObjects : public BoardPieceFixture {
 protected:
  // MakeSnow instantiates by template key, so the templates must be registered before a test body
  // runs.
  FlatObjects() { PuzzleTemplates::Register(eng.assets()); }

  // Snow as the level builder makes it: from its template, then its defaults.
  Snow& MakeSnow(Vec2Int cell) {
    engine::ObjectHandle made = level->Instantiation(PuzzleTemplates::kSnow, GridFunctions::CellToWorld(cell, {1, 1}), {});
    // The notice is addressed by instance id and gives the snow its cell; the slot is filled
    // during this call, before any frame.
    EventBroker::CallOnSetDefaultValuesOnLoad(made->GetInstanceID(), BoardDirection::Down, cell, 3);
    return *made->GetComponent<Snow>();
  }
  long Effects(const std::string& name) {
    // The same name stands in the list once per melting snow, so entries are counted rather than
    // looked up.
    return std::count(level->activeVFX.begin(), level->activeVFX.end(), name);
  }
};

TEST_F(FlatObjects, SnowMeltsOnceAndItsGoingCountsTheIceObjective) {
  struct Case {
    Objective first, second;
    int firstDone, secondDone;
  };
  // When both objectives are Ice, only the first count moves: one snow gives 1 and 0, not 1 and 1.
  const Case cases[] = {{Objective::Ice, Objective::None, 1, 0},
                        {Objective::Ambulance, Objective::Ice, 0, 1},
                        {Objective::Ice, Objective::Ice, 1, 0},
                        {Objective::Grass, Objective::Helicopter, 0, 0}};
  int x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(x);
    level->currentLevelObjective = c.first;
    level->currentLevelSecondObjective = c.second;
    // All four cases share one level, so the counts start again from zero while each case takes a
    // fresh column.
    level->numberOfCompletedObjectives = level->numberOfCompletedSecondObjectives = 0;
    Snow& snow = MakeSnow({x, 2});
    // The snow is destroyed further down, so its handle and id are taken now; the reference must
    // not be used after that.
    const engine::ObjectHandle object = snow.gameObject().handle();
    const int id = object->GetInstanceID();
    EXPECT_EQ(At(x, 2).flatObject.Get(), &snow);
    log.lines.clear();
    eng.Step(kFrame);
    EXPECT_EQ(log.lines, std::vector<std::string>{"sound Snow-Create"});

    log.lines.clear();
    // An id that belongs to another object must leave this snow untouched.
    EventBroker::CallOnDestroySnow(id + 1000);
    EXPECT_TRUE(log.lines.empty());
    EventBroker::CallOnDestroySnow(id);
    EventBroker::CallOnDestroySnow(id);  // a second raise for the same snow does nothing
    EXPECT_EQ(log.lines, (std::vector<std::string>{"sound POINTS-SPECIAL", "objective group", "score 50"}));
    EXPECT_EQ(level->activeVFX, std::vector<std::string>{"SnowDestruction"});
    // Naming the snow scores at once, but the objective is counted only when the snow goes.
    EXPECT_EQ(level->numberOfCompletedObjectives, 0);

    // Long enough for the clip to end and the object to be destroyed.
    eng.StepSeconds(0.6f);
    EXPECT_FALSE(object.IsValid());
    EXPECT_TRUE(level->activeVFX.empty());
    EXPECT_FALSE(At(x, 2).flatObject.IsValid());
    // The slot itself has to be cleared, which is more than holding a handle to something gone.
    EXPECT_TRUE(At(x, 2).flatObject.empty());
    EXPECT_EQ(level->numberOfCompletedObjectives, c.firstDone);
    EXPECT_EQ(level->numberOfCompletedSecondObjectives, c.secondDone);
    // The log was not cleared after the naming, so its three lines come first and the three from
    // the going follow, making two scores of 50.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"sound POINTS-SPECIAL", "objective group", "score 50", "score 50",
                                                   "objective group", "sound POINTS-SPECIAL"}));
    // The snow is gone by now; a late raise for its id only has to pass quietly.
    EventBroker::CallOnDestroySnow(id);
    ++x;
  }
}

// Both snows add the same effect name, so the count must drop 2, 1, 0. An entry left behind would
// keep the turn loop held, and one removed twice would end the other snow's effect too soon.
TEST_F(FlatObjects, EachMeltingSnowEndsItsOwnEffectOnceEvenWhenItGoesEarly) {
  Snow& first = MakeSnow({0, 0});
  Snow& second = MakeSnow({1, 0});
  const engine::ObjectHandle secondObject = second.gameObject().handle();
  eng.Step(kFrame);
  EventBroker::CallOnDestroySnow(first.gameObject().GetInstanceID());
  EventBroker::CallOnDestroySnow(secondObject->GetInstanceID());
  EXPECT_EQ(Effects("SnowDestruction"), 2);

  eng.Destroy(&first.gameObject());  // gone before its clip ended
  eng.Step(kFrame);
  EXPECT_EQ(Effects("SnowDestruction"), 1);
  eng.StepSeconds(0.6f);
  EXPECT_EQ(Effects("SnowDestruction"), 0);
  EXPECT_FALSE(secondObject.IsValid());
}

TEST_F(FlatObjects, SnowThatCannotPlayItsEndLogsAndGoesAtOnce) {
  // Built by hand instead of from the template, this snow cannot play its clip, yet it still has
  // to free its cell and count.
  engine::Object& o = eng.CreateObject("Snow");
  o.AddComponent<engine::SpriteRenderer>();
  o.AddComponent<ObjectiveDestruction>();
  Snow& snow = o.AddComponent<Snow>();
  EventBroker::CallOnSetDefaultValuesOnLoad(o.GetInstanceID(), BoardDirection::Down, Vec2Int(2, 2), 0);
  EXPECT_EQ(At(2, 2).flatObject.Get(), &snow);
  level->currentLevelObjective = Objective::Ice;
  // Capturing starts after the set-up, so the message can only come from the raise below.
  engine::ScopedLogCapture capture;
  EventBroker::CallOnDestroySnow(o.GetInstanceID());
  EXPECT_TRUE(capture->Contains(engine::LogLevel::Info, "snow"));
  EXPECT_TRUE(level->activeVFX.empty());
  // One frame is enough here, where a snow with its clip is given 0.6 seconds.
  eng.Step(kFrame);
  EXPECT_FALSE(At(2, 2).flatObject.IsValid());
  EXPECT_EQ(level->numberOfCompletedObjectives, 1);
}

TEST_F(FlatObjects, GrassAndSnowEmptyTheirSlotWhenTheyGoButNotAnotherPiecesSlot) {
  for (bool snow : {false, true}) {
    SCOPED_TRACE(snow);
    const Vec2Int cell(snow ? 3 : 4, 4);
    // The cast gives both branches of the conditional a common type, since Snow and GrassScript
    // pointers do not convert to each other.
    BaseFlatObject* piece = snow ? static_cast<BaseFlatObject*>(&MakeSnow(cell)) : &Place<GrassScript>(cell);
    EXPECT_EQ(At(cell.x, cell.y).flatObject.Get(), piece);
    EXPECT_EQ(piece->positionInArray, cell);
    eng.Destroy(&piece->gameObject());
    eng.Step(kFrame);
    EXPECT_TRUE(At(cell.x, cell.y).flatObject.empty());
  }

  // Grass whose cell now names other grass leaves that grass in place.
  GrassScript& old = Place<GrassScript>({0, 4});
  // The second grass takes over the slot while the first still exists. A piece may therefore clear
  // the slot only if it still names that piece; otherwise the old grass would wipe out the newer
  // one's entry.
  GrassScript& newer = Place<GrassScript>({0, 4});
  eng.Destroy(&old.gameObject());
  eng.Step(kFrame);
  EXPECT_EQ(At(0, 4).flatObject.Get(), &newer);
}

}  // namespace
