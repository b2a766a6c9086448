/*
 * Runs the garage story: it puts the saved stage on screen, plays its dialogues, lets the player
 * do its quests and saves what changed. currentQuestData holds the position and decides nearly
 * everything; LoadStage reads it from the save and picks the intro, the open quest, the outro or
 * the end panel. A quest goes from OpenQuestPanel through DoQuest, an optional choice of look and
 * ApplyOption to SetQuestData, which saves the result and moves the position on. Dialogues, chest
 * panel and animation clips run in between, so the flow continues in callbacks and EventBroker
 * events that hold handles, not bare pointers. Car quests are not in the stage data: the car hands
 * them over through GetCurrentQuestData.
 */
#include "menu/garage/GarageManager.h"

#include "menu/garage/Modal_GarageTutorialDialogue.h"
#include "menu/garage/NewDialoguePresenter.h"
#include "menu/garage/QuestManager.h"
#include "menu/garage/QuestOption.h"

#include "foundation/common/DebuggingFunctions.h"
#include "foundation/data_managers/DataManager.h"
#include "foundation/events/EventBroker.h"
#include "foundation/loading/MenuAssetManager.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/scene/GameSceneManager.h"
#include "online/AnalyticsEventManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/storage/Storage.h"
#include "engine/time/Routine.h"
#include "engine/time/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

namespace {

using Ulvren::Tabs;
using Ulvren::TriState;

// A handle whose object is gone gives null and the call does nothing, so callers need not check
// the many optional scene references.
void SetShown(const engine::ObjectHandle& h, bool on) {
  if (engine::Object* o = h.Get()) o->SetActive(on);
}

void SetInteractable(const engine::Handle<engine::Button>& h, bool on) {
  if (engine::Button* b = h.Get()) b->SetInteractable(on);
}

engine::SaveFile& Save() { return engine::Storage::Save(); }

// The hand pointing up from under the quest button, its finger on the button's lower part.
constexpr float handBelowButton = 100;

// May return null; callers check it and mostly give up without changing the story.
DataManager* Data() { return DataManager::Find("GarageManager"); }

// Loads a sprite through the asset service, waits for it and hands its handle to the menu's holder.
void LoadSprite(engine::Engine& e, const std::string& sprite) {
  // The wait makes the sprite ready before the caller puts it on an image. The handle goes to the
  // menu's holder because the local one ends with this function.
  if (sprite.empty()) return;
  engine::AssetHandle<engine::Sprite> load = e.assets().LoadAsync<engine::Sprite>(sprite);
  load.WaitForCompletion();
  if (MenuAssetManager* holder = MenuAssetManager::instance()) holder->loadedAssetsHandles.push_back(load);
}

void SetSprite(engine::Object* holder, const std::string& sprite) {
  if (holder == nullptr) return;
  if (auto* image = holder->GetComponent<engine::Image>()) image->SetSprite(sprite);
}

// An empty string stands both for no image and for an image without a sprite; PutBackPreview later
// writes it back as it is.
std::string SpriteOf(engine::Object* holder) {
  if (holder == nullptr) return "";
  auto* image = holder->GetComponent<engine::Image>();
  return image != nullptr ? image->sprite() : "";
}

// The low bits of a flag value, visited from 1 upward while the bit does not exceed `value`.
template <class F>
void ForEachBit(int value, F&& visit) {
  // The bit is a long long so that it can pass the highest int bit without overflow and end the
  // loop. A value of 10 visits 2 and then 8; 0 or a negative value visits nothing.
  for (long long bit = 1; bit <= value; bit <<= 1)
    if ((value & bit) != 0) visit(static_cast<int>(bit));
}

}  // namespace

// ---- lifetime

void GarageManager::Awake() {
  // The newest manager wins: an older one still registered is destroyed with its whole game object
  // before this one takes its place.
  if (GarageManager* older = instance_.Get(); older != nullptr && older != this) engine().Destroy(&older->gameObject());
  instance_ = engine::MakeHandle(this);
}

// Subscriptions here and in Unsubscribe must stay in matching pairs, since an event left
// subscribed would still point at a destroyed manager. The stage itself is not loaded here; that
// takes a separate call to LoadStage.
void GarageManager::Start() {
  EventBroker::OnDoQuest.Subscribe(this, &GarageManager::DoQuest);
  EventBroker::OnSetQuestData.Subscribe(this, &GarageManager::SetQuestData);
  EventBroker::OnOptionClick.Subscribe(this, &GarageManager::OptionClick);
  EventBroker::OnShowOptionsPanel.Subscribe(this, &GarageManager::ShowOptionsPanel);
  EventBroker::OnSendCurrenQuestData.Subscribe(this, &GarageManager::GetCurrentQuestData);
  EventBroker::OnShowIntroDialogue.Subscribe(this, &GarageManager::ShowIntroDialogue);
  EventBroker::OnAddTutorialWrench.Subscribe(this, &GarageManager::AddTutorialWrench);
  EventBroker::OnShowPlayButton.Subscribe(this, &GarageManager::ShowPlayButton);
  EventBroker::OnHidePlayButton.Subscribe(this, &GarageManager::HidePlayButton);
  subscribed_ = true;
  LoadNumberOfQuests();
  const int level = OpenLevel();
  // Open levels up to 3 count as early onboarding, but just for players whose save has the
  // onboarding key.
  if (level <= 3 && Save().HasKey(newOnboardingKey)) {
    // The tab bar stays in sight with the shop and the map locked: the player sees where the
    // garage's way leads and finds the garage's tab again after the first level.
    EventBroker::CallOnLockTabs(Tabs::Shop | Tabs::CampaignMap);
    HidePlayButton();
    SetShown(wrenchPlusButton, false);
    SetShown(coinPlusButton, false);
  }
  // With no level left to play the button has nothing to open. ShowPlayButton applies the same
  // bound, so later calls keep it hidden too.
  if (level >= NumberOfLevels()) HidePlayButton();
}

void GarageManager::Unsubscribe() {
  // Makes a second call, or a call before Start has run, do nothing.
  if (!subscribed_) return;
  EventBroker::OnDoQuest.Unsubscribe(this, &GarageManager::DoQuest);
  EventBroker::OnSetQuestData.Unsubscribe(this, &GarageManager::SetQuestData);
  EventBroker::OnOptionClick.Unsubscribe(this, &GarageManager::OptionClick);
  EventBroker::OnShowOptionsPanel.Unsubscribe(this, &GarageManager::ShowOptionsPanel);
  EventBroker::OnSendCurrenQuestData.Unsubscribe(this, &GarageManager::GetCurrentQuestData);
  EventBroker::OnShowIntroDialogue.Unsubscribe(this, &GarageManager::ShowIntroDialogue);
  EventBroker::OnAddTutorialWrench.Unsubscribe(this, &GarageManager::AddTutorialWrench);
  EventBroker::OnShowPlayButton.Unsubscribe(this, &GarageManager::ShowPlayButton);
  EventBroker::OnHidePlayButton.Unsubscribe(this, &GarageManager::HidePlayButton);
  subscribed_ = false;
}

