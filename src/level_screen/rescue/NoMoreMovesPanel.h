#pragma once
// The rescue offers of a level that ran out of moves: two options side by side, taken pair by
// pair from the configuration's list of rescue options (the last pair repeats once the list is
// used up), each giving extra moves and maybe special cars, paid with coins or by watching the
// "move-after-lose" ad. A player who keeps losing the level sees a growing bonus of moves on the
// right option, counted up by a skeletal animation (skins "5" to "30", animation "+5", whose
// event "number_change" shows the new number). Taking a rescue credits the moves through the
// next-car panel's added-moves effect, grants the cars (one more to a locked car) and resumes
// the level through the effects state; each rescue taken moves the panel on to the next pair.
//
// The panel keeps its own copy of the option list, taken when it is made: the bonus it writes
// into the extra-move option never reaches the configuration.
//
// An ad rescue stays pending from the request until the ad answers (reward, cancel or no
// internet), whether the panel is still shown or not: a watched ad is always paid, once. Play
// pressed again while the answer is awaited does nothing.
//
// Declining (`GiveUp`) hides the panel and hands the level to the lose ribbon and the lose panel.

#include "foundation/data/ConfigRecords.h"

#include "engine/animation/SkeletonAnimation.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/time/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <optional>
#include <string>
#include <vector>

class GameUiManager;

class NoMoreMovesPanel : public engine::Component {
 public:
  using Option = Ulvren::alternativeOptions;

  // One side of the panel.
  struct Side {
    engine::Handle<engine::Text> numberOfMoves;
    engine::ObjectHandle price;
    engine::Handle<engine::Text> priceText;
    engine::ObjectHandle lineOnOriginalPrice;
    engine::Handle<engine::Text> offPriceText;
    engine::ObjectHandle freeIcon;
    // The car-pack groups for one to four extra cars, each with its images and texts.
    engine::ObjectHandle packs[4];
    std::vector<engine::Handle<engine::Image>> packImages[4];
    std::vector<engine::Handle<engine::Text>> packTexts[4];
    engine::ObjectHandle glow, check;
  };

  // ---- editor values
  int extraMoveElementIndex = 0;
  std::string jokerSprite, clownCarSprite, policeCarSprite, towTruckSprite;

  // ---- screen objects
  Side right, left;
  engine::ObjectHandle adBTN, buyBTN;
  // The level screen, whose lose flow "no thanks" hands the level to.
  engine::Handle<GameUiManager> levelScreen;
  engine::Handle<engine::SkeletonAnimation> extraMoveAnimation;

  // ---- state
  std::vector<Option> playerChoices;  // the panel's own copy of the rescue options
  int offerPackIndex = 0;
  int selectedBtn = 0;          // index of the chosen option in playerChoices
  bool buttonSelected = false;  // an ad was asked for and its answer is awaited

  // Index of the right and left option of pair `offerPackIndex` among `count` options.
  static int RightIndex(int count, int offerPackIndex);
  static int LeftIndex(int count, int offerPackIndex);
  // Moves added to the extra-move option after `loseCount` out-of-moves losses.
  static int ExtraMoveOn5thLose(int loseCount);

  // ---- buttons
  void rightBtnFunction();
  void leftBtnFunction();
  void playBtnFunction();
  // The "no thanks" button: the lose ribbon and the lose panel follow.
  void GiveUp();

  // ---- bus handlers
  void noMoreMoveAdFinish();
  void MovesAdCancel();
  void MovesAdNotLoaded();

  // Fills both sides for the current pair.
  void ShowAlternateOptions();
  // The icon sprite key of a special car.
  const std::string& chosePowerUp(Ulvren::SpecialCarType type) const;

  // The out-of-moves losses of the current level the panel counts with.
  static int LoseCount();

  std::string Describe() const override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // What an ad rescue pays once the ad was watched.
  struct PendingRescue {
    int moves = 0;
    int extraMoves = 0;  // the extra-move option's moves at the press
    Option option;
  };

  engine::Routine AnimatedMovesText(int rightIndex);
  void Choose(bool rightSide);
  void FillSide(Side& side, const Option& option);
  void BuyWithCoins(const Option& option, int moves, int price);
  void GrantCars(const Option& option);
  void ReportCars(const Option& option);
  void Resume();
  void Hide();
  void StopBonusAnimation();
  void SendBonusDesignEvent(int extraMoves);
  void ListenForAd(bool on);
  int CoinModifier() const;
  Option* Extra();

  std::optional<PendingRescue> pending_;
  bool listeningForAd_ = false;
  bool awaitingNumberChange_ = false;
  int bonusShown_ = 0;
  int bonusRun_ = 0;  // count-ups started; the animation's listeners act only for the newest
  bool numberChanged_ = false;
  bool bonusCompleted_ = false;  // the moves the right option's text is to show at the end of the count-up
};
