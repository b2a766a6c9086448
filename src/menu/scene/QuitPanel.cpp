#include "menu/scene/QuitPanel.h"

#include "menu/scene/MenuWidgets.h"

#include "foundation/navigation/AddPanelToPauseList.h"
#include "foundation/navigation/AddPanelToScrollBlockers.h"
#include "foundation/navigation/NavigationController.h"

#include "engine/core/Engine.h"

namespace QuitPanel {

namespace {

using namespace MenuWidgets;

// Layout, in the 1080 × 1920 reference.
constexpr engine::Vec2 kSize{860, 620};
constexpr engine::Rect kBody{60, 250, 740, 200};
constexpr engine::Rect kQuitButton{460, 70, 340, 150};
constexpr engine::Rect kStayButton{60, 70, 340, 150};

}  // namespace

void Build(engine::Engine& e, std::function<void()> onQuit) {
  // Found in the scene: while a scene is built its components have not woken yet.
  NavigationController* navigation = e.FindObjectOfType<NavigationController>(true);
  engine::Object* root = navigation != nullptr ? navigation->quitPanel.Get() : nullptr;
  if (root == nullptr || root->transform().childCount() > 0) return;
  const engine::ObjectHandle handle = root->handle();
  engine::Object& panel = PopupFrame(e, *root, kSize, "quit-title", Hide(handle));
  Label(e, "Body", panel, kBody, "quit-body", FontSize::body);
  // Right to left: the answer that goes on (quit) at the right, the one that stays at the left.
  Button(e, "QuitButton", panel, kQuitButton, Palette::warning, "quit-confirm", std::move(onQuit));
  Button(e, "StayButton", panel, kStayButton, Palette::primary, "quit-stay", ClosePopup(*root));
  root->AddComponent<AddPanelToPauseList>();
  root->AddComponent<AddPanelToScrollBlockers>();
}

}  // namespace QuitPanel
