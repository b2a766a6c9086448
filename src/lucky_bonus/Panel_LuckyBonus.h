#pragma once
// The Lucky Bonus mini game: one full-screen panel of the menu. Every mission is one board of
// overlapping tiles; a tap rolls the tile's colour and sends it to the deck below the board,
// three of a colour on the deck clear, the board is won when its last tile has cleared and lost
// when the deck is full but for one place for half a second. The panel also keeps the stake
// (the gain 1 → 2 → 3 → 1 that multiplies cost and reward), the START charge, the reward cards,
// the claim and the event window's countdown.
//
// Opened through ClientCoordinator::OpenPanel<Panel_LuckyBonus>() followed by SetupPanel().
//
// The stake is settled per board:
// - the gain is locked from the moment a board starts (START's charge, or a free board) until
//   its claim or its loss, so a board is paid and rewarded at one gain;
// - START charges only what it shows and starts the board only when the charge went through; a
//   board that costs nothing starts without a charge;
// - a won board is paid once: by the claim button, or by closing the panel (also in the second
//   before the claim button appears), or when the event window ends while it waits, always for
//   the mission that was won.
//
// The colour roll draws from the mini game's own random source, reseeded from the clock's
// millisecond at every weighted draw; the rest of the game's draws stay out of its reach.

#include "lucky_bonus/LevelDetails.h"

#include "foundation/data/SharedEnums.h"
#include "foundation/navigation/Panel.h"
#include "online/AnalyticsEventManager.h"

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/time/DateTime.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class LuckyBonusManager;
class MissionRewardCard;
class Tile;
struct GameData;
struct MissionRewardDetails;

class Panel_LuckyBonus : public Panel {
 public:
  static constexpr const char* ScreenName = "Panel_LuckyBonus";
  static constexpr const char* mainCanvasTag = "MainCanvas";

  enum class LiveOpsState { None = 0, Open = 1, PlayPaid = 2, TakeRewardMission_1 = 3, TakeRewardMission_2 = 4, Finish = 5 };
  static const char* ToString(LiveOpsState state);

  // ---- the colour roll
  struct IntRange {
    int Min = 0;  // exclusive
    int Max = 0;  // inclusive
    float Weight = 0;
    IntRange(int min, int max, float weight) : Min(min), Max(max), Weight(weight) {}
  };
  struct RandomRange {
    // Reseeds the mini game's source with the millisecond of the local clock, chooses a range by
    // weight and draws from it (Min exclusive, Max inclusive). No ranges: logged, 0.
    static int Range(const std::vector<IntRange>& ranges);
  };
  // Won for 35 of 100 draws at missions 0 and 1, 25 later.
  static bool CalcualteWin(int missionNumber);
  // The mini game's random source.
  static engine::Random& MiniGameRandom();
  // Rolls the tile's colour from the colours still to hand out and takes it from the counts.
  void SetTileType(Tile& tile);

  // ---- the deck's colour groups
  class TileGroupB {
   public:
    explicit TileGroupB(Panel_LuckyBonus* panel) : _panel(panel) {}
    // Waits while a clear is due, takes the place next to its colour, slides there and clears
    // the three when it is the third.
    engine::Routine AddNewTile(engine::Handle<Tile> newTile);
    int TileIndex(int deckTilesCount) const;
    void ClearGroup();
    int tileCount() const { return _tileCount; }

   private:
    Panel_LuckyBonus* _panel;  // the owner, whose routine this runs in
    std::vector<engine::Handle<Tile>> _tiles;
    int _tileCount = 0;
    int _lastTilePosIndex = 0;
    static constexpr int _maxTileCount = 3;
  };

  // The only gate on tile taps; shared by every panel.
  static inline bool CanInteract = false;

  // ---- set by the builder: the board side
  engine::Handle<engine::CanvasGroup> MainMenuCanvas;
  std::vector<LevelDetails> _levelsDetails;
  std::vector<std::string> _tileSprites;  // the face table's first entries: [0] the face-down face
  std::string _unknownTileSprite;
  int unlockTiles = 5;
  engine::ObjectHandle _pivot;
  float _tileDisH = 70, _tileDisV = 70;  // one grid unit of a layout, in pixels
  std::function<Tile&(engine::Object& parent)> _tileTemplate;
  float _delay = 0.1f;
  engine::Vec3 _initialDis{0, 70, 0};
  engine::ObjectHandle _tryYourLuckText, _deckTR, _claimButTr, _losePanelTr;
  engine::Handle<engine::Button> _startBut;
  std::vector<engine::ObjectHandle> _tilePlaces;
  float _GameOverDelay = 1;
  // ---- the reward side
  engine::Handle<engine::Text> _winningsText, _costText, luckyBonusTimerText;
  std::vector<engine::Handle<MissionRewardCard>> _missionRewardCards;
  engine::ObjectHandle _rewardGroupTr, _rewardPosTr;
  std::function<engine::Object&(engine::Object& parent)> _coinTemplate, _chestTemplate;  // child 1 holds the text
  float _rewardDelay = 1;
  static constexpr float _rewardsMoveForward = -180;
  static constexpr int missionCount = 18;

