// The accident scene, its crashed cars, the siren of a vehicle and the objective's destruction.

#include "puzzle/BoardPieceFixture.h"
#include "puzzle/core/CellTemplates.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/objectives/AccidentScript.h"
#include "puzzle/objectives/CrashedCarScript.h"
#include "puzzle/objectives/ObjectiveDestruction.h"
#include "puzzle/objectives/Siren.h"

#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/LayerMask.h"

namespace {

using engine::Vec2Int;
using engine::Vec3;

// Adds an accident scene with animator and reaction points to the board fixture; the other pieces
// are built inside their tests.
class ObjectivePieces : public BoardPieceFixture {
 protected:
  // The scene stands on (3, -1) with its reaction points one unit to either side. Random source,
  // level and points are set before the step, because the accident's first frame already runs on
  // them.
  AccidentScript& MakeAccident(int level) {
    engine::Object& o = eng.CreateObject("Accident");
    o.transform().SetPosition({3, -1, 0});
    auto& animator = o.AddComponent<engine::Animator>();
    // Attack can be entered from any state and falls back to Idle after its 0.5 s. That is shorter
    // than the shortest pause between attacks, so each trigger gives a new entry to count.
    animator.SetController(engine::AnimatorController::Parse(
                               R"({"parameters": [{"name": "Attack", "type": "trigger"}],
                                   "states": [{"name": "Idle"}, {"name": "Attack", "length": 0.5}],
                                   "transitions": [{"from": "AnyState", "to": "Attack",
                                                    "conditions": [{"parameter": "Attack", "mode": "if"}]},
                                                   {"from": "Attack", "to": "Idle", "exitTime": 1.0}]})",
                               "TestAccident")
                               .controller);
    AccidentScript& accident = o.AddComponent<AccidentScript>();
    accident.SetRandom(&random);
    accident.accidentLevel = level;
    engine::Object& right = eng.CreateObject("Right", &o);
    right.transform().SetLocalPosition({1, 0, 0});
    engine::Object& left = eng.CreateObject("Left", &o);
    left.transform().SetLocalPosition({-1, 0, 0});
    accident.rightReactionPoint = right.handle();
    accident.leftReactionPoint = left.handle();
    eng.Step(kFrame);  // its first frame
    return accident;
  }
};

TEST_F(ObjectivePieces, AnAccidentOfLevelThreeNeedsThreeAddressedHits) {
  AccidentScript& accident = MakeAccident(3);
  const engine::ObjectHandle object = accident.gameObject().handle();
  const int id = object->GetInstanceID();
  // An id that isn't the accident's. Had it counted, the two real hits after it would bring the
  // level from 3 to 0 instead of 1.
  EventBroker::CallOnChangeAccidentLevel(id + 1);
  EventBroker::CallOnChangeAccidentLevel(id);
  EventBroker::CallOnChangeAccidentLevel(id);
  EXPECT_EQ(accident.accidentLevel, 1);
  EXPECT_TRUE(log.lines.empty());

  EventBroker::CallOnChangeAccidentLevel(id);
  // The third hit brings the level to 0 and raises everything at once; the hits before it left the
  // log empty.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"objective 7 scale 1", "score 700", "reaction 3 2", "reaction 3 2"}));
  ASSERT_EQ(log.reactionPlaces.size(), 2u);
  // World positions: the scene's x of 3 plus and minus the local offset of 1 gives 4 and 2, right
  // before left.
  EXPECT_EQ(log.reactionPlaces[0]->transform().position(), Vec3(4, -1, 0));
  EXPECT_EQ(log.reactionPlaces[1]->transform().position(), Vec3(2, -1, 0));
  EventBroker::CallOnChangeAccidentLevel(id);  // the scene is on its way out: no second credit
  EXPECT_EQ(log.lines.size(), 4u);

  eng.Step(kFrame);
  EXPECT_FALSE(object.IsValid());
  // The places of the reactions must outlive the scene they were children of, since the reactions
  // still refer to them. They go by themselves within the next two seconds.
  EXPECT_TRUE(log.reactionPlaces[0].IsValid());
  eng.StepSeconds(2.0);
  EXPECT_FALSE(log.reactionPlaces[0].IsValid());
  EXPECT_FALSE(log.reactionPlaces[1].IsValid());
}