void GarageManager::OnDestroy() { Unsubscribe(); }

// ---- small helpers

int GarageManager::OpenLevel() const { return EventBroker::CallReturnOpenLevel(); }

// Without a scene manager the count is 0, which makes every open level of 0 or more count as past
// the end and keeps the play button hidden.
int GarageManager::NumberOfLevels() const {
  GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr ? static_cast<int>(scenes->levelSettings.size()) : 0;
}

void GarageManager::SavePosition() {
  if (DataManager* data = Data()) data->SaveCurrentNarrativeProgressState(currentQuestData);
}

void GarageManager::LoadNumberOfQuests() {
  // Zeroed first, so that a missing DataManager leaves 0 and not the count of an earlier load.
  numberOfQuestsDone = 0;
  if (DataManager* data = Data()) data->TryLoadNumberOfQuestsDone(numberOfQuestsDone);
}

// Null when the index is outside the list. That is a normal state: after a stage's last quest the
// index equals the list's size until the outro has ended. The pointer belongs to currentQuests and
// must not be kept once that list may be replaced.
Quest* GarageManager::CurrentQuest() const {
  const int i = currentQuestData.currentQuestIndex;
  return i >= 0 && i < static_cast<int>(currentQuests.size()) ? currentQuests[static_cast<size_t>(i)].get() : nullptr;
}

// Null once the story is past its last stage, where the index equals the number of stages.
const Ulvren::StageData* GarageManager::CurrentStage() const {
  const int i = currentQuestData.currentStageIndex;
  return i >= 0 && i < static_cast<int>(stageData.size()) ? &stageData[static_cast<size_t>(i)] : nullptr;
}

// Finds the scene object the current quest changes: a car quest carries its own, a garage quest
// points by index into garageUpdates. Null when there is no quest, the index is out of range or
// the object is gone.
engine::Object* GarageManager::QuestObject() const {
  Quest* quest = CurrentQuest();
  if (auto* carQuest = dynamic_cast<CarQuest*>(quest)) return carQuest->spriteRenderer.Get();
  if (auto* garageQuest = dynamic_cast<GarageQuest*>(quest)) {
    const int i = garageQuest->indexInUpdateList;
    if (i >= 0 && i < static_cast<int>(garageUpdates.size())) return garageUpdates[static_cast<size_t>(i)].spriteRenderer.Get();
  }
  return nullptr;
}

// Whether the quest takes its object away instead of giving it a new look. It follows the same
// split as QuestObject, so the two must change together.
bool GarageManager::QuestRemoves() const {
  Quest* quest = CurrentQuest();
  if (auto* carQuest = dynamic_cast<CarQuest*>(quest)) return carQuest->mustBeRemoved;
  if (auto* garageQuest = dynamic_cast<GarageQuest*>(quest)) {
    const int i = garageQuest->indexInUpdateList;
    return i >= 0 && i < static_cast<int>(garageUpdates.size()) && garageUpdates[static_cast<size_t>(i)].mustBeRemoved;
  }
  return false;
}

// Dialogues are matched to quests by position: quest 2 uses questDialogues[2]. The answer changes
// as soon as currentQuestIndex moves, so read it before counting a quest as done.
const QuestDialogue* GarageManager::CurrentQuestDialogue() const {
  const Ulvren::StageData* stage = CurrentStage();
  const int i = currentQuestData.currentQuestIndex;
  if (stage == nullptr || stage->stageDialogue == nullptr || i < 0) return nullptr;
  const auto& list = stage->stageDialogue->questDialogues;
  return i < static_cast<int>(list.size()) ? &list[static_cast<size_t>(i)] : nullptr;
}

void GarageManager::ShowCurrentQuestButton(bool show) {
  if (Quest* quest = CurrentQuest()) SetShown(quest->questButton, show);
}

void GarageManager::HideAllQuestButtons() {
  // Both lists are needed: a car's quests are found in currentQuests, while the stages hold the
  // garage quests of stages that are not open.
  for (const auto& quest : currentQuests) SetShown(quest->questButton, false);
  for (const Ulvren::StageData& stage : stageData)
    for (const auto& quest : stage.garageQuests) SetShown(quest->questButton, false);
}

void GarageManager::SendOnboardingEvent(const std::string& key) {
  // Steps without an event have an empty key, so callers can pass the key on unchecked.
  if (key.empty()) return;
  AnalyticsEventManager* analytics = AnalyticsEventManager::Instance();
  if (analytics == nullptr) return;
  analytics->SendDesignEvent("newonboarding", "puzzle", key);
  analytics->TrackEvent(key);
}

void GarageManager::SendAttributionEvent(const std::string& eventKey) {
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance()) analytics->TrackEvent(eventKey);
}

// ---- play button

void GarageManager::ShowPlayButton() { SetShown(playButtonGO, OpenLevel() < NumberOfLevels()); }

void GarageManager::HidePlayButton() { SetShown(playButtonGO, false); }

// ---- loading the story

bool GarageManager::InstantiateCar(const Ulvren::StageData& stage) {
  // The wait means the car exists when this returns. LoadStage depends on that, since it counts
  // the quests and sends the saved settings straight afterwards.
  engine::AssetHandle<engine::Object> made = engine().assets().InstantiateAsync(stage.stages, carParent.Get());
  made.WaitForCompletion();
  if (MenuAssetManager* holder = MenuAssetManager::instance()) holder->loadedAssetsHandles.push_back(made);
  carInstance_ = made.instance();
  if (made.Result() == nullptr) {
    engine::Log::Error("garage story: the car \"{}\" of stage \"{}\" could not be made", stage.stages, stage.stageID);
    return false;
  }
  return true;
}

void GarageManager::ReleaseCar() {
  // Both handles are cleared even if the instance is already gone, so that PlayIntroAnimation and
  // ApplyOption cannot pick up the previous customer.
  if (carInstance_.Get() != nullptr) engine().assets().ReleaseInstance(carInstance_);
  carInstance_ = {};
  car = {};
}

void GarageManager::RestoreGarageObjects() {
  DataManager* data = Data();
  if (data == nullptr) return;
  for (const Ulvren::GarageUpdates& item : garageUpdates) {
    std::optional<bus::SpriteRef> saved;
    // An object with no save entry has not been changed yet and keeps the look the scene gave it.
    if (!data->TryLoadNarrativeProgressData(item.iD, saved) || !saved) continue;
    engine::Object* holder = item.spriteRenderer.Get();
    // An empty saved sprite is what SetQuestData writes for a removal, so there is no image to
    // set.
    if (!saved->empty()) {
      LoadSprite(engine(), *saved);
      SetSprite(holder, *saved);
    } else {
      engine::Log::Info("<color=blue>Null was saved for garage sprite</color>");
    }
    // An entry exists just for a finished quest, so the object takes its final state: hidden if
    // the quest removes it, shown otherwise.
    if (holder != nullptr) holder->SetActive(!item.mustBeRemoved);
  }
}

