#pragma once
// The interface of a level: the next car and the cars left, one or two objective counters (and
// their copies on the lose panel), the garage meter, the score bar with its three stars, floating
// score numbers, reaction bubbles, destruction particles, the praise banner, the background, the
// start and end ribbon, the special-car start states, and the effects that fly between the board
// and the interface: the trail that brings each car onto the board, the trails to the garage
// meter, the garage's reward, objective pieces flying to their counters, the in-level unlock of a
// special car and the moves added to the next-car panel.
//
// One per level scene, driven by the bus: it subscribes its handlers when created and removes
// them when destroyed, and answers the level's score (OnScoreValue) and stars (getScoreStars). It
// reads and writes the running level through LevelStateManager::Instance().
//
// Effects that must end before the next turn keep one entry each in the level's activeVFX while
// they run: "ScorePopup" per floating number, "MoveCounterTrail" for the garage trail that fills
// the meter, "MoveObjectiveAnimation" per objective piece, "GarageAnimation", "SpecialCarUnlock"
// and "AddToMoves" (one per move granted in play, one for all moves granted before the level).
// The last three are ended by the clips of their animators (content/animators), whose events
// also credit the moves. Every entry added is removed exactly once.
//
// Every object the controller reaches is a field set by the level screen's layout
// (LevelScreenLayout); a field left empty is skipped.

#include "foundation/data/ColorGradient.h"
#include "foundation/data/LevelData.h"
#include "foundation/data/SharedEnums.h"
#include "foundation/events/EventBrokerTypes.h"
#include "puzzle/level/TutorialSettings.h"
#include "puzzle/states/FinishState.h"

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/scene/Assets.h"
#include "engine/time/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>
#include <vector>

class WinStreakManager;
class WinStreakProgressBarManager;

class GameUiManager : public engine::Component {
 public:
  using Objective = Ulvren::LevelData::Objective;

  // Effect names of the turn loop's wait.
  static constexpr const char* kScorePopup = "ScorePopup";
  static constexpr const char* kMoveCounterTrail = "MoveCounterTrail";
  static constexpr const char* kGarageAnimation = "GarageAnimation";
  static constexpr const char* kMoveObjectiveAnimation = "MoveObjectiveAnimation";
  static constexpr const char* kSpecialCarUnlock = "SpecialCarUnlock";
  static constexpr const char* kAddToMoves = "AddToMoves";
  // The next-car panel's state that adds moves granted in play, one a pass.
  static constexpr const char* kMidGameMoves = "MovesMidGame";
  // Seconds the objective sound stays quiet after it played.
  static constexpr float kObjectiveSoundPause = 15.0f;
  // The colour of a counter whose objective is done.
  static constexpr engine::Color kCompletedColor{0.9529412f, 0.8666667f, 0.1843137f, 1.0f};

  // ---- run-time state
  int scoreValue = 0;
  int maxScoreValue = 0;
  float timerSlider = 0;
  engine::AsyncLoad lastCarIcon;
  std::string currentFullStar;
  bool canPlayObjectiveGroup = true;
  WinStreakManager* winStreakManager = nullptr;

  // ---- next-car panel
  engine::Handle<engine::Image> nextCarIcon;
  engine::Handle<engine::Animator> nextCarBackgroundAnimator;  // car triggers and the added-moves clips
  engine::Handle<engine::Animator> animationCarIn;             // its "CarIn" state plays for every car
  engine::Handle<engine::Text> numberOfMovesText;
  std::string redCarIcon, blueCarIcon, greenCarIcon, yellowCarIcon, greyCarIcon, orangeCarIcon, rainbowCarIcon,
      clownCarIcon, policeCarIcon, towTruckIcon;

