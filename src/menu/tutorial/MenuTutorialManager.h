#pragma once
// The menu tutorial: one-time steps tied to levels. When the player asks for a level, a step of
// that level that is not done is shown instead of the level popup: a dialogue line over darkened
// parts of the screen, or at once (text "N") a feature unlock: a special car, the daily wheel's
// pickup, the garage. The steps of the requested level queue and show one after another; each is
// marked done and the whole list saved under "MenuTutorial". An unlock step shows its unlock
// panel through the bus (ShowUnlockPanel), as every unlock panel is shown.
//
// A step asked for again while it waits in the queue (a second request while its dialogue shows)
// is not queued twice, so its unlock runs once. The daily wheel's step counts as done only once
// the wheel has been spun ("DialySpinUnlocked"): an app closed before the first spin shows the
// step again.
//
// One per menu scene (instance()); a second one destroys its own object. It installs the menu
// tutorial's part of MenuLinks while it lives. The builder sets the fields.

#include "foundation/data/ConfigRecords.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

class MenuTutorialManager : public engine::Component {
 public:
  static constexpr const char* saveKey = "MenuTutorial";
  static constexpr const char* garageUnlockedKey = "GarageUnlocked";
  static constexpr const char* dailySpinUnlockedKey = "DialySpinUnlocked";
  static constexpr const char* noDialogue = "N";
  static constexpr int mapTutorialLevel = 5;

  static MenuTutorialManager* instance() { return instance_.Get(); }

  // ---- set by the builder
  engine::ObjectHandle headerDarkMask, footerDarkMask, fullScreenBlackMask, fullScreenTransparentMask;
  engine::ObjectHandle button5, button5MaskOutDarken, fakeButton;
  engine::ObjectHandle dialogBox;
  std::vector<engine::Vec2> dialogPositions;  // anchored positions of the dialogue box
  engine::Handle<engine::Text> tutorialmenuDialog;

  // Positions in GameSceneManager::menuTutorialData of the steps being shown, head first.
  std::vector<int> tmpIndexes;

  // True when a step of the level (index) is pending.
  bool CheckForTutorial(int levelNumber) const;
  // Queues the level's pending steps and shows the head.
  void SetupTutorial(int levelNumber);
  void ShowTutorial(const Ulvren::TutorialMenuData& data);
  // The dialogue's button: completes the head step.
  void DialogButton();

  void DarkenHeaderAndFooter(bool on);
  void MaskOutButtonLevel5(bool on);
  void FullScreenDarken(bool on);
  void FullScreenTouchBlock(bool on);
  void ShowDialog(int indexPos);

  // A step not done yet (the wheel's: the wheel not spun yet).
  static bool Pending(const Ulvren::TutorialMenuData& step);

  std::string Describe() const override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::vector<Ulvren::TutorialMenuData>* Steps() const;
  void RunUnlock(const Ulvren::TutorialMenuData& step, bool withDialogue);
  void CompleteHead();
  static void SetActive(const engine::ObjectHandle& object, bool active);
  static inline engine::Handle<MenuTutorialManager> instance_;
};
