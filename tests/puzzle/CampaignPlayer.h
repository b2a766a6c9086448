#pragma once
// Plays a shipped level headless, frame by frame, the way a player would: the level is built
// from its file with the game's configuration (maximum-score coefficient and score curve), and
// each turn is a touch on a start point followed by frames until the level waits for the next
// touch or ends, through the game's own level screen (the fixture's whole-level host).
//
//   CampaignPlayer player;
//   player.Begin(21, 0);                 // level index, seed of the random source
//   player.Turn({2, 7});                 // Waiting, Won, Lost or NotTaken
//   int stars = player.Stars();          // after a win: 1 to 3 from the score and maximum score

#include "puzzle/LevelFixture.h"

#include <cstdint>
#include <string>
#include <vector>

// One level of the campaign with the taps of a recorded win. The seed fixes the random source
// before the level is built: a boss level's variant and any shuffled queue follow from it.
struct CampaignWin {
  int index = 0;
  uint64_t seed = 0;
  std::vector<engine::Vec2Int> taps;
};

class CampaignPlayer : public LevelFixture {
 public:
  enum class TurnResult { Waiting, Won, Lost, NotTaken, Stuck };

  CampaignPlayer();
  ~CampaignPlayer() override;
  void TestBody() override {}

  // Builds the level and plays its intro up to the first wait for a touch; false when it never
  // gets there (the reason is in `failure`).
  bool Begin(int index, uint64_t seed);
  // One turn at a start point. A tutorial step that asks for a button first (its dialogue's
  // button, a special car's button the hand points at) has it pressed, as a player does.
  TurnResult Turn(engine::Vec2Int startPoint);
  // Plays the taps in order; the result of the last turn played (NotTaken/Lost stop early).
  TurnResult PlayAll(const std::vector<engine::Vec2Int>& taps);

  bool Won();
  bool Lost();
  // Steps the win's outro up to the win panel and answers the stars the level screen counted
  // (0 to 3): the score curve at score ÷ maximum score, the moves left turned into score.
  int Stars();

  int Variant() { return builder().randomDifficultyNum; }
  int MovesLeft() { return level().carLimit; }
  int Score() const { return levelScreen ? levelScreen->scoreValue : 0; }
  int MaxScore() { return level().maxScore; }
  // The start points of the board, in column-then-row order.
  std::vector<engine::Vec2Int> StartPoints();
  // The board as text, one row a line: what a designer looks at between turns.
  std::string Board();
  // A short text of what the board holds and the queue: two positions with the same text play on alike.
  std::string Signature();
  // How far the level is towards its win, for ordering a search.
  int Progress();

  std::string failure;
};

// Stars as the score bar counts them: f = curve(score ÷ maximum); 3 for f ≥ 1, 2 from 2/3, 1 from 1/3.
int StarsOfScore(const Ulvren::FloatCurve& curve, int score, int maxScore);