  // ---- objective counters, in play and on the lose panel
  engine::ObjectHandle oneObjectivePanel;
  engine::Handle<engine::Image> objectiveIcon;
  engine::Handle<engine::Text> oneObjectiveText;
  engine::ObjectHandle TwobjectivePanel;
  engine::Handle<engine::Image> objectiveIcon1, objectiveIcon2;
  engine::Handle<engine::Text> firstObjectiveText, secondObjectiveText;
  engine::ObjectHandle oneObjectiveIconPanelLoos;
  engine::Handle<engine::Image> loseObjectiveIcon;
  engine::Handle<engine::Text> objectiveDataInLosePanel;
  engine::ObjectHandle twoObjectiveIconPanelLose;
  engine::Handle<engine::Image> loseObjectiveIcon1, loseObjectiveIcon2;
  engine::Handle<engine::Text> objectiveDataInLosePanel1, objectiveDataInLosePanel2;
  std::vector<std::string> icons;  // sprite keys by objective value

  // ---- garage meter
  engine::Handle<engine::Slider> specialCarRewardSlider;
  engine::Handle<engine::Image> garageImage, sliderBackground, sliderFill;
  engine::ObjectHandle garageGlow, garageLock;
  engine::ObjectHandle garagePanel;

  // ---- score bar
  engine::Handle<engine::Slider> scoreSlider;
  engine::Handle<engine::Image> ImageStar1, ImageStar2, ImageStar3;
  std::string starFullSprite, starEmptySprite, skullFullSprite, skullEmptySprite;
  std::string ScorePopupOBJ;  // template of a floating number
  engine::ObjectHandle scorePanel;

  // ---- special cars
  engine::ObjectHandle buySpecialCarPanel;
  engine::Handle<engine::Text> buySpecialCarPanelName, buySpecialCarPanelDescrioption, buySpecialCarPanelQuantity,
      buySpecialCarPanelBtnTxt;
  engine::Handle<engine::Image> buySpecialCarPanelImage;
  engine::Handle<engine::Animator> policeAdButtonAnimator;

  // ---- effects, background, ribbon, panels
  std::string emojiCanvasObj;       // template of a reaction bubble
  std::string destructionParticle;  // template of a particle effect
  engine::Handle<engine::Image> possetiveMessage;
  std::string dametGarm, dastKhosh, afarin, khoobBood, mashalla;
  engine::Handle<engine::Image> backgroundImage;
  engine::Handle<engine::Animator> startAndCompleteAnimator;
  engine::Handle<engine::Text> levelNumberTextInLosePanel, energyPriceText;
  engine::ObjectHandle nextCarPanel;
  engine::ObjectHandle pauseButton;
  engine::ObjectHandle tutorialOverlay;

  // ---- level end: the out-of-moves panels, the win and lose panels and their counters
  engine::ObjectHandle noMoveMovesPanel, noMoreMovesPanelLevel1;
  engine::ObjectHandle winPanel, losePanel, winPanelBG, losePanelBG;
  engine::Vec3 defPanelLocation{540, -960, 0};  // start of the panels' slide (anchored position)
  engine::Vec3 tweenPanelLocation{540, 960, 0};  // end of the slide (anchored position)
  float tweenTime = 0.5f;
  engine::Handle<engine::Text> levelNumberTextInWinPanel;
  engine::ObjectHandle goToMapButton, goToGarageButton;
  engine::ObjectHandle winCloseButton, loseCloseButton, loseCloseButtonLevelOne;
  std::vector<engine::Handle<engine::Image>> winImageStar;
  engine::Handle<engine::Text> winScore;
  engine::Handle<engine::Text> gainedGarageCurrencyCount, currentGarageCurrencyCounterText;
  engine::ObjectHandle currentGarageCurrencyCounterPanel;
  engine::Handle<engine::Text> gainedGoldReserverCoinCount, currentGoldReserverCoinCounterText;
  engine::ObjectHandle currentGoldReserverCoinCounterPanel;
  engine::Handle<engine::Text> scoreCoinCounterText;
  engine::ObjectHandle scoreCoinCounterPanel;
  std::string flyingCoin;  // template of a flying coin
  engine::ObjectHandle coinIcon, CoinRewardParentforPoint;
  float movingTime = 0.6f;
  // The win panel's clips (content/animators/WinPanel.json): the stars fill by "StarFull" up to
  // "Index", the wrench and golden-reserve counters count by "CanIPlayWrench" when their gains
  // ("CurrencyCount", "PiggyCoinCount") are above 0; "IsBossLevel" gives a boss its skulls' look.
  engine::Handle<engine::Animator> winStarAnimator;
  // The boss look of the end panels: sprites and the images that take them.
  std::string bossBg, bossImageLevel, loseBossInternalPanel1, loseBossInternalPanel2;
  engine::Handle<engine::Image> winBackgroundImage, loseBackgroundImage, winImageLevel, loseImageLevel, loseImageInternalPanel1,
      loseImageInternalPanel2;
  engine::ObjectHandle winstreakPanel;
  engine::Handle<WinStreakProgressBarManager> winStreakBar;
  // Recorded when the win panel opens.
  int compilation = 0;
  int firstAmountOfCoinCurrency = 0;

