/*
 * Runs one Lucky Bonus panel from set-up to close. SetupPanel prepares faces, colours and cards,
 * then StartMiniGame places the deck and GenerateLevel lays the tiles; missions 0 and 1 start at
 * once, later ones wait for StartLevel to take the stake. A tile gets its colour from SetTileType
 * and joins that colour's group in the deck, where three of a kind clear. CheckGameState finds the
 * win, AddingTile the loss. SettleWonBoard pays a win, which _wonMission marks as owed, and
 * NextBoard or ReOpenPanel follows. UpdateTimer runs alongside and replaces the panel when the
 * window ends.
 */
#include "lucky_bonus/Panel_LuckyBonus.h"

#include "lucky_bonus/LuckyBonusManager.h"
#include "lucky_bonus/MissionRewardCard.h"
#include "lucky_bonus/Tile.h"
#include "lucky_bonus/TileLibrary.h"

#include "foundation/data/GameData.h"
#include "foundation/events/EventBroker.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "engine/time/Clock.h"
#include "engine/time/Easing.h"
#include "engine/ui/Localization.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace {

std::string Times(long long amount) { return fmt::format("X{}", amount); }

std::string TwoDigits(int value) { return fmt::format("{:02d}", value); }

}  // namespace

const char* Panel_LuckyBonus::ToString(LiveOpsState state) {
  switch (state) {
    case LiveOpsState::None: return "None";
    case LiveOpsState::Open: return "Open";
    case LiveOpsState::PlayPaid: return "PlayPaid";
    case LiveOpsState::TakeRewardMission_1: return "TakeRewardMission_1";
    case LiveOpsState::TakeRewardMission_2: return "TakeRewardMission_2";
    case LiveOpsState::Finish: return "Finish";
  }
  return "None";
}

// ---------------------------------------------------------------- the colour roll

engine::Random& Panel_LuckyBonus::MiniGameRandom() {
  static engine::Random source;
  return source;
}

// Picks one range by weight, then a whole number from it. It reseeds the shared source with the
// millisecond of the current second (0 to 999), so the draws SetTileType makes afterwards follow
// from that seed too. An empty list logs an error and gives 0.
int Panel_LuckyBonus::RandomRange::Range(const std::vector<IntRange>& ranges) {
  engine::Random& random = MiniGameRandom();
  const int64_t ms = engine::Clock::Get().LocalNow().unixMilliseconds() % 1000;
  random.Seed(static_cast<uint64_t>(ms < 0 ? ms + 1000 : ms));
  if (ranges.empty()) {
    engine::Log::Error("At least one range must be included.");
    return 0;
  }
  size_t chosen = ranges.size() - 1;
  if (ranges.size() > 1) {
    float sum = 0;
    for (const IntRange& r : ranges) sum += r.Weight;
    const float v = random.Value();
    float total = 0;
    // The weights become shares of their sum and are added up: with 0.35 and 0.65, a value up to
    // 0.35 picks the first range. The last range is left out of the loop and taken when no earlier
    // one fits, rounding included.
    for (size_t i = 0; i + 1 < ranges.size(); ++i) {
      total += ranges[i].Weight / sum;
      if (v <= total) {
        chosen = i;
        break;
      }
    }
  }
  // Both bounds are shifted by one and the upper one is exclusive, so (0, 100) yields 1 to 100 and
  // (101, 200) yields 102 to 200.
  return random.Range(ranges[chosen].Min + 1, ranges[chosen].Max + 1);
}

// Rolls whether the next tile may complete a triple. The first range gives at most 100 and the
// second at least 102, so the test against 101 tells which range was picked: a 35 % chance for
// missions 0 and 1, 25 % for the others.
bool Panel_LuckyBonus::CalcualteWin(int missionNumber) {
  const bool early = missionNumber == 0 || missionNumber == 1;
  const std::vector<IntRange> ranges{IntRange(0, 100, early ? 0.35f : 0.25f), IntRange(101, 200, early ? 0.65f : 0.75f)};
  return RandomRange::Range(ranges) < 101;
}

// Gives a tile its colour from the counts still to hand out. With counts built in threes, a count
// of 1 means the colour lacks just its last tile. A won roll picks such a colour and completes its
// triple; a lost roll avoids the first such colour when another remains. Without one, the plain
// random pick stands. With a single colour left no roll is made.
void Panel_LuckyBonus::SetTileType(Tile& tile) {
  if (_tileTypeList.empty()) {
    engine::Log::Error("lucky bonus: a tile was tapped with no colour left to hand out");
    return;
  }
  engine::Random& random = MiniGameRandom();
  TileType pick = _tileTypeList[static_cast<size_t>(random.Range(0, static_cast<int>(_tileTypeList.size())))];
  if (_tileTypeList.size() >= 2) {
    const LuckyBonusManager* service = bonus();
    const bool won = CalcualteWin(service != nullptr ? service->MissionNumber() : 0);
    if (won) {
      for (TileType t : _tileTypeList)
        if (_tileTypeCounter[t] == 1) {
          pick = t;
          break;
        }
    } else {
      // Example: with A 1, B 3, C 1 in this order, the lost roll leaves A out and draws B or C;
      // only the first colour at 1 is avoided.
      for (TileType t : _tileTypeOrder)
        if (_tileTypeCounter[t] == 1) {
          std::vector<TileType> others = _tileTypeList;
          others.erase(std::remove(others.begin(), others.end(), t), others.end());
          if (!others.empty()) pick = others[static_cast<size_t>(random.Range(0, static_cast<int>(others.size())))];
          break;
        }
    }
  }
  tile.SetType(pick);
  // A colour leaves the list when its count reaches 0, so it is not handed out more often than its
  // count.
  if (--_tileTypeCounter[pick] <= 0) _tileTypeList.erase(std::remove(_tileTypeList.begin(), _tileTypeList.end(), pick), _tileTypeList.end());
}

// Sets the counts directly in place of the layout's. A colour with a count of 0 keeps its place in
// the order but is not handed out.
void Panel_LuckyBonus::SetColourCounts(const std::vector<std::pair<TileType, int>>& counts) {
  _tileTypeCounter.clear();
  _tileTypeOrder.clear();
  _tileTypeList.clear();
  for (const auto& [type, count] : counts) {
    _tileTypeCounter[type] = count;
    _tileTypeOrder.push_back(type);
    if (count > 0) _tileTypeList.push_back(type);
  }
}

