/*
 * Creates the menu's widgets in one coordinate system, the kScreenWidth by kScreenHeight
 * reference, and adapts them to the real screen in two steps. ReferenceScaler scales a root canvas
 * so that the whole reference fits, and Place ties what stands directly on the screen to its top,
 * middle or bottom. Box and Label build on Place, Icon and Button on Box, and PopupFrame joins
 * them with the opening animation. Place picks its anchors once, at creation, so a parent must
 * already be stretched below a scaled canvas by then. The reward helpers turn a BundleReward into
 * a picture name and an amount text.
 */
#include "menu/scene/MenuWidgets.h"

#include "level_screen/animation/AnimationOnEverywhere.h"

#include "foundation/data/EnumText.h"

#include "engine/rendering/Screen.h"
#include "engine/ui/Localization.h"
#include "engine/ui/TextFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include "engine/ui/RectTransform.h"

namespace MenuWidgets {

namespace {

// The popup frame's own measures.
constexpr float kTitleHeight = 120;
// Also kept free on both sides of the title, see PopupFrame.
constexpr float kCloseSize = 120;
constexpr float kFrameInset = 24;
// A reward tag's amount line.
constexpr float kRewardAmountHeight = 48;
// The largest amount a label shows (a broken catalogue value is not drawn as a 20-digit number).
constexpr double kLargestShownAmount = 1e12;

}  // namespace

// The smaller ratio wins, so neither side of the reference is cut off: a screen 2 times as wide
// and 3 times as tall gets 2 and has height to spare. A size of zero or less gives 1, so the
// canvas is not scaled to nothing.
float ReferenceScaler::ScaleFor(float screenWidth, float screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return 1;
  return std::min(screenWidth / kScreenWidth, screenHeight / kScreenHeight);
}

// Compares floats exactly on purpose: an unchanged screen size gives the same quotient, and the
// canvas is then left untouched.
void ReferenceScaler::Apply() {
  engine::Canvas* canvas = GetComponent<engine::Canvas>();
  if (canvas == nullptr) return;
  const float scale = ScaleFor(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
  if (canvas->scaleFactor() != scale) canvas->SetScaleFactor(scale);
}

// The scaler goes on the same object as the canvas because Apply looks for the canvas there. It
// also marks the object as a screen root for SpansTheScreen.
engine::Object& RootCanvas(engine::Engine& engine, const std::string& name, int order) {
  engine::Object& object = engine.CreateObject(name);
  object.AddComponent<engine::Canvas>().SetSortingOrder(order);
  object.AddComponent<engine::CanvasGroup>();
  object.AddComponent<ReferenceScaler>();
  return object;
}

// Climbs from the object to the nearest ReferenceScaler and fails at the first ancestor that isn't
// stretched over its whole parent. The anchored position is not tested, so a stretched layer that
// has been slid aside still counts.
bool SpansTheScreen(const engine::Object& object) {
  for (const engine::Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
    const engine::Object& o = t->gameObject();
    // Tested before the placement, so the canvas root itself needs no stretched RectTransform.
    if (o.GetComponent<ReferenceScaler>() != nullptr) return true;
    const auto* placement = o.GetComponent<engine::RectTransform>();
    if (placement == nullptr || placement->anchorMin() != engine::Vec2{0, 0} || placement->anchorMax() != engine::Vec2{1, 1} ||
        placement->sizeDelta() != engine::Vec2{0, 0})
      return false;
  }
  // The top was reached without a scaler, as for a tree not yet attached to a canvas. Its children
  // are then placed from the parent's corner.
  return false;
}

// Sorts by the rectangle's centre, not its edges: one from 0.6 to 0.8 of the reference height has
// its centre at 0.7 and goes to Top. A centre exactly on a third belongs to the outer band.
ScreenAnchor AnchorOnTheScreen(engine::Rect rect) {
  // Must come first: the centre of a full-height rectangle usually lies near the middle, and as
  // Middle it would keep a fixed height instead of growing with the screen.
  if (rect.y <= 0 && rect.y + rect.height >= kScreenHeight) return ScreenAnchor::FullHeight;
  const float middle = rect.center().y;
  if (middle >= kScreenHeight * 2 / 3) return ScreenAnchor::Top;
  if (middle <= kScreenHeight / 3) return ScreenAnchor::Bottom;
  return ScreenAnchor::Middle;
}

// Takes a rectangle measured from the parent's lower left corner and turns it into anchors, size
// and position. The pivot is the middle, so positions below are those of the centre, and x counts
// from the left edge in each case.
engine::Object& Place(engine::Engine& engine, const std::string& name, engine::Object& parent, engine::Rect rect) {
  engine::Object& object = engine.CreateObject(name, &parent);
  engine::RectTransform& placement = engine::RectTransform::Of(object);
  placement.SetPivot({0.5f, 0.5f});
  const engine::Vec2 center = rect.center();
  // Inside a panel or another fixed box the rectangle is used as it stands, without bands.
  if (!SpansTheScreen(parent)) {
    placement.SetAnchors({0, 0}, {0, 0});
    placement.SetSizeDelta({rect.width, rect.height});
    placement.SetAnchoredPosition(center);
    return object;
  }
  // On the screen: the reference's rectangle kept at its distance from the screen's nearer edge
  // (or from its middle), so that a taller screen opens its space between the bands.
  switch (AnchorOnTheScreen(rect)) {
    case ScreenAnchor::FullHeight:
      placement.SetAnchors({0, 0}, {0, 1});
      // With stretched anchors this is the difference to the parent's height: a rectangle from -50
      // to 50 above the reference gets 100 and a centre offset of 0, so it overhangs any screen by
      // 50 at both ends.
      placement.SetSizeDelta({rect.width, rect.height - kScreenHeight});
      placement.SetAnchoredPosition({center.x, center.y - kScreenHeight / 2});
      break;
    case ScreenAnchor::Top:
      placement.SetAnchors({0, 1}, {0, 1});
      placement.SetSizeDelta({rect.width, rect.height});
      // Negative, counted down from the top edge: a centre 100 below the reference's top gives
      // -100 and stays 100 below the top of a taller screen.
      placement.SetAnchoredPosition({center.x, center.y - kScreenHeight});
      break;
    case ScreenAnchor::Middle:
      placement.SetAnchors({0, 0.5f}, {0, 0.5f});
      placement.SetSizeDelta({rect.width, rect.height});
      placement.SetAnchoredPosition({center.x, center.y - kScreenHeight / 2});
      break;
    case ScreenAnchor::Bottom:
      placement.SetAnchors({0, 0}, {0, 0});
      placement.SetSizeDelta({rect.width, rect.height});
      placement.SetAnchoredPosition(center);
      break;
  }
  return object;
}

// A fixed block of reference size, centred vertically. Since it isn't stretched, SpansTheScreen
// fails for it and its children keep their distances to each other instead of spreading out to the
// bands.
engine::Object& ReferenceFrame(engine::Engine& engine, const std::string& name, engine::Object& parent) {
  engine::Object& object = engine.CreateObject(name, &parent);
  engine::RectTransform& placement = engine::RectTransform::Of(object);
  placement.SetAnchors({0, 0.5f}, {0, 0.5f});
  placement.SetPivot({0.5f, 0.5f});
  placement.SetSizeDelta({kScreenWidth, kScreenHeight});
  placement.SetAnchoredPosition({kScreenWidth / 2, 0});
  return object;
}

// Being stretched itself, it passes on its parent's standing: children placed in it are still
// anchored to bands if the parent spans the screen.
engine::Object& Fill(engine::Engine& engine, const std::string& name, engine::Object& parent) {
  engine::Object& object = engine.CreateObject(name, &parent);
  engine::RectTransform::Of(object).StretchToParent();
  return object;
}

engine::Image& Box(engine::Engine& engine, const std::string& name, engine::Object& parent, engine::Rect rect, engine::Color color) {
  engine::Image& image = Place(engine, name, parent, rect).AddComponent<engine::Image>();
  image.SetColor(color);
  return image;
}

// The white tint leaves the sprite's own colours unchanged.
engine::Image& Icon(engine::Engine& engine, const std::string& name, engine::Object& parent, engine::Rect rect, const std::string& sprite) {
  engine::Image& image = Box(engine, name, parent, rect, engine::Color::white());
  image.SetSprite(sprite);
  return image;
}

// The key is looked up once, at creation. With an empty key the text stays unset for the caller to
// fill, and the direction, digit and shaping settings are in place for it.
engine::Text& Label(engine::Engine& engine, const std::string& name, engine::Object& parent, engine::Rect rect,
                    const std::string& textKey, float fontSize, engine::Color color, engine::TextAlignment alignment) {
  engine::Text& label = Place(engine, name, parent, rect).AddComponent<engine::Text>();
  if (!textKey.empty()) label.SetText(engine::Localization::Shared().Get(textKey));
  label.SetFontSize(fontSize);
  label.SetColor(color);
  label.SetAlignment(alignment);
  label.SetDirection(engine::TextDirection::RightToLeft);
  label.SetPersianDigits(true);
  label.SetShapeLetters(true);
  return label;
}

// Wraps the text the label holds now, so call it after the text is set; a later SetText is not
// wrapped.
engine::Text& Wrapped(engine::Text& label, size_t lineLetters) {
  label.SetText(engine::TextFormat::WrapWords(label.text(), lineLetters));
  return label;
}

engine::Button& Button(engine::Engine& engine, const std::string& name, engine::Object& parent, engine::Rect rect,
                       engine::Color color, const std::string& textKey, std::function<void()> onClick, float fontSize,
                       engine::Color textColor) {
  engine::Image& face = Box(engine, name, parent, rect, color);
  face.SetSprite(WidgetPicture::buttonFace);
  engine::Button& button = face.gameObject().AddComponent<engine::Button>();
  button.SetTargetGraphic(engine::MakeHandle<engine::Graphic>(&face));
  // An empty std::function throws when it is called, so it is never connected.
  if (onClick) button.onClick().Connect(std::move(onClick));
  // Starts at 0, 0 because the label is a child of the face and covers it whole.
  if (!textKey.empty()) Label(engine, "Label", face.gameObject(), {0, 0, rect.width, rect.height}, textKey, fontSize, textColor);
  return button;
}

// The root must be the popup's own object, as it is stretched here. Whether onClose holds a
// function decides if there is a close button. Returns the panel, whose lower left corner is the
// origin for the popup's widgets.
engine::Object& PopupFrame(engine::Engine& engine, engine::Object& root, engine::Vec2 size, const std::string& titleKey,
                           std::function<void()> onClose) {
  engine::RectTransform::Of(root).StretchToParent();
  engine::Object& dim = Fill(engine, "Dim", root);
  dim.AddComponent<engine::Image>().SetColor(Palette::dim);
  const engine::Rect panelRect{(kScreenWidth - size.x) / 2, (kScreenHeight - size.y) / 2, size.x, size.y};
  engine::Image& panelImage = Box(engine, "Panel", root, panelRect, Palette::panel);
  panelImage.SetSprite(WidgetPicture::popupPanel);
  engine::Object& panel = panelImage.gameObject();
  // In the middle of the screen, whatever its height (the frame may be built before it is shown).
  engine::RectTransform& placement = engine::RectTransform::Of(panel);
  // Replaces the anchors Place chose, which depend on whether the root was already under a scaled
  // canvas. The size set by Place remains.
  placement.SetAnchors({0, 0.5f}, {0, 0.5f});
  placement.SetAnchoredPosition({kScreenWidth / 2, 0});
  // Clear of the close button on either side, so the centred title never runs under it.
  constexpr float kTitleMargin = kFrameInset + kCloseSize;
  // The margin is 24 + 120 = 144 on each side, which leaves 860 - 288 = 572 for the title of a
  // panel 860 wide.
  Label(engine, "Title", panel, {kTitleMargin, size.y - kTitleHeight - kFrameInset, size.x - 2 * kTitleMargin, kTitleHeight},
        titleKey, FontSize::title);
  // The panel grows in when the popup shows; its close button and the back key shrink it away first.
  const bool closable = static_cast<bool>(onClose);
  // From here on onClose is moved from and must not be tested, which is why closable was worked
  // out before.
  AnimationOnEverywhere& opening = AnimationOnEverywhere::ForPopup(root, panel, closable, std::move(onClose));
  if (closable)
    CloseButton(engine, panel, {kFrameInset, size.y - kCloseSize - kFrameInset, kCloseSize, kCloseSize},
                Call(engine::MakeHandle(&opening), &AnimationOnEverywhere::CloseButton));
  return panel;
}

// The animation is looked up now and not at the click, so PopupFrame has to run on this root
// first. The handle is resolved at the click, and if the popup is gone by then nothing happens.
std::function<void()> ClosePopup(engine::Object& root) {
  engine::Handle<AnimationOnEverywhere> opening = engine::MakeHandle(root.GetComponent<AnimationOnEverywhere>());
  return [opening] {
    if (AnimationOnEverywhere* o = opening.Get()) o->CloseButton();
  };
}

// The sprite name is built from the enum's text, so a new reward type needs a picture named to
// match.
std::string RewardPicture(Ulvren::BundleRewardType type) {
  return type == Ulvren::BundleRewardType::None ? "" : "RewardIcon_" + Ulvren::EnumToText(type);
}

// Amounts that are not finite or not positive count as 0. The modifier applies to coins alone:
// with 2, an amount of 250 shows as 500 for coins and as 250 for other types.
long long RewardNumber(const Ulvren::BundleReward& reward, int coinModifier) {
  double amount = std::isfinite(reward.amount) && reward.amount > 0 ? static_cast<double>(reward.amount) : 0;
  if (reward.type == Ulvren::BundleRewardType::Coin) amount *= coinModifier;
  // The cap comes after the modifier and before the rounding, since llround is only defined for
  // results that fit a long long.
  return std::llround(std::min(amount, kLargestShownAmount));
}

std::string RewardAmount(const Ulvren::BundleReward& reward, int coinModifier) {
  using Type = Ulvren::BundleRewardType;
  const long long shown = RewardNumber(reward, coinModifier);
  switch (reward.type) {
    case Type::None: return "";
    case Type::InfiniteEnergy:
      // The pattern comes from the localization at run time, so fmt can't check it when compiling;
      // a malformed one throws here.
      return fmt::format(fmt::runtime(engine::Localization::Shared().Get("reward-minutes")), shown);
    default: return std::to_string(shown);
  }
}

engine::Object& RewardTag(engine::Engine& engine, const std::string& name, engine::Object& parent, engine::Rect rect,
                          const Ulvren::BundleReward& reward, int coinModifier) {
  engine::Object& tag = Place(engine, name, parent, rect);
  // The picture is a square in what the amount line leaves: a tag of 150 by 150 has 150 - 48 = 102
  // in height, so the side is 102 and the picture starts at x = 24.
  const float side = std::min(rect.width, rect.height - kRewardAmountHeight);
  if (reward.type != Ulvren::BundleRewardType::None)  // nothing to show: no blank box either
    Icon(engine, "Picture", tag, {(rect.width - side) / 2, kRewardAmountHeight, side, side}, RewardPicture(reward.type));
  // The amount is finished text and not a key, so it is set afterwards instead of going through
  // Label's lookup.
  Label(engine, "Amount", tag, {0, 0, rect.width, kRewardAmountHeight}, "", FontSize::small).SetText(RewardAmount(reward, coinModifier));
  return tag;
}

engine::Button& CloseButton(engine::Engine& engine, engine::Object& parent, engine::Rect rect, std::function<void()> onClick) {
  engine::Button& button = Button(engine, "CloseButton", parent, rect, engine::Color::white(), "", std::move(onClick));
  // Replaces the face sprite that Button has just set; the white colour keeps the picture
  // untinted.
  button.gameObject().GetComponent<engine::Image>()->SetSprite(WidgetPicture::close);
  return button;
}

}  // namespace MenuWidgets
