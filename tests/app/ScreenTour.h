#pragma once
// The screen tour's eyes: each look draws the frame as the window would (software renderer, the
// picture the size of the phone's screen), writes it as a PNG and checks what a player sees on
// it: a label's drawn text inside its rectangle and the screen, no two labels or two buttons over
// each other, touch targets of at least 96 px, no sprite drawn as the fallback checker. What lies
// under an opaque picture drawn later (a popup's dim, a tab's background, a notice) is not seen and
// not checked; nor is what lies wholly off the screen (the map's content scrolled away, a button
// parked until it slides in), and a scrolling view's content may be cut at the screen's edge and
// pass under what stays in place (the header, the tab bar), though never under a button of its own
// screen that stays in place (the map's side buttons).
// Hand pointers lie over what they point at by design.

#include "desktop/Presenter.h"
#include "desktop/RasterTarget.h"
#include "desktop/SpriteRules.h"
#include "desktop/SpriteSheet.h"
#include "desktop/TextPainter.h"

#include "engine/core/Engine.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "lucky_bonus/Tile.h"
#include "menu/campaign_map/CMScroll.h"
#include "menu/scene/MenuWidgets.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace screentour {

inline constexpr float kSmallestTouchTarget = 96;  // reference pixels

// Known art findings: sprite keys drawn as the fallback, and objective pictures that another kind
// shares. The tour prints them and passes; remove each key once the sprite sheet draws it (the
// list is empty when the art is done).
inline const std::set<std::string> kKnownArtFindings = {};

