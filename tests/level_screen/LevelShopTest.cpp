// The shop opened from a level: a stacked panel of the screen coordinator, closed by its button.

#include "ScreenFixture.h"

#include "menu/popups/Modal_NoInternet.h"
#include "menu/shop/Panel_Shop.h"

#include "foundation/navigation/ClientCoordinator.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

namespace {

// Raises broker events the way a level does and checks which panels and modals the coordinator
// then holds. Setup runs the base fixture first, as that resets the event bus, then adds a canvas
// tagged for panels before the ClientCoordinator. A frame is stepped after an event or click, so
// its effect is in place before the coordinator's lists are read.
class LevelShopTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    engine::Object& canvas = eng.CreateObject("PanelCanvas");
    canvas.SetTag(ClientCoordinator::panelCanvasTag);
    canvas.AddComponent<engine::Canvas>();
    coordinator = &eng.CreateObject("ClientCoordinator").AddComponent<ClientCoordinator>();
    eng.Step(kFrame);
  }
  // Searches by type, so null means that no Panel_Shop is open; the test uses that answer both for
  // the opening and for the closing.
  Panel_Shop* shop() const {
    for (Panel* panel : coordinator->panels())
      if (auto* found = dynamic_cast<Panel_Shop*>(panel)) return found;
    return nullptr;
  }
  ClientCoordinator* coordinator = nullptr;
};

TEST_F(LevelShopTest, TheLevelScreensShopRequestOpensTheShopPanel) {
  EventBroker::CallOnOpenShopPanel();
  eng.Step(kFrame);
  Panel_Shop* panel = shop();
  ASSERT_NE(panel, nullptr);
  // Its own frame: a title and a close button (the level has no shop tab around it).
  engine::Transform* close = panel->transform().Find("Frame/CloseButton");
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->gameObject().activeInHierarchy());
  close->gameObject().GetComponent<engine::Button>()->onClick()();
  eng.Step(kFrame);
  EXPECT_EQ(shop(), nullptr);
}

TEST_F(LevelShopTest, AnAdThatDidNotLoadInALevelShowsTheNoInternetNoticeForItsTime) {
  // The second pass also needs the first notice gone, as exactly one modal is expected.
  for (auto raise : {&EventBroker::CallAdWasntLoaded, &EventBroker::CallShowNoInternetPanel}) {
    raise();
    eng.Step(kFrame);
    ASSERT_EQ(coordinator->modals().size(), 1u);
    auto* notice = dynamic_cast<Modal_NoInternet*>(coordinator->modals()[0]);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->Text->text(), Modal_NoInternet::kMessage);
    // The extra 0.2 s keeps the check off the exact moment of closing.
    Seconds(Modal_NoInternet::kSeconds + 0.2);
    EXPECT_TRUE(coordinator->modals().empty());
  }
}

}  // namespace
