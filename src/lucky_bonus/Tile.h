#pragma once
// One tile of the Lucky Bonus board. Every tile shows the same unrevealed face until it is
// tapped; the tap decides its colour by the panel's roll, uncovers the tiles below it and sends
// it to the deck. A covered tile is tinted grey and can still be tapped; a face-down tile cannot.
// A tile takes one tap only, and only while the panel's gate is open.
//
// The tiles below are kept as handles: a tile below that has already cleared from the deck is
// gone, and its link is skipped.

#include "lucky_bonus/LevelDetails.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/Image.h"

#include <string>
#include <vector>

class ChangeScale;
class Panel_LuckyBonus;

class Tile : public engine::Component {
 public:
  engine::Handle<engine::Image> _renderer;
  engine::Color _grayColor{0.55f, 0.55f, 0.6f, 1};
  engine::ObjectHandle _destroyEffect;
  engine::Handle<ChangeScale> _changeScale;

  std::vector<engine::Handle<Tile>>& BelowTiles() { return _belowTiles; }
  int AboveTilesCount() const { return _aboveTilesCount; }
  // At 0 the tint returns to the tile's own colour.
  void SetAboveTilesCount(int count);
  int PosIndex() const { return _posIndex; }
  void SetPosIndex(int index) { _posIndex = index; }
  bool MustBeHidden() const { return _mustBeHidden; }
  void SetMustBeHidden(bool hidden) { _mustBeHidden = hidden; }
  TileType Type() const { return _tileType; }
  // Sets the colour and shows its face.
  void SetType(TileType type);
  bool tapped() const { return _tapped; }
  const std::string& normalSprite() const { return _normalSprite; }

  // A tap on the tile: taken when it is not face-down, not tapped before and the gate is open.
  void OnPointerClick();
  void Tile_OnClick();
  void SetTileTypeWithChance();
  // The face of the tile's colour (the face-down face while hidden).
  void SetSprite();
  void SetSprite(const std::string& tileSprite);
  void ChangeColorToGray();
  void setColorCallback(engine::Color color);

  // Slides from where it is to `target` (its local place on the board) in 1/3 s, then greys when covered.
  engine::Routine InitialPlacing(engine::Vec3 target);
  // Slides to a deck place in 0.2 s and becomes its child.
  engine::Routine PlaceInDeck(engine::ObjectHandle place);
  void ChangePlaceInDeck(engine::ObjectHandle place);
  // A straight slide to `place` (read again every frame), then the place's child.
  engine::Routine MoveToTargetPos(engine::ObjectHandle place, float speed);
  // A straight slide of the local position to `target`.
  engine::Routine MoveToTargetPos(engine::Vec3 target, float speed);
  // Clears the tile: sound, pulse, effect, gone 3 s later; the panel counts it.
  void Tile_OnDestroy();
  void CachePanel(Panel_LuckyBonus* panel);

  static constexpr float boardSpeed = 3, deckSpeed = 5;
  static constexpr float destroyAfter = 3;

  std::string Describe() const override;

 protected:
  void Awake() override;

 private:
  engine::Routine OnDestroyTile();
  Panel_LuckyBonus* panel() const;

  std::vector<engine::Handle<Tile>> _belowTiles;
  int _aboveTilesCount = 0;
  int _posIndex = -1;
  bool _mustBeHidden = false;
  bool _tapped = false;
  engine::Color _normalColor{1, 1, 1, 1};
  std::string _normalSprite;
  TileType _tileType = TileType::Empty;
  engine::Handle<Panel_LuckyBonus> panel_LuckyBonus;
};
