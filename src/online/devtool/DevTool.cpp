/*
 * Draws a panel over the running game through which a tester jumps to a level or stage, adds coins
 * and other goods, or wipes the save. OnEnable registers OnGui with the immediate-mode layer, and
 * each drawing pass both lays out the rows and reacts to their presses. A press reads the row's
 * text member, parses it through DevToolRules and either applies the number or logs that the text
 * is invalid. Stage jumps are worked out here, by rebuilding the garage's saved progress up to the
 * chosen stage. While open, the panel holds back menu scrolling or pauses the level under its
 * object's instance id.
 */
#include "online/devtool/DevTool.h"

#include "online/devtool/DevToolRules.h"
#include "online/devtool/DeveloperTool.h"

#include "foundation/data_managers/DataManager.h"
#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/navigation/SceneNames.h"
#include "foundation/scene/GameScenes.h"
#include "menu/garage/GarageManager.h"
#include "menu/garage/GarageRecords.h"
#include "menu/tabs/Tab_Garage.h"
#include "online/AnalyticsEventManager.h"
#include "puzzle/states/LevelStateManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/LogViewer.h"
#include "engine/storage/Storage.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateUi.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The shared button style: white text, green while pressed, at size 50.
const engine::ImmediateUi::ButtonStyle kButtonStyle{};

// A field and its button side by side, each half the screen wide and a tenth of it tall; true
// when the button was pressed.
bool FieldRow(engine::ImmediateUi& ui, const char* id, std::string& text, const char* label) {
  // Sizes come from the current screen in whole pixels: 1080 x 1920 gives a field and a button of
  // 540 x 192 each. The field edits `text` in place, so a handler run after a press reads the
  // member itself.
  const engine::Vec2Int screen = ui.ScreenSize();
  const engine::Vec2Int half{screen.x / 2, screen.y / 10};
  ui.BeginHorizontal();
  ui.TextField(id, text, half);
  const bool pressed = ui.Button(label, half, kButtonStyle);
  ui.EndHorizontal();
  return pressed;
}

bool WideButton(engine::ImmediateUi& ui, const char* label) {
  const engine::Vec2Int screen = ui.ScreenSize();
  return ui.Button(label, {screen.x, screen.y / 10}, kButtonStyle);
}

}  // namespace

// Each run of this builder creates a new tool object; Awake decides whether it stays.
void DevTool::AddToGame() {
  GameScenes::AddContent(SceneNames::sLoading, [](engine::Engine& e) {
    engine::Object& tool = e.CreateObject("DevTool");
    tool.AddComponent<DevTool>();
    tool.AddComponent<DeveloperTool>();
  });
}

// The first tool to wake outlives scene changes and sets `created`. One that wakes with it already
// set destroys its whole object, the DeveloperTool component included.
void DevTool::Awake() {
  if (created) {
    engine().Destroy(&gameObject());
  } else {
    engine().DontDestroyOnLoad(gameObject());
    created = true;
  }
  // With a developer tool in the run, the game-analytics service stays off.
  AnalyticsEventManager::hasDevtool = true;
}

// The drawer captures `this`, so OnDisable has to remove it by the stored handle; otherwise the
// layer would keep calling a tool that is disabled or gone.
void DevTool::OnEnable() {
  drawer_ = engine().Service<engine::ImmediateUiLayer>().Add([this](engine::ImmediateUi& ui) { OnGui(ui); });
}

void DevTool::OnDisable() { engine().Service<engine::ImmediateUiLayer>().Remove(drawer_); }

// With no active tab the cast yields null, which counts as not shown.
bool DevTool::GarageStoryShown() {
  return GarageManager::Instance() != nullptr && dynamic_cast<Tab_Garage*>(EventBroker::CallOnGetActiveTab()) != nullptr;
}

// The typed number counts from 1: "3" gives k = 2, the third entry of stageData. A number outside
// the list returns before anything is changed.
void DevTool::LoadStage() {
  const std::optional<int> s = DevToolRules::ParseWhole(openStageText);
  if (!s) {
    engine::Log::Info("invalid number");
    return;
  }
  GarageManager* garage = GarageManager::Instance();
  DataManager* data = DataManager::Find("DevTool");
  if (garage == nullptr || data == nullptr) return;
  const int k = *s - 1;
  if (k < 0 || k >= static_cast<int>(garage->stageData.size())) return;
  // The reset must come first: it saves stage 0 as the current one and deletes the garage items'
  // keys, so run later it would undo the two calls below.
  ResetGarageSettings();
  const Ulvren::StageData& stage = garage->stageData[static_cast<size_t>(k)];
  data->SaveCurrentNarrativeProgressState(CurrentQuestData(0, k, stage.stageID, stage.stageName, false, false));
  SetLastStageOptions(k);
  EventBroker::CallOnForceHideDialogues(false);
  garage->LoadStage();
}

