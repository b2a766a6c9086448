#pragma once
// The small pieces the menu's builders make their screens of: canvases, boxes, labels and
// buttons placed by pixel rectangles measured from the parent's bottom-left corner (of the
// reference screen for a root canvas), in the
// palette and type sizes every screen of the game shares. Labels take their text from the text
// table by key and are laid out right to left.

#include "foundation/data/ConfigRecords.h"

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>

namespace MenuWidgets {

// The palette.
namespace Palette {
inline const engine::Color panel = engine::Color::FromHex("#F6F1E7");
inline const engine::Color dim{0, 0, 0, 0.6f};
inline const engine::Color primary = engine::Color::FromHex("#3CAA5A");
inline const engine::Color secondary = engine::Color::FromHex("#3373E6");
inline const engine::Color warning = engine::Color::FromHex("#E8423D");
inline const engine::Color coins = engine::Color::FromHex("#FAD133");
inline const engine::Color hearts = engine::Color::FromHex("#E8423D");
inline const engine::Color wrenches = engine::Color::FromHex("#8C8C94");
inline const engine::Color text = engine::Color::FromHex("#2B2B33");
inline const engine::Color onDark = engine::Color::FromHex("#FFFFFF");
}  // namespace Palette

// Type sizes.
namespace FontSize {
constexpr float title = 72, heading = 56, body = 44, small = 34, counter = 52, button = 48;
}  // namespace FontSize

// The reference screen.
constexpr float kScreenWidth = 1080, kScreenHeight = 1920, kMargin = 48;

// Keeps a root canvas's scale so that the reference screen fills the real one (the smaller of
// the two ratios), whatever size the screen takes during the run.
class ReferenceScaler : public engine::Component {
 public:
  static float ScaleFor(float screenWidth, float screenHeight);

 protected:
  void Awake() override { Apply(); }
  void LateUpdate() override { Apply(); }

 private:
  void Apply();
};

// A root canvas with a canvas group and a reference scaler, at `order`.
engine::Object& RootCanvas(engine::Engine& engine, const std::string& name, int order);
// Where a rectangle of the reference screen keeps its place on a screen of another height: the
// top third with the top edge (the header band), the bottom third with the bottom edge (the tab
// bar), the middle with the middle (popups); one as tall as the screen stretches with it.
enum class ScreenAnchor { Top, Middle, Bottom, FullHeight };
ScreenAnchor AnchorOnTheScreen(engine::Rect rect);
// True for a root canvas and what fills it: its children are placed on the screen.
bool SpansTheScreen(const engine::Object& object);

// An empty placed object. Its rectangle is measured from the parent's bottom-left corner; on the
// screen (a root canvas, or what fills one) it is anchored as AnchorOnTheScreen says.
engine::Object& Place(engine::Engine& engine, const std::string& name, engine::Object& parent, engine::Rect rect);
// The reference screen in the middle of the screen, for a picture whose parts keep their places
// among themselves (the garage scene): its children are placed as on the reference screen.
engine::Object& ReferenceFrame(engine::Engine& engine, const std::string& name, engine::Object& parent);
// An object that fills its parent.
engine::Object& Fill(engine::Engine& engine, const std::string& name, engine::Object& parent);
// A coloured box.
engine::Image& Box(engine::Engine& engine, const std::string& name, engine::Object& parent, engine::Rect rect, engine::Color color);
// A picture of the sprite sheet (`sprite`, drawn untinted).
engine::Image& Icon(engine::Engine& engine, const std::string& name, engine::Object& parent, engine::Rect rect, const std::string& sprite);
// A label: `textKey` is looked up in the text table ("" for none); numbers in Persian digits.
engine::Text& Label(engine::Engine& engine, const std::string& name, engine::Object& parent, engine::Rect rect,
                    const std::string& textKey, float fontSize, engine::Color color = Palette::text,
                    engine::TextAlignment alignment = engine::TextAlignment::MiddleCenter);
// The label's text broken into lines of at most `lineLetters` letters (TextFormat::WrapWords).
engine::Text& Wrapped(engine::Text& label, size_t lineLetters);
// The pictures of the widgets: a box with one is drawn as it and tinted by the box's colour.
namespace WidgetPicture {
inline constexpr const char* buttonFace = "ButtonFace";  // rounded, lit from above: tinted by the button's colour
inline constexpr const char* popupPanel = "PopupPanel";  // rounded with a rim: tinted by the panel's colour
inline constexpr const char* close = "CloseButton";      // the red disc with its cross
inline constexpr const char* ray = "SunRay";             // the soft glow behind what waits to be taken
}  // namespace WidgetPicture

// A button: a coloured box with a label, running `onClick` when tapped.
engine::Button& Button(engine::Engine& engine, const std::string& name, engine::Object& parent, engine::Rect rect,
                       engine::Color color, const std::string& textKey, std::function<void()> onClick,
                       float fontSize = FontSize::button, engine::Color textColor = Palette::onDark);
// The close button of a popup or panel: the close picture, running `onClick` when tapped.
engine::Button& CloseButton(engine::Engine& engine, engine::Object& parent, engine::Rect rect, std::function<void()> onClick);
// A popup's frame: a dim over the screen and a panel of `size` in its middle, with a title and a
// close button at the panel's top left; answers the panel. `root` opens and closes as a popup
// (AnimationOnEverywhere::ForPopup): the panel grows in whenever it shows, and the close button
// and the back key shrink it away before `onClose` closes it. Without `onClose` there is no close
// button and the back key passes it by.
engine::Object& PopupFrame(engine::Engine& engine, engine::Object& root, engine::Vec2 size, const std::string& titleKey,
                           std::function<void()> onClose);

// What a button of a popup frame runs to dismiss it as its close button does (the shrink first).
std::function<void()> ClosePopup(engine::Object& root);

// A reward as the menu shows it: the picture of its kind ("" for none) and what it pays, the
// number first as Persian puts it before its unit ("۳۰ دقیقه"). Coins are shown as paid, the
// base amount × `coinModifier`; the label turns the digits Persian.
std::string RewardPicture(Ulvren::BundleRewardType type);
long long RewardNumber(const Ulvren::BundleReward& reward, int coinModifier);
std::string RewardAmount(const Ulvren::BundleReward& reward, int coinModifier);
// The picture of a reward with its amount below it, in `rect`; answers the holder.
engine::Object& RewardTag(engine::Engine& engine, const std::string& name, engine::Object& parent, engine::Rect rect,
                          const Ulvren::BundleReward& reward, int coinModifier);

// What a button runs: a member of a component while it lives (nothing once it is gone).
template <class T, class... A>
std::function<void()> Call(engine::Handle<T> target, void (T::*method)(A...), A... args) {
  return [target, method, args...] {
    if (T* t = target.Get()) (t->*method)(args...);
  };
}

// What a button runs to hide an object while it lives.
inline std::function<void()> Hide(engine::ObjectHandle object) {
  return [object] {
    if (engine::Object* o = object.Get()) o->SetActive(false);
  };
}

}  // namespace MenuWidgets