// Rebuilds the garage from the saved position, on a visit and again when a stage ends. It returns
// false if a dialogue is up, data is missing or there are no stages. True means the position was
// handled, which includes the end of the story.
bool GarageManager::LoadStage() {
  if (NewDialoguePresenter* box = dialoguePresenter.Get(); box != nullptr && box->busy()) {
    // The dialogue's own end goes on with the story; loading now would run it twice.
    engine::Log::Warning("garage story: a dialogue is on screen; the stage is not loaded now");
    return false;
  }
  DataManager* data = Data();
  if (data == nullptr) return false;
  // Tags belong to the stage being left. A car stage gets its own back from its save further down.
  activeTags.clear();
  ReleaseCar();
  HideAllQuestButtons();
  // A reload can cut off a quest's clip before SetQuestData runs. If the old index stayed here,
  // ApplyOption would take the same quest for one in progress and refuse it.
  applyingQuest_ = -1;
  SetShown(endOfTheStoryPanel, false);
  SetShown(waitingScenePanel, false);
  if (stageData.empty()) {
    engine::Log::Error("garage story: there are no stages");
    return false;
  }

  std::optional<CurrentQuestData> loaded;
  data->TryLoadCurrentNarrativeProgressState(loaded);
  if (!loaded) {
    // First visit.
    Save().SetBool(onboardingStageFixKey, true);
    const Ulvren::StageData& first = stageData.front();
    // The first visit starts at stage 0, quest 0. The key set above marks this save as made with
    // the onboarding stage in place, so the one-time move below will not touch it.
    currentQuestData = CurrentQuestData(0, 0, first.stageID, first.stageName, false, false);
    currentQuests.clear();
    if (first.state == Ulvren::StageState::Garage) {
      currentQuests.assign(first.garageQuests.begin(), first.garageQuests.end());
    } else if (first.state == Ulvren::StageState::Car) {
      InstantiateCar(first);
      // An empty record is stored at once, so the first finished quest appends to it and a later
      // visit finds settings to send to the car.
      data->SaveNarrativeProgressData(first.stageID, CarQuestSave{});
    }
    currentQuestData.introIsPlayed = true;
    SavePosition();
    PlayIntroAnimation();
    CheckForQuestChest(stageData.front());
    return true;
  }

  CurrentQuestData r = *loaded;
  const int count = static_cast<int>(stageData.size());
  if (!Save().HasKey(onboardingStageFixKey)) {
    // A position saved before the onboarding stage came first moves one stage on, once. It
    // stays inside the story: at the last stage (or past it) it stays where it is.
    if (r.currentStageIndex >= 0 && r.currentStageIndex + 1 < count) {
      // With 5 stages, a save at index 2 moves to index 3, quest 0, with intro and outro unplayed;
      // at index 4 the test 5 < 5 fails and nothing moves. The new stage's ID has to go along,
      // because the search below goes by ID.
      const Ulvren::StageData& next = stageData[static_cast<size_t>(r.currentStageIndex + 1)];
      r = CurrentQuestData(0, r.currentStageIndex + 1, next.stageID, next.stageName, false, false);
    }
    data->SaveCurrentNarrativeProgressState(r);
    Save().SetBool(onboardingStageFixKey, true);
  }
  // The ID outranks the saved index, so a stage keeps the player's progress when its place in the
  // list changes: an ID saved at index 4 and now found at 5 gives 5. If the ID is not found, the
  // saved index stands.
  for (int i = 0; i < count; ++i)
    if (stageData[static_cast<size_t>(i)].stageID == r.currentStageID) {
      r.currentStageIndex = i;
      r.currentStageName = stageData[static_cast<size_t>(i)].stageName;
      data->SaveCurrentNarrativeProgressState(r);
    }
  currentQuestData = r;
  // Done before the end-of-story check, so that a finished garage also shows what the player
  // changed.
  RestoreGarageObjects();
  // After the last outro the saved index equals the number of stages, which lands here: the list
  // is empty, the end panel shows and the load counts as successful.
  if (r.currentStageIndex < 0 || r.currentStageIndex >= count) {
    currentQuests.clear();
    SetShown(endOfTheStoryPanel, true);
    return true;
  }
  const Ulvren::StageData& stage = stageData[static_cast<size_t>(r.currentStageIndex)];
  currentQuests.clear();
  switch (stage.state) {
    case Ulvren::StageState::Car: {
      // currentQuests is empty at this point. The car's quests must arrive through
      // GetCurrentQuestData before they are counted after the switch, or the stage is treated as
      // having none.
      InstantiateCar(stage);
      std::optional<CarQuestSave> saved;
      if (data->TryLoadNarrativeProgressData(stage.stageID, saved) && saved) {
        // Later options can require tags chosen earlier in this stage, so they come back together
        // with the car's saved look.
        activeTags = saved->addedTags;
        EventBroker::CallOnSetLoadedSettings(*saved);
      }
      break;
    }
    case Ulvren::StageState::Garage:
      currentQuests.assign(stage.garageQuests.begin(), stage.garageQuests.end());
      break;
    case Ulvren::StageState::None: {
      // A stage without quests is just a dialogue. The position moves on when it ends, so leaving
      // halfway shows it again on the next load. The callback holds a handle because the manager
      // may be gone by then.
      auto self = engine::MakeHandle(this);
      const Stage* dialogue = stage.stageDialogue.get();
      EventBroker::CallOnShowDialogue(dialogue != nullptr ? dialogue->introDialogue : std::vector<Dialogue>{},
                                      dialogue != nullptr ? dialogue->introDoneEvent : "", [self] {
                                        if (GarageManager* g = self.Get()) g->NextStageAfterDialogueOnly();
                                      });
      return true;
    }
  }
  const int quests = static_cast<int>(currentQuests.size());
  // If a waiting scene is shown, the intro is held back until WaitingSceneButton starts it;
  // otherwise it begins here.
  if (!r.introIsPlayed) {
    if (!ShowWaitingScene(stage)) StartIntro();
    return true;
  }
  // The player left after the last quest but before the outro ended. With 3 quests the index is 3,
  // so there is no open quest and the outro is played again.
  if (!r.outroIsPlayed && r.currentQuestIndex == quests) {
    CheckForQuestChest(stage);
    ShowOutroDialogue();
    return true;
  }
  // Intro already seen and a quest open: the onboarding steps are applied again, since hidden
  // buttons, hands and locks are not part of the saved position.
  if (Quest* quest = CurrentQuest()) {
    ApplyTutorialSettings(quest->questTutorials);
    CheckForQuestChest(stage);
  }
  return true;
}