void DevTool::ResetGarageSettings() {
  GarageManager* garage = GarageManager::Instance();
  DataManager* data = DataManager::Find("DevTool");
  if (garage == nullptr || data == nullptr || garage->stageData.empty()) return;
  // front() needs a non-empty list, hence the check above.
  const Ulvren::StageData& first = garage->stageData.front();
  data->SaveCurrentNarrativeProgressState(CurrentQuestData(0, 0, first.stageID, first.stageName, false, false));

  // The garage's objects lose their saved choices; the first and those from the sixth on show
  // as the story starts them (the second to the fifth are left as they are).
  for (size_t i = 0; i < garage->garageUpdates.size(); ++i) {
    const Ulvren::GarageUpdates& item = garage->garageUpdates[i];
    data->DeleteSavedKey(item.iD);
    // An object the story takes away starts visible and one it adds starts hidden, so
    // mustBeRemoved doubles as the starting visibility. SetLastStageOptions sets the opposite for
    // finished quests.
    if (i == 0 || i >= 5)
      if (engine::Object* sprite = item.spriteRenderer.Get()) sprite->SetActive(item.mustBeRemoved);
  }
  for (size_t i = 0; i < garage->stageData.size(); ++i) {
    const Ulvren::StageData& stage = garage->stageData[i];
    engine::Log::Info("Stage={}", i);
    if (stage.state == Ulvren::StageState::Garage) {
      for (const auto& quest : stage.garageQuests) {
        engine::Object* button = quest ? quest->questButton.Get() : nullptr;
        engine::Log::Info("gc{0}-{1}", static_cast<const void*>(quest.get()), quest == nullptr);
        engine::Log::Info("btn{0}-{1}", static_cast<const void*>(button), button == nullptr);
        if (button != nullptr) button->SetActive(false);
      }
    }
    data->DeleteSavedKey(stage.stageID);
  }
}

// Marks the quests of the stages before `stageNumber` as done. The bound is exclusive: 2 handles
// stages 0 and 1, and 0 changes nothing because no stage comes before the first.
void DevTool::SetLastStageOptions(int stageNumber) {
  GarageManager* garage = GarageManager::Instance();
  DataManager* data = DataManager::Find("DevTool");
  if (stageNumber <= 0 || garage == nullptr || data == nullptr) return;
  const int last = std::min(stageNumber, static_cast<int>(garage->stageData.size()));
  for (int j = 0; j < last; ++j) {
    const Ulvren::StageData& stage = garage->stageData[static_cast<size_t>(j)];
    if (stage.state != Ulvren::StageState::Garage) continue;
    for (const auto& quest : stage.garageQuests) {
      // A quest that points at no garage item is skipped whole: nothing is saved and its button
      // stays as it was.
      if (quest == nullptr || quest->indexInUpdateList < 0 ||
          quest->indexInUpdateList >= static_cast<int>(garage->garageUpdates.size()))
        continue;
      const Ulvren::GarageUpdates& item = garage->garageUpdates[static_cast<size_t>(quest->indexInUpdateList)];
      engine::Object* sprite = item.spriteRenderer.Get();
      // Stays empty for an item that is removed or a quest without options; the item's key is
      // still saved below with that empty choice.
      bus::SpriteRef chosen;
      if (item.mustBeRemoved) {
        if (sprite != nullptr) sprite->SetActive(false);
      } else if (!quest->options.empty()) {
        // As if the quest had been done with its first option.
        chosen = quest->options.front().Sprite;
        // The object may be gone from the scene; the choice is saved all the same.
        if (sprite != nullptr) {
          sprite->SetActive(true);
          if (auto* image = sprite->GetComponent<engine::Image>()) image->SetSprite(chosen);
        }
      }
      data->SaveNarrativeProgressData(item.iD, chosen);
      if (engine::Object* button = quest->questButton.Get()) button->SetActive(false);
    }
  }
}

