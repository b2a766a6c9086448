/*
 * Keeps a label's logical text and builds its visual lines on demand. Changes to the text or the
 * layout options only mark the cached lines stale, so several changes in a row cost one layout.
 */
#include "engine/ui/Text.h"

namespace engine {

void Text::SetText(std::string logical) {
  if (logical == text_) return;
  text_ = std::move(logical);
  dirty_ = true;
}

void Text::SetDirection(TextDirection d) {
  options_.direction = d;
  dirty_ = true;
}

void Text::SetPersianDigits(bool on) {
  options_.persianDigits = on;
  dirty_ = true;
}

void Text::SetShapeLetters(bool on) {
  options_.shape = on;
  dirty_ = true;
}

const std::vector<std::string>& Text::visualLines() const {
  if (dirty_) {
    visual_ = TextLayout::VisualLines(text_, options_);
    dirty_ = false;
  }
  // The reference is to the cache itself: the first call after a change replaces its contents.
  return visual_;
}

std::string Text::visualText() const {
  std::string out;
  const auto& lines = visualLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

bool Text::rightToLeft() const {
  switch (options_.direction) {
    case TextDirection::RightToLeft: return true;
    case TextDirection::LeftToRight: return false;
    case TextDirection::Auto: break;
  }
  // Without a line break, find returns npos and substr takes the whole text.
  return TextLayout::StartsRightToLeft(text_.substr(0, text_.find('\n')));
}

}  // namespace engine
