#include "menu/tutorial/MenuTutorialBuilder.h"

#include "menu/scene/MenuWidgets.h"

#include "foundation/events/EventBroker.h"
#include "foundation/navigation/AddPanelToScrollBlockers.h"

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace {

using namespace MenuWidgets;
using engine::Rect;

constexpr Rect kHeaderMask{0, 1700, kScreenWidth, 220};
constexpr Rect kFooterMask{0, 0, kScreenWidth, 240};
constexpr float kHole = 260;  // the clear square around the button of level 5
constexpr float kFar = 4000;  // the darkening around the hole reaches past every screen edge
constexpr engine::Vec2 kDialogSize{900, 330};
constexpr Rect kDialogText{40, 120, 820, 190};
constexpr Rect kDialogButton{300, 24, 300, 90};
// Where the dialogue box may stand (its centre): the upper and the lower half of the screen.
const std::vector<engine::Vec2> kDialogPositions{{kScreenWidth / 2, 1240}, {kScreenWidth / 2, 560}};

engine::Object& Hidden(engine::Object& object) {
  object.SetActive(false);
  return object;
}

}  // namespace

engine::Handle<MenuTutorialManager> MenuTutorialBuilder::Build(engine::Engine& e, engine::ObjectHandle button5) {
  engine::Object& layer = RootCanvas(e, "MenuTutorial", layerOrder);
  MenuTutorialManager& tutorial = layer.AddComponent<MenuTutorialManager>();
  engine::Handle<MenuTutorialManager> self = engine::MakeHandle(&tutorial);

  tutorial.headerDarkMask = Hidden(Box(e, "HeaderDarkMask", layer, kHeaderMask, Palette::dim).gameObject()).handle();
  tutorial.footerDarkMask = Hidden(Box(e, "FooterDarkMask", layer, kFooterMask, Palette::dim).gameObject()).handle();
  tutorial.fullScreenBlackMask = Hidden(Box(e, "FullScreenBlackMask", layer, {0, 0, kScreenWidth, kScreenHeight}, Palette::dim).gameObject()).handle();
  // While the whole screen is blocked, the map under it stays still too.
  engine::Object& touchBlock = Box(e, "FullScreenTransparentMask", layer, {0, 0, kScreenWidth, kScreenHeight}, engine::Color{0, 0, 0, 0}).gameObject();
  touchBlock.AddComponent<AddPanelToScrollBlockers>();
  tutorial.fullScreenTransparentMask = Hidden(touchBlock).handle();

  // The darkening with a hole: four dark boxes around a clear square, placed on the button.
  engine::Object& hole = Place(e, "Button5MaskOutDarken", layer, {0, 0, kHole, kHole});
  const float h = kHole / 2;
  for (const auto& [name, rect] : {std::pair{"Top", Rect{-kFar, h, 2 * kFar, kFar}}, std::pair{"Bottom", Rect{-kFar, -h - kFar, 2 * kFar, kFar}},
                                   std::pair{"Left", Rect{-kFar, -h, kFar - h, kHole}}, std::pair{"Right", Rect{h, -h, kFar - h, kHole}}}) {
    engine::Object& part = Box(e, name, hole, rect, Palette::dim).gameObject();
    // Measured from the hole's centre.
    engine::RectTransform::Of(part).SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    engine::RectTransform::Of(part).SetAnchoredPosition(rect.center());
  }
  tutorial.button5MaskOutDarken = Hidden(hole).handle();
  tutorial.button5 = button5;

  // The dialogue box. Its button hides it and the masks, then completes the step (which may show
  // the next one).
  engine::Object& dialog = Place(e, "DialogBox", layer, {0, 0, kDialogSize.x, kDialogSize.y});
  dialog.AddComponent<engine::Image>().SetColor(Palette::panel);
  tutorial.tutorialmenuDialog = engine::MakeHandle(&Label(e, "Text", dialog, kDialogText, "", FontSize::body));
  const auto closeAll = [self] {
    MenuTutorialManager* t = self.Get();
    if (t == nullptr) return;
    if (engine::Object* box = t->dialogBox.Get()) box->SetActive(false);
    t->DarkenHeaderAndFooter(false);
    t->MaskOutButtonLevel5(false);
    t->FullScreenTouchBlock(false);
  };
  Button(e, "DialogButton", dialog, kDialogButton, Palette::primary, "menu-tutorial-ok", [self, closeAll] {
    EventBroker::CallPlaySound("CLICK-2");
    closeAll();
    if (MenuTutorialManager* t = self.Get()) t->DialogButton();
  });
  tutorial.dialogBox = Hidden(dialog).handle();
  tutorial.dialogPositions = kDialogPositions;

  // The stand-in over the button of level 5: completes the step and asks for level 5.
  engine::Object& fake = Button(e, "FakeButton", layer, {0, 0, kHole, kHole}, engine::Color{0, 0, 0, 0}, "", [self, closeAll] {
    EventBroker::CallPlaySound("CLICK-1");
    closeAll();
    if (MenuTutorialManager* t = self.Get()) t->DialogButton();
    EventBroker::CallRequestLevelData(MenuTutorialManager::mapTutorialLevel - 1);
  }).gameObject();
  tutorial.fakeButton = Hidden(fake).handle();

  return self;
}