// Handlers run in the middle of the pass. After Close is pressed the remaining rows are still
// drawn once and EndPanel still matches BeginPanel; the small button appears from the next pass.
void DevTool::OnGui(engine::ImmediateUi& ui) {
  const engine::Vec2Int screen = ui.ScreenSize();
  if (!showDevTool) {
    if (engine::LogViewer::Showing()) return;
    ui.BeginPanel("DevTool", {0, 0});
    ui.BeginHorizontal();
    if (ui.Button("DevTool", {screen.x / 5, screen.y / 20}, kButtonStyle)) OpenPanel();
    ui.EndHorizontal();
    ui.EndPanel();
    return;
  }
  ui.BeginPanel("DevTool", {0, 0});
  if (WideButton(ui, "Close")) CloseButton();
  if (FieldRow(ui, "openLevel", openLevelText, "OpenLevel")) OpenLevel();
  // The garage test comes first, so outside the garage tab the row is not even drawn and LoadStage
  // cannot be reached.
  if (GarageStoryShown() && FieldRow(ui, "openStage", openStageText, "OpenStage")) LoadStage();
  if (FieldRow(ui, "coin", coinText, "Add Coin")) AddCoin();
  if (FieldRow(ui, "powerUp", powerUpText, "add powerUp")) AddSpecialCar();
  if (FieldRow(ui, "mission", missionNumber, "MiniGameMissionNumber")) MiniGameMissionNumber();
  if (FieldRow(ui, "wrench", wrenchText, "Add Wrench")) AddWrench();
  if (FieldRow(ui, "piggyBank", piggyBanckText, "Add to Piggy Bank")) AddToPiggyBank();
  if (WideButton(ui, "Reset")) ResetData();
  ui.EndPanel();
}

// The instance id serves as this panel's own entry among the blockers, so CloseButton can withdraw
// it without touching those of others. With neither menu nor level present the panel just opens.
void DevTool::OpenPanel() {
  const int id = gameObject().GetInstanceID();
  if (GameSceneManager::MenuIsActive()) {
    EventBroker::CallAddToScrollBlockers(id);
  } else if (LevelStateManager* level = LevelStateManager::Instance()) {
    level->pauseList.push_back(id);
  }
  showDevTool = true;
}

void DevTool::CloseButton() {
  const int id = gameObject().GetInstanceID();
  if (GameSceneManager::MenuIsActive()) {
    EventBroker::CallRemoveFromScrollBlockers(id);
  } else if (LevelStateManager* level = LevelStateManager::Instance()) {
    // Removes each entry equal to the id and does nothing when there is none.
    std::erase(level->pauseList, id);
  }
  showDevTool = false;
}

void DevTool::OpenLevel() {
  if (auto n = DevToolRules::ParseWhole(openLevelText)) DevToolRules::OpenLevel(*n);
  else engine::Log::Info("invalid number");
}

void DevTool::AddCoin() {
  if (auto a = DevToolRules::ParseDecimal(coinText)) DevToolRules::AddCoins(*a);
  else engine::Log::Info("invalid text : {}", coinText);
}

void DevTool::AddSpecialCar() {
  // The fraction is dropped toward zero: 2.9 adds 2, and -2.9 passes -2.
  if (auto a = DevToolRules::ParseDecimal(powerUpText)) DevToolRules::AddSpecialCars(static_cast<int>(std::trunc(*a)));
  else engine::Log::Info("invalid text : {}", powerUpText);
}

void DevTool::MiniGameMissionNumber() {
  if (auto n = DevToolRules::ParseWhole(missionNumber)) DevToolRules::SetMiniGameMission(*n);
  else engine::Log::Info("invalid number");
}

void DevTool::AddWrench() {
  if (auto a = DevToolRules::ParseWhole(wrenchText)) DevToolRules::AddWrenches(*a);
  else engine::Log::Info("invalid number");
}

void DevTool::AddToPiggyBank() {
  if (auto a = DevToolRules::ParseWhole(piggyBanckText)) DevToolRules::AddToGoldenReserve(*a);
  else engine::Log::Info("invalid number");
}

// The tool's object survives the scene load, and showDevTool is not touched here.
void DevTool::ResetData() {
  if (!engine::Storage::Save().DeleteAll()) engine::Log::Error("Reset: the save file could not be deleted");
  engine::Log::Info("Reset: the save is deleted; the game starts again");
  engine().LoadScene(GameScenes::firstScene);
}

std::string DevTool::Describe() const { return showDevTool ? "open" : "closed"; }