// Each entry in TileTypes stands for three tiles, and a repeated entry adds three more: A, B, A
// gives A 6 and B 3, in the order A, B.
void Panel_LuckyBonus::BuildColourCounts() {
  _tileTypeCounter.clear();
  _tileTypeOrder.clear();
  _tileTypeList.clear();
  for (TileType t : _currentLevelDetails.TileTypes) {
    if (std::find(_tileTypeList.begin(), _tileTypeList.end(), t) != _tileTypeList.end()) {
      _tileTypeCounter[t] += 3;
    } else {
      _tileTypeList.push_back(t);
      _tileTypeOrder.push_back(t);
      _tileTypeCounter[t] = 3;
    }
  }
}

// ---------------------------------------------------------------- the deck's colour groups

engine::Routine Panel_LuckyBonus::TileGroupB::AddNewTile(engine::Handle<Tile> newTile) {
  // Three tiles of this colour are in the deck and about to clear; a fourth waits until ClearGroup
  // has set the count to 0, so that it starts a new triple.
  if (_tileCount > 2) {
    CanInteract = false;
    co_await engine::WaitUntil([this] { return _tileCount <= 2; });
    CanInteract = true;
  }
  Tile* tile = newTile.Get();
  if (tile == nullptr) co_return;
  std::vector<engine::Handle<Tile>>& deck = _panel->_deckTiles;
  // The clamp keeps the insertion inside the list when the index taken from the group's last tile
  // is ahead of it.
  const int p = std::min(TileIndex(static_cast<int>(deck.size())), static_cast<int>(deck.size()));
  _lastTilePosIndex = p;
  tile->SetPosIndex(p);
  // The tiles from p on move up before the new one is in the list, so it is not shifted with them.
  // Deck A B and a new A: p is 1, B goes to index 2, and the insertion makes A A B.
  _panel->FixOtherTilesPosIndexAndPos(p);
  _tiles.push_back(newTile);
  deck.insert(deck.begin() + p, newTile);
  _panel->MoveTiles(true);
  ++_tileCount;
  if (static_cast<size_t>(p) < _panel->_tilePlaces.size()) {
    const engine::ObjectHandle place = _panel->_tilePlaces[static_cast<size_t>(p)];
    // The slide is the tile's own: it ends with the tile, and this wait with it.
    const engine::RoutineHandle slide = tile->StartRoutine([tile, place] { return tile->PlaceInDeck(place); });
    co_await slide;
  }
  if (newTile.Get() == nullptr) co_return;  // the board was reset meanwhile
  // Only the routine of the third tile clears the group, and only after its own slide, so the
  // triple is seen complete first.
  if (_tileCount > 2 && _tiles.size() >= 3 && _tiles[2] == newTile) {
    ClearGroup();
    // Gives the tiles behind the gap their list index again and slides them back.
    _panel->MoveTiles(false);
  }
}

// Keeps a colour together: a new tile goes right after the group's last one, or to the deck's end
// when the group is empty or that tile is gone.
int Panel_LuckyBonus::TileGroupB::TileIndex(int deckTilesCount) const {
  if (_tiles.empty()) return deckTilesCount;
  const Tile* last = _tiles.back().Get();
  return last != nullptr ? last->PosIndex() + 1 : deckTilesCount;
}

// Takes up to _maxTileCount of the oldest tiles out of the deck, the panel's counter and the
// group. Setting the count to 0 releases an AddNewTile that waits, and the lower panel counter
// lets a nearly full deck escape the loss during AddingTile's wait.
void Panel_LuckyBonus::TileGroupB::ClearGroup() {
  _tileCount = 0;
  _lastTilePosIndex = 0;
  const std::vector<engine::Handle<Tile>> cleared(_tiles.begin(), _tiles.begin() + std::min<size_t>(_tiles.size(), _maxTileCount));
  for (const engine::Handle<Tile>& handle : cleared) {
    std::vector<engine::Handle<Tile>>& deck = _panel->_deckTiles;
    deck.erase(std::remove(deck.begin(), deck.end(), handle), deck.end());
    --_panel->_tileCounter;
    if (Tile* tile = handle.Get()) tile->Tile_OnDestroy();
  }
  _tiles.erase(_tiles.begin(), _tiles.begin() + static_cast<long>(cleared.size()));
}

// ---------------------------------------------------------------- set-up and the board

LuckyBonusManager* Panel_LuckyBonus::bonus() const { return ServiceLocator::FindOrLog<LuckyBonusManager>(); }

const GameData* Panel_LuckyBonus::gameData() const {
  const GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr ? &scenes->gameData : nullptr;
}

int Panel_LuckyBonus::coinModifier() const {
  const GameData* data = gameData();
  return data != nullptr ? data->coinModifier : 1;
}

const MissionRewardDetails* Panel_LuckyBonus::Mission(int m) const {
  const GameData* data = gameData();
  if (data == nullptr || m < 0 || static_cast<size_t>(m) >= data->LevelRewards.size()) return nullptr;
  return &data->LevelRewards[static_cast<size_t>(m)];
}

// In base coins: a Cost of 30 at gain 2 gives 60, and with a coin modifier of 10 the button shows
// 600. A mission without an entry costs 0, which NextBoard treats as free.
int Panel_LuckyBonus::CostOf(int m) const {
  const MissionRewardDetails* mission = Mission(m);
  return mission != nullptr ? _currentGain * static_cast<int>(std::trunc(mission->Cost)) : 0;
}

void Panel_LuckyBonus::SetActive(const engine::ObjectHandle& object, bool active) {
  if (engine::Object* o = object.Get()) o->SetActive(active);
}

// For a freshly opened panel. Taps stay off until MoveDeck has brought the deck up.
void Panel_LuckyBonus::SetupPanel() {
  CanInteract = false;
  SendStateToAnalytics(LiveOpsState::Open);
  Setup();
  if (_closing) return;  // the window had ended: a fresh panel took this one's place during its set-up
  StartRoutine([this] { return StartMiniGame(); });
}

