#pragma once
// The popup between the player and a level, in both scenes: the level's number, its rating
// (stars, or skulls for a boss), its objectives, the win-streak steps when it is the open level,
// and either one large play button or a play-after-ad button (3 extra moves) beside a small plain
// one. In the menu it starts the level; in the level scene it is the retry screen after a loss:
// play restarts the level and the close button gives the level up.
//
// The ad pair is offered only when a heart is there to pay for the level (in both scenes), the
// placement's daily allowance is not used up and the open level is at least 20. The objective
// icons' loads are kept by the menu's asset holder in the menu, and by the popup itself where
// there is none (the level scene), which lets them go when it is destroyed.

#include "menu/winstreak/WinStreakDisplay.h"

#include "foundation/navigation/Popup.h"

#include "engine/scene/Assets.h"
#include "engine/ui/Image.h"

#include <optional>
#include <string>
#include <vector>

class LevelsType;

class Popup_LevelData : public Popup {
 public:
  static constexpr int kAdFromOpenLevel = 20;
  static constexpr const char* kAdPlacement = "move-before-start";

  std::vector<std::string> objectiveSprites;       // by objective kind
  std::vector<std::string> objectiveDescriptions;  // by objective kind
  engine::ObjectHandle playLevelAdButton, playLevelSmallButton, playLevelBigButton;
  std::vector<engine::Handle<engine::Image>> starImage;
  engine::Handle<engine::Image> TitleBGImage, LevelPanelBGImage;
  std::string Star, EmptyStar, Skull, EmptySkull, NormalTitleBG, BossTitleBG, normalLevelBG, BossLevelBG;
  engine::ObjectHandle levelLookUpObjective, levelLookUpTwoObjectives;  // the one- and two-objective displays
  engine::Handle<engine::Image> levelLookUpObjectiveIcon, levelLookUpFirstObjectiveIcon, levelLookUpSecondObjectiveIcon;
  engine::Handle<engine::Text> levelDescriptionText, levelNumberText;
  engine::ObjectHandle closeButton, handPointer;
  engine::ObjectHandle winStreakPanel;
  engine::Handle<engine::Text> winStreakRewardCounter;
  std::vector<WinStreakProgressData> progressSections;
  engine::Handle<engine::Slider> slider;
  int levelIndex = 0;
  std::optional<std::string> levelButtonEvent;

  void Setup(int index, const std::string& buttonEvent, bool showCloseButton, bool showHandPointer);
  void LoadLevel();
  void ShowAd();
  void Close() override;

  void AddButton();
  void SetStar(int rating, bool Isbosslevel);
  void SetupWinStreakSection();
  void SendEvent();
  // True while the ad pair is offered.
  bool AdOffered() const { return adOffered_; }

 protected:
  void OnDestroy() override;

 private:
  engine::Routine SetObjectiveImage(std::shared_ptr<const LevelsType> levelSettings);
  void SetIcon(const engine::Handle<engine::Image>& image, const std::string& key);
  std::vector<engine::AsyncLoad> ownLoads_;
  bool adOffered_ = false;
  bool done_ = false;  // played, ad played or closed
};
