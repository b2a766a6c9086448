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
constexpr std::array<ShapeName, 17> kShapes{{
    {"square", Shape::Square}, {"strip", Shape::Strip}, {"car", Shape::Car}, {"arrow", Shape::Arrow},
    {"cone", Shape::Cone}, {"hatch", Shape::Hatch}, {"circle", Shape::Circle}, {"gate", Shape::Gate},
    {"garden", Shape::Garden}, {"smog", Shape::Smog}, {"light", Shape::Light}, {"train", Shape::Train},
    {"mark", Shape::Mark}, {"panel", Shape::Panel}, {"button", Shape::Button}, {"figure", Shape::Figure},
    {"missing", Shape::Missing},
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
  if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return false;
  return std::all_of(v.begin() + 1, v.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

std::string Alternatives(std::vector<std::string> words) {
  // Longest first, so that "TopToBottom" is not read as "Top".
  std::sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  std::string out = "(";
  for (size_t i = 0; i < words.size(); ++i) out += (i ? "|" : "") + words[i];
  return out + ")";
}

std::string Substitute(std::string value, const std::vector<std::pair<std::string, std::string>>& captures) {
  for (const auto& [name, text] : captures) {
    const std::string token = "{" + name + "}";
    for (size_t at = value.find(token); at != std::string::npos; at = value.find(token, at + text.size()))
      value.replace(at, token.size(), text);
  }
  return value;
}

}  // namespace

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

  std::vector<std::string> colours, directions;
  for (const auto& [name, colour] : rules.palette_) colours.push_back(name);
  for (const DirectionName& d : kDirections) directions.push_back(d.name);
  const std::string colourGroup = Alternatives(colours), directionGroup = Alternatives(directions);

  for (const engine::JsonField& field : root.Field("rules").Elements()) {
    Rule rule;
    rule.match = field.Required<std::string>("match");
    const std::string shape = field.Optional<std::string>("shape", "missing");
    auto known = std::find_if(kShapes.begin(), kShapes.end(), [&](const ShapeName& s) { return shape == s.name; });
    if (known == kShapes.end()) field.Field("shape").Error("unknown shape \"" + shape + "\"");
    else rule.shape = known->shape;
    rule.fill = field.Optional<std::string>("fill", "#FFFFFF");
    rule.accent = field.Optional<std::string>("accent", "");
    rule.label = field.Optional<std::string>("label", "");
    rule.pips = field.Optional<std::string>("pips", "");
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
        re += name == "colour" ? colourGroup : name == "dir" ? directionGroup : "([0-9]+)";
        i = close;
      } else if (c == '*') {
        re += ".*";
      } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') {
        re += c;
      } else {
        re += std::string("\\") + c;
      }
    }
    if (bad) field.Field("match").Error("a \"{\" without its \"}\"");
    else rule.pattern = std::regex(re);
    rules.rules_.push_back(std::move(rule));
  }
  rules.errors_ = reader.errors();
  // Colours named by the rules must be known (placeholders are checked when a key fills them).
  for (size_t i = 0; i < rules.rules_.size(); ++i) {
    const Rule& r = rules.rules_[i];
    for (const std::string* value : {&r.fill, &r.accent}) {
      if (value->empty() || value->find('{') != std::string::npos) continue;
      std::string list = value->rfind("stripes:", 0) == 0 ? value->substr(8) : *value;
      size_t start = 0;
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
    if (index < colourIndex_.size()) return ResolveColour(colourIndex_[index], out);
  }
  return false;
}

SpriteLook SpriteRules::Look(const std::string& key) const {
  SpriteLook look;
  look.key = key;
  for (size_t i = 0; i < rules_.size(); ++i) {
    const Rule& rule = rules_[i];
    std::smatch found;
    if (!std::regex_match(key, found, rule.pattern)) continue;
    std::vector<std::pair<std::string, std::string>> captures;
    for (size_t c = 0; c < rule.captures.size() && c + 1 < found.size(); ++c)
      captures.emplace_back(rule.captures[c], found[c + 1].str());

    look.rule = static_cast<int>(i);
    look.match = rule.match;
    look.shape = rule.shape;
    look.image = rule.image;
    look.label = Substitute(rule.label, captures);
    look.edge = Substitute(rule.edge, captures);
    const std::string pips = Substitute(rule.pips, captures);
    if (!pips.empty() && std::all_of(pips.begin(), pips.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }))
      look.pips = std::min(9, std::stoi(pips));

    std::string fill = Substitute(rule.fill, captures);
    look.fill.clear();
    std::string list = fill.rfind("stripes:", 0) == 0 ? fill.substr(8) : fill;
    size_t start = 0;
    while (start <= list.size()) {
      size_t comma = list.find(',', start);
      engine::Color c = engine::Color::white();
      ResolveColour(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start), c);
      look.fill.push_back(c);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    if (!rule.accent.empty()) ResolveColour(Substitute(rule.accent, captures), look.accent);

    std::string facing = rule.facing.empty() ? std::string() : Substitute(rule.facing, captures);
    if (facing.empty())
      for (const auto& [name, text] : captures)
        if (name == "dir") facing = text;
    if (int f = FacingOf(facing); f >= 0) look.facing = f;
    else if (!facing.empty() && std::isdigit(static_cast<unsigned char>(facing[0]))) look.facing = std::stoi(facing) % 4;
    return look;
  }
  return look;
}

}  // namespace desktop