void Panel_LuckyBonus::Setup() {
  // 1. the main menu's canvas hides while the panel is open
  if (engine::Object* main = engine().FindWithTag(mainCanvasTag))
    if (auto* group = main->GetComponent<engine::CanvasGroup>()) {
      MainMenuCanvas = engine::MakeHandle(group);
      group->SetAlpha(0);
      group->SetBlocksRaycasts(false);
      group->SetInteractable(false);
    }
  // 2. the service, a finished cycle started over, and the countdown
  LuckyBonusManager* service = bonus();
  if (service != nullptr) {
    // A board won in an earlier panel (left or killed before its claim) is paid now.
    if (std::optional<LuckyBonusManager::Board> left = service->GetBoard(); left && left->won && _wonMission < 0) {
      // SettleWonBoard does nothing while _wonMission is negative, so the record's mission is put
      // there first.
      _wonMission = left->mission;
      SettleWonBoard();
    }
    // Checked after the payment, because paying a board can itself bring the mission number to the
    // end of the cycle.
    if (service->IsReachedLastLevel()) {
      engine::Log::Info("lucky bonus: the cycle of {} missions was finished; it starts again at mission 0", missionCount);
      service->ResetMission();
    }
    const engine::DateTime end = service->GetFinishDate();
    StartRoutine([this, end] { return UpdateTimer(end); });
  }
  // 3. the layout
  if (_levelsDetails.empty()) engine::Log::Error("lucky bonus: no board layout");
  else _currentLevelDetails = _levelsDetails[0];
  // 4. the faces: as many library faces as the layout has colours, drawn from the first ones
  std::vector<TileType> colours;
  for (TileType t : _currentLevelDetails.TileTypes)
    if (std::find(colours.begin(), colours.end(), t) == colours.end()) colours.push_back(t);
  const TileLibrary* library = TileLibrary::Instance();
  const std::vector<std::string> faces = library != nullptr ? library->TilesSprites() : std::vector<std::string>{};
  // At least as many faces as colours, but no more than the library has: an unlockTiles of 5 with
  // 3 colours and 4 faces would give 4.
  const int pool = std::min(std::max(unlockTiles, static_cast<int>(colours.size())), static_cast<int>(faces.size()));
  engine::Random order(static_cast<uint64_t>(engine::Clock::Get().UtcNow().unixMilliseconds()));
  std::vector<std::pair<float, int>> keyed;
  // Sorting the indices by a random key shuffles them, so no index is drawn twice.
  for (int i = 0; i < pool; ++i) keyed.emplace_back(order.Value(), i);
  std::sort(keyed.begin(), keyed.end());
  std::string drawn;
  for (const auto& [key, index] : keyed) drawn += (drawn.empty() ? "" : ", ") + std::to_string(index);
  engine::Log::Info("twoRandomIndex : {}", drawn);
  size_t wanted = 2;  // the highest colour value: the face table runs from Empty up to it
  for (TileType t : colours) wanted = std::max(wanted, static_cast<size_t>(t));
  // BuildPanel left one face in the table, at index 0, so for a highest colour value of 2 this
  // appends two faces, at 1 and 2.
  for (size_t k = 0; k < keyed.size() && _tileSprites.size() <= wanted; ++k) _tileSprites.push_back(faces[static_cast<size_t>(keyed[k].second)]);
  if (_tileSprites.size() <= wanted) engine::Log::Error("lucky bonus: the tile library has too few faces for the board's colours");
  _tileSpritesDic.clear();
  for (size_t i = 0; i < _tileSprites.size(); ++i) _tileSpritesDic[static_cast<TileType>(i)] = _tileSprites[i];
  // 5. the generator
  _emptyTiles.clear();
  _tilesGO.clear();
  // 6. the colours
  BuildColourCounts();
  // 7. the rewards
  RewardManager_Setup();
  // 8. game over
  _thisLevelTileCount = static_cast<int>(_currentLevelDetails.TilesDetails.size());
  // 9. the deck
  _tileCounter = 0;
  _isGameOver = false;
  _tileGroups.clear();
  _deckTiles.clear();
}

// Fixes the two ends of the slides, the higher place being up. It then opens with the START button
// up for missions from 2 on, or with the deck up and the board running for missions 0 and 1. The
// tiles are laid in both cases.
engine::Routine Panel_LuckyBonus::StartMiniGame() {
  engine::Object* deck = _deckTR.Get();
  engine::Button* start = _startBut.Get();
  if (deck != nullptr && start != nullptr) {
    _downPos = PlaceOf(start->gameObject());
    _upPos = PlaceOf(*deck);
    if (_upPos.y < _downPos.y) std::swap(_upPos, _downPos);
  }
  PlayOnStartLevelSound();
  co_await engine::NextFrame();
  const LuckyBonusManager* service = bonus();
  const int m = service != nullptr ? service->MissionNumber() : 0;
  engine::ObjectHandle startObject = start != nullptr ? start->gameObject().handle() : engine::ObjectHandle{};
  if (m > 1) {
    SetActive(startObject, true);
    StartRoutine([this] { return MoveStartBut(true); });
    StartRoutine([this] { return MoveDeck(false); });
  } else {
    SetActive(startObject, false);
    StartRoutine([this] { return MoveStartBut(false); });
    StartRoutine([this] { return MoveDeck(true); });
    StartBoardPlay();
  }
  co_await GenerateLevel();
}

// Lays the tiles in the layout's order, starting after one second and pausing between layers. The
// pivot is read again for each tile, because it may be gone after a wait.
engine::Routine Panel_LuckyBonus::GenerateLevel() {
  co_await engine::WaitForSeconds(1);
  _emptyTiles.clear();
  _tilesGO.clear();
  engine::Object* pivot = _pivot.Get();
  if (pivot == nullptr || !_tileTemplate) co_return;
  const std::vector<TileDetails> tiles = _currentLevelDetails.TilesDetails;
  int layer = tiles.empty() ? 0 : tiles.front().LayerIndex;
  for (size_t i = 0; i < tiles.size(); ++i) {
    const TileDetails& d = tiles[i];
    pivot = _pivot.Get();
    if (pivot == nullptr) co_return;
    Tile& tile = _tileTemplate(*pivot);
    tile.CachePanel(this);
    tile.gameObject().SetName(fmt::format("Tile {0}", _tilesGO.size()));
    // Grid place (2, 1) with units of 70 becomes (140, 70) from the board's centre.
    const engine::Vec3 offset{static_cast<float>(d.X) * _tileDisH, static_cast<float>(d.Y) * _tileDisV, 0};
    tile.transform().SetLocalPosition(offset + _initialDis);
    tile.SetMustBeHidden(d.MustBeHidden);
    tile.SetAboveTilesCount(d.AboveTilesCount);
    // The indices refer to tiles placed earlier in this loop: tile 5 may name 0 to 4. Its own
    // index, a later one or a negative one is logged and left out.
    for (int k : d.BelowTilesIndex) {
      if (k < 0 || static_cast<size_t>(k) >= _emptyTiles.size()) {
        engine::Log::Error("lucky bonus: tile {} covers tile {}, which is not placed before it", i, k);
        continue;
      }
      tile.BelowTiles().push_back(_emptyTiles[static_cast<size_t>(k)]);
    }
    if (_currentLevelDetails.IsMiniGame) tile.SetSprite(_unknownTileSprite);
    _emptyTiles.push_back(engine::MakeHandle(&tile));
    _tilesGO.push_back(tile.gameObject().handle());
    Tile* placed = &tile;
    tile.StartRoutine([placed, offset] { return placed->InitialPlacing(offset); });
    // Pauses when the next tile opens a new layer; after the last tile there is nothing to wait
    // for.
    if (i + 1 < tiles.size() && tiles[i + 1].LayerIndex != layer) {
      layer = tiles[i + 1].LayerIndex;
      co_await engine::WaitForSeconds(_delay);
    }
  }
}

