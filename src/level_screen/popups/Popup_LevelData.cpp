/*
 * Fills the level popup for one level index and carries out the player's way out of it. Setup does
 * the filling: event broker calls supply the rating and boss flag, while the scene manager's level
 * record supplies the objectives, whose icons a routine loads a frame later. LoadLevel, ShowAd and
 * Close are the ways out, and they share done_, so once one of them has acted the others do
 * nothing. What an exit costs depends on the scene: outside the menu, playing again or closing
 * also ends a win streak at stake.
 */
#include "level_screen/popups/Popup_LevelData.h"

#include "menu/WinStreakManager.h"
#include "puzzle/level/LevelsType.h"

#include "foundation/events/EventBroker.h"
#include "foundation/loading/MenuAssetManager.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"
#include "online/AdCounter.h"
#include "online/AdManager.h"
#include "online/AnalyticsEventManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/TextFormat.h"

#include <exception>

namespace {

void Show(const engine::ObjectHandle& object, bool shown) {
  if (engine::Object* o = object.Get()) o->SetActive(shown);
}

void SetSprite(const engine::Handle<engine::Image>& image, const std::string& sprite) {
  if (engine::Image* i = image.Get(); i != nullptr && !sprite.empty()) i->SetSprite(sprite);
}

}  // namespace

// The index counts from zero, so index 11 is titled level 12. An empty buttonEvent is stored as no
// event, which makes SendEvent do nothing later.
void Popup_LevelData::Setup(int index, const std::string& buttonEvent, bool showCloseButton, bool showHandPointer) {
  levelIndex = index;
  levelButtonEvent = buttonEvent.empty() ? std::nullopt : std::optional<std::string>(buttonEvent);
  if (AdManager* ads = AdManager::Instance()) ads->PrepareAd(kAdPlacement);
  const std::optional<Ulvren::LevelData> data = EventBroker::CallReturnLevelDataAtIndex(index);
  const int rating = static_cast<int>(EventBroker::CallReturnLevelCompilation(index));
  EventBroker::CallOnSetTargetLevel(index);
  EventBroker::CallPlaySound("CLICK-2");
  AddButton();
  std::shared_ptr<const LevelsType> record;
  try {
    GameSceneManager* scenes = GameSceneManager::Instance();
    // A missing record is logged and the popup still opens: the number, rating and buttons are
    // filled, while the description and objective icons keep what they had. The index is tested
    // for a negative value before the cast, which would turn it into a huge size_t.
    if (scenes == nullptr || index < 0 || static_cast<size_t>(index) >= scenes->levelSettings.size() ||
        !scenes->levelSettings[static_cast<size_t>(index)])
      throw std::runtime_error("no level record for level " + std::to_string(index));
    record = scenes->levelSettings[static_cast<size_t>(index)];
    StartRoutine([this, record] { return SetObjectiveImage(record); });
  } catch (const std::exception& e) {
    engine::Log::Error("oops: {}", e.what());
  }
  if (engine::Text* title = levelNumberText.Get()) title->SetText("مرحله " + engine::TextFormat::Number(index + 1, true));
  // Without level data the popup takes the normal look, not the boss one.
  SetStar(rating, data && data->bossLevel);
  if (engine::Text* description = levelDescriptionText.Get(); description != nullptr && record) {
    const size_t kind = static_cast<size_t>(record->levelObjective);
    // With a second objective, one general text replaces the text of the kind. A kind beyond the
    // configured texts gives an empty description, not a read past the end.
    description->SetText(record->numberOfSecondObjectives != 0
                             ? std::string("اهداف رو کامل کن")
                             : (kind < objectiveDescriptions.size() ? objectiveDescriptions[kind] : std::string()));
  }
  Show(closeButton, showCloseButton);
  Show(handPointer, showHandPointer);
  SetupWinStreakSection();
}

void Popup_LevelData::AddButton() {
  const GameSceneManager* scenes = GameSceneManager::Instance();
  // The ad's reward starts the level, which a heart pays for in either scene.
  const bool heart = EventBroker::CallGetEnergyRequest() > 0;
  LoadLevelAd* counter = LoadLevelAd::Instance();
  // The daily allowance is looked at only when there is a heart, since && stops at the first
  // false.
  const bool allowance = heart && counter != nullptr && counter->CheckLoadLevelAdTime();
  adOffered_ = allowance && scenes != nullptr && scenes->currentOpenLevel >= kAdFromOpenLevel;
  Show(playLevelAdButton, adOffered_);
  Show(playLevelSmallButton, adOffered_);
  Show(playLevelBigButton, !adOffered_);
}

void Popup_LevelData::SetStar(int rating, bool Isbosslevel) {
  SetSprite(LevelPanelBGImage, Isbosslevel ? BossLevelBG : normalLevelBG);
  SetSprite(TitleBGImage, Isbosslevel ? BossTitleBG : NormalTitleBG);
  const std::string& full = Isbosslevel ? Skull : Star;
  const std::string& empty = Isbosslevel ? EmptySkull : EmptyStar;
  // Every slot is emptied first, so a second call with a lower rating leaves no old star lit. With
  // three slots, a rating of 2 fills slots 0 and 1, and a rating of 5 stops at the third.
  for (const auto& slot : starImage) SetSprite(slot, empty);
  for (int i = 0; i < rating && i < static_cast<int>(starImage.size()); ++i) SetSprite(starImage[static_cast<size_t>(i)], full);
}

