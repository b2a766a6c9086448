#pragma once
// Right-to-left text for the Persian interface. Texts are kept in logical order (the order they
// are typed and stored); a renderer that draws glyphs left to right asks for the visual order of
// each line, computed here with the Unicode bidirectional algorithm (GNU FriBidi): Persian runs
// reversed, numbers and Latin words kept left to right inside them, brackets mirrored.
// With shaping, Arabic-script letters become their joined presentation forms, for renderers that
// do not join letters themselves.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TextDirection { Auto, LeftToRight, RightToLeft };

struct TextLayoutOptions {
  // The paragraph's base direction; Auto takes it from the first strong letter (left to right
  // when there is none).
  TextDirection direction = TextDirection::RightToLeft;
  // Shows the Latin digits 0-9 as Persian digits.
  bool persianDigits = false;
  // Joins Arabic-script letters into presentation forms.
  bool shape = false;
};

// A stretch of one line that reads in one direction: its text in logical order (Persian digits
// already applied, nothing mirrored or shaped) for a shaper that lays the stretch out itself.
struct TextRun {
  std::string text;
  bool rightToLeft = false;
  bool operator==(const TextRun&) const = default;
};

class TextLayout {
 public:
  // Code points of UTF-8 text; a malformed byte becomes U+FFFD.
  static std::u32string DecodeUtf8(std::string_view utf8);
  static std::string EncodeUtf8(std::u32string_view text);

  // One line (no line breaks) in visual order, as UTF-8.
  static std::string VisualLine(std::string_view logicalLine, const TextLayoutOptions& options = {});
  // One line as its directional runs, in visual order (left to right as drawn): the same order as
  // VisualLine, with each run's letters left for the shaper to order, mirror and join.
  static std::vector<TextRun> VisualRuns(std::string_view logicalLine, const TextLayoutOptions& options = {});
  // Every line of the text (split at '\n') in visual order.
  static std::vector<std::string> VisualLines(std::string_view logical, const TextLayoutOptions& options = {});
  // True when the first strong letter of the text is right to left.
  static bool StartsRightToLeft(std::string_view logical);
};

}  // namespace engine