  // ---- pause menu and the confirmations of the ways out
  engine::ObjectHandle pauseMenuObj, Ring, buttonSfxObj, buttonMusicObj, buttonRestartLevel, buttonQuit;
  float time = 0.25f;  // seconds of the pause menu's scale animations
  engine::Handle<engine::Image> musicIcon, sfxIcon;
  std::string musicOnSprite, musicOffSprite, sfxOnSprite, sfxOffSprite;
  engine::ObjectHandle restartPanel, closePanel;

  // ---- flying effects
  std::string carSpawnParticle;  // template of the car trail
  engine::ObjectHandle carSpawnParticlePoint;
  float carSpawnParticleSpeed = 0.4f;
  std::string carScoreToGarageTrai;  // template of the garage trail
  engine::ObjectHandle carScoreToGarageTraiDestination;
  float carScoreToGarageTraiSpeed = 0.5f;
  engine::Handle<engine::Image> garageAnimation;  // its parent holds the garage's reward animation
  std::string objectiveFlyingIcon;  // template of a flying objective icon (with ChangeImageScrip)
  engine::ObjectHandle targetTrf, targetTrf1, targetTrf2;
  float AnimationTime = 0.6f;
  engine::ObjectHandle unlockedSpecialCarPanel;
  engine::Handle<engine::Image> unlockedSpecialCarImage;

  // ---- tutorial overlay: the buttons that stop taking taps during a step, the elements a step
  // lifts above the dark panel (tutorialOverlay) into the tutorial containers, the pointers, the
  // dialogue box and the anchors they are placed at
  engine::Handle<engine::Button> pauseBtn, rainbowCarBtn, clownCarBtn, policeCarBtn, towTruckBtn;
  engine::ObjectHandle rainbowCarButton, clownCarButton, policeCarButton, towtruckButton;
  engine::ObjectHandle objectivePanelTutorialParent, garagePanelTutorialParent, movePanelTutorialParent,
      scoreBarTutorialParent, specialCarsTutorialParent;
  engine::ObjectHandle dialogueBox, arrowPointer, handPointer;
  engine::ObjectHandle topDialogueTransform, middledialogueTransform, bottomDialogueTransform;
  engine::ObjectHandle objectivePanelPointerTransform, movesPanelPointerTransform, garagePanelPointerTransform,
      scoreBarPointerTransfrom, rainbowCarButtonPointerTransfrom, clownCarButtonPointerTransfrom,
      policeCarButtonPointerTransfrom, towTruckButtonPointerTransfrom;

