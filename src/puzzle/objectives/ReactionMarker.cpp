/*
 * Builds an object, places it and hands its removal to a delayed call on the marker component, so
 * callers need not destroy it.
 */
#include "puzzle/objectives/ReactionMarker.h"

#include "engine/core/Engine.h"

engine::Object& ReactionMarker::Make(engine::Engine& engine, engine::Vec3 position, float seconds) {
  engine::Object& marker = engine.CreateObject("Reaction Marker");
  marker.transform().SetPosition(position);
  marker.AddComponent<ReactionMarker>().DestroyAfter(seconds);
  return marker;
}

void ReactionMarker::DestroyAfter(float seconds) {
  Invoke("DestroyAfter", seconds, [this] { engine().Destroy(&gameObject()); });
}
