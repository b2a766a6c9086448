/*
 * Reads sprite rules from JSON and turns a sprite key into a SpriteLook through the first rule
 * whose pattern matches the whole key. Read loads the palette and colour index, then the drawings,
 * then the rules, because each stage checks its names against the earlier ones. Look substitutes
 * the text captured from the key into the rule's fields and resolves colours, leaving a drawing's
 * parts until the look's own colours are known. Problems found while reading end up in errors_.
 */
#include "desktop/SpriteRules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace desktop {

namespace {

struct ShapeName {
  const char* name;
  Shape shape;
};
// These names are tried before the drawings' names and are reserved: ReadDrawings reports a
// drawing that takes one. Shape::Drawing has no entry because a rule reaches it through a
// drawing's name.
constexpr std::array<ShapeName, 12> kShapes{{  // drawings of the file are shapes too
    {"square", Shape::Square}, {"strip", Shape::Strip}, {"arrow", Shape::Arrow}, {"hatch", Shape::Hatch},
    {"circle", Shape::Circle}, {"gate", Shape::Gate}, {"garden", Shape::Garden}, {"smog", Shape::Smog},
    {"light", Shape::Light}, {"train", Shape::Train}, {"mark", Shape::Mark}, {"missing", Shape::Missing},
}};

struct DirectionName {
  const char* name;
  int facing;
};
// The direction words keys are built with, and where each makes the front point.
constexpr std::array<DirectionName, 12> kDirections{{
    {"TopToBottom", 2}, {"BottomToTop", 0}, {"RightToLeft", 3}, {"LeftToRight", 1}, {"Top", 0}, {"Up", 0},
    {"Down", 2}, {"Bottom", 2}, {"Left", 3}, {"Right", 1}, {"Side", 3}, {"Barrier", 0},
}};

bool IsHexColour(const std::string& v) {
  // The lengths include the "#": six digits, or eight with alpha.
  if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return false;
  return std::all_of(v.begin() + 1, v.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

std::string Alternatives(std::vector<std::string> words) {
  // Longest first, so that "TopToBottom" is not read as "Top".
  std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  // The parentheses make exactly one capture group, which Look relies on when it pairs groups with
  // placeholder names by position. The words "a", "bcd" and "ef" give "(bcd|ef|a)".
  std::string out = "(";
  for (size_t i = 0; i < words.size(); ++i) out += (i ? "|" : "") + words[i];
  return out + ")";
}

std::string Substitute(std::string value, const std::vector<std::pair<std::string, std::string>>& captures) {
  for (const auto& [name, text] : captures) {
    const std::string token = "{" + name + "}";
    // The search resumes after the inserted text, so a replacement that itself contains the token
    // cannot loop forever.
    for (size_t at = value.find(token); at != std::string::npos; at = value.find(token, at + text.size()))
      value.replace(at, token.size(), text);
  }
  return value;
}

struct PartKindName {
  const char* name;
  ShapePart::Kind kind;
  size_t least, step;  // how many numbers it takes: at least, then in steps of
};
// A step of 0 means exactly the least count. A path takes 6, 8, 10 and so on, which is three
// points or more; a line starts at 4, which is two points.
constexpr std::array<PartKindName, 5> kPartKinds{{
    {"rect", ShapePart::Kind::Rect, 4, 0}, {"circle", ShapePart::Kind::Circle, 3, 0},
    {"ellipse", ShapePart::Kind::Ellipse, 4, 0}, {"path", ShapePart::Kind::Path, 6, 2},
    {"line", ShapePart::Kind::Line, 4, 2},
}};

// Every field a part may have.
constexpr std::array<std::string_view, 15> kPartFields{
    "rect", "circle", "ellipse", "path", "line", "radius", "width", "hollow", "mirror", "cut",
    "colour", "outline", "outlineWidth", "gradient", "shade",
};

// The colours a part takes from its look rather than from the palette.
constexpr std::array<const char*, 4> kLookColours{"fill", "accent", "detail", "stripes"};

// "name*0.6", "name+0.4" or "name@0.5": the name and what is done to it ('\0' for nothing).
struct ColourWords {
  std::string base;
  char change = '\0';
  float by = 0;
  bool ok = true;
};
ColourWords SplitColour(const std::string& value) {
  ColourWords out{value};
  const size_t at = value.find_last_of("*+@");
  if (at == std::string::npos || at == 0) return out;
  out.base = value.substr(0, at);
  out.change = value[at];
  try {
    size_t used = 0;
    out.by = std::stof(value.substr(at + 1), &used);
    // std::stof stops at the first character it cannot use, so the length check is what refuses
    // "0.6x", where it read 3 of 4 characters.
    out.ok = used == value.size() - at - 1 && out.by >= 0;
  } catch (const std::exception&) {
    // std::stof throws when no number follows the operator or the number is out of range.
    out.ok = false;
  }
  return out;
}

engine::Color Changed(engine::Color c, char change, float by) {
  switch (change) {
    // Scaling above 1 may push a channel past 1; ShapePainter::Pack clamps it when the pixel is
    // written.
    case '*': return {c.r * by, c.g * by, c.b * by, c.a};
    // Moves each channel the given share of the way to white: 0.2 with 0.5 becomes 0.2 + 0.8 * 0.5
    // = 0.6.
    case '+': return {c.r + (1 - c.r) * by, c.g + (1 - c.g) * by, c.b + (1 - c.b) * by, c.a};
    case '@': return c.WithAlpha(std::clamp(c.a * by, 0.0f, 1.0f));
    default: return c;
  }
}

}  // namespace

// Compares whole words with their case, so the table's order does not matter here. The result is 0
// for up, 1 for right, 2 for down and 3 for left, or -1 for an unknown word.
int SpriteRules::FacingOf(std::string_view direction) {
  for (const DirectionName& d : kDirections)
    if (direction == d.name) return d.facing;
  return -1;
}

SpriteRules SpriteRules::Load(std::string_view relativeName) { return Read(engine::ContentReader::Open(relativeName)); }

SpriteRules SpriteRules::Read(const engine::ContentReader& reader) {
  SpriteRules rules;
  engine::JsonField root = reader.root();
  for (const auto& [name, value] : root.Field("palette").Members()) {
    const std::string hex = value.As<std::string>();
    if (!IsHexColour(hex)) value.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    rules.palette_[name] = engine::Color::FromHex(hex);
  }
  rules.colourIndex_ = root.Optional<std::vector<std::string>>("colourIndex", {});
  // Comes after the palette and the colour index, which the parts' colours are checked against,
  // and before the rules, which may name a drawing.
  if (root.Has("drawings")) rules.ReadDrawings(root.Field("drawings"));

  std::vector<std::string> colours, directions;
  for (const auto& [name, colour] : rules.palette_) colours.push_back(name);
  for (const DirectionName& d : kDirections) directions.push_back(d.name);
  // Both groups are built once for all rules, so {colour} accepts exactly the palette's names;
  // numbered colours are captured by other placeholders.
  const std::string colourGroup = Alternatives(colours), directionGroup = Alternatives(directions);

  for (const engine::JsonField& field : root.Field("rules").Elements()) {
    Rule rule;
    rule.match = field.Required<std::string>("match");
    const std::string shape = field.Optional<std::string>("shape", "missing");
    auto known = std::find_if(kShapes.begin(), kShapes.end(), [&](const ShapeName& s) { return shape == s.name; });
    if (known != kShapes.end()) {
      rule.shape = known->shape;
    } else if (rules.drawings_.count(shape) != 0) {
      rule.shape = Shape::Drawing;
      rule.drawing = shape;
    } else {
      field.Field("shape").Error("unknown shape \"" + shape + "\" (neither the painter's nor a drawing's)");
    }
    // A rule without a fill is white. The other fields default to empty, which Look takes as not
    // given.
    rule.fill = field.Optional<std::string>("fill", "#FFFFFF");
    rule.accent = field.Optional<std::string>("accent", "");
    rule.detail = field.Optional<std::string>("detail", "");
    rule.label = field.Optional<std::string>("label", "");
    rule.edge = field.Optional<std::string>("edge", "");
    rule.facing = field.Optional<std::string>("facing", "");
    rule.image = field.Optional<std::string>("image", "");
    if (!rule.image.empty() && !engine::Content::PathOf(rule.image))
      field.Field("image").Error("expected a file inside the content folder");

    // The pattern as a regular expression: placeholders become groups, the rest is literal.
    std::string re;
    const std::string& m = rule.match;
    bool bad = false;
    for (size_t i = 0; i < m.size(); ++i) {
      const char c = m[i];
      if (c == '{') {
        size_t close = m.find('}', i);
        if (close == std::string::npos) {
          bad = true;
          break;
        }
        const std::string name = m.substr(i + 1, close - i - 1);
        rule.captures.push_back(name);
        // Each placeholder adds one name to captures and one group to the expression, in the same
        // order. Any name but colour and dir stands for digits: "a{n}b*" becomes "a([0-9]+)b.*".
        re += name == "colour" ? colourGroup : name == "dir" ? directionGroup : "([0-9]+)";
        // The loop's own increment then steps past the closing brace.
        i = close;
      } else if (c == '*') {
        re += ".*";
      } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') {
        re += c;
      } else {
        // Other characters are escaped so that they match themselves; a dot becomes "\." and does
        // not match just anything.
        re += std::string("\\") + c;
      }
    }
    // With a bad pattern the default regex stays, which matches nothing. The rule is stored all
    // the same, so positions in rules_ agree with the numbers used in messages and in
    // SpriteLook::rule.
    if (bad) field.Field("match").Error("a \"{\" without its \"}\"");
    else rule.pattern = std::regex(re);
    rules.rules_.push_back(std::move(rule));
  }
  // The reader's messages are taken once its fields have been read. The check below appends to
  // errors_ directly, so an assignment placed after it would discard what it found.
  rules.errors_ = reader.errors();
  // Colours named by the rules must be known (placeholders are checked when a key fills them).
  for (size_t i = 0; i < rules.rules_.size(); ++i) {
    const Rule& r = rules.rules_[i];
    for (const std::string* value : {&r.fill, &r.accent, &r.detail}) {
      // An accent or detail may be left out, and text with a placeholder is no colour until a key
      // fills it.
      if (value->empty() || value->find('{') != std::string::npos) continue;
      std::string list = value->rfind("stripes:", 0) == 0 ? value->substr(8) : *value;
      size_t start = 0;
      // The <= lets an empty last piece through to be checked: "red," yields "red" and then "",
      // which is reported as unknown.
      while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string one = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        engine::Color c;
        if (!rules.ResolveColour(one, c))
          rules.errors_.push_back(engine::Content::DisplayName(reader.fileName()) + ": field \"rules[" +
                                  std::to_string(i) + "]\": unknown colour \"" + one + "\"");
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    }
  }
  return rules;
}

void SpriteRules::ReadDrawings(const engine::JsonField& drawings) {
  for (const auto& [key, field] : drawings.Members()) {
    const std::string& name = key;  // a lambda may not take a structured binding (clang 14)
    if (!field.ExpectObject()) continue;
    if (std::any_of(kShapes.begin(), kShapes.end(), [&](const ShapeName& s) { return name == s.name; }))
      field.Error("a drawing cannot take the name of the painter's own shape \"" + name + "\"");
    Drawing drawing;
    const std::string fit = field.Optional<std::string>("fit", "square");
    if (fit != "square" && fit != "stretch") field.Field("fit").Error("expected \"square\" or \"stretch\"");
    drawing.stretch = fit == "stretch";
    for (const auto& [key, value] : field.Members())
      if (key != "fit" && key != "parts") value.Error("unknown field of a drawing (it takes fit and parts)");
    for (const engine::JsonField& p : field.Field("parts").Elements()) {
      if (!p.ExpectObject()) continue;
      for (const auto& [key, value] : p.Members())
        if (std::find(kPartFields.begin(), kPartFields.end(), key) == kPartFields.end()) value.Error("unknown field of a part");
      ShapePart part;
      const PartKindName* kind = nullptr;
      // The loop goes on after a match so that a part naming two kinds is reported; the later one
      // in the table is then used.
      for (const PartKindName& k : kPartKinds)
        if (p.Has(k.name)) {
          if (kind) p.Error(std::string("a part is one of rect, circle, ellipse, path or line, not both ") + kind->name +
                            " and " + k.name);
          kind = &k;
        }
      if (!kind) {
        p.Error("a part needs one of rect, circle, ellipse, path or line");
        continue;
      }
      part.kind = kind->kind;
      const std::vector<float> numbers = p.Required<std::vector<float>>(kind->name);
      const bool countOk = kind->step == 0 ? numbers.size() == kind->least
                                           : numbers.size() >= kind->least && numbers.size() % kind->step == 0;
      // The switch below reads numbers by fixed index, so a part with a wrong count has to be
      // dropped before it.
      if (!countOk) {
        p.Field(kind->name).Error(kind->step == 0 ? "expected " + std::to_string(kind->least) + " numbers"
                                                  : "expected pairs of numbers, at least " + std::to_string(kind->least / 2));
        continue;
      }
      switch (part.kind) {
        case ShapePart::Kind::Rect:
          part.points = {{numbers[0], numbers[1]}, {numbers[2], numbers[3]}};
          if (numbers[2] <= numbers[0] || numbers[3] <= numbers[1])
            p.Field("rect").Error("expected [x0, y0, x1, y1] with x1 > x0 and y1 > y0");
          break;
        case ShapePart::Kind::Circle:
          part.points = {{numbers[0], numbers[1]}};
          part.radius = {numbers[2], numbers[2]};
          break;
        case ShapePart::Kind::Ellipse:
          part.points = {{numbers[0], numbers[1]}};
          part.radius = {numbers[2], numbers[3]};
          break;
        case ShapePart::Kind::Path:
        case ShapePart::Kind::Line:
          for (size_t i = 0; i + 1 < numbers.size(); i += 2) part.points.push_back({numbers[i], numbers[i + 1]});
          break;
      }
      // The same field has two effects in the painter: it rounds a rectangle's corners within its
      // box, but pushes a path's outline outwards.
      if (part.kind == ShapePart::Kind::Rect || part.kind == ShapePart::Kind::Path) {
        const float r = p.Optional<float>("radius", 0);
        part.radius = {r, r};
      }
      if ((part.kind == ShapePart::Kind::Circle || part.kind == ShapePart::Kind::Ellipse) &&
          (part.radius.x <= 0 || part.radius.y <= 0))
        p.Field(kind->name).Error("expected a radius above 0");
      // The value of "hollow" is itself the width of the band, so it takes the place of "width",
      // which is then not read.
      part.hollow = p.Has("hollow");
      part.width = part.hollow ? p.Required<float>("hollow") : p.Optional<float>("width", 0);
      if (part.kind == ShapePart::Kind::Line && !part.hollow && part.width <= 0)
        p.Field("width").Error("a line needs a width above 0");
      part.mirror = p.Optional<bool>("mirror", false);
      part.cut = p.Optional<bool>("cut", false);
      part.colour = p.Optional<std::string>("colour", "fill");
      part.outline = p.Optional<std::string>("outline", "");
      // Without an outline colour the width is 0, which makes the painter skip the outline pass.
      // The default is 0.03 of the shorter side.
      part.outlineWidth = part.outline.empty() ? 0 : p.Optional<float>("outlineWidth", 0.03f);
      part.gradient = p.Optional<std::string>("gradient", "");
      part.shade = p.Optional<float>("shade", 0);
      // Colours: the look's own, or known to the palette.
      for (const char* which : {"colour", "outline", "gradient"}) {
        // Absent fields need no check: colour falls back to "fill", and the other two stay empty.
        if (!p.Has(which)) continue;
        const std::string value = p.Required<std::string>(which);
        const ColourWords words = SplitColour(value);
        engine::Color c;
        // The look's own names cannot be resolved yet, because their colours differ from key to
        // key; only the other names are looked up now.
        const bool own = std::find(kLookColours.begin(), kLookColours.end(), words.base) != kLookColours.end();
        if (!words.ok) p.Field(which).Error("expected a colour with \"*\", \"+\" or \"@\" and a number 0 or more");
        else if (!own && !ResolveColour(words.base, c)) p.Field(which).Error("unknown colour \"" + value + "\"");
        else if (words.base == "stripes" && std::string(which) != "colour")
          p.Field(which).Error("only a part's colour can be \"stripes\"");
      }
      // A part that passed the count check is kept even when a later check reported an error in
      // it.
      drawing.parts.push_back(std::move(part));
    }
    drawings_[name] = std::move(drawing);
  }
}

bool SpriteRules::ResolvePartColour(const std::string& value, const SpriteLook& look, engine::Color& out) const {
  const ColourWords words = SplitColour(value);
  if (!words.ok) return false;
  engine::Color base;
  // The look's own names come before the palette, so a palette entry called "fill" is not reached
  // from a part. For "stripes" this yields the first stripe; Look collects the full list
  // separately.
  if (words.base == "fill" || words.base == "stripes") base = look.fill.empty() ? engine::Color::white() : look.fill.front();
  else if (words.base == "accent") base = look.accent;
  else if (words.base == "detail") base = look.detail;
  else if (!ResolveColour(words.base, base)) return false;
  out = Changed(base, words.change, words.by);
  return true;
}

// Tries a hex colour, then a palette name, then a number as a position in colourIndex_, so a
// palette entry named with digits wins over the position. On failure out is left as it was, and
// Look depends on that for its fallback colours.
bool SpriteRules::ResolveColour(const std::string& value, engine::Color& out) const {
  if (IsHexColour(value)) {
    out = engine::Color::FromHex(value);
    return true;
  }
  if (auto it = palette_.find(value); it != palette_.end()) {
    out = it->second;
    return true;
  }
  if (!value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    const size_t index = static_cast<size_t>(std::stoul(value));
    // With three entries, "2" gives the last one and "3" is unknown. An entry is resolved like any
    // other text, so it can be a palette name or a hex colour.
    if (index < colourIndex_.size()) return ResolveColour(colourIndex_[index], out);
  }
  return false;
}

// Rules are tried in file order and the first match returns, so narrow patterns have to stand
// before broad ones. A key that matches none gets a look with just its key set and the defaults
// elsewhere.
SpriteLook SpriteRules::Look(const std::string& key) const {
  SpriteLook look;
  look.key = key;
  for (size_t i = 0; i < rules_.size(); ++i) {
    const Rule& rule = rules_[i];
    std::smatch found;
    // The entire key has to match; a pattern meant as a prefix needs a "*" at its end.
    if (!std::regex_match(key, found, rule.pattern)) continue;
    std::vector<std::pair<std::string, std::string>> captures;
    // Group 0 is the whole match, so the text for captures[c] is in found[c + 1].
    for (size_t c = 0; c < rule.captures.size() && c + 1 < found.size(); ++c)
      captures.emplace_back(rule.captures[c], found[c + 1].str());

    look.rule = static_cast<int>(i);
    look.match = rule.match;
    look.shape = rule.shape;
    look.image = rule.image;
    look.label = Substitute(rule.label, captures);
    look.edge = Substitute(rule.edge, captures);

    std::string fill = Substitute(rule.fill, captures);
    look.fill.clear();
    std::string list = fill.rfind("stripes:", 0) == 0 ? fill.substr(8) : fill;
    size_t start = 0;
    while (start <= list.size()) {
      size_t comma = list.find(',', start);
      // A piece that cannot be resolved stays white but still takes its place, so the number of
      // stripes matches the list.
      engine::Color c = engine::Color::white();
      ResolveColour(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start), c);
      look.fill.push_back(c);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    // An accent that does not resolve leaves the look's default in place.
    if (!rule.accent.empty()) ResolveColour(Substitute(rule.accent, captures), look.accent);
    if (!rule.detail.empty()) ResolveColour(Substitute(rule.detail, captures), look.detail);
    // Has to follow the fill, accent and detail above, because a part's colour may refer to any of
    // them.
    if (auto drawing = drawings_.find(rule.drawing); rule.shape == Shape::Drawing && drawing != drawings_.end()) {
      look.stretch = drawing->second.stretch;
      for (const ShapePart& part : drawing->second.parts) {
        PaintedPart painted;
        painted.part = part;
        ResolvePartColour(part.colour, look, painted.front);
        // Equal front and back colours mean no gradient. This is also what remains when the
        // gradient's colour does not resolve.
        painted.back = painted.front;
        if (!part.gradient.empty()) ResolvePartColour(part.gradient, look, painted.back);
        // Shading lightens the front and darkens the back: a grey of 0.5 with a shade of 0.2 runs
        // from 0.6 to 0.4.
        if (part.shade != 0) {
          painted.front = Changed(painted.front, '+', part.shade);
          painted.back = Changed(painted.back, '*', 1 - part.shade);
        }
        if (!part.outline.empty()) ResolvePartColour(part.outline, look, painted.outline);
        if (SplitColour(part.colour).base == "stripes") {
          const ColourWords words = SplitColour(part.colour);
          // The change applies to each stripe, so "stripes*0.5" halves them all. The painter
          // prefers stripes to front and back, so a shade does not show on such a part.
          for (const engine::Color& c : look.fill) painted.stripes.push_back(Changed(c, words.change, words.by));
        }
        look.parts.push_back(std::move(painted));
      }
    }

    std::string facing = rule.facing.empty() ? std::string() : Substitute(rule.facing, captures);
    // A facing written in the rule comes first; otherwise the direction captured from the key is
    // used, the last one if there are several.
    if (facing.empty())
      for (const auto& [name, text] : captures)
        if (name == "dir") facing = text;
    // A direction word is tried first, then a number, which wraps into 0 to 3: "5" becomes 1. Any
    // other text keeps the default facing.
    if (int f = FacingOf(facing); f >= 0) look.facing = f;
    else if (!facing.empty() && std::isdigit(static_cast<unsigned char>(facing[0]))) look.facing = std::stoi(facing) % 4;
    return look;
  }
  return look;
}

}  // namespace desktop
