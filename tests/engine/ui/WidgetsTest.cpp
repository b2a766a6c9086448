/*
 * Drives buttons, sliders and toggles on a live canvas and checks the value and look they end up
 * with. The button and slider cases call setters and read the result without stepping a frame, so
 * those updates have to happen inside the calls. The toggle case goes the long way round,
 * injecting taps at screen pixels that need engine frames to reach a widget. Positions count from
 * the parent's bottom left corner, so tap points can be worked out from the rectangles.
 */
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

#include <cmath>
#include <vector>

namespace engine::testing {
namespace {

using Widgets = UiFixture;

TEST_F(Widgets, AButtonShownAgainLosesTheDisabledLookItTookWhileHidden) {
  Object& panel = Place("panel", nullptr, {0, 0, 400, 400});
  Object& face = Place("button", &panel, {0, 0, 200, 100});
  Image& image = face.AddComponent<Image>();
  Button& button = face.AddComponent<Button>();
  EXPECT_EQ(image.tint(), button.colors().normal);
  // Hiding the parent has to reach the child button and repaint its image within this call.
  panel.SetActive(false);
  EXPECT_EQ(image.tint(), button.colors().disabled);
  panel.SetActive(true);
  EXPECT_EQ(button.state(), SelectionState::Normal);
  EXPECT_EQ(image.tint(), button.colors().normal);
  button.SetInteractable(false);
  panel.SetActive(false);
  panel.SetActive(true);
  EXPECT_EQ(image.tint(), button.colors().disabled) << "a button not interactable keeps the disabled look";
}

TEST_F(Widgets, SliderKeepsItsValueInsideTheRange) {
  auto& slider = Place("bar", nullptr, {0, 0, 400, 40}).AddComponent<Slider>();
  std::vector<float> told;
  slider.onValueChanged().Connect([&](float v) { told.push_back(v); });

  struct Case {
    float min, max;
    bool whole;
    float set, value;
  };
  // Rows cover clamping at both ends, rounding (3.6 becomes 4, 4.4 becomes 4), NaN falling to the
  // minimum, and a range of zero width, where 5 is the one value possible.
  const Case cases[] = {
      {0, 10, false, 15, 10}, {0, 10, false, -3, 0}, {0, 10, false, 2.5f, 2.5f},
      {0, 10, true, 3.6f, 4}, {3, 7, true, 4.4f, 4},  {0, 10, false, NAN, 0},
      {5, 5, false, 9, 5},
  };
  for (const Case& c : cases) {
    slider.SetRange(c.min, c.max);
    slider.SetWholeNumbers(c.whole);
    slider.SetValue(c.set);
    EXPECT_EQ(slider.value(), c.value) << c.min << ".." << c.max << " set " << c.set;
  }

  slider.SetRange(0, 10);
  slider.SetWholeNumbers(false);
  slider.SetValue(8);
  // The table above and the move to 8 were heard too, so the record is emptied before silence is
  // checked.
  told.clear();
  slider.SetValue(8);  // no change, no notice
  slider.SetValueWithoutNotify(2);
  EXPECT_TRUE(told.empty());
  slider.SetMaxValue(1);  // the value is brought inside, and that is a change
  EXPECT_EQ(told, (std::vector<float>{1}));

  // The fill's anchors follow the value.
  Object& fill = engine.CreateObject("fill", &slider.gameObject());
  auto& frt = RectTransform::Of(fill);
  slider.SetFillRect(MakeHandle(&frt));
  slider.SetRange(0, 4);
  // The share is (1 - 0) / (4 - 0) = 0.25, and a quarter of the 400 pixel bar is the 100 expected
  // below.
  slider.SetValue(1);
  EXPECT_FLOAT_EQ(frt.anchorMax().x, 0.25f);
  EXPECT_FLOAT_EQ(frt.worldRect().width, 100 + frt.sizeDelta().x);
}

TEST_F(Widgets, TogglesFlipOnClickAndAGroupKeepsOneOn) {
  auto& group = canvas->gameObject().AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  for (int i = 0; i < 3; ++i) {
    // The boxes start at x = 100, 300 and 500 and are 100 wide, so taps at x = 150, 350 and 550
    // each land in the middle of one.
    Image& box = Picture("toggle" + std::to_string(i), {100.0f + 200 * static_cast<float>(i), 100, 100, 100});
    auto& t = box.gameObject().AddComponent<Toggle>();
    Object& mark = Place("check", &box.gameObject(), {0, 0, 50, 50});
    t.SetGraphic(MakeHandle<Graphic>(&mark.AddComponent<Image>()));
    t.SetGroup(&group);
    toggles.push_back(&t);
  }
  std::vector<bool> firstTold;
  toggles[0]->onValueChanged().Connect([&](bool on) { firstTold.push_back(on); });
  engine.Step(1 / 60.0f);

  Tap({150, 150});
  EXPECT_TRUE(toggles[0]->isOn());
  EXPECT_TRUE(toggles[0]->graphic()->enabled());
  Tap({150, 150});  // the one that is on stays on
  EXPECT_TRUE(toggles[0]->isOn());
  Tap({350, 150});
  EXPECT_FALSE(toggles[0]->isOn());
  EXPECT_FALSE(toggles[0]->graphic()->enabled());
  EXPECT_TRUE(toggles[1]->isOn());
  EXPECT_EQ(group.ActiveToggles(), (std::vector<Toggle*>{toggles[1]}));
  // Two notices for three taps: the repeated tap changed nothing, and the switch-off came from the
  // group when the second toggle took over.
  EXPECT_EQ(firstTold, (std::vector<bool>{true, false}));

  group.SetAllowSwitchOff(true);
  Tap({350, 150});
  EXPECT_FALSE(group.AnyTogglesOn());
  toggles[2]->SetInteractable(false);
  Tap({550, 150});
  EXPECT_FALSE(toggles[2]->isOn());
}

}  // namespace
}  // namespace engine::testing
