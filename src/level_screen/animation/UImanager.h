#pragma once
// A trail that flies from the moves counter to the score bar along a bezier path and goes away
// half a second after it lands. Each flight keeps its own trail; the one spawned last is also
// kept in `TrailCarToScoreNumber`.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class UImanager : public engine::Component {
 public:
  engine::ObjectHandle SpawnTrailCarToScoreNumber;  // the trail's template object, and its start
  engine::ObjectHandle TrailCarToScoreNumber;       // the trail spawned last
  engine::ObjectHandle ProgressBarTrailCarToScoreNumber;
  engine::ObjectHandle TrailCarToScoreNumberNode1;
  engine::ObjectHandle TrailCarToScoreNumberNode2;
  engine::ObjectHandle TextMoves_Text;
  float TrailCarToScoreNumberMoveSpeed = 0.5f;

  void testtest();
  void CarToScoreTrailIn(float x, float y);
  void CarToScoreTrailOut(float x, float y);
  // Destroys the trail spawned last.
  void DestroySelf();

 private:
  void Fly(engine::Object& trail, float x, float y);
};