std::string Panel_LuckyBonus::TileSprite(TileType type) const {
  const auto found = _tileSpritesDic.find(type);
  if (found != _tileSpritesDic.end()) return found->second;
  engine::Log::Error("lucky bonus: no face for colour {}", ::ToString(type));
  return {};
}

void Panel_LuckyBonus::AddTileToDeck(Tile& newTile) {
  // Counted here, before the slide and the grouping, so that tiles still on their way already fill
  // the deck.
  ++_tileCounter;
  const engine::Handle<Tile> handle = engine::MakeHandle(&newTile);
  StartRoutine([this, handle] { return AddingTile(handle); });
}

engine::Routine Panel_LuckyBonus::AddingTile(engine::Handle<Tile> newTile) {
  const Tile* tile = newTile.Get();
  if (tile == nullptr) co_return;
  // One group per colour, made with its first tile, so the tile must have its colour by now. The
  // shared pointer lets a routine keep its group when OnLevel_Reset empties the map.
  std::shared_ptr<TileGroupB>& slot = _tileGroups[tile->Type()];
  if (!slot) slot = std::make_shared<TileGroupB>(this);
  const std::shared_ptr<TileGroupB> group = slot;
  StartRoutine([group, newTile] { return group->AddNewTile(newTile); });
  // With 8 places the check starts at 7 tiles. Taps then stop for half a second, in which a triple
  // may clear: 7 minus 3 is 4 and play goes on; still 7 is a loss.
  if (_tileCounter < static_cast<int>(_tilePlaces.size()) - 1) co_return;
  CanInteract = false;
  co_await WaitForClearMatchedTiels();
  if (_isGameOver) OnLevel_Lose();
  else CanInteract = true;
}

// Raises by one the position index of the tiles from the given list index on and starts their
// slides. The new tile is not in the list yet, so index and list place differ here, and
// MoveTiles(true) takes the index as the target.
void Panel_LuckyBonus::FixOtherTilesPosIndexAndPos(int lastTileInGroupPosIndex) {
  bool moved = false;
  for (size_t i = static_cast<size_t>(std::max(0, lastTileInGroupPosIndex)); i < _deckTiles.size(); ++i)
    if (Tile* tile = _deckTiles[i].Get()) {
      tile->SetPosIndex(tile->PosIndex() + 1);
      moved = true;
    }
  if (moved) MoveTiles(true);
}

// Slides the tiles whose position index differs from their place in the list. Forward goes to the
// position index as it stands; otherwise the list place is taken over first, so after A A A B
// loses its A's, B goes from 3 to 0.
void Panel_LuckyBonus::MoveTiles(bool forward) {
  for (size_t i = 0; i < _deckTiles.size(); ++i) {
    Tile* tile = _deckTiles[i].Get();
    if (tile == nullptr || tile->PosIndex() == static_cast<int>(i)) continue;
    if (!forward) tile->SetPosIndex(static_cast<int>(i));
    const size_t place = static_cast<size_t>(tile->PosIndex());
    if (place < _tilePlaces.size()) tile->ChangePlaceInDeck(_tilePlaces[place]);
  }
}

engine::Routine Panel_LuckyBonus::WaitForClearMatchedTiels() {
  float timer = 0.5f;
  while (timer > 0) {
    co_await engine::NextFrame();
    timer -= engine().time().deltaTime;
  }
  _isGameOver = _tileCounter >= static_cast<int>(_tilePlaces.size()) - 1;
}

void Panel_LuckyBonus::CheckGameState(Tile&) {
  // The count falls by one with each call, and only the call that finds it at 1 goes on, so a
  // board is won once.
  if (_thisLevelTileCount-- != 1) return;
  // The board is won: its reward is owed from now on, whatever the panel does next, and its record
  // says so (a free board gets its record now).
  LuckyBonusManager* service = bonus();
  // Kept apart from the service's number, which a renewed window may set back to 0 before the
  // claim.
  _wonMission = service != nullptr ? service->MissionNumber() : 0;
  if (service != nullptr) {
    // A paid board already has its record from StartLevel, with its window, gain and stake; a free
    // one is given a stake of 0.
    LuckyBonusManager::Board board = service->GetBoard().value_or(LuckyBonusManager::Board{service->WindowText(), _wonMission, _currentGain, 0, false});
    board.won = true;
    service->SetBoard(board);
  }
  StartRoutine([this] { return Win(); });
}

engine::Routine Panel_LuckyBonus::Win() {
  co_await engine::WaitForSeconds(_GameOverDelay);
  OnLevel_Win();
}

void Panel_LuckyBonus::OnLevel_Win() {
  EventBroker::CallPlaySound("Win_Panel");
  StartRoutine([this] { return MoveDeck(false); });
  SetActive(_claimButTr, true);
  ShowReward();
}

// The mission number stays, so the same mission is played again; with the gain unlocked, the
// player can choose it anew before paying the next stake.
void Panel_LuckyBonus::OnLevel_Lose() {
  _gainLocked = false;
  if (LuckyBonusManager* service = bonus()) service->ClearBoard();  // the stake is lost with the board
  EventBroker::CallPlaySound("Lose_Panel");
  StartRoutine([this] { return ShowLosePanel(); });
}

engine::Vec3 Panel_LuckyBonus::PlaceOf(const engine::Object& object) {
  const engine::Vec2 p = engine::RectTransform::Of(const_cast<engine::Object&>(object)).anchoredPosition();
  return {p.x, p.y, 0};
}