void GarageManager::NextStageAfterDialogueOnly() {
  currentQuests.clear();
  const int next = currentQuestData.currentStageIndex + 1;
  // Past the last stage the ID and name are left empty and the index equals the stage count, which
  // LoadStage shows as the end of the story.
  const bool inside = next >= 0 && next < static_cast<int>(stageData.size());
  currentQuestData = CurrentQuestData(0, next, inside ? stageData[static_cast<size_t>(next)].stageID : "",
                                      inside ? stageData[static_cast<size_t>(next)].stageName : "", false, false);
  SavePosition();
  // LoadStage turns the call down while the dialogue box is busy, so the box must already be idle
  // when it calls back to here.
  LoadStage();
}

// ---- intro and outro

void GarageManager::StartIntro() {
  // Marked and saved before it plays, so an intro cut short is not repeated on the next load.
  currentQuestData.introIsPlayed = true;
  SavePosition();
  PlayIntroAnimation();
}

// Returns false when the stage has no waiting scene or the panel is missing, which tells LoadStage
// to start the intro itself. Otherwise the stage waits for the player's press.
bool GarageManager::ShowWaitingScene(const Ulvren::StageData& stage) {
  const Stage* dialogue = stage.stageDialogue.get();
  engine::Object* panel = waitingScenePanel.Get();
  if (dialogue == nullptr || !dialogue->waitingScene || panel == nullptr) return false;
  const WaitingScene& scene = *dialogue->waitingScene;
  if (engine::Text* t = waitingSceneTitle.Get()) t->SetText(scene.title);
  if (engine::Text* t = waitingSceneText.Get()) t->SetText(scene.text);
  if (engine::Text* t = waitingSceneButtonText.Get()) t->SetText(scene.button);
  panel->SetActive(true);
  return true;
}

void GarageManager::WaitingSceneButton() {
  engine::Object* panel = waitingScenePanel.Get();
  const Ulvren::StageData* stage = CurrentStage();
  // A press counts while the panel is up and the intro is still unplayed. A second press finds the
  // panel inactive, so the event is sent and the intro started once.
  if (panel == nullptr || !panel->activeSelf() || stage == nullptr || currentQuestData.introIsPlayed) return;
  panel->SetActive(false);
  if (const Stage* dialogue = stage->stageDialogue.get(); dialogue != nullptr && dialogue->waitingScene)
    SendOnboardingEvent(dialogue->waitingScene->doneEvent);
  StartIntro();
}

void GarageManager::PlayIntroAnimation() {
  QuestManager* customer = car.Get();
  // The type of the current quest tells a car stage from a garage stage, so the car's quests must
  // have been handed over by now.
  if (dynamic_cast<CarQuest*>(CurrentQuest()) != nullptr && customer != nullptr && customer->hasInterAnimation) {
    if (customer->carAnimator.Get() == nullptr) return;
    engine::ObjectHandle carObject = customer->gameObject().handle();
    auto animator = customer->carAnimator;
    customer->gameObject().SetActive(false);
    // The car is hidden for one frame and then triggered after it is active again. The dialogue is
    // not opened on this path; it comes when OnShowIntroDialogue is raised. Handles are captured
    // because the car may be released during that frame.
    StartRoutine([carObject, animator]() -> engine::Routine {
      co_await engine::NextFrame();
      if (engine::Object* o = carObject.Get()) o->SetActive(true);
      if (engine::Animator* a = animator.Get()) a->SetTrigger("Inter");
    });
    return;
  }
  ShowIntroDialogue();
}

void GarageManager::ShowIntroDialogue() {
  const Ulvren::StageData* stage = CurrentStage();
  if (stage == nullptr) return;
  const Stage* dialogue = stage->stageDialogue.get();
  const int stageIndex = currentQuestData.currentStageIndex;
  auto self = engine::MakeHandle(this);
  EventBroker::CallOnShowDialogue(dialogue != nullptr ? dialogue->introDialogue : std::vector<Dialogue>{},
                                  dialogue != nullptr ? dialogue->introDoneEvent : "", [self, stageIndex] {
                                    GarageManager* g = self.Get();
                                    // The story may have moved on while the dialogue was up; its
                                    // end must not set up onboarding steps or a chest for another
                                    // stage.
                                    if (g == nullptr || g->currentQuestData.currentStageIndex != stageIndex) return;
                                    Quest* quest = g->CurrentQuest();
                                    // An empty list is passed on purpose when there is no quest:
                                    // ApplyTutorialSettings still resets the buttons, hands and
                                    // locks.
                                    g->ApplyTutorialSettings(quest != nullptr ? quest->questTutorials : std::vector<QuestTutorial>{});
                                    if (const Ulvren::StageData* s = g->CurrentStage()) g->CheckForQuestChest(*s);
                                  });
}

void GarageManager::ShowOutroDialogue() {
  const int s = currentQuestData.currentStageIndex;
  const Ulvren::StageData* stage = CurrentStage();
  if (stage == nullptr) return;
  const Stage* dialogue = stage->stageDialogue.get();
  auto self = engine::MakeHandle(this);
  EventBroker::CallOnShowDialogue(dialogue != nullptr ? dialogue->outroDialogue : std::vector<Dialogue>{},
                                  dialogue != nullptr ? dialogue->outroDoneEvent : "", [self, s] {
                                    GarageManager* g = self.Get();
                                    if (g == nullptr) return;
                                    // The stage index was captured when the outro began, so the
                                    // step forward is counted from the stage the outro belongs to.
                                    // At the last stage next is null, and the saved position gets
                                    // an empty ID.
                                    const bool inside = s + 1 < static_cast<int>(g->stageData.size());
                                    const Ulvren::StageData* next = inside ? &g->stageData[static_cast<size_t>(s + 1)] : nullptr;
                                    g->currentQuestData = CurrentQuestData(0, s + 1, next ? next->stageID : "",
                                                                           next ? next->stageName : "", false, false);
                                    // Both numbers are sent counting from 1: stage index 0 with
                                    // open level 4 is reported as stage1 and level5.
                                    if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance())
                                      analytics->SendDesignEvent("narrative", fmt::format("stage{0}", s + 1),
                                                                 fmt::format("level{0}", g->OpenLevel() + 1));
                                    // Saved before the exit clip, so leaving while the car drives
                                    // off resumes at the next stage and does not repeat the outro.
                                    g->SavePosition();
                                    g->PlayOutroAnimation();
                                    engine::Log::Info("outro Is Done");
                                  });
}

void GarageManager::PlayOutroAnimation() {
  // currentQuestData already names the next stage here, but currentQuests still holds the quests
  // of the finished one until LoadStage replaces them. Its first entry therefore tells what kind
  // of stage is ending.
  Quest* first = currentQuests.empty() ? nullptr : currentQuests.front().get();
  QuestManager* customer = car.Get();
  if (dynamic_cast<CarQuest*>(first) != nullptr && customer != nullptr && customer->hasExitAnimation) {
    // On this path LoadStage is not called, so the car stays for its clip and the next stage has
    // to be loaded by a separate call afterwards.
    if (engine::Animator* a = customer->carAnimator.Get()) a->Play("Exit");
    return;
  }
  LoadStage();
}

