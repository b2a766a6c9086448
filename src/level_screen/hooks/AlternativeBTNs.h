#pragma once
// The button that buys five more moves for five coins when the moves have run out.

#include "engine/core/Component.h"

class AlternativeBTNs : public engine::Component {
 public:
  static constexpr int kMoves = 5;
  static constexpr int kPrice = 5;  // base coins

  // Pays, then adds the moves, resumes play and shows the moves. A refused payment adds nothing
  // and leaves the level where it is; the answer tells which happened.
  bool Get5Moves();
};