// Moves an object in a straight line in 1 / speed seconds: speed 2 takes 0.5 s, 4.5 about 0.22 s.
// The handle is read again each frame because the object may be destroyed during the wait, and the
// last line sets the exact target, which the loop stops short of.
engine::Routine Panel_LuckyBonus::SlideLocal(engine::ObjectHandle object, engine::Vec3 target, float speed) {
  engine::Object* o = object.Get();
  if (o == nullptr) co_return;
  const engine::Vec3 start = PlaceOf(*o);
  float t = 0;
  while (t < 1) {
    o = object.Get();
    if (o == nullptr) co_return;
    const engine::Vec3 p = start + (target - start) * t;
    engine::RectTransform::Of(*o).SetAnchoredPosition({p.x, p.y});
    t += engine().time().deltaTime * speed;
    co_await engine::NextFrame();
  }
  if ((o = object.Get()) != nullptr) engine::RectTransform::Of(*o).SetAnchoredPosition({target.x, target.y});
}

// Slides the banner in, holds it for 0.75 s and slides it back to where it waited, about 1.2 s in
// all, then starts the next board. Without a banner the next board starts at once.
engine::Routine Panel_LuckyBonus::ShowLosePanel() {
  engine::Object* banner = _losePanelTr.Get();
  if (banner != nullptr) {
    banner->SetActive(true);
    CanInteract = false;
    const engine::Vec3 home = PlaceOf(*banner);
    // To the middle of the panel.
    const engine::Vec2 middle = engine::RectTransform::Of(gameObject()).size() * 0.5f;
    co_await SlideLocal(_losePanelTr, {middle.x, middle.y, 0}, 4.5f);
    co_await engine::WaitForSeconds(0.75);
    co_await SlideLocal(_losePanelTr, home, 4.5f);
    SetActive(_losePanelTr, false);
  }
  NextBoard();
}

void Panel_LuckyBonus::NextBoard() {
  // The cost as SetTexts or ChangeWinningGain last set it. Other than 0 means a stake comes first,
  // so the button goes up and the deck down; a free board starts at once.
  if (_currentLevelCost != 0) {
    if (engine::Button* start = _startBut.Get()) start->gameObject().SetActive(true);
    StartRoutine([this] { return MoveStartBut(true); });
    StartRoutine([this] { return MoveDeck(false); });
  } else {
    StartRoutine([this] { return MoveDeck(true); });
    StartBoardPlay();
  }
  OnLevel_Reset();
  PlayOnStartLevelSound();
  StartRoutine([this] { return GenerateLevel(); });
}

// Puts the board's counts and lists back to those of a new board and destroys the tiles laid so
// far. The mission, gain and cost stay as they are. It has to run before GenerateLevel, which
// fills the same lists.
void Panel_LuckyBonus::OnLevel_Reset() {
  _thisLevelTileCount = static_cast<int>(_currentLevelDetails.TilesDetails.size());
  for (const engine::ObjectHandle& handle : _tilesGO)
    if (engine::Object* tile = handle.Get()) engine().Destroy(tile);
  _emptyTiles.clear();
  _tilesGO.clear();
  BuildColourCounts();
  _deckTiles.clear();
  _tileGroups.clear();
  _tileCounter = 0;
  _isGameOver = false;
}

// Taps are off during the slide and come back only when the deck ends up.
engine::Routine Panel_LuckyBonus::MoveDeck(bool goUp) {
  CanInteract = false;
  SetActive(_tryYourLuckText, false);
  if (engine::Button* start = _startBut.Get()) start->SetInteractable(false);
  co_await SlideLocal(_deckTR, goUp ? _upPos : _downPos, 2);
  SetActive(_tryYourLuckText, goUp);
  CanInteract = goUp;
}

engine::Routine Panel_LuckyBonus::MoveStartBut(bool goUp) {
  engine::Button* start = _startBut.Get();
  if (start == nullptr) co_return;
  start->SetInteractable(false);
  const engine::ObjectHandle object = start->gameObject().handle();
  co_await SlideLocal(object, goUp ? _upPos : _downPos, 2);
  if (engine::Button* button = _startBut.Get()) button->SetInteractable(true);
}

void Panel_LuckyBonus::PlayOnStartLevelSound() { EventBroker::CallPlaySound("GENERATE"); }

void Panel_LuckyBonus::PlaySound_Click() { EventBroker::CallPlaySound("CLICK-2"); }

void Panel_LuckyBonus::RestoreMainCanvas() {
  if (engine::CanvasGroup* group = MainMenuCanvas.Get()) {
    group->SetAlpha(1);
    group->SetBlocksRaycasts(true);
    group->SetInteractable(true);
  }
}

void Panel_LuckyBonus::Close() {
  if (_closing) return;
  // Set before the payment and the base close, so that a second call does nothing and
  // ShowNextLevel starts no new board in a closed panel.
  _closing = true;
  RestoreMainCanvas();
  // A won board is paid, also when its claim button has not appeared yet.
  if (SettleWonBoard()) SetActive(_claimButTr, false);
  Panel::Close();
}

// A panel destroyed without Close, as in a scene change, still gives the menu its canvas back.
void Panel_LuckyBonus::OnDestroy() {
  if (!_closing) RestoreMainCanvas();
}

// ---------------------------------------------------------------- missions, stake and rewards

void Panel_LuckyBonus::SendStateToAnalytics(LiveOpsState state) {
  AnalyticsEventManager* analytics = AnalyticsEventManager::Instance();
  if (analytics == nullptr) return;
  analytics->SendDesignEvent("LiveOps", "MiniGame", ToString(state), std::to_string(EventBroker::CallReturnOpenLevel() + 1), "");
}

void Panel_LuckyBonus::RewardManager_Setup() {
  _currentGain = 1;
  _rewardDelay = 1;
  for (size_t i = 0; i < _missionRewardCards.size(); ++i)
    if (MissionRewardCard* card = _missionRewardCards[i].Get()) {
      if (const MissionRewardDetails* mission = Mission(static_cast<int>(i))) card->SetInfo(*mission);
      else card->gameObject().SetActive(false);
    }
  SetRewardsState();
  const LuckyBonusManager* service = bonus();
  _currentLevelCost = CostOf(service != nullptr ? service->MissionNumber() : 0);
  SetTexts();
}

// With mission 3, cards 0 to 2 are ticked, 3 is the large one and those from 4 on are locked. The
// strip moves m steps from where it stands, which suits a fresh panel; after a claim this is
// called with false and the strip goes on by one step.
void Panel_LuckyBonus::SetRewardsState(bool moveStrip) {
  const LuckyBonusManager* service = bonus();
  const int m = service != nullptr ? service->MissionNumber() : 0;
  for (size_t i = 0; i < _missionRewardCards.size(); ++i)
    if (MissionRewardCard* card = _missionRewardCards[i].Get()) card->SetState(static_cast<int>(i) > m, static_cast<int>(i) < m);
  if (moveStrip) StartRoutine([this, m] { return ChangeRewardsPos(m); });
}

