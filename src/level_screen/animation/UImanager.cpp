/*
 * Makes a trail object, flies it along a bezier curve and destroys it on a timer.
 * CarToScoreTrailIn creates the trail, remembers it as the latest and sends it to the score bar,
 * while CarToScoreTrailOut sends the latest one to a given point. Both go through Fly, which picks
 * the curve's points and schedules the removal.
 */
#include "level_screen/animation/UImanager.h"

#include "engine/core/Engine.h"
#include "engine/time/Tweens.h"

void UImanager::testtest() {
  if (engine::Object* spawn = SpawnTrailCarToScoreNumber.Get()) {
    const engine::Vec3 p = spawn->transform().position();
    CarToScoreTrailIn(p.x, p.y);
  }
}

void UImanager::CarToScoreTrailIn(float x, float y) {
  engine::Object* spawn = SpawnTrailCarToScoreNumber.Get();
  if (spawn == nullptr) return;
  engine::Object& trail = engine().CreateObject(spawn->name() + " (trail)", engine().FindWithTag("Canvas"));
  trail.transform().SetPosition({x, y, 0});
  TrailCarToScoreNumber = trail.handle();
  if (engine::Object* end = ProgressBarTrailCarToScoreNumber.Get()) {
    const engine::Vec3 p = end->transform().position();
    Fly(trail, p.x, p.y);
  }
}

void UImanager::CarToScoreTrailOut(float x, float y) {
  if (engine::Object* trail = TrailCarToScoreNumber.Get()) Fly(*trail, x, y);
}

// The flight of one trail, which it keeps to the end: a later spawn never takes its place.
void UImanager::Fly(engine::Object& trail, float x, float y) {
  engine::Object* moves = TextMoves_Text.Get();
  engine::Object* node1 = TrailCarToScoreNumberNode1.Get();
  engine::Object* node2 = TrailCarToScoreNumberNode2.Get();
  // The moves counter's place wins over the position the caller gave the trail, which counts only
  // when no counter is set.
  const engine::Vec3 start = moves != nullptr ? engine::Vec3{moves->transform().position().x, moves->transform().position().y, 0}
                                              : trail.transform().position();
  const engine::Vec3 c1 = node1 != nullptr ? node1->transform().position() : start;
  const engine::Vec3 c2 = node2 != nullptr ? node2->transform().position() : engine::Vec3{x, y, 0};
  trail.transform().SetPosition(start);
  engine::Tweens::MoveBezier(trail, c1, c2, {x, y, 0}, TrailCarToScoreNumberMoveSpeed);
  engine::ObjectHandle own = trail.handle();
  // The instance id gives each trail a timer name of its own; a flight of 0.5 seconds is removed 1
  // second after launch.
  Invoke("trail-" + std::to_string(trail.GetInstanceID()), TrailCarToScoreNumberMoveSpeed + 0.5f, [this, own] {
    if (engine::Object* done = own.Get()) engine().Destroy(done);
  });
}

void UImanager::DestroySelf() {
  if (engine::Object* trail = TrailCarToScoreNumber.Get()) engine().Destroy(trail);
}