TEST_F(ObjectivePieces, AnAccidentAttacksAtWholeSecondIntervalsOfFourToNine) {
  AccidentScript& accident = MakeAccident(1);
  engine::Animator& animator = *accident.accidentAnimator;
  std::vector<double> attacks;
  // Records the time of each entry into Attack; returns to Idle pass through the same signal and
  // are left out.
  animator.stateEntered().Connect([&](const std::string& state) {
    if (state == "Attack") attacks.push_back(eng.time().time);
  });
  const double start = eng.time().time;
  eng.StepSeconds(60.0);
  // Even if each pause were the longest, 9 s, six attacks would fit: 6 * 9 = 54 s of the 60.
  ASSERT_GE(attacks.size(), 6u);
  double last = start;
  for (double at : attacks) {
    const double gap = at - last;
    EXPECT_GE(gap, 4.0 - 0.05);
    EXPECT_LE(gap, 9.0 + 0.05);
    // The pauses are whole seconds; the tolerance of 0.05 allows for an attack showing only at a
    // frame's end.
    EXPECT_NEAR(gap, std::round(gap), 0.05);
    last = at;
  }
}

TEST_F(ObjectivePieces, ACrashedCarFacesItsWayAndHoldsOnToTheAccidentUnderIt) {
  // Uses the layer if its name is already registered. Otherwise it registers the name as layer 20,
  // and the comma expression then yields that 20.
  const int layer = engine::LayerMask::NameToLayer(CellTemplates::kAccidentLayer) >= 0
                        ? engine::LayerMask::NameToLayer(CellTemplates::kAccidentLayer)
                        : (engine::LayerMask::SetLayerName(20, CellTemplates::kAccidentLayer), 20);
  engine::Object& scene = eng.CreateObject("Accident");
  scene.SetLayer(layer);
  scene.transform().SetPosition({0, 0, 0});
  // The box reaches from x = -1 to 1 and from y = -0.5 to 0.5. Cars at x = 0.5 and -0.5 therefore
  // lie on the scene, the one at (5, 5) does not.
  scene.AddComponent<engine::BoxCollider2D>().SetSize({2, 1});

  struct Case {
    BoardDirection direction;
    bool mirroredBefore, mirrored;
    Vec3 at;
    bool held;
  };
  // Right mirrors the right-to-left picture and Left shows it plain, each starting from the
  // opposite flip. Down leaves the flip as it was.
  const Case cases[] = {{BoardDirection::Right, false, true, {0.5f, 0, 0}, true},
                        {BoardDirection::Left, true, false, {-0.5f, 0, 0}, true},
                        {BoardDirection::Down, true, true, {5, 5, 0}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.direction));
    engine::Object& o = eng.CreateObject("Crashed car");
    o.transform().SetPosition(c.at);
    auto& picture = o.AddComponent<engine::SpriteRenderer>();
    picture.SetFlipX(c.mirroredBefore);
    auto& car = o.AddComponent<CrashedCarScript>();
    // A mask with the layer's bit set, not the layer's number.
    car.accidentLayer = 1 << layer;
    car.rightToLeftSprite = engine::Sprite::Make("Crashed_RightToLeft", {128, 128});
    EventBroker::CallOnSetDefaultValuesOnLoad(o.GetInstanceID(), c.direction, Vec2Int(4, 4), 9);
    EXPECT_EQ(picture.flipX(), c.mirrored);
    EXPECT_EQ(picture.sprite()->name, "Crashed_RightToLeft");
    EXPECT_EQ(picture.sortingOrder(), 9);
    EXPECT_TRUE(At(4, 4).car.empty() && At(4, 4).obstacle.empty());  // never on the board
    // The car looks for the accident about two seconds after it is set up: at 1.9 s it has no
    // parent yet, at 2.1 s it hangs on the scene if one lies under it.
    eng.StepSeconds(1.9);
    EXPECT_EQ(o.transform().parent(), nullptr);
    eng.StepSeconds(0.2);
    EXPECT_EQ(o.transform().parent() == &scene.transform(), c.held);
    EXPECT_EQ(o.transform().position(), c.at);
  }
}