void Panel_LuckyBonus::SetTexts() {
  const LuckyBonusManager* service = bonus();
  const int m = service != nullptr ? service->MissionNumber() : 0;
  if (Mission(m) == nullptr) return;
  _currentLevelCost = CostOf(m);
  if (engine::Text* winnings = _winningsText.Get())
    winnings->SetText(fmt::format(fmt::runtime(engine::Localization::Shared().Get("luckybonus-winnings")), _currentGain));
  // Widened before the multiplication, so that a large cost does not overflow an int.
  if (engine::Text* cost = _costText.Get()) cost->SetText(std::to_string(static_cast<long long>(_currentLevelCost) * coinModifier()));
}

void Panel_LuckyBonus::ChangeWinningGain() {
  if (_gainLocked) {
    engine::Log::Info("lucky bonus: the gain stays at {} until this board is claimed or lost", _currentGain);
    return;
  }
  _currentGain = _currentGain % 3 + 1;
  const LuckyBonusManager* service = bonus();
  _currentLevelCost = CostOf(service != nullptr ? service->MissionNumber() : 0);
  for (const engine::Handle<MissionRewardCard>& handle : _missionRewardCards)
    if (MissionRewardCard* card = handle.Get()) card->ChangeWinningGain(_currentGain);
  SetTexts();
}

// From here to the claim or the loss the gain cannot change, and StartLevel does nothing.
void Panel_LuckyBonus::StartBoardPlay() { _gainLocked = true; }

void Panel_LuckyBonus::StartLevel() {
  if (_gainLocked || _closing) return;  // a board is already under way
  const int balance = EventBroker::CallGetCoinRequest();
  const long long shownCost = static_cast<long long>(_currentLevelCost) * coinModifier();
  engine::Log::Info("YOU HAVE {}COIN", balance);
  engine::Log::Info("COST :   {}", shownCost);
  // Compared in shown coins: a cost of 60 with a modifier of 10 needs 600. Too small a balance
  // opens the shop and closes the panel.
  if (balance < shownCost) {
    EventBroker::CallOnOpenTab(Ulvren::Tabs::Shop, {}, true);
    engine::Log::Info("Ops does not have enough coin: {}", balance);
    Close();
    return;
  }
  if (_currentLevelCost > 0) {
    // The stake and the board's record land in one write.
    LuckyBonusManager* service = bonus();
    // Opened before the charge, so that the charge and the record belong to it; a return before
    // Commit leaves both unsaved.
    engine::SaveFile::Batch stake(engine::Storage::Save());
    const Ulvren::CurrencyRespone paid = EventBroker::CallSubtractCoinRequest(static_cast<float>(_currentLevelCost));
    if (!paid.success) {
      engine::Log::Warning("lucky bonus: the charge of {} coins was refused ({}); the board does not start", shownCost, paid.report.value_or(""));
      return;
    }
    if (service != nullptr) service->SetBoard({service->WindowText(), service->MissionNumber(), _currentGain, _currentLevelCost, false});
    if (!stake.Commit()) {
      engine::Log::Error("lucky bonus: the stake could not be saved; nothing was charged and the board does not start");
      return;
    }
    if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance())
      analytics->SendResourceEvent(false, AnalyticsEventManager::ResourceType::coin, static_cast<float>(_currentLevelCost), "LuckyBonus");
  }
  PlaySound_Click();
  if (_currentLevelCost > 0) SendStateToAnalytics(LiveOpsState::PlayPaid);
  StartBoardPlay();
  StartRoutine([this] { return MoveDeck(true); });
  StartRoutine([this] { return MoveStartBut(false); });
}

// Shows the reward of the won mission, which need not be the current one. A chest shows the gain
// (X2); coins show amount * gain * modifier, so 50 at gain 2 and modifier 10 is X1000. Without an
// entry, a place or a template nothing is shown, and the claim does not depend on it.
void Panel_LuckyBonus::ShowReward() {
  const MissionRewardDetails* mission = Mission(_wonMission);
  engine::Object* where = _rewardPosTr.Get();
  if (mission == nullptr || where == nullptr) return;
  const auto& make = mission->IsChest ? _chestTemplate : _coinTemplate;
  if (!make) return;
  engine::Object& clone = make(*where);
  std::string text;
  if (mission->IsChest) {
    text = Times(_currentGain);
  } else {
    const float first = mission->bundleRewards.empty() ? 0.0f : mission->bundleRewards.front().amount;
    text = Times(static_cast<long long>(first * static_cast<float>(_currentGain * coinModifier())));
  }
  if (clone.transform().childCount() > 1)
    if (auto* label = clone.transform().GetChild(1).gameObject().GetComponent<engine::Text>()) label->SetText(text);
  clone.transform().SetLocalPosition({0, 0, 0});
  _currentRewardClone = clone.handle();
  StartRoutine([this] { return ChangeRewardCloneScale(); });
}

engine::Routine Panel_LuckyBonus::ChangeRewardCloneScale() {
  engine::Object* clone = _currentRewardClone.Get();
  if (clone == nullptr) co_return;
  const engine::Vec3 start = clone->transform().localScale();
  const engine::Vec3 end{1, 1, 1};
  float t = 0;
  while (t < 1) {
    if ((clone = _currentRewardClone.Get()) == nullptr) co_return;
    clone->transform().SetLocalScale(start + (end - start) * t);
    t += 4 * engine().time().deltaTime;
    co_await engine::NextFrame();
  }
  if ((clone = _currentRewardClone.Get()) != nullptr) clone->transform().SetLocalScale(end);
}

void Panel_LuckyBonus::TakingReward() {
  SetActive(_claimButTr, false);
  // Copied because a successful SettleWonBoard sets _wonMission to -1, and the pulse needs the
  // number to find the card.
  const int won = _wonMission;
  if (!SettleWonBoard()) return;  // nothing waits: a second press grants nothing
  StartRoutine([this, won] { return ClaimPulse(won); });
}