// ---- chest hand-off

void GarageManager::CheckForQuestChest(const Ulvren::StageData& currentStage) {
  DataManager* data = Data();
  if (data == nullptr) return;
  // Such a stage has no quests, so there is no chest data to begin a new run from.
  const bool dialogueOnly = currentStage.state == Ulvren::StageState::None;
  std::optional<QuestChestData> saved;
  int progress = 0;
  // A saved run goes on with its own chest data, whatever chest the current quest names. For a
  // chest of 3 quests, progress 2 is simply handed over; progress 3 also offers the chest, and a
  // new run at 0 starts from the current quest when the panel is done.
  if (data->TryLoadQuestChestProgressData(saved, progress) && saved) {
    auto chest = std::make_shared<const QuestChestData>(*saved);
    EventBroker::CallOnSetNewQuestChestData(chest, progress);
    if (progress == chest->numberOfQuests) {
      auto self = engine::MakeHandle(this);
      EventBroker::CallOnTryShowQuestChestPanel([self, dialogueOnly] {
        GarageManager* g = self.Get();
        if (g == nullptr || dialogueOnly) return;
        if (Quest* quest = g->CurrentQuest()) EventBroker::CallOnSetNewQuestChestData(quest->questChestData, 0);
      });
    }
    return;
  }
  if (dialogueOnly) return;
  // No run is saved, so one begins at 0 with the open quest's chest.
  Quest* quest = CurrentQuest();
  if (quest == nullptr) {
    Ulvren::DebuggingFunctions::TempSendAnalyticsInfo(fmt::format("garage story: no quest {} on stage {} to hand a chest run from",
                                                          currentQuestData.currentQuestIndex, currentStage.stageID));
    return;
  }
  EventBroker::CallOnSetNewQuestChestData(quest->questChestData, 0);
}

// ---- the quest

void GarageManager::OpenQuestPanel() {
  if (CurrentQuest() == nullptr) return;
  HidePlayButton();
  ShowCurrentQuestButton(false);
  DataManager* data = Data();
  // A quest already paid, for example before the game was closed on the options panel, skips the
  // panel with the price and goes straight to its options.
  if (data != nullptr && data->TryLoadQuestPanelState()) {
    DoQuest();
    return;
  }
  SetShown(questPanel, true);
}

void GarageManager::CloseQuestPanel() {
  ShowCurrentQuestButton(true);
  ShowPlayButton();
  SetShown(questPanel, false);
}

void GarageManager::DoQuest() {
  Quest* quest = CurrentQuest();
  DataManager* data = Data();
  if (quest == nullptr || data == nullptr) return;
  // This compares the balance and does not take the wrenches. The paid flag overrides the balance:
  // a quest costing 3 that was already paid goes on with 0 wrenches left.
  const bool paid = data->TryLoadQuestPanelState();
  if (EventBroker::CallGetGarageCurrencyRequest() < quest->neededCurrency && !paid) {
    SetShown(noCurrencyPanel, true);
    ShowPlayButton();
    ShowCurrentQuestButton(true);
    return;
  }
  // Stores the choice in the fields that SetQuestData later saves, just as OptionClick does for a
  // choice made on the panel.
  const auto choose = [this](const Option& option) {
    loadedTag = option.addTag;
    loadedSpriteRefrence = option.Sprite;
    optionSelected = true;
  };
  // There is nothing to choose, yet optionSelected must be set or ApplyOption would return without
  // doing the quest.
  if (quest->options.empty()) {
    optionSelected = true;
    ApplyOption();
    return;
  }
  // A lone option is taken without looking at its requierdTag.
  if (quest->options.size() == 1) {
    choose(quest->options.front());
    ApplyOption();
    return;
  }
  // Options are filtered by the tags of earlier choices, and each keeps its index in the full
  // list. With required tags "", "red" and "blue" and the active tag "red", options 0 and 1 remain
  // and the panel opens; if one remains, it is applied without asking.
  std::vector<Ulvren::OptionSourceInfo> passing;
  for (size_t i = 0; i < quest->options.size(); ++i) {
    const Option& option = quest->options[i];
    if (option.requierdTag.empty() || std::find(activeTags.begin(), activeTags.end(), option.requierdTag) != activeTags.end())
      passing.push_back({static_cast<int>(i), option});
  }
  if (passing.empty()) {
    optionSelected = true;
    ApplyOption();
  } else if (passing.size() == 1) {
    choose(passing.front().option);
    ApplyOption();
  } else {
    ShowOptionsPanel(passing);
  }
}

void GarageManager::ShowOptionsPanel(const std::vector<Ulvren::OptionSourceInfo>& options) {
  Quest* quest = CurrentQuest();
  if (quest == nullptr) return;
  SetShown(optionNotes, !quest->optionNote.empty());
  if (engine::Text* t = optionNotesText.Get(); t != nullptr && !quest->optionNote.empty()) t->SetText(quest->optionNote);
  engine::Object* object = QuestObject();
  // The look and visibility are remembered before the first preview changes them. PutBackPreview
  // depends on both, so this has to come before a button can be clicked.
  defaultSprite = SpriteOf(object);
  defaultState = object != nullptr && object->activeSelf() ? TriState::True : TriState::False;
  SetShown(optionPanel, true);
  if (engine::Text* t = optionPanelName.Get())
    if (const QuestDialogue* d = CurrentQuestDialogue()) t->SetText(d->questInfo);
  for (size_t i = 0; i < buttons.size(); ++i) {
    QuestOption* button = buttons[i].Get();
    if (button == nullptr) continue;
    // Buttons of an earlier quest with more options are put away.
    button->gameObject().SetActive(i < options.size());
    if (i >= options.size()) continue;
    button->optionInfo = options[i];
    LoadSprite(engine(), options[i].option.icon);
    if (engine::Image* image = button->optionImage.Get()) image->SetSprite(options[i].option.icon);
  }
}

// Shows the clicked look on the real object as a preview. Nothing is saved yet: the choice waits
// in loadedTag and loadedSpriteRefrence until ApplyOption or CancelOption, and another click just
// replaces it.
void GarageManager::OptionClick(const bus::SpriteRef& sprite, const std::string& tag) {
  engine::Object* object = QuestObject();
  LoadSprite(engine(), sprite);
  SetSprite(object, sprite);
  // An object that was hidden must be shown for the preview to be seen; for a removing quest its
  // visibility is left alone.
  if (object != nullptr && !QuestRemoves()) object->SetActive(true);
  loadedTag = tag;
  loadedSpriteRefrence = sprite;
  optionSelected = true;
}

void GarageManager::PutBackPreview() {
  // NotSet means the options panel was not opened for this quest, so there is no earlier look to
  // return to.
  if (defaultState == TriState::NotSet) return;
  engine::Object* object = QuestObject();
  if (object == nullptr) return;
  object->SetActive(defaultState == TriState::True);
  SetSprite(object, defaultSprite);
}

