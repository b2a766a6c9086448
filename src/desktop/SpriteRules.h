#pragma once
// How each sprite key is drawn while the game has no art: content/sprites.json maps key patterns
// to procedural shapes (or to a PNG of the content folder). Patterns name the parts of a key:
// "{colour}" is a palette name, "{dir}" a direction, any other "{name}" a number, "*" anything.
// The first rule that matches a key wins; a key that no rule but the fallback matches is drawn
// as the magenta checker. A rule's shape is one of the painter's own shapes or a drawing of the
// file's "drawings": a list of parts (circles, ellipses, rounded rectangles, paths and lines),
// each filled, outlined and shaded in colours named from the look ("fill", "accent", "detail",
// "stripes") or the palette. No SDL here: tests read the rules without a window.

#include "engine/core/Math.h"
#include "engine/scene/Content.h"

#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

enum class Shape { Square, Strip, Arrow, Hatch, Circle, Gate, Garden, Smog, Light, Train, Mark, Drawing, Missing };

// One part of a drawing, in the drawing's square (x across, y from the front at 0 to the back at
// 1; lengths in the square's side). Parts are painted in order, each over the ones before.
struct ShapePart {
  enum class Kind { Rect, Circle, Ellipse, Path, Line };
  Kind kind = Kind::Rect;
  // Rect: two corners; Circle and Ellipse: the centre; Path: the corners of a closed outline;
  // Line: the points of an open line.
  std::vector<engine::Vec2> points;
  engine::Vec2 radius{0, 0};  // Circle: x; Ellipse: x and y; Rect and Path: the rounding of the corners
  float width = 0;            // Line: its width; with `hollow`, the width of the outline drawn alone
  bool hollow = false;        // only the part's edge, `width` wide
  bool mirror = false;        // drawn a second time, mirrored across the middle (x to 1 - x)
  bool cut = false;           // clears what the parts before it painted, instead of painting
  float outlineWidth = 0;     // an outline around the part, this wide, under it
  // Colours as written: "fill", "accent", "detail", "stripes" (the fill's colours in bands down
  // the part), a palette name or "#RRGGBB[AA]", each optionally followed by "*0.6" (darker),
  // "+0.4" (lighter) or "@0.5" (its alpha times 0.5).
  std::string colour = "fill", outline, gradient;  // gradient: the colour at the part's back edge
  float shade = 0;  // lighter at the front edge and darker at the back by this much
};

// A drawing's parts with the colours of one look.
struct PaintedPart {
  ShapePart part;
  engine::Color front, back;  // the colour at the part's front and back edges (equal without a gradient)
  engine::Color outline{0, 0, 0, 0};
  std::vector<engine::Color> stripes;  // bands of colour down the part, front to back, when not empty
};

// What one key is drawn as, every placeholder filled in.
struct SpriteLook {
  std::string key;
  int rule = -1;            // the rule it matched, -1 for none
  std::string match;        // that rule's pattern
  Shape shape = Shape::Missing;
  std::vector<engine::Color> fill{engine::Color::white()};  // one colour, or the stripes' colours
  engine::Color accent{0.17f, 0.17f, 0.2f, 1};             // windscreen, plate, marks
  std::string label;        // one or two letters over the shape
  std::string edge;         // the edge a strip lies on: left, right, top, bottom, bottomleft, bottomright
  int facing = 0;           // where its front points: 0 up, 1 right, 2 down, 3 left
  std::string image;        // a PNG of the content folder drawn instead of the shape
  engine::Color detail{1, 1, 1, 1};  // a drawing's third colour
  std::vector<PaintedPart> parts;    // a drawing's parts, coloured
  bool stretch = false;              // a drawing stretched over the whole picture, not kept square

  // Drawn as the checker that marks a key without a picture.
  bool fallback() const { return shape == Shape::Missing && image.empty(); }
};

class SpriteRules {
 public:
  static constexpr const char* kFile = "sprites.json";

  // The rules of a content file; every mistake is kept with the file and field it is in.
  static SpriteRules Load(std::string_view relativeName = kFile);
  static SpriteRules Read(const engine::ContentReader& reader);

  bool ok() const { return errors_.empty(); }
  const std::vector<std::string>& errors() const { return errors_; }
  size_t ruleCount() const { return rules_.size(); }

  SpriteLook Look(const std::string& key) const;

  // Where a direction name in a key makes the front point (0 up, 1 right, 2 down, 3 left), or -1.
  static int FacingOf(std::string_view direction);

 private:
  struct Drawing {
    bool stretch = false;
    std::vector<ShapePart> parts;
  };
  struct Rule {
    std::string match;
    std::regex pattern;
    std::vector<std::string> captures;
    Shape shape = Shape::Missing;
    std::string drawing;  // the drawing's name, for Shape::Drawing
    std::string fill, accent, detail, label, edge, facing, image;
  };

  // A colour value: "#RRGGBB[AA]", a palette name or a colour index; false when it is none.
  bool ResolveColour(const std::string& value, engine::Color& out) const;
  // A part's colour as written, for a look; false when it names no colour.
  bool ResolvePartColour(const std::string& value, const SpriteLook& look, engine::Color& out) const;
  void ReadDrawings(const engine::JsonField& drawings);

  std::map<std::string, Drawing> drawings_;

  std::map<std::string, engine::Color> palette_;
  std::vector<std::string> colourIndex_;
  std::vector<Rule> rules_;
  std::vector<std::string> errors_;
};

}  // namespace desktop