// Pays the owed board and tells whether it did. TakingReward, Close, Setup and UpdateTimer all
// come here, and the check of _wonMission lets the first one pay while the rest do nothing. The
// rewards are granted inside one batch; the won mark, the gain lock and the analytics change only
// after it has landed.
bool Panel_LuckyBonus::SettleWonBoard() {
  if (_wonMission < 0) return false;
  LuckyBonusManager* service = bonus();
  const std::optional<LuckyBonusManager::Board> record = service != nullptr ? service->GetBoard() : std::nullopt;
  // The record goes before the panel's own values: a panel opened after a kill has gain 1, while
  // the record may say 3.
  const int m = record ? record->mission : _wonMission;
  const int g = record ? record->gain : _currentGain;
  const std::string window = record ? record->window : (service != nullptr ? service->WindowText() : "");
  using T = Ulvren::BundleRewardType;
  using R = AnalyticsEventManager::ResourceType;
  struct Granted {
    R resource;
    float amount;
  };
  std::vector<Granted> granted;
  // The rewards, the mission moved on and the record gone, in one write.
  const auto changes = [&]() -> bool {
    if (const MissionRewardDetails* mission = Mission(m)) {
      for (const Ulvren::BundleReward& r : mission->bundleRewards) {
        switch (r.type) {
          case T::Joker:
          case T::Clown:
          case T::Police:
          case T::TowTruck: {
            struct Car {
              T reward;
              Ulvren::SpecialCarType car;
              R resource;
            };
            static constexpr Car cars[] = {{T::Joker, Ulvren::SpecialCarType::Joker, R::joker},
                                           {T::Clown, Ulvren::SpecialCarType::Clown, R::clown},
                                           {T::Police, Ulvren::SpecialCarType::Police, R::police},
                                           {T::TowTruck, Ulvren::SpecialCarType::TowTruck, R::towTruck}};
            for (const Car& c : cars)
              if (c.reward == r.type) {
                const int stock = EventBroker::CallGetSpecialCar(c.car);
                AddUsableSpecialCarInluckTime(static_cast<int>(std::trunc(r.amount)), c.car, stock, g);
                granted.push_back({c.resource, std::trunc(r.amount) * static_cast<float>(g)});
              }
            break;
          }
          case T::InfiniteEnergy:
            EventBroker::CallAddInfiniteEnergy(g * static_cast<int>(std::trunc(r.amount)));
            granted.push_back({R::heart, std::trunc(r.amount) * static_cast<float>(g)});
            break;
          case T::Coin:
            // A refused coin grant gives up the whole batch, so the mission does not move on and
            // the record stays.
            if (!EventBroker::CallAddCoinRequest(r.amount * static_cast<float>(g)).success) return false;
            granted.push_back({R::coin, r.amount * static_cast<float>(g)});
            break;
          default:
            continue;
        }
      }
    }
    // The won mission is done within its own window only: a window renewed meanwhile keeps its
    // own mission 0.
    if (service != nullptr) {
      // Both must match: in a renewed window the mission may be 0 again, and a board won as
      // mission 0 of the old window must not move it on.
      if (service->MissionNumber() == m && service->WindowText() == window) service->SetMissionNumber(m + 1);
      if (record) service->ClearBoard();
    }
    return true;
  };
  // The record's going in the same write is what makes the claim pay once.
  bool landed = false;
  {
    engine::SaveFile::Batch claim(engine::Storage::Save());
    if (changes()) landed = claim.Commit();
  }
  if (!landed) {
    engine::Log::Error("lucky bonus: the reward of mission {} could not be saved; it waits to be claimed again", m);
    // _wonMission is still set, so the button, shown again, can retry the payment.
    SetActive(_claimButTr, true);
    return false;
  }
  _wonMission = -1;
  if (m == 0) SendStateToAnalytics(LiveOpsState::TakeRewardMission_1);
  if (m == 1) SendStateToAnalytics(LiveOpsState::TakeRewardMission_2);
  AnalyticsEventManager* analytics = AnalyticsEventManager::Instance();
  for (const Granted& r : granted) {
    resourceType = r.resource;
    engine::Log::Info("lucky bonus: mission {} pays {} {}", m, r.amount, ::ToString(resourceType));
    if (analytics != nullptr) analytics->SendResourceEvent(true, r.resource, r.amount, "LuckyBonus");
  }
  if (!granted.empty()) EventBroker::CallDisplaySpecialCars();
  _gainLocked = false;
  // Brings _currentLevelCost to the mission now current, which NextBoard reads to tell a paid
  // board from a free one.
  SetTexts();
  return true;
}

// A stock of -1 sets the button to Normal and adds one to the count passed on: amount 2 at gain 3
// passes 7 instead of 6.
void Panel_LuckyBonus::AddUsableSpecialCarInluckTime(int amount, Ulvren::SpecialCarType powerUpType, int powerUpState, int gain) {
  int extra = 0;
  if (powerUpState == -1) {
    EventBroker::CallSetSpecialCarButtonState(powerUpType, Ulvren::SpecialCarState::Normal);
    extra = 1;
  }
  EventBroker::CallSetSpecialCarAmount(powerUpType, amount);
  EventBroker::CallAddSpecialCar(amount * gain + extra, powerUpType);
}

// Swells the picture to 1.25 times its size and back, 0.15 s each way, then sends it to the card.
// The first loop hides the shine and the amount, leaving the last child.
engine::Routine Panel_LuckyBonus::ClaimPulse(int wonMission) {
  engine::Object* clone = _currentRewardClone.Get();
  if (clone != nullptr) {
    engine::Transform& t = clone->transform();
    for (int i = 0; i + 1 < t.childCount(); ++i) t.GetChild(i).gameObject().SetActive(false);
    const engine::Vec3 size = t.localScale();
    const engine::Vec3 big = size * 1.25f;
    for (int leg = 0; leg < 2; ++leg) {
      const engine::Vec3 from = leg == 0 ? size : big;
      const engine::Vec3 to = leg == 0 ? big : size;
      for (float time = 0; time < 0.15f; time += engine().time().deltaTime) {
        if ((clone = _currentRewardClone.Get()) == nullptr) co_return;
        const float k = engine::Evaluate(engine::Ease::InOutCubic, time / 0.15f);
        clone->transform().SetLocalScale(from + (to - from) * k);
        co_await engine::NextFrame();
      }
      if ((clone = _currentRewardClone.Get()) != nullptr) clone->transform().SetLocalScale(to);
    }
  }
  co_await ChangeRewardClonePos(wonMission);
}

