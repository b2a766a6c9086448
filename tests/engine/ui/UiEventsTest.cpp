#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/rendering/Screen.h"

#include <string>
#include <vector>

namespace engine::testing {
namespace {

// Board code: takes the taps that the interface did not take.
class Board : public Component {
 public:
  int taps = 0;
  int consumed = 0;
  int releasesSeenConsumed = 0;

 protected:
  void Update() override {
    for (const Touch& t : Input::Get().touches()) {
      bool ui = EventSystem::Get().IsPointerOverUI(t.fingerId);
      if (t.phase == TouchPhase::Began) ++(ui ? consumed : taps);
      if (t.phase == TouchPhase::Ended && ui) ++releasesSeenConsumed;
    }
  }
};

class UiEvents : public UiFixture {
 protected:
  UiEvents() {
    board = &engine.CreateObject("board").AddComponent<Board>();
    Image& image = Picture("button", {100, 100, 200, 100});
    button = &image.gameObject().AddComponent<Button>();
    button->onClick().Connect([this] { clicks.push_back("first"); });
    button->onClick().Connect([this] { clicks.push_back("second"); });
    engine.Step(1 / 60.0f);
  }

  Board* board = nullptr;
  Button* button = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(UiEvents, TapOnAButtonReachesOnlyTheButton) {
  Tap({150, 150});
  EXPECT_EQ(clicks, (std::vector<std::string>{"first", "second"}));  // registration order
  EXPECT_EQ(board->taps, 0);
  EXPECT_EQ(board->consumed, 1);
  EXPECT_EQ(board->releasesSeenConsumed, 1);  // the release frame still reads as the interface's

  Tap({700, 1500});  // empty screen: the board's
  EXPECT_EQ(board->taps, 1);
  EXPECT_EQ(clicks.size(), 2u);
  EXPECT_FALSE(EventSystem::Get().IsPointerOverUI(0));
}

TEST_F(UiEvents, NoClickWhenTheTouchComesUpOutsideTheButton) {
  auto& in = Input::Get();
  in.InjectTouchDown(0, {150, 150});
  engine.Step(1 / 60.0f);
  EXPECT_TRUE(button->pressed());
  in.InjectTouchMove(0, {600, 600});
  in.InjectTouchUp(0, {600, 600});
  engine.StepFrames(2);
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(button->pressed());
  // The touch went down on the interface, so the board never took it.
  EXPECT_EQ(board->taps, 0);
}

TEST_F(UiEvents, ATouchThatWentDownOnTheBoardStaysTheBoards) {
  auto& in = Input::Get();
  in.InjectTouchDown(0, {600, 600});
  engine.Step(1 / 60.0f);
  in.InjectTouchMove(0, {150, 150});
  in.InjectTouchUp(0, {150, 150});
  engine.StepFrames(2);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(board->taps, 1);
}

TEST_F(UiEvents, NoClickWhenNotInteractable) {
  button->SetInteractable(false);
  Tap({150, 150});
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(board->consumed, 1);  // a disabled button still stops the touch
  EXPECT_EQ(button->state(), SelectionState::Disabled);

  button->SetInteractable(true);
  auto& group = canvas->gameObject().AddComponent<CanvasGroup>();
  group.SetInteractable(false);
  Tap({150, 150});
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(button->Click());

  // A group that lets touches through hands them to the board.
  group.SetInteractable(true);
  group.SetBlocksRaycasts(false);
  Tap({150, 150});
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(board->taps, 1);
}

TEST_F(UiEvents, FullScreenOverlayBlocksWhatLiesBelow) {
  Object& overlay = engine.CreateObject("overlay", &canvas->gameObject());
  RectTransform::Of(overlay).StretchToParent();
  overlay.AddComponent<Image>().SetColor(Color::clear());  // invisible, still takes touches
  Tap({150, 150});
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(board->taps, 0);
  EXPECT_EQ(board->consumed, 1);

  overlay.SetActive(false);
  Tap({150, 150});
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(UiEvents, FrontMostWidgetTakesTheTouch) {
  // Two buttons at the same place: the later sibling is drawn over the earlier one.
  Image& over = Picture("over", {100, 100, 200, 100});
  auto& overButton = over.gameObject().AddComponent<Button>();
  int overClicks = 0;
  overButton.onClick().Connect([&] { ++overClicks; });
  Tap({150, 150});
  EXPECT_EQ(overClicks, 1);
  EXPECT_TRUE(clicks.empty());

  over.transform().SetAsFirstSibling();
  Tap({150, 150});
  EXPECT_EQ(overClicks, 1);
  EXPECT_EQ(clicks.size(), 2u);

  // A canvas with a higher sorting order lies over this one, whatever the creation order.
  Object& front = engine.CreateObject("front");
  front.AddComponent<Canvas>().SetSortingOrder(5);
  Object& cover = Place("cover", &front, {0, 0, 500, 500});
  cover.AddComponent<Image>();
  canvas->SetSortingOrder(10);
  Tap({150, 150});
  EXPECT_EQ(clicks.size(), 4u);
  canvas->SetSortingOrder(0);
  Tap({150, 150});
  EXPECT_EQ(clicks.size(), 4u);

  auto items = Canvas::BuildDrawList(engine);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.back().graphic->name(), "cover");
}

TEST_F(UiEvents, ScaledToNothingTakesNoTouch) {
  button->transform().SetLocalScale({0, 0, 1});
  Tap({150, 150});
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(board->taps, 1);
}

// The screen is the device's: each test puts it back.
class RectTransformLayout : public ::testing::Test {
 protected:
  void SetUp() override { Screen::SetDevice(1000, 2000, 420); }
  void TearDown() override { Screen::Reset(); }
};

TEST_F(RectTransformLayout, AnchorsFollowTheParentsRectangle) {
  Engine e;
  Object& root = e.CreateObject("Canvas");
  auto& c = root.AddComponent<Canvas>();
  Object& panel = e.CreateObject("panel", &root);
  auto& rt = RectTransform::Of(panel);
  rt.SetAnchors({0, 0.5f}, {1, 0.5f});  // full width, centred height
  rt.SetSizeDelta({-100, 300});
  rt.SetAnchoredPosition({0, 200});
  EXPECT_EQ(rt.worldRect(), (Rect{50, 1050, 900, 300}));
  EXPECT_TRUE(rt.Contains({60, 1100}));
  EXPECT_FALSE(rt.Contains({40, 1100}));

  // A moved Transform moves the widget; a resized screen keeps it on its anchors.
  panel.transform().SetPosition({500, 1300});
  EXPECT_EQ(rt.anchoredPosition(), (Vec2{0, 300}));
  Screen::SetResolution(2000, 1000, true);
  Canvas::ForceUpdateCanvases(e);
  EXPECT_EQ(rt.worldRect(), (Rect{50, 650, 1900, 300}));

  // A scale factor shrinks the canvas in its own units, not on screen.
  c.SetScaleFactor(2);
  EXPECT_EQ(RectTransform::Of(root).size(), (Vec2{1000, 500}));
  EXPECT_EQ(RectTransform::Of(root).worldRect(), (Rect{0, 0, 2000, 1000}));
}

TEST_F(RectTransformLayout, RootCanvasesFollowTheScreenWhenItShrinksWhileRunning) {
  Engine e;
  Object& root = e.CreateObject("Canvas");
  root.AddComponent<Canvas>();
  Object& corner = e.CreateObject("corner", &root);
  auto& rt = RectTransform::Of(corner);
  rt.SetAnchors({1, 1}, {1, 1});
  rt.SetPivot({1, 1});
  rt.SetSizeDelta({120, 120});
  rt.SetAnchoredPosition({0, 0});
  corner.AddComponent<Image>();
  int clicks = 0;
  corner.AddComponent<Button>().onClick().Connect([&] { ++clicks; });
  e.Step(1 / 60.0f);

  // The quality setting lowers the render resolution to 0.8 of the device's.
  Screen::SetResolution(800, 1600, true);
  Input::Get().InjectTap(0, {790, 1590});
  e.StepFrames(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(RectTransform::Of(root).worldRect(), (Rect{0, 0, 800, 1600}));
  EXPECT_EQ(rt.worldRect(), (Rect{680, 1480, 120, 120}));
  // Where the corner was on the full screen nothing is hit any more.
  Input::Get().InjectTap(0, {990, 1990});
  e.StepFrames(2);
  EXPECT_EQ(clicks, 1);
}

TEST_F(RectTransformLayout, PlacementMadeInsideATemplateBuilderHolds) {
  Engine e;
  Object& root = e.CreateObject("Canvas");
  root.AddComponent<Canvas>();
  Object& popup = e.Instantiate(
      [](Object& o) {
        o.SetName("popup");
        auto& rt = RectTransform::Of(o);
        rt.SetSizeDelta({200, 100});
        rt.SetAnchoredPosition({10, 20});
        o.transform().SetLocalPosition({-300, 0, 0});  // moved after anchoring: the move wins
        o.AddComponent<Image>();
      },
      &root);
  EXPECT_EQ(RectTransform::Of(popup).anchoredPosition(), (Vec2{-300, 0}));
  EXPECT_EQ(RectTransform::Of(popup).worldRect(), (Rect{100, 950, 200, 100}));
}

}  // namespace
}  // namespace engine::testing