  // ---- handlers of the level's display
  void SetNextCarMove(PlayableCarType carType);
  void SetNextCarMoveNumber(const std::string& text);
  void SetLevelObjective(int maxObjective, int done, int kinds, int maxSecond, int secondDone);
  void SetLevelObjectiveValue(int done, int secondDone);
  void SetGarage(int max, int min);
  void SetGarageValue(int value);
  void SetScore(int max, int min);
  void SetScoreValue(int value);
  void SetGarageCurrency(int amount);
  void SetCoinToCoinReserver(int amount);
  int GetScoreStars();
  int ScoreValue() { return scoreValue; }
  void StarChange();
  void DisplaySpecialAmounts();
  void ShowScoreNumberAtLocation(int number, engine::Vec3 position, engine::Color color);
  void ShowReactionAtLocation(const bus::TransformRef& place, Ulvren::EmojiType emoji, engine::Color color,
                              Ulvren::EmojiBackgroundType bubble);
  void SetLevelResult(LevelResult result);
  void InstantiateDestructionParticleAtLocation(engine::Vec2 location);
  void ShowTutorialAnimation(const bus::AssetRef& animation);
  void ShowBuySpecialCarPanel(Ulvren::SpecialCarType type);
  void SetSpecialCarSettingsAtStart(Ulvren::SpecialCarType freeCar);
  void HideUIElement(LevelUIElement elements, bool hideOnFirstRun, int levelNumber);
  void ApplyTutorialSettings();
  void ResetTutorialSettings();
  // Moves each element of the flags' lowest eight bits into its tutorial container.
  void LightUpUIElement(LevelUIElement elements);
  void SetGameBackground(const std::string& sprite);
  void ShowNoMoreMovesPanel();
  void ShowWinOrLose(bool won, Ulvren::LevelDoneAction doneAction);
  void ShowPossitiveMessage(Ulvren::AnnouncingTextType type);
  void ShowLevelIntroAndOutro(const std::string& trigger);
  void ShowNoInternet();
  void EnablePauseBtn();
  void ShowPoliceAddBTN();
  void OpenShopPanel();
  void ForScoreCoinEvent(const bus::SceneObject& star, int starNumber);
  void OpenWinStreakBarInWinPanel();
  void CoinAnimationForWinStreak(const bus::SceneObject& parent);

  // ---- level end
  // Where the rescue offers open when the moves ran out; the offers' own panel is built
  // elsewhere, and until it is installed here today's out-of-moves panel shows.
  void OpenRescueOffers();
  void OnLosePurchase();
  // The level's stars, newly reached ones paying their coins.
  void SetStar(int stars, bool bossLevel);
  // The coins of the win (paid with it by the finish state) join the counter shown.
  void AddCoinForWinStreak();
  void AddCoinForScore();
  void AddCoinForStar();
  // True while the win's score coins were paid (a first completion).
  // The mark the win panel shows for star i: the filled one once its clip showed it.
  std::string ShownWinMark(size_t i) const;
  bool scoreCoinsPaid() const { return scoreCoinsPaid_; }

  // ---- pause menu and the ways out of the level
  void PauseButtonClick();
  void OpenPauseMenu();
  void ClosePauseMenu();
  void DisablePauseMenu();
  bool PauseMenuOpen() const;
  void AudioIconCheck();
  void MusicOff();
  void SFXOff();
  void GotoMenu();
  void GotoNextLevel();
  void GotoGarage();
  void RestartLevel();
  void FirstFiveLevelRestartButton();
  void GiveUpAndGoToMenu();
  void OnExitAndCloseTheGame();
  void OnLoseAndCloseTheGame();
  void OpenLevelDataPanel();
  void Click_1();
  void Click_2();
  void ShowAd(const std::string& placement);
  bool IsThisLevelWinStreakableLevel() const;
  bool IsThePlayerHasTheStreak() const;
  // The analytics key of the garage button on the first levels ("" from level index 4 on).
  static const char* GarageOnboardingKey(int levelIndex);
  // True while a scene change is under way: the ways out of the level ignore their buttons then.
  static bool SceneChangeUnderWay();

  // ---- flying effects
  void SetCarTrail(engine::Vec3 position, const Ulvren::ColorGradient& gradient, const bus::Callback& onTrailArrival);
  void MoveCounterTrail(engine::Vec2 start);
  void PlayGarageAnimation();
  void MoveObjectToLocation(engine::Vec3 position, int scale, Objective objective);
  void UnlockSpecialCar(Ulvren::SpecialCarType type);
  void ShowAddedMoves();
  void AddCarToCarList(int amount);

