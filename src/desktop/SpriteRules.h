#pragma once
// How each sprite key is drawn while the game has no art: content/sprites.json maps key patterns
// to procedural shapes (or to a PNG of the content folder). Patterns name the parts of a key:
// "{colour}" is a palette name, "{dir}" a direction, any other "{name}" a number, "*" anything.
// The first rule that matches a key wins; a key that no rule but the fallback matches is drawn
// as the magenta checker. No SDL here: tests read the rules without a window.

#include "engine/core/Math.h"
#include "engine/scene/Content.h"

#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

enum class Shape {
  Square, Strip, Car, Arrow, Cone, Hatch, Circle, Gate, Garden, Smog, Light, Train, Mark, Panel, Button, Figure,
  Missing,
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
  int pips = 0;             // stages left on a cone
  std::string edge;         // the edge a strip lies on: left, right, top, bottom, bottomleft, bottomright
  int facing = 0;           // where its front points: 0 up, 1 right, 2 down, 3 left
  std::string image;        // a PNG of the content folder drawn instead of the shape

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
  struct Rule {
    std::string match;
    std::regex pattern;
    std::vector<std::string> captures;
    Shape shape = Shape::Missing;
    std::string fill, accent, label, pips, edge, facing, image;
  };

  // A colour value: "#RRGGBB[AA]", a palette name or a colour index; false when it is none.
  bool ResolveColour(const std::string& value, engine::Color& out) const;

  std::map<std::string, engine::Color> palette_;
  std::vector<std::string> colourIndex_;
  std::vector<Rule> rules_;
  std::vector<std::string> errors_;
};

}  // namespace desktop
