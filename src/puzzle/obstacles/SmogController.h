#pragma once
// The level's one smog controller: it spreads the smog at turn starts. The level builder makes it
// before the first smog piece. The first one becomes the instance and listens to OnSmogCheck
// until it goes; a later one removes its whole object.
//
// Spreading check (OnSmogCheck, raised by the wait state at a turn start): when smog was destroyed
// since the last check, the count goes back to 0 and nothing spreads. Otherwise the pieces are
// tried in the order they started, each with its directions shuffled; the first neighbour that has
// no car and no obstacle, and whose column and row are not both marked movable, gets a new piece
// ("SMOG-ON", placed with direction Top and the cell's sorting order) and the check ends. A piece
// made in a check joins the list on its first frame, so it cannot spread in that check.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/rendering/SpriteRenderer.h"

#include <string>
#include <vector>

class Smog;

class SmogController : public engine::Component {
 public:
  // The live controller, or nullptr.
  static SmogController* Instance() { return instance_.Get(); }

  std::string smog;                                    // template key of a new piece
  engine::Handle<engine::SpriteRenderer> baseGridCell;  // a cell sprite; the level's reference cell unless set
  std::vector<engine::Handle<Smog>> smogsInTheGame;    // live pieces, in the order they started
  int destroyedSmogs = 0;                              // pieces destroyed since the last check

  // Handler of OnSmogCheck.
  void CheckForEmptySpace();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool IsFree(engine::Vec2Int cell) const;
  engine::Vec2 CellSize() const;

  static inline engine::Handle<SmogController> instance_;
};
