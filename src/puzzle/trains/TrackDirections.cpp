/*
 * Turns the direction value of a track piece into the side a train leaves by, the side it comes in
 * from and the matching world step, and finds the track piece in a cell. A wagon chains these:
 * TryGetTrack yields the piece, Leaving and ComingFrom its two sides, and WorldAxis the steps
 * toward them. No state is kept between calls.
 */
#include "puzzle/trains/TrackDirections.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/cells/BaseFlatObject.h"
#include "puzzle/trains/MetroRailway.h"
#include "puzzle/trains/SheepRoad.h"

using D = BoardDirection;

D TrackDirections::Leaving(D piece) {
  switch (piece) {
    case D::topToRight:
    case D::bottomToRight: return D::Right;
    case D::topToLeft:
    case D::bottomToLeft: return D::Left;
    case D::rightToTop:
    case D::leftToTop: return D::Top;
    case D::rightToBottom:
    case D::leftToBottom: return D::Down;
    default: return piece;
  }
}

// Names the side itself, not the way the train travels. For topToRight that is Top, whose
// WorldAxis (0, 1) becomes the board step (0, -1), the row above.
D TrackDirections::ComingFrom(D piece) {
  switch (piece) {
    case D::Down: return D::Top;
    case D::Left: return D::Right;
    case D::Top: return D::Down;
    case D::Right: return D::Left;
    case D::topToRight:
    case D::topToLeft: return D::Top;
    case D::bottomToRight:
    case D::bottomToLeft: return D::Down;
    case D::rightToTop:
    case D::rightToBottom: return D::Right;
    case D::leftToTop:
    case D::leftToBottom: return D::Left;
    default: return piece;
  }
}

engine::Vec2Int TrackDirections::WorldAxis(D straight) {
  switch (straight) {
    case D::Down: return {0, -1};
    case D::Left: return {-1, 0};
    case D::Top: return {0, 1};
    case D::Right: return {1, 0};
    default: return {0, 0};
  }
}

bool TrackDirections::TryGetTrack(const BoardState& board, engine::Vec2Int cell, D* direction,
                                  engine::ObjectHandle* mask) {
  engine::Handle<BaseFlatObject> flat;
  if (!GridFunctions::TryGetFlatObject(board, cell, flat)) return false;
  return TryGetTrack(flat, direction, mask);
}

// Both out pointers may be null when a caller only asks whether track is there. They are written
// only on success, so a caller's default survives a miss.
bool TrackDirections::TryGetTrack(const engine::Handle<BaseFlatObject>& flatObject, D* direction,
                                  engine::ObjectHandle* mask) {
  BaseFlatObject* flat = flatObject.Get();
  if (flat == nullptr) return false;
  if (auto* road = dynamic_cast<SheepRoad*>(flat)) {
    if (direction) *direction = road->Direction;
    if (mask) *mask = road->mask;
    return true;
  }
  if (auto* railway = dynamic_cast<MetroRailway*>(flat)) {
    if (direction) *direction = railway->Direction;
    if (mask) *mask = railway->mask;
    return true;
  }
  return false;
}
