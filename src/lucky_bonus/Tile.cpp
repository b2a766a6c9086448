/*
 * Runs one tile from its slide onto the board to its clearing from the deck. A tap first releases
 * the tiles below, then lets the panel roll the colour, and only then hands the tile to the deck,
 * which sorts by that colour. The panel is reached through a handle set by CachePanel, so that
 * call must come before faces are set or taps are taken. Movement runs in routines that step once
 * a frame and end on the exact target.
 */
#include "lucky_bonus/Tile.h"

#include "lucky_bonus/ChangeScale.h"
#include "lucky_bonus/Panel_LuckyBonus.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"

#include <algorithm>

// Keeps an image that was already set. The colour read here is the one restored when the tile is
// uncovered, so the image must still be untinted at this point.
void Tile::Awake() {
  if (!_renderer) _renderer = engine::MakeHandle(GetComponent<engine::Image>());
  if (engine::Image* image = _renderer.Get()) _normalColor = image->color();
}

Panel_LuckyBonus* Tile::panel() const { return panel_LuckyBonus.Get(); }

void Tile::CachePanel(Panel_LuckyBonus* panel) { panel_LuckyBonus = engine::MakeHandle(panel); }

// Only a count of exactly 0 changes the tint: going from 2 to 1 leaves a grey tile grey.
void Tile::SetAboveTilesCount(int count) {
  _aboveTilesCount = count;
  if (count == 0) setColorCallback(_normalColor);
}

void Tile::SetType(TileType type) {
  _tileType = type;
  SetSprite();
}

void Tile::OnPointerClick() {
  // These checks exist only here; Tile_OnClick called directly skips them.
  if (_mustBeHidden || _tapped || !Panel_LuckyBonus::CanInteract) return;
  Tile_OnClick();
}

void Tile::Tile_OnClick() {
  Panel_LuckyBonus* owner = panel();
  if (owner == nullptr) return;
  _tapped = true;
  EventBroker::CallPlaySound("TAP");
  for (const engine::Handle<Tile>& link : _belowTiles) {
    Tile* below = link.Get();
    if (below == nullptr) continue;  // already cleared from the deck
    below->SetAboveTilesCount(below->AboveTilesCount() - 1);
    // One tap above is enough to turn a face-down tile up, even if other tiles still cover it. The
    // flag must drop before SetSprite, which would otherwise show the face-down face again.
    if (below->MustBeHidden()) {
      below->SetMustBeHidden(false);
      below->SetSprite(_normalSprite);
    }
  }
  SetTileTypeWithChance();
  owner->AddTileToDeck(*this);
}

void Tile::SetTileTypeWithChance() {
  if (Panel_LuckyBonus* owner = panel()) owner->SetTileType(*this);
}

void Tile::SetSprite() {
  if (Panel_LuckyBonus* owner = panel()) SetSprite(owner->TileSprite(_tileType));
}

void Tile::SetSprite(const std::string& tileSprite) {
  // The face is remembered even while hidden, so that the reveal can show it later.
  _normalSprite = tileSprite;
  engine::Image* image = _renderer.Get();
  if (image == nullptr) return;
  const Panel_LuckyBonus* owner = panel();
  image->SetSprite(_mustBeHidden && owner != nullptr ? owner->TileSprite(TileType::Empty) : _normalSprite);
}

void Tile::ChangeColorToGray() { setColorCallback(_grayColor); }

void Tile::setColorCallback(engine::Color color) {
  if (engine::Image* image = _renderer.Get()) image->SetColor(color);
}

engine::Routine Tile::InitialPlacing(engine::Vec3 target) {
  co_await MoveToTargetPos(target, boardSpeed);
  // Tested after the slide, so a tile uncovered on its way is not greyed.
  if (_aboveTilesCount != 0) ChangeColorToGray();
}

engine::Routine Tile::PlaceInDeck(engine::ObjectHandle place) { co_await MoveToTargetPos(place, deckSpeed); }

void Tile::ChangePlaceInDeck(engine::ObjectHandle place) {
  StartRoutine([this, place] { return MoveToTargetPos(place, deckSpeed); });
}

engine::Routine Tile::MoveToTargetPos(engine::ObjectHandle place, float speed) {
  const engine::Vec3 start = transform().position();
  float t = 0;
  while (true) {
    engine::Object* target = place.Get();
    if (target == nullptr) co_return;
    // At deckSpeed 5 a frame of 0.016 s adds 0.08, so t passes 1 at the thirteenth step and the
    // next frame lands the tile. If the place disappears first, the slide just stops.
    if (t >= 1) {
      transform().SetPosition(target->transform().position());
      transform().SetParent(&target->transform(), true);
      co_return;
    }
    const float k = std::clamp(t, 0.0f, 1.0f);
    transform().SetPosition(start + (target->transform().position() - start) * k);
    t += engine().time().deltaTime * speed;
    co_await engine::NextFrame();
  }
}

engine::Routine Tile::MoveToTargetPos(engine::Vec3 target, float speed) {
  const engine::Vec3 start = transform().localPosition();
  float t = 0;
  while (t < 1) {
    transform().SetLocalPosition(start + (target - start) * std::clamp(t, 0.0f, 1.0f));
    t += engine().time().deltaTime * speed;
    co_await engine::NextFrame();
  }
  // The loop's last step is short of the target, so the end position is set outright.
  transform().SetLocalPosition(target);
}

void Tile::Tile_OnDestroy() {
  EventBroker::CallPlaySound("POP");
  StartRoutine([this] { return OnDestroyTile(); });
  // The panel is told at once, without waiting for the pulse and the delay before the object goes.
  if (Panel_LuckyBonus* owner = panel()) owner->CheckGameState(*this);
}

engine::Routine Tile::OnDestroyTile() {
  if (ChangeScale* pulse = _changeScale.Get()) co_await pulse->ChangingScale();
  if (engine::Image* image = _renderer.Get()) image->SetEnabled(false);
  if (engine::Object* effect = _destroyEffect.Get()) effect->SetActive(true);
  co_await engine::WaitForSeconds(destroyAfter);
  engine().Destroy(&gameObject());
}

std::string Tile::Describe() const {
  std::string text = _tapped ? std::string("colour ") + ToString(_tileType) : std::string("unrevealed");
  if (_mustBeHidden) text += ", face-down";
  if (_aboveTilesCount > 0) text += ", covered by " + std::to_string(_aboveTilesCount);
  if (_posIndex >= 0) text += ", deck place " + std::to_string(_posIndex);
  return text;
}