TEST_F(ObjectivePieces, ASirenComesOnWithTheIntrosEndAndFollowsItsVehicle) {
  // Returns the siren and hands the lights out through the reference. The siren's car is not
  // assigned here: the siren finds it on the vehicle above, so the CarController has to be there
  // before the siren is added.
  auto makeVehicle = [this](engine::Object*& lights) -> Siren& {
    engine::Object& vehicle = eng.CreateObject("Vehicle");
    vehicle.AddComponent<engine::SpriteRenderer>();
    vehicle.AddComponent<CarController>();
    engine::Object& sirenObject = eng.CreateObject("Siren", &vehicle);
    lights = &eng.CreateObject("Lights", &sirenObject);
    lights->SetActive(false);
    Siren& siren = sirenObject.AddComponent<Siren>();
    siren.sirenParts = {lights->handle()};
    siren.downPossition = {0, 0.3f, 0};
    siren.leftPossition = {0.2f, 0, 0};
    siren.upPossition = {0, -0.3f, 0};
    siren.rightPossition = {-0.2f, 0, 0};
    return siren;
  };
  engine::Object* lights = nullptr;
  Siren& siren = makeVehicle(lights);
  CarController& car = *siren.carController;
  struct Case {
    BoardDirection direction;
    Vec3 at;
  };
  // The four straight directions each have their own offset. The bend follows Down and expects
  // Down's place.
  for (const Case& c : {Case{BoardDirection::Left, {0.2f, 0, 0}}, Case{BoardDirection::Top, {0, -0.3f, 0}},
                        Case{BoardDirection::Right, {-0.2f, 0, 0}}, Case{BoardDirection::Down, {0, 0.3f, 0}},
                        Case{BoardDirection::topToLeft, {0, 0.3f, 0}}}) {
    car.currentDirection = c.direction;
    // Setting the field alone is not the signal; this call makes the car take up the direction,
    // and the siren moves with it.
    car.SetCarDirection();
    EXPECT_EQ(siren.transform().localPosition(), c.at);
  }
  EXPECT_FALSE(lights->activeSelf());
  EventBroker::CallOnAllAnimationsEnd();
  EXPECT_TRUE(lights->activeSelf());

  // A vehicle made after the intro keeps its lights off.
  engine::Object* laterLights = nullptr;
  // Built after the raise, which is not repeated for newcomers; the step gives the siren its first
  // frame before the lights are checked.
  makeVehicle(laterLights);
  eng.Step(kFrame);
  EXPECT_FALSE(laterLights->activeSelf());
}

TEST_F(ObjectivePieces, AnObjectiveIsDestroyedAfterTheGivenTimeAndCountsIceOnly) {
  // Ice is the second objective only, so the destruction must raise the second count and leave the
  // ambulance's count at 0.
  level->currentLevelObjective = Ulvren::LevelData::Objective::Ambulance;
  level->currentLevelSecondObjective = Ulvren::LevelData::Objective::Ice;
  engine::Object& o = eng.CreateObject("Snowman");
  auto& destruction = o.AddComponent<ObjectiveDestruction>();
  destruction.objectiveScore = 80;
  const engine::ObjectHandle object = o.handle();
  // The object lives on for the given second: still there at 0.9 s, gone at 1.1 s. Score and count
  // are read after that.
  destruction.DestroyObjective(1.0f);
  eng.StepSeconds(0.9);
  EXPECT_TRUE(object.IsValid());
  eng.StepSeconds(0.2);
  EXPECT_FALSE(object.IsValid());
  EXPECT_EQ(level->numberOfCompletedObjectives, 0);
  EXPECT_EQ(level->numberOfCompletedSecondObjectives, 1);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"score 80", "objective group", "sound POINTS-SPECIAL"}));
}

TEST_F(ObjectivePieces, TheTemplatesCarryTheirPieces) {
  // The templates must be registered before the level can instantiate them by name.
  PuzzleTemplates::Register(eng.assets());
  using namespace PuzzleTemplates;
  engine::ObjectHandle accident = level->Instantiation(kAccident, {}, {});
  ASSERT_TRUE(accident.IsValid());
  EXPECT_NE(accident->GetComponent<AccidentScript>(), nullptr);
  // The scene's layer and the crashed car's mask below must come from the same layer name, or the
  // car would not find the accident under it.
  EXPECT_EQ(accident->layer(), engine::LayerMask::NameToLayer(CellTemplates::kAccidentLayer));
  engine::ObjectHandle crashed = level->Instantiation(kWhiteCrashedCar, {}, {});
  ASSERT_TRUE(crashed.IsValid());
  EXPECT_EQ(crashed->GetComponent<CrashedCarScript>()->accidentLayer,
            1 << engine::LayerMask::NameToLayer(CellTemplates::kAccidentLayer));
}

}  // namespace