class Eyes {
 public:
  Eyes(engine::Vec2Int screen, std::filesystem::path folder)
      : target_(desktop::RasterTarget::Surface(screen)),
        text_(target_.renderer()),
        rules_(desktop::SpriteRules::Load()),
        sheet_(target_.renderer(), rules_, text_.Font(1, 56)),
        presenter_(target_.renderer(), sheet_, text_),
        folder_(std::move(folder)) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }

  bool ok() const { return target_.ok() && text_.ok() && rules_.ok(); }
  const desktop::SpriteRules& rules() const { return rules_; }

  // Draws the frame, writes its picture and checks it.
  void Look(engine::Engine& e, const std::string& screen) {
    presenter_.Draw(e);
    std::string file = fmt::format("{:02}-", ++pictures_);
    for (char c : screen) file += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    target_.SavePng(folder_ / (file + ".png"));
    looked_.push_back(screen);
    Check(e, screen);
  }

  // An art finding: kept as known when listed, else a fault.
  void ArtFinding(const std::string& screen, const std::string& key, const std::string& what) {
    if (kKnownArtFindings.count(key)) knownArt_.insert(key);
    else Fault(screen, what);
  }

  // Where an interface object was drawn on the last picture (x, y = its top left, in the
  // picture's pixels), or nothing when it has no placement.
  std::optional<engine::Rect> WhereIs(const engine::Object& object) const {
    const auto* placement = object.GetComponent<engine::RectTransform>();
    if (placement == nullptr) return std::nullopt;
    return presenter_.CurrentLetterbox().ToTarget(placement->worldRect());
  }
  // Reference pixels in the last picture's pixels (the root canvases fit the reference screen's width).
  float PicturePixels(float reference) const {
    const desktop::Letterbox box = presenter_.CurrentLetterbox();
    return reference * box.scale * MenuWidgets::ReferenceScaler::ScaleFor(static_cast<float>(box.screen.x), static_cast<float>(box.screen.y));
  }
  // A fault of the screen's layout that a look at one object found.
  void LayoutFault(const std::string& screen, const std::string& what) { Fault(screen, what); }

  // Faults with the first screen each was seen on.
  const std::map<std::string, std::string>& faults() const { return faults_; }
  const std::set<std::string>& knownArtSeen() const { return knownArt_; }
  const std::vector<std::string>& looked() const { return looked_; }

 private:
  void Fault(const std::string& screen, const std::string& what) { faults_.emplace(what, screen); }

  static bool Overlap(const engine::Rect& a, const engine::Rect& b, float slack) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > slack && h > slack;
  }
  static bool Inside(const engine::Rect& inner, const engine::Rect& outer, float slackX, float slackY) {
    return inner.x >= outer.x - slackX && inner.y >= outer.y - slackY && inner.x + inner.width <= outer.x + outer.width + slackX &&
           inner.y + inner.height <= outer.y + outer.height + slackY;
  }
  static bool Within(const engine::Object& child, const engine::Object& ancestor) {
    for (const engine::Transform* t = &child.transform(); t != nullptr; t = t->parent())
      if (&t->gameObject() == &ancestor) return true;
    return false;
  }
  // Inside a view that scrolls (the map, a scroll view): its content is cut at the view's edge.
  static bool Scrolled(const engine::Object& o) {
    for (const engine::Transform* t = &o.transform(); t != nullptr; t = t->parent())
      if (t->gameObject().GetComponent<engine::ScrollRect>() != nullptr || t->gameObject().GetComponent<CMScroll>() != nullptr) return true;
    return false;
  }
  static const engine::Object& RootOf(const engine::Object& o) {
    const engine::Transform* t = &o.transform();
    while (t->parent() != nullptr) t = t->parent();
    return t->gameObject();
  }
  static std::string PathOf(const engine::Object& o) {
    std::string path = o.name();
    for (const engine::Transform* t = o.transform().parent(); t != nullptr; t = t->parent()) path = t->gameObject().name() + "/" + path;
    return path;
  }

  void Check(engine::Engine& e, const std::string& screen) {
    const desktop::Letterbox box = presenter_.CurrentLetterbox();
    const engine::Rect whole = box.ScreenArea();
    struct Seen {
      const engine::Object* object;
      engine::Rect rect;
      bool scrolled = false;  // content of a scrolling view, which passes under what lies over it
    };
    std::vector<Seen> labels, buttons, viewButtons;
    const auto hideUnder = [](std::vector<Seen>& seen, const engine::Rect& cover) {
      std::erase_if(seen, [&](const Seen& s) { return Inside(s.rect, cover, 0.5f, 0.5f) || (s.scrolled && Overlap(s.rect, cover, 0)); });
    };
    for (const engine::UiDrawItem& item : engine::Canvas::BuildDrawList(e)) {
      const engine::Graphic* graphic = item.graphic.Get();
      const engine::Object* canvasObject = item.canvas.Get();
      if (graphic == nullptr || canvasObject == nullptr || item.color.a <= 0.02f) continue;
      if (const auto* canvas = canvasObject->GetComponent<engine::Canvas>(); canvas && canvas->renderMode() == engine::RenderMode::WorldSpace)
        continue;
      const engine::Object& object = graphic->gameObject();
      const engine::Rect rect = box.ToTarget(item.rect);
      engine::Rect visible = whole;
      if (item.clipped) {
        visible = box.ToTarget(item.clipRect);
        if (!Overlap(rect, visible, 0)) continue;  // scrolled out of its view
      }
      if (const auto* label = dynamic_cast<const engine::Text*>(graphic)) {
        const float scale = std::abs(label->transform().lossyScale().y) * box.scale;
        const int pixels = static_cast<int>(std::lround(label->fontSize() * scale));
        const std::optional<engine::Rect> drawn = text_.DrawnBounds(*label, rect, pixels);
        if (!drawn) continue;
        // A line's box is the font's line height, taller than its letters.
        const float slackY = 0.3f * static_cast<float>(pixels);
        if (!Inside(*drawn, rect, 1.5f, slackY))
          Fault(screen, fmt::format("the text of '{}' (\"{}\") is drawn outside its rectangle ({:.0f} px wide, {:.0f} drawn; {:.0f} high, "
                                    "{:.0f} drawn)",
                                    PathOf(object), label->text(), rect.width, drawn->width, rect.height, drawn->height));
        if (!Overlap(*drawn, whole, 0)) continue;  // wholly off the screen: scrolled away, or parked until it slides in
        if (!item.clipped && !Scrolled(object) && !Inside(*drawn, whole, 0.5f, 0.5f))
          Fault(screen, fmt::format("the text of '{}' (\"{}\") lies outside the screen, at {:.0f}, {:.0f} ({:.0f} × {:.0f})", PathOf(object),
                                    label->text(), drawn->x, drawn->y, drawn->width, drawn->height));
        engine::Rect letters = *drawn;
        letters.y += slackY / 2;
        letters.height = std::max(0.0f, letters.height - slackY);
        if (object.name().find("Hand") != std::string::npos) continue;
        const bool scrolled = Scrolled(object);
        for (const Seen& other : labels)
          if (other.scrolled == scrolled && Overlap(letters, other.rect, 2))
            Fault(screen, fmt::format("the labels '{}' and '{}' overlap", PathOf(*other.object), PathOf(object)));
        labels.push_back({&object, letters, scrolled});
        continue;
      }
      const auto* image = dynamic_cast<const engine::Image*>(graphic);
      if (image == nullptr) continue;
      const engine::Button* button = object.GetComponent<engine::Button>();
      const bool takesTouch = button != nullptr && button->enabled() && button->IsInteractable() && item.raycastable;
      // A button that stays in place over its own view's scrolling buttons (the map's side
      // buttons over its level buttons) hides one from the player: checked before its face hides it.
      // A scrolling view's button counts whether it takes touches or not (a locked level's).
      const bool scrolledButton = button != nullptr && Scrolled(object);
      if (takesTouch && !scrolledButton)
        for (const Seen& other : viewButtons)
          if (&RootOf(*other.object) == &RootOf(object) && Overlap(rect, other.rect, 1))
            Fault(screen, fmt::format("the button '{}' covers the button '{}'", PathOf(object), PathOf(*other.object)));
      if (item.color.a >= 0.5f && Inside(whole, rect, 0.5f, 0.5f)) {
        // Everything drawn before it is under it.
        labels.clear();
        buttons.clear();
        viewButtons.clear();
      } else if (item.color.a >= 0.9f) {
        hideUnder(labels, rect);
        hideUnder(buttons, rect);
        // Only what hides a view's button wholly (a road dot at its edge does not).
        std::erase_if(viewButtons, [&](const Seen& v) { return Inside(v.rect, rect, 0.5f, 0.5f); });
      }
      if (scrolledButton && Overlap(rect, whole, 0)) viewButtons.push_back({&object, rect, true});
      if (!image->sprite().empty() && rules_.Look(image->sprite()).fallback())
        ArtFinding(screen, image->sprite(), fmt::format("the sprite '{}' of '{}' is drawn as the fallback", image->sprite(), PathOf(object)));
      if (!takesTouch) continue;
      const engine::Rect touch = rect;
      if (!Overlap(touch, whole, 0)) continue;
      // Its size at rest: what a tween or a pulse scales for a moment (a tab growing, a card of
      // the strip that is not the current one) is not its size.
      const auto* placement = object.GetComponent<engine::RectTransform>();
      const engine::Rect rest = placement != nullptr ? placement->rect() : touch;
      if (std::min(rest.width, rest.height) < kSmallestTouchTarget - 0.5f)
        Fault(screen, fmt::format("the button '{}' is {:.0f} × {:.0f} px, below {:.0f}", PathOf(object), rest.width, rest.height,
                                  kSmallestTouchTarget));
      // The Lucky Bonus deals its tiles in layers, an upper tile over a lower one: the game itself.
      const bool layeredTile = object.GetComponent<Tile>() != nullptr;
      const bool scrolled = Scrolled(object);
      for (const Seen& other : buttons)
        if (!layeredTile && other.scrolled == scrolled && !Within(object, *other.object) && !Within(*other.object, object) &&
            Overlap(touch, other.rect, 1))
          Fault(screen, fmt::format("the buttons '{}' and '{}' overlap", PathOf(*other.object), PathOf(object)));
      buttons.push_back({&object, touch, scrolled});
    }
    for (engine::SpriteRenderer* r : e.FindObjectsOfType<engine::SpriteRenderer>(false))
      if (const std::string name = r->spriteName(); !name.empty() && r->enabled() && rules_.Look(name).fallback())
        ArtFinding(screen, name, fmt::format("the sprite '{}' of '{}' is drawn as the fallback", name, PathOf(r->gameObject())));
  }

  desktop::RasterTarget target_;
  desktop::TextPainter text_;
  desktop::SpriteRules rules_;
  desktop::SpriteSheet sheet_;
  desktop::Presenter presenter_;
  std::filesystem::path folder_;
  int pictures_ = 0;
  std::vector<std::string> looked_;
  std::map<std::string, std::string> faults_;
  std::set<std::string> knownArt_;
};

}  // namespace screentour