// Confirms the choice. If the animator has a clip for the quest, the clip plays and SetQuestData
// must follow through its event; otherwise SetQuestData is called here directly.
void GarageManager::ApplyOption() {
  Quest* quest = CurrentQuest();
  if (quest == nullptr) return;
  // Confirming without a choice leaves the panel open and changes nothing but the quest button.
  if (!optionSelected) {
    ShowCurrentQuestButton(true);
    return;
  }
  if (applyingQuest_ == currentQuestData.currentQuestIndex) return;  // its clip is already playing
  // Claims the quest. SetQuestData accepts a completion while this matches the current index, and
  // it sets -1 when done.
  applyingQuest_ = currentQuestData.currentQuestIndex;
  SetShown(optionPanel, false);
  // Copied now because SetQuestData moves the story on and its callbacks may replace
  // currentQuests, after which quest could point to a destroyed object.
  const std::string selectEvent = quest->events.OnOptionSelect;
  engine::Animator* animator = nullptr;
  if (dynamic_cast<CarQuest*>(quest) != nullptr) {
    if (QuestManager* customer = car.Get()) animator = customer->carAnimator.Get();
  } else {
    animator = garageAnimator.Get();
  }
  if (animator != nullptr && animator->HasState(quest->animationName)) {
    // The clip should begin from the old look, so the preview is undone first. SetQuestData puts
    // the chosen look on again from loadedSpriteRefrence.
    PutBackPreview();
    animator->Play(quest->animationName);
  } else {
    SetQuestData();
  }
  SendOnboardingEvent(selectEvent);
  defaultSprite.clear();
}

void GarageManager::CancelOption() {
  Quest* quest = CurrentQuest();
  if (quest == nullptr) return;
  ShowCurrentQuestButton(true);
  ShowPlayButton();
  // Has to run before defaultState becomes NotSet below, since that value turns it into a no-op.
  PutBackPreview();
  loadedTag.clear();
  loadedSpriteRefrence.clear();
  optionSelected = false;
  defaultState = TriState::NotSet;
  SetShown(optionPanel, false);
  // Only wrenches that were paid go back: a second cancel, or a quest that was never paid,
  // gives nothing.
  DataManager* data = Data();
  if (data != nullptr && data->TryLoadQuestPanelState()) {
    // The refund and the record that nothing is paid any more land together.
    engine::SaveFile::Batch refund(engine::Storage::Save());
    // The order of the chain matters: Commit is reached after both the refund and the cleared flag
    // have reported success, so half of the pair is not committed.
    if (!EventBroker::CallAddGarageCurrencyRequest(quest->neededCurrency).success || !data->SaveQuestPanelState(false) || !refund.Commit())
      engine::Log::Error("garage: the quest's {} wrenches could not be given back; the quest stays paid", quest->neededCurrency);
  }
}

// Finishes the quest that ApplyOption started: shows the result, saves it, moves to the next quest
// and opens the closing dialogue. It is called directly or through OnSetQuestData when a clip is
// used.
void GarageManager::SetQuestData() {
  Quest* quest = CurrentQuest();
  const int index = currentQuestData.currentQuestIndex;
  // A completion event that comes twice, or without ApplyOption, finds applyingQuest_ at -1 or at
  // another index and is dropped, so a quest cannot be counted twice.
  if (quest == nullptr || applyingQuest_ != index) {
    engine::Log::Warning("garage story: no quest is being applied; its completion is not counted again");
    return;
  }
  DataManager* data = Data();
  if (data == nullptr) return;
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance())
    analytics->SendResourceEvent(false, AnalyticsEventManager::ResourceType::garageCurrency, static_cast<float>(quest->neededCurrency),
                                 "GarageQuestDone");
  // Both depend on the current quest index, so they are read before it moves on.
  const bool removes = QuestRemoves();
  engine::Object* object = QuestObject();
  // The quest's completion lands in one write: the object it changed, the chest's progress, the
  // quests done, the story's position and the end of its payment ("QUEST-PANEL-STATE"). A kill
  // leaves the quest wholly done or still paid and open.
  engine::SaveFile::Batch done(engine::Storage::Save());
  if (auto* carQuest = dynamic_cast<CarQuest*>(quest)) {
    if (removes) {
      if (object != nullptr) object->SetActive(false);
    } else {
      LoadSprite(engine(), loadedSpriteRefrence);
      if (object != nullptr) object->SetActive(true);
      SetSprite(object, loadedSpriteRefrence);
    }
    (void)carQuest;
    // A car stage keeps one record under its stage ID, with three lists that grow in step: after
    // the third quest each holds three entries, and entry 2 of each belongs to that quest. A push
    // to one list needs a push to the others.
    const Ulvren::StageData* stage = CurrentStage();
    if (stage != nullptr) {
      std::optional<CarQuestSave> saved;
      if (data->TryLoadNarrativeProgressData(stage->stageID, saved) && saved) {
        saved->addedTags.push_back(loadedTag);
        saved->sprites.push_back(loadedSpriteRefrence);
        saved->mustBeRemoved.push_back(removes);
      } else {
        saved = CarQuestSave(loadedTag, loadedSpriteRefrence, removes);
      }
      data->SaveNarrativeProgressData(stage->stageID, *saved);
    }
  } else if (auto* garageQuest = dynamic_cast<GarageQuest*>(quest)) {
    // Garage objects are saved one by one under their own ID, unlike car parts. An empty sprite
    // records a removal, which RestoreGarageObjects reads back.
    const int i = garageQuest->indexInUpdateList;
    const std::string id = i >= 0 && i < static_cast<int>(garageUpdates.size()) ? garageUpdates[static_cast<size_t>(i)].iD : "";
    if (removes) {
      if (object != nullptr) object->SetActive(false);
      if (!id.empty()) data->SaveNarrativeProgressData(id, bus::SpriteRef{});
    } else {
      LoadSprite(engine(), loadedSpriteRefrence);
      if (object != nullptr) object->SetActive(true);
      SetSprite(object, loadedSpriteRefrence);
      if (!id.empty()) data->SaveNarrativeProgressData(id, loadedSpriteRefrence);
    }
  }
  if (object != nullptr && object->activeSelf()) {
    // A short bounce shows what changed.
    object->transform().SetLocalScale({1.15f, 1.15f, 1});
    engine::Tweens::Scale(*object, engine::Vec3{1, 1, 1}, 0.35f).SetEase(engine::Ease::OutBack);
  }
  // Makes the choice count for the tag filter in DoQuest from the next quest on.
  activeTags.push_back(loadedTag);
  SetShown(optionPanel, false);
  EventBroker::CallOnAddQuestChestProgress();

  // Taken before the index moves; afterwards this would give the next quest's lines, or none after
  // the last quest.
  const QuestDialogue* questDialogue = CurrentQuestDialogue();
  std::vector<Dialogue> lines = questDialogue != nullptr ? questDialogue->dialogues : std::vector<Dialogue>{};
  std::string doneEvent = questDialogue != nullptr ? questDialogue->doneEvent : "";

  ++numberOfQuestsDone;
  data->SaveNumberOfQuestsDone(numberOfQuestsDone);
  // After the last quest this equals the number of quests, which CurrentQuest answers with null
  // and the callback below reads as the stage being complete.
  ++currentQuestData.currentQuestIndex;
  SavePosition();
  // The choice is emptied so that the next quest cannot be applied with this one's look or tag.
  optionSelected = false;
  loadedSpriteRefrence.clear();
  loadedTag.clear();
  defaultState = TriState::NotSet;
  data->SaveQuestPanelState(false);
  applyingQuest_ = -1;
  // Committed before the dialogue opens, so closing the game during the lines does not lose the
  // quest.
  if (!done.Commit())
    engine::Log::Error("garage story: quest {} could not be saved as done; it stays paid and open", index);

  auto self = engine::MakeHandle(this);
  const int stageIndex = currentQuestData.currentStageIndex;
  EventBroker::CallOnShowDialogue(lines, doneEvent, [self, stageIndex] {
    GarageManager* g = self.Get();
    // An end that arrives after the stage has changed is ignored, or it could start an outro or
    // quest steps for the wrong stage.
    if (g == nullptr || g->currentQuestData.currentStageIndex != stageIndex) return;
    bus::Callback next;
    if (g->currentQuestData.currentQuestIndex == static_cast<int>(g->currentQuests.size())) {
      next = [self] {
        if (GarageManager* m = self.Get()) m->ShowOutroDialogue();
      };
    } else {
      next = [self] {
        GarageManager* m = self.Get();
        Quest* quest = m != nullptr ? m->CurrentQuest() : nullptr;
        if (quest == nullptr) return;
        EventBroker::CallOnSetNewQuestChestData(quest->questChestData, 0);
        m->ApplyTutorialSettings(quest->questTutorials);
      };
    }
    // The chest panel comes between the dialogue and what follows, so a chest is offered before
    // the outro or the next quest's onboarding steps begin.
    EventBroker::CallOnTryShowQuestChestPanel(next);
    engine::Log::Info("End Of Quest Dialogue");
  });
}

