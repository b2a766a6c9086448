// A turn played by the real match pass and sweep: a run breaks a cone's first stage, the cars
// slide into a second run that breaks the last one, and the car above the cone drops into the
// freed cell.

#include "puzzle/obstacles/ObstacleFixture.h"

namespace {

using Kind = GridGameObjects::KindOfGameObject;
using Ulvren::CarColor;

TEST_F(ObstacleFixture, RunsBreakAConeInStagesAndTheCarAboveDropsIntoItsCell) {
  // Column 1, top to bottom: red ×2, blue ×3, red, on a garden bed. Column 0: a green car over a
  // two-stage cone of any colour, an empty cell and a garden bed.
  std::vector<GridGameObjects> pieces = {Piece(Kind::Cone2, 0, 4), Piece(Kind::GreenCar, 0, 3),
                                         Piece(Kind::Garden, 0, 6), Piece(Kind::Garden, 1, 6)};
  for (int row : {0, 1, 5}) pieces.push_back(Piece(Kind::RedCar, 1, row));
  for (int row : {2, 3, 4}) pieces.push_back(Piece(Kind::BlueCar, 1, row));
  Build(2, 7, pieces);
  ASSERT_TRUE(eng.RunUntil([&] { return level().currentState == &level().waitForInputState; }, 60 * 20));
  auto cone = ObstacleAt({0, 4});
  auto green = CarAt({0, 3});
  ASSERT_TRUE(cone.IsValid());
  ASSERT_TRUE(green.IsValid());
  const size_t callsBefore = screen->calls.size();

  GridFunctions::MarkAsMatching(level().board, {1, 4});
  level().GoToState(&level().processState, nullptr);
  bool secondPass = false;
  ASSERT_TRUE(eng.RunUntil(
      [&] {
        if (level().currentState == &level().processState && cone.IsValid() && cone->sprites.size() == 1)
          secondPass = true;
        return level().currentState == &level().waitForInputState && level().activeVFX.empty();
      },
      60 * 20));
  EXPECT_TRUE(secondPass);

  EXPECT_FALSE(cone.IsValid());
  const std::vector<std::string> scores(screen->calls.begin() + static_cast<long>(callsBefore), screen->calls.end());
  auto count = [&](const std::string& call) { return std::count(scores.begin(), scores.end(), call); };
  EXPECT_EQ(count("ShowScoreNumberAtLocation 25"), 2) << "a stage and the cone's end";
  EXPECT_EQ(count("ShowScoreNumberAtLocation 150"), 1) << "the blue run";
  EXPECT_EQ(count("ShowScoreNumberAtLocation 300"), 1) << "the red run the slide made";
  ASSERT_TRUE(green.IsValid());
  EXPECT_EQ(green->currentPositionInArray, engine::Vec2Int(0, 5));
  EXPECT_EQ(CarAt({0, 5}), green);
  EXPECT_FALSE(CarAt({0, 3}).IsValid());
  for (int row = 0; row < 6; ++row) EXPECT_FALSE(CarAt({1, row}).IsValid()) << row;
}

}  // namespace