// Flies the picture to the won mission's card in a third of a second while it shrinks to half,
// then ticks the card and moves on. Without a card it shrinks where it is.
engine::Routine Panel_LuckyBonus::ChangeRewardClonePos(int currentReward) {
  MissionRewardCard* card = currentReward >= 0 && static_cast<size_t>(currentReward) < _missionRewardCards.size()
                                ? _missionRewardCards[static_cast<size_t>(currentReward)].Get()
                                : nullptr;
  if (engine::Object* clone = _currentRewardClone.Get()) {
    engine::Transform& t = clone->transform();
    for (int i = 0; i + 1 < t.childCount(); ++i) t.GetChild(i).gameObject().SetActive(false);
    const engine::Vec3 startPos = t.position(), startScale = t.localScale();
    const engine::Vec3 endPos = card != nullptr ? card->rewardIconPos() : startPos;
    const engine::Vec3 endScale = startScale * 0.5f;
    float k = 0;
    while (k < 1) {
      // Leaves the loop, not the routine, because the tick and the next board must still follow.
      if ((clone = _currentRewardClone.Get()) == nullptr) break;
      const float c = std::clamp(k, 0.0f, 1.0f);
      clone->transform().SetPosition(startPos + (endPos - startPos) * c);
      clone->transform().SetLocalScale(startScale + (endScale - startScale) * c);
      k += 3 * engine().time().deltaTime;
      co_await engine::NextFrame();
    }
    if ((clone = _currentRewardClone.Get()) != nullptr) engine().Destroy(clone);
  }
  _currentRewardClone = {};
  card = currentReward >= 0 && static_cast<size_t>(currentReward) < _missionRewardCards.size()
             ? _missionRewardCards[static_cast<size_t>(currentReward)].Get()
             : nullptr;
  if (card != nullptr) card->ShowTik();
  co_await engine::WaitForSeconds(_rewardDelay);
  SetRewardsState(false);
  ShowNextLevel();
  // ShowNextLevel may have closed this panel and opened a new one; then the old strip is left
  // alone.
  if (!_closing) StartRoutine([this] { return ChangeRewardsPos(1); });
}

void Panel_LuckyBonus::ShowNextLevel() {
  if (_closing) return;
  const LuckyBonusManager* service = bonus();
  if (service != nullptr && service->IsReachedLastLevel()) {
    // The cycle's last reward is claimed: a fresh panel starts again at mission 0 instead of
    // another board here.
    SendStateToAnalytics(LiveOpsState::Finish);
    ReOpenPanel();
    return;
  }
  NextBoard();
}

void Panel_LuckyBonus::ReOpenPanel() {
  if (LuckyBonusManager* service = bonus()) service->ResetMission();
  // Closed before the new panel is opened: this gives the menu its canvas back, and the new
  // panel's Setup hides it again. The other way round, the menu would show while the new panel is
  // open.
  Close();
  if (ClientCoordinator* coordinator = ClientCoordinator::Instance())
    if (Panel_LuckyBonus* fresh = coordinator->OpenPanel<Panel_LuckyBonus>()) fresh->SetupPanel();
  PlayOnStartLevelSound();
}

// Moves the strip i steps from where it stands, so calls add up: with 0 it stays, with 1 it goes
// on by one step. Speed 1 makes the slide last one second.
engine::Routine Panel_LuckyBonus::ChangeRewardsPos(int i) {
  engine::Object* strip = _rewardGroupTr.Get();
  if (strip == nullptr) co_return;
  const engine::Vec3 start = PlaceOf(*strip);
  const engine::Vec3 end = start + engine::Vec3{static_cast<float>(i) * _rewardsMoveForward, 0, 0};
  co_await SlideLocal(_rewardGroupTr, end, 1);
}

// ---------------------------------------------------------------- the countdown

std::string Panel_LuckyBonus::TimerText(int hours, int minutes, int seconds) {
  const engine::Localization& texts = engine::Localization::Shared();
  if (hours >= 1)
    return TwoDigits(hours) + texts.Get("luckybonus-hours") + TwoDigits(minutes) + texts.Get("luckybonus-minutes") + TwoDigits(seconds) +
           texts.Get("luckybonus-seconds");
  return TwoDigits(minutes) + texts.Get("luckybonus-minutes-short") + TwoDigits(seconds) + texts.Get("luckybonus-seconds");
}

void Panel_LuckyBonus::UpdateTimerUI(float second, float minutes, float hours) {
  const int m = static_cast<int>(std::fmod(minutes, 60.0f));
  const int s = static_cast<int>(std::fmod(second, 60.0f));
  if (engine::Text* text = luckyBonusTimerText.Get()) text->SetText(TimerText(static_cast<int>(hours), m, s));
}

// Redraws the time left once a second until the given end has passed, then settles a won board,
// renews the window and replaces the panel. The routine ends there, because the fresh panel starts
// a countdown of its own.
engine::Routine Panel_LuckyBonus::UpdateTimer(engine::DateTime endTime) {
  while (true) {
    SetActive(luckyBonusTimerText ? luckyBonusTimerText->gameObject().handle() : engine::ObjectHandle{}, true);
    const engine::DateTime now = engine::Clock::Get().LocalNow();
    if (endTime >= now) {
      const int64_t left = static_cast<int64_t>(endTime.SecondsSince(now));
      UpdateTimerUI(static_cast<float>(left % 60), static_cast<float>((left / 60) % 60), static_cast<float>((left / 3600) % 24));
      co_await engine::WaitForSecondsRealtime(1);
      continue;
    }
    SetActive(luckyBonusTimerText ? luckyBonusTimerText->gameObject().handle() : engine::ObjectHandle{}, false);
    // A won board waiting for its claim is paid for its own mission before the window starts over.
    SettleWonBoard();
    if (LuckyBonusManager* service = bonus()) service->Renew(now);
    OnMiniGame_Reset();
    co_return;
  }
}

void Panel_LuckyBonus::OnMiniGame_Reset() {
  SetActive(luckyBonusTimerText ? luckyBonusTimerText->gameObject().handle() : engine::ObjectHandle{}, false);
  ReOpenPanel();
}

void Panel_LuckyBonus::_TimerStarted() {
  SetActive(luckyBonusTimerText ? luckyBonusTimerText->gameObject().handle() : engine::ObjectHandle{}, true);
}

void Panel_LuckyBonus::_TimerFinished() { OnMiniGame_Reset(); }

std::string Panel_LuckyBonus::Describe() const {
  return fmt::format("gain {}, cost {}, tiles left {}, deck {}{}", _currentGain, _currentLevelCost, _thisLevelTileCount, _deckTiles.size(),
                     _wonMission >= 0 ? ", won" : "");
}