  // The hand's turn at a start point, in degrees: −30 for a start point driving left, +30 for one
  // driving right, and for one driving down or up +30 in the board's left half (column below
  // columns / 2, integer division) and −30 in its right half.
  static float HandTurnAt(BoardDirection direction, int column, int columns);
  // The garage trail's path from S to D: (S, (Sx, 2(Sy + Dy)/3), (Dx, (Sy + Dy)/3), D), all at z 0.
  static std::vector<engine::Vec3> GarageTrailPath(engine::Vec2 start, engine::Vec2 end);
  // The stars of a score: the curve's value at score ÷ maximum against thirds of the bar; 0 for
  // a level without a positive maximum.
  static int StarsFor(int score, int maxScore, const std::function<float(float)>& curve);

  std::string Describe() const override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Listen(bool on);
  float Curve(float fraction) const;
  // Loads a sprite and waits for it; the load is recorded with the level (or kept by the caller).
  const engine::Sprite* LoadSprite(const std::string& key, engine::AsyncLoad* kept = nullptr);
  void ShowSprite(engine::Image* image, const std::string& key);
  // A point of an interface object in the board's world, and back.
  engine::Vec3 WorldOf(const engine::ObjectHandle& point) const;
  engine::Vec3 ScreenOf(engine::Vec3 world) const;
  void FlyObjective(engine::Vec3 position, int scale, Objective kind, bool second);
  void CountObjective(bool second);
  void ReleaseCarIcon();
  std::string CarIconOf(PlayableCarType carType) const;
  bool GarageUnlocked() const;

  // The tutorial overlay: one step's layout, an element lifted into a tutorial container (it
  // keeps its place among its home's children for the way back), every lifted element put back.
  void ApplyTutorialStep(const TutorialSettings& step);
  void ResetTutorialStep(const TutorialSettings& step);
  void Lift(const engine::ObjectHandle& element, const engine::ObjectHandle& tutorialParent);
  void PutBackLifted();
  void SetTappable(const engine::Handle<engine::Button>& button, bool tappable);
  struct Lifted {
    engine::ObjectHandle element, home;
    int index = 0;
  };
  std::vector<Lifted> lifted_;

  // Moves granted in play while the panel still adds the pre-level moves: their entries are held
  // at once, the panel counts them once its pre-level pass is over.
  int waitingMoves_ = 0;
  engine::RoutineHandle movesWait_;
  void CreditMovesInPlay();

  // The score bar's running animation.
  bool barAnimating_ = false;
  float barStart_ = 0;
  float barTarget_ = 0;
  bool objectivesHidden_ = false;  // the level hides its objective counters

  // The win panel's steps.
  void SlidePanel(const engine::ObjectHandle& background, std::function<void()> then);
  engine::Routine ScoreTextCountUp();
  void CoinTextCountUp(int target);
  engine::Routine CoinCountUp(int target, int serial);
  void CheckBossUi(bool boss);
  void SetWinAnimator(const std::string& trigger);
  // Four coins from `from` to the coin counter; `perCoinSound` before each coin, else one sound.
  engine::Routine CoinFlight(engine::ObjectHandle from, const char* sound, bool perCoinSound, float pause, bool hideFirst,
                             std::function<void()> then);
  void ShowConfirmation(const engine::ObjectHandle& panel, bool shown);
  void LeaveToMenu(Ulvren::Tabs tab, bool withLoading);
  int CurrentLevelIndex() const;
  bool scoreCoinsPaid_ = false;
  bool streakRaisedByThisWin_ = false;
  // What the shown win paid, and how much of its coins the counter has taken in so far.
  WinPayout payout_;
  int coinsShown_ = 0;
  int coinCountUpSerial_ = 0;
  int pauseMenuId_ = 0;
};