// Waits for the load to finish before going on. The handle is stored even when no sprite came
// back, so whoever holds it can let it go later.
void Popup_LevelData::SetIcon(const engine::Handle<engine::Image>& image, const std::string& key) {
  if (key.empty()) return;
  engine::AssetHandle<engine::Sprite> load = engine().assets().LoadAsync<engine::Sprite>(key);
  const engine::Sprite* sprite = load.WaitForCompletion();
  if (MenuAssetManager* holder = MenuAssetManager::instance()) holder->spinAssetsHandles.push_back(load);
  else ownLoads_.push_back(load);
  if (engine::Image* i = image.Get(); i != nullptr && sprite != nullptr) i->SetSprite(sprite->name, sprite->size);
}

// The record is taken by value as a shared pointer, which keeps it alive across the frame this
// routine waits, whatever happens to the scene manager's list meanwhile.
engine::Routine Popup_LevelData::SetObjectiveImage(std::shared_ptr<const LevelsType> levelSettings) {
  co_await engine::NextFrame();
  auto spriteOf = [this](Ulvren::LevelData::Objective kind) {
    const size_t at = static_cast<size_t>(kind);
    return at < objectiveSprites.size() ? objectiveSprites[at] : std::string();
  };
  const bool two = levelSettings->numberOfSecondObjectives != 0;
  Show(levelLookUpObjective, !two);
  Show(levelLookUpTwoObjectives, two);
  if (two) {
    SetIcon(levelLookUpFirstObjectiveIcon, spriteOf(levelSettings->levelObjective));
    SetIcon(levelLookUpSecondObjectiveIcon, spriteOf(levelSettings->secondObjective));
  } else {
    SetIcon(levelLookUpObjectiveIcon, spriteOf(levelSettings->levelObjective));
  }
}

void Popup_LevelData::SetupWinStreakSection() {
  WinStreakManager* streak = ServiceLocator::IsInited() ? ServiceLocator::TryFind<WinStreakManager>() : nullptr;
  const int open = EventBroker::CallReturnOpenLevel();
  // The open level counts from zero and the unlock level from one: with an unlock at 10, an open
  // index of 8 hides the panel (9 < 10) and 9 shows it. A popup for a level other than the open
  // one hides it too.
  if (streak == nullptr || open + 1 < streak->unlockAtLevel() || open != levelIndex) {
    Show(winStreakPanel, false);
    return;
  }
  Show(winStreakPanel, true);
  WinStreakDisplay::FillThreeStep(streak->GetCurrentStreak(), winStreakRewardCounter, slider, progressSections);
}

void Popup_LevelData::SendEvent() {
  if (!levelButtonEvent || levelButtonEvent->empty()) return;
  // The key is copied out and cleared before sending, so that a further call finds nothing and the
  // event goes out at most once per Setup.
  const std::string key = *levelButtonEvent;
  levelButtonEvent.reset();
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance()) {
    analytics->SendDesignEvent("newonboarding", "puzzle", key, "", "");
    analytics->TrackEvent(key);
  }
}

void Popup_LevelData::LoadLevel() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  // Pressed while a scene change is under way (a play pressed again on the frames before the
  // level comes): the level is already on its way, and its key was sent.
  if (done_ || (scenes != nullptr && scenes->isLoading())) return;
  done_ = true;
  if (scenes != nullptr) {
    if (GameSceneManager::MenuIsActive()) {
      scenes->LoadGameSceneAt(0);
      SendEvent();
    } else {
      // A retry outside the menu settles the streak before the restart is asked for.
      WinStreakDisplay::EndStreakIfAtStake(levelIndex);
      scenes->RestartLevel();
    }
  }
  EventBroker::CallPlaySound("CLICK-1");
  // The base version is named on purpose: this class's own Close would see done_ already set and
  // return with the popup still open.
  Popup::Close();
}

void Popup_LevelData::ShowAd() {
  if (done_) return;
  done_ = true;
  // In the level scene the ad's reward restarts the level, and that restart ends a streak at stake.
  if (AdManager* ads = AdManager::Instance()) ads->ShowAd(kAdPlacement);
  EventBroker::CallPlaySound("CLICK-1");
  Popup::Close();
}

void Popup_LevelData::Close() {
  if (done_) return;
  done_ = true;
  Popup::Close();
  EventBroker::CallPlaySound("CLICK-1");
  EventBroker::CallOnShowPlayButton();
  GameSceneManager* scenes = GameSceneManager::Instance();
  // In the menu, closing costs nothing and ends here. Elsewhere it gives the level up: the streak
  // at stake ends and a heart is requested off before the menu is loaded.
  if (scenes == nullptr || GameSceneManager::MenuIsActive()) return;
  WinStreakDisplay::EndStreakIfAtStake(levelIndex);
  EventBroker::CallSubtractEnergyRequest();
  scenes->LoadMenuScene(scenes->currentLevel, [] {
    // The open level is read when this callback runs, not when the button is pressed. An open
    // index of 5 leads to the garage, 6 to the campaign map.
    const Ulvren::Tabs tab = EventBroker::CallReturnOpenLevel() < 6 ? Ulvren::Tabs::Garage : Ulvren::Tabs::CampaignMap;
    EventBroker::CallOnOpenTab(tab, nullptr, false);
  });
}

void Popup_LevelData::OnDestroy() {
  // Only the loads this popup kept itself are released; those handed to the menu's asset holder
  // are not its to free.
  for (engine::AsyncLoad& load : ownLoads_) engine().assets().Release(load);
  ownLoads_.clear();
}
