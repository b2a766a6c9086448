#include "menu/main_menu/UnlockPanels.h"

#include "menu/main_menu/MainMenuManager.h"
#include "menu/scene/MenuScene.h"
#include "menu/scene/MenuWidgets.h"
#include "menu/tutorial/MenuTutorialBuilder.h"

#include "foundation/navigation/AddPanelToScrollBlockers.h"

#include "engine/scene/Assets.h"

namespace UnlockPanels {

namespace {

using namespace MenuWidgets;

// Over the menu tutorial's layer (a panel follows a tutorial step), under the coordinator's popups.
constexpr int kOrder = MenuTutorialBuilder::layerOrder + 1;
static_assert(kOrder < MenuScene::popupsOrder);

constexpr engine::Vec2 kSize{960, 760};
constexpr engine::Rect kPicture{400, 400, 160, 160};
constexpr engine::Rect kBody{60, 220, 840, 160};
constexpr engine::Rect kButton{280, 60, 400, 120};

void Build(engine::Object& root, const Panel& shown) {
  engine::Engine& e = root.engine();
  root.AddComponent<engine::Canvas>().SetSortingOrder(kOrder);
  root.AddComponent<engine::CanvasGroup>();
  root.AddComponent<ReferenceScaler>();
  root.AddComponent<AddPanelToScrollBlockers>();
  const auto close = [panel = root.handle()] {
    engine::Object* o = panel.Get();
    if (o == nullptr || !o->activeSelf()) return;
    o->SetActive(false);
    o->engine().assets().ReleaseInstance(o);
  };
  engine::Object& frame = PopupFrame(e, root, kSize, shown.titleKey, close);
  // The titles name a car and say it is open: a size down, the longest (the Joker's) stands clear
  // of the close button.
  if (engine::Transform* title = frame.transform().Find("Title"))
    if (auto* label = title->gameObject().GetComponent<engine::Text>()) label->SetFontSize(FontSize::heading);
  Icon(e, "Picture", frame, kPicture, shown.picture);
  Label(e, "Body", frame, kBody, "menu-tutorial-unlock-body", FontSize::body);
  Button(e, "Button", frame, kButton, Palette::primary, "menu-tutorial-ok", ClosePopup(root));
}

}  // namespace

void Install(engine::Assets& assets, MainMenuManager& menu) {
  for (const Panel& panel : kPanels) {
    if (!assets.HasTemplate(panel.templateKey))
      assets.RegisterTemplate(panel.templateKey, [panel](engine::Object& root) { Build(root, panel); });
    if (std::string* key = menu.UnlockPanelKey(panel.unlock)) *key = panel.templateKey;
  }
}

}  // namespace UnlockPanels