// Called by event when a car hands over its quests. They replace the whole list, and their order
// must match the order of the stage's quest dialogues, which are found by the same index.
void GarageManager::GetCurrentQuestData(const std::vector<std::shared_ptr<CarQuest>>& quests) {
  currentQuests.assign(quests.begin(), quests.end());
}

// ---- onboarding steps

std::string GarageManager::TutorialGiftKey() const {
  // Marks a step's text box as done. Stage GARAGE-STAGE-X, quest 0 and open level 2 give
  // "NormalGARAGE-STAGE-XQuest0Level2". TutorialGiftReceived builds the same beginning, so both
  // formats must change together.
  const Ulvren::StageData* stage = CurrentStage();
  return fmt::format("Normal{0}Quest{1}Level{2}", stage != nullptr ? stage->stageID : "", currentQuestData.currentQuestIndex, OpenLevel());
}

bool GarageManager::TutorialGiftReceived() const {
  const Ulvren::StageData* stage = CurrentStage();
  // Any key of this stage and quest counts, whatever level (or, in older saves, balance) it ends with.
  const std::string prefix = fmt::format("Normal{0}Quest{1}Level", stage != nullptr ? stage->stageID : "", currentQuestData.currentQuestIndex);
  // The prefix ends in "Level", which keeps quest 1 from matching a key of quest 10.
  for (const std::string& key : Save().Keys())
    if (key.starts_with(prefix)) return true;
  return false;
}

// Returns the garage to its ordinary state, so that each quest's steps start from the same base.
// Something new that a step hides or disables needs its way back here, or it stays that way for
// later quests.
void GarageManager::ResetTutorialSettings() {
  SetShown(optionsTutorialDialogueBox, false);
  SetShown(questPanelButtonHand, false);
  SetShown(playButtonHand, false);
  showLevelDataHandPointer = false;
  EventBroker::CallOnHideHandOnTabs(Tabs::CampaignMap);
  SetShown(tabObject, true);
  ShowPlayButton();
  SetShown(optionCancelButton, true);
  SetShown(questPanelCloseButton, true);
  showLevelDataClose = true;
  SetInteractable(wrenchFlowPlayButton, true);
  ShowCurrentQuestButton(true);
  // The events for the play button and the map tab are not cleared here; they wait for their
  // press, which sends and clears them.
  panelLevelDataEvent.clear();
  wrenchDoneEvent.clear();
  for (const auto& b : lockButtons) SetInteractable(b, true);
}

