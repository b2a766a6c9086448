#pragma once
// A text label. The text is kept as given, in logical order (UTF-8); for right-to-left labels the
// label also offers each line in visual order for a renderer that draws glyphs left to right
// (see TextLayout). Alignment, colour and font size are kept for the renderer.

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

#include <string>
#include <vector>

namespace engine {

enum class TextAlignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
 public:
  // Labels let touches through to what lies under them unless told otherwise.
  Text() { SetRaycastTarget(false); }

  // The text in logical order, exactly as set.
  const std::string& text() const { return text_; }
  void SetText(std::string logical);

  TextDirection direction() const { return options_.direction; }
  void SetDirection(TextDirection d);
  // Shows Latin digits as Persian digits (the logical text keeps them as set).
  bool persianDigits() const { return options_.persianDigits; }
  void SetPersianDigits(bool on);
  // Joined letter forms in the visual lines, for renderers that do not join letters.
  bool shapeLetters() const { return options_.shape; }
  void SetShapeLetters(bool on);

  // Every line in visual order (left to right as drawn).
  const std::vector<std::string>& visualLines() const;
  // The visual lines joined with '\n'.
  std::string visualText() const;
  // True when the first line reads right to left (for a renderer choosing the line's side).
  bool rightToLeft() const;

  TextAlignment alignment() const { return alignment_; }
  void SetAlignment(TextAlignment a) { alignment_ = a; }
  float fontSize() const { return fontSize_; }
  void SetFontSize(float size) { fontSize_ = size; }
  const std::string& font() const { return font_; }
  void SetFont(std::string name) { font_ = std::move(name); }

 private:
  std::string text_;
  TextLayoutOptions options_;
  mutable std::vector<std::string> visual_;
  mutable bool dirty_ = true;
  TextAlignment alignment_ = TextAlignment::MiddleCenter;
  float fontSize_ = 36;
  std::string font_;
};

}  // namespace engine
