#pragma once
// The plainer developer panel: three fields and their buttons, to add coins, add wrenches and
// open a level. It follows the same rules as the full panel's rows (DevToolRules), except that
// its coin field takes whole numbers only. It lives on the developer tool's object and is drawn
// by the same immediate-mode interface.

#include "engine/core/Component.h"

#include <string>

namespace engine {
class ImmediateUi;
}

class DeveloperTool : public engine::Component {
 public:
  std::string addCoinTextBox;
  std::string addWrenchTextBox;
  std::string setOpenLevelTextBox;

  void AddCoin();
  void AddWrench();
  void SetOpenLevel();

  void OnGui(engine::ImmediateUi& ui);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int drawer_ = 0;
};