  // ---- the board
  void SetupPanel();
  void Setup();
  engine::Routine StartMiniGame();
  engine::Routine GenerateLevel();
  std::string TileSprite(TileType type) const;
  // A tapped tile joins the deck: counted, then sent to its colour group.
  void AddTileToDeck(Tile& newTile);
  engine::Routine AddingTile(engine::Handle<Tile> newTile);
  void FixOtherTilesPosIndexAndPos(int lastTileInGroupPosIndex);
  void MoveTiles(bool forward);
  engine::Routine WaitForClearMatchedTiels();
  void CheckGameState(Tile& tile);
  engine::Routine Win();
  void OnLevel_Win();
  void OnLevel_Lose();
  void Lose() { OnLevel_Lose(); }
  engine::Routine ShowLosePanel();
  void OnLevel_Reset();
  engine::Routine MoveDeck(bool goUp);
  engine::Routine MoveStartBut(bool goUp);
  void PlayOnStartLevelSound();
  void PlaySound_Click();
  void Close() override;

  // ---- missions, stake and rewards
  void SendStateToAnalytics(LiveOpsState state);
  void RewardManager_Setup();
  void SetRewardsState(bool moveStrip = true);
  void SetTexts();
  void ChangeWinningGain();
  void StartLevel();
  void ShowReward();
  void TakingReward();
  void AddUsableSpecialCarInluckTime(int amount, Ulvren::SpecialCarType powerUpType, int powerUpState, int gain);
  void ShowNextLevel();
  void ReOpenPanel();
  engine::Routine ChangeRewardsPos(int i);
  engine::Routine ChangeRewardCloneScale();
  engine::Routine ChangeRewardClonePos(int currentReward);

  // ---- the countdown
  engine::Routine UpdateTimer(engine::DateTime endTime);
  void UpdateTimerUI(float second, float minutes, float hours);
  void OnMiniGame_Reset();
  void _TimerStarted();
  void _TimerFinished();
  // The panel's countdown text: "05ساعت 03دقیقه07ثانیه", or "42دقیقه 09ثانیه" under an hour.
  static std::string TimerText(int hours, int minutes, int seconds);

  // ---- what the panel holds, for its screens and tests
  static const LevelDetails& CurrentLevelDetails() { return _currentLevelDetails; }
  int CurrentLevelCost() const { return _currentLevelCost; }
  int currentGain() const { return _currentGain; }
  bool gainLocked() const { return _gainLocked; }
  bool boardWon() const { return _wonMission >= 0; }
  int TileCounter() const { return _tileCounter; }
  const std::vector<engine::ObjectHandle>& TilePlaces() const { return _tilePlaces; }
  const std::vector<engine::Handle<Tile>>& DeckTiles() const { return _deckTiles; }
  const std::vector<engine::Handle<Tile>>& BoardTiles() const { return _emptyTiles; }
  const std::map<TileType, int>& tileTypeCounter() const { return _tileTypeCounter; }
  const std::vector<TileType>& tileTypeList() const { return _tileTypeList; }
  const std::map<TileType, std::string>& tileSpritesDic() const { return _tileSpritesDic; }
  int thisLevelTileCount() const { return _thisLevelTileCount; }
  // Sets the colours still to hand out, in first-appearance order (tests of the roll).
  void SetColourCounts(const std::vector<std::pair<TileType, int>>& counts);

  std::string Describe() const override;

 protected:
  void OnDestroy() override;

 private:
  friend class TileGroupB;
  LuckyBonusManager* bonus() const;
  const GameData* gameData() const;
  int coinModifier() const;
  const MissionRewardDetails* Mission(int m) const;
  int CostOf(int m) const;
  void BuildColourCounts();
  void RestoreMainCanvas();
  // Grants the won board's reward once, for the mission that was won; false when none waits.
  bool SettleWonBoard();
  void StartBoardPlay();
  void SetActive(const engine::ObjectHandle& object, bool active);
  // Where an interface object sits in its parent (its anchored position), and a straight slide of it.
  static engine::Vec3 PlaceOf(const engine::Object& object);
  engine::Routine SlideLocal(engine::ObjectHandle object, engine::Vec3 target, float speed);
  engine::Routine ClaimPulse(int wonMission);
  // The next board after a claim or a loss: START up when it costs, else the deck up; then a fresh board.
  void NextBoard();

  static inline LevelDetails _currentLevelDetails;
  std::map<TileType, std::string> _tileSpritesDic;
  std::vector<engine::ObjectHandle> _tilesGO;
  std::vector<engine::Handle<Tile>> _emptyTiles;
  std::map<TileType, int> _tileTypeCounter;
  std::vector<TileType> _tileTypeOrder;  // the counter map's own order: colours as first added
  std::vector<TileType> _tileTypeList;
  engine::Vec3 _downPos{}, _upPos{};
  int _thisLevelTileCount = 9;
  std::map<TileType, std::shared_ptr<TileGroupB>> _tileGroups;
  std::vector<engine::Handle<Tile>> _deckTiles;
  bool _isGameOver = false;
  int _tileCounter = 0;

  engine::ObjectHandle _currentRewardClone;
  AnalyticsEventManager::ResourceType resourceType = AnalyticsEventManager::ResourceType::coin;
  int _currentGain = 1;
  int _currentLevelCost = 0;
  bool _gainLocked = false;
  int _wonMission = -1;  // the mission of a won board whose reward waits, -1 for none
  bool _closing = false;
};