void GarageManager::ApplyTutorialSettings(const std::vector<QuestTutorial>& steps) {
  // The reset comes before the early return, so a quest without steps also removes the hands and
  // locks of the quest before it.
  ResetTutorialSettings();
  if (steps.empty() || !Save().HasKey(newOnboardingKey)) return;
  const int level = OpenLevel();
  for (const QuestTutorial& t : steps) {
    // A negative level index means the step fits every level; a step with index 2 is applied when
    // the open level is 2 and skipped otherwise.
    if (t.showOnlyAtLevelIndex != level && t.showOnlyAtLevelIndex >= 0) continue;
    // Frees just the tabs that the earlier step locked and this one does not: if the earlier mask
    // was binary 011 and the new one is 010, 001 is unlocked. The last step is kept across quests
    // so that its locks can be released later.
    if (lastQuestTutorial)
      EventBroker::CallOnUnlockTabs(static_cast<Tabs>(static_cast<int>(lastQuestTutorial->lockTabs) & ~static_cast<int>(t.lockTabs)));
    lastQuestTutorial = t;
    // Events come first because the text box opened further down is given wrenchDoneEvent.
    for (const garageTutorialEvents& e : t.events) {
      switch (e.type) {
        case garageTutorialType::OnWrenchRecieved: wrenchDoneEvent = e.eventName; break;
        case garageTutorialType::OnPressPlay:
          playButtonEvent = e.eventName;
          // Connected once, however many steps carry this event; a second connection would stay
          // for good. The listener reads playButtonEvent when pressed, so a new name needs no new
          // listener.
          if (engine::Button* b = playButton.Get(); b != nullptr && !playListener_) {
            playListener_ = true;
            auto self = engine::MakeHandle(this);
            b->onClick().Connect([self] {
              if (GarageManager* g = self.Get()) g->SendPlayButtonEvent();
            });
          }
          break;
        case garageTutorialType::OnLevelStart: panelLevelDataEvent = e.eventName; break;
        case garageTutorialType::OnCampaignMapSelect:
          campaignMapTabEvent = e.eventName;
          // Connected once, in the same way as the play button's listener.
          if (engine::Button* b = campaignMapTabButton.Get(); b != nullptr && !mapListener_) {
            mapListener_ = true;
            auto self = engine::MakeHandle(this);
            b->onClick().Connect([self] {
              if (GarageManager* g = self.Get()) g->SendCampaignMapTabEvent();
            });
          }
          break;
      }
    }
    // Bits are visited from low to high, so if a step has both, the text box opens before the
    // options box is shown.
    ForEachBit(static_cast<int>(t.tutorialDialogue) & 0xFF, [&](int bit) {
      if (bit == 2) {
        SetShown(optionsTutorialDialogueBox, true);
        if (engine::Text* text = optionsTutorialDialogueBoxText.Get()) text->SetText(t.OptionDialogueText);
      } else if (bit == 1) {
        ShowTutorialTextBox(t);
      }
    });
    if (t.showHandPointerAt != QuestTutorialHandPointer::None) {
      // While a hand points at something, other buttons must not lead the player away. They become
      // usable again in ResetTutorialSettings.
      for (const auto& b : lockButtons) SetInteractable(b, false);
      for (const auto& o : buttonDescriptions) SetShown(o, false);
    }
    // Bit 1 has no case here, as ShowTutorialTextBox passes it to the text box.
    ForEachBit(static_cast<int>(t.showHandPointerAt) & 0xFF, [&](int bit) {
      switch (bit) {
        case 2: {
          SetShown(questPanelButtonHand, true);
          Quest* quest = CurrentQuest();
          engine::Object* hand = questPanelButtonHand.Get();
          engine::Object* button = quest != nullptr ? quest->questButton.Get() : nullptr;
          if (hand != nullptr && button != nullptr) {
            // At the quest's button, where its layout puts it now.
            engine::RectTransform::Of(*button).Sync();
            // The hand first takes the button's world position and is then moved down in its own
            // anchored coordinates. Without the sync above, the position could be from before the
            // last layout.
            hand->transform().SetPosition(button->transform().position());
            engine::RectTransform& r = engine::RectTransform::Of(*hand);
            r.SetAnchoredPosition(r.anchoredPosition() + engine::Vec2{0, -handBelowButton});
          }
          break;
        }
        case 4: SetShown(playButtonHand, true); break;
        case 8: showLevelDataHandPointer = true; break;
        case 16: EventBroker::CallOnShowHandOnTabs(Tabs::CampaignMap); break;
        default: break;
      }
    });
    // No 0xFF mask here, unlike the two calls above, because these flags go up to 256. This runs
    // after the reset and the text box, so what a step hides stays hidden over what they showed.
    ForEachBit(static_cast<int>(t.hideUiElements), [&](int bit) {
      switch (bit) {
        case 1: SetShown(tabObject, false); break;
        case 2: HidePlayButton(); break;
        case 4: SetShown(optionCancelButton, false); break;
        case 8: SetShown(questPanelCloseButton, false); break;
        case 16: showLevelDataClose = false; break;
        case 32: SetInteractable(wrenchFlowPlayButton, false); break;
        case 64: ShowCurrentQuestButton(false); break;
        case 128: SetShown(wrenchPlusButton, false); break;
        case 256: SetShown(coinPlusButton, false); break;
        default: break;
      }
    });
    EventBroker::CallOnLockTabs(t.lockTabs);
  }
}

void GarageManager::ShowTutorialTextBox(const QuestTutorial& step) {
  ShowCurrentQuestButton(false);
  // A step seen again after a reload shows its text but gives no second gift.
  const int gift = TutorialGiftReceived() ? 0 : step.wrenchAmount;
  ClientCoordinator* coordinator = ClientCoordinator::Instance();
  Modal_GarageTutorialDialogue* box = coordinator != nullptr ? coordinator->OpenModal<Modal_GarageTutorialDialogue>() : nullptr;
  if (box == nullptr) {
    engine::Log::Warning("garage story: the tutorial text box could not be opened");
    return;
  }
  // When the hand points at the play button, the quest button stays hidden after the box is done,
  // so the player is not offered two ways on.
  const bool pointsAtPlay = (static_cast<int>(step.showHandPointerAt) & static_cast<int>(QuestTutorialHandPointer::PlayButton)) != 0;
  const bool hand = (static_cast<int>(step.showHandPointerAt) & 1) != 0;
  auto self = engine::MakeHandle(this);
  box->SetUp(step.DialogueText, step.showButtonOnDialogueBox, hand, gift, wrenchDoneEvent, [self, pointsAtPlay] {
    GarageManager* g = self.Get();
    if (g == nullptr) return;
    // Written when the box reports it is done and not when it opens, so a box cut short can still
    // give its wrenches next time. The key is set for a gift of 0 as well.
    Save().SetBool(g->TutorialGiftKey(), true);
    if (!pointsAtPlay) g->ShowCurrentQuestButton(true);
  });
}

void GarageManager::AddTutorialWrench(const bus::SceneObject& wrench, engine::Vec3 /*startPos*/, const bus::TransformRef& /*parent*/,
                                      const bus::Callback& onComplete) {
  engine::Object* flying = wrench.Get();
  engine::Object* target = wrenchIcon.Get();
  // The caller waits for onComplete, so it is called at once when there is nothing to animate.
  if (flying == nullptr || target == nullptr) {
    if (onComplete) onComplete();
    return;
  }
  // Growing and shrinking take 0.75 seconds each, which adds up to the 1.5 seconds of the flight
  // below.
  engine::Tweens::Scale(*flying, engine::Vec3{6, 6, 1}, 0.75f).SetEase(engine::Ease::InSine).OnComplete([wrench] {
    if (engine::Object* w = wrench.Get()) engine::Tweens::Scale(*w, engine::Vec3{2, 2, 1}, 0.75f).SetEase(engine::Ease::OutSine);
  });
  // The engine is captured instead of the manager, so the wrench is still removed and onComplete
  // still called if the manager is destroyed during the flight.
  engine::Engine* e = &engine();
  engine::Tweens::Move(*flying, target->transform().position(), 1.5f)
      .SetEase(engine::Ease::InOutQuint)
      .OnComplete([e, wrench, onComplete] {
        if (engine::Object* w = wrench.Get()) e->Destroy(w);
        if (onComplete) onComplete();
      });
}

void GarageManager::SendPlayButtonEvent() {
  if (playButtonEvent.empty()) return;
  SendOnboardingEvent(playButtonEvent);
  // Emptied after sending because the listener stays connected; further presses then send nothing
  // until a step sets a new name.
  playButtonEvent.clear();
}

void GarageManager::SendCampaignMapTabEvent() {
  if (campaignMapTabEvent.empty()) return;
  SendOnboardingEvent(campaignMapTabEvent);
  campaignMapTabEvent.clear();
}

void GarageManager::OnTutorialFinish() { Save().SetBool(garageTutorialShownKey, true); }

std::string GarageManager::Describe() const {
  // The quest index counts from 0, so quest=3/3 means that the stage's quests are done and its
  // outro is due.
  return fmt::format("stage={} quest={}/{} done={} tags={}", currentQuestData.currentStageID, currentQuestData.currentQuestIndex,
                     currentQuests.size(), numberOfQuestsDone, activeTags.size());
}
