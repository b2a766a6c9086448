/*
 * Draws three text fields with buttons while the component is enabled and passes their contents to
 * DevToolRules. Enabling registers a draw callback with the interface layer, and each draw lays
 * out the rows and runs the action of a pressed button. The action parses the field's text and
 * logs it as invalid if that fails.
 */
#include "online/devtool/DeveloperTool.h"

#include "online/devtool/DevToolRules.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/ImmediateUi.h"

namespace {
const engine::ImmediateUi::ButtonStyle kButtonStyle{};
}

void DeveloperTool::AddCoin() {
  if (auto a = DevToolRules::ParseWhole(addCoinTextBox)) DevToolRules::AddCoins(*a);
  else engine::Log::Info("invalid text : {}", addCoinTextBox);
}

void DeveloperTool::AddWrench() {
  if (auto a = DevToolRules::ParseWhole(addWrenchTextBox)) DevToolRules::AddWrenches(*a);
  else engine::Log::Info("invalid number");
}

void DeveloperTool::SetOpenLevel() {
  if (auto n = DevToolRules::ParseWhole(setOpenLevelTextBox)) DevToolRules::OpenLevel(*n);
  else engine::Log::Info("invalid number");
}

void DeveloperTool::OnEnable() {
  // The callback captures this, so the id kept in drawer_ is needed to remove it in OnDisable.
  drawer_ = engine().Service<engine::ImmediateUiLayer>().Add([this](engine::ImmediateUi& ui) { OnGui(ui); });
}

void DeveloperTool::OnDisable() { engine().Service<engine::ImmediateUiLayer>().Remove(drawer_); }

void DeveloperTool::OnGui(engine::ImmediateUi& ui) {
  const engine::Vec2Int screen = ui.ScreenSize();
  // On a 1080 by 1920 screen a field is 360 by 80 and the panel starts at y = 1600, four field
  // heights above the bottom.
  const engine::Vec2Int field{screen.x / 3, screen.y / 24};
  ui.BeginPanel("DeveloperTool", {0, screen.y - 4 * field.y});
  // The text is taken by reference to a member, so what is typed lasts from one draw to the next.
  const auto row = [&](const char* id, std::string& text, const char* label, void (DeveloperTool::*action)()) {
    ui.BeginHorizontal();
    ui.TextField(id, text, field);
    if (ui.Button(label, field, kButtonStyle)) (this->*action)();
    ui.EndHorizontal();
  };
  row("addCoin", addCoinTextBox, "Add Coin", &DeveloperTool::AddCoin);
  row("addWrench", addWrenchTextBox, "Add Wrench", &DeveloperTool::AddWrench);
  row("setOpenLevel", setOpenLevelTextBox, "Open Level", &DeveloperTool::SetOpenLevel);
  ui.EndPanel();
}
