#include "engine/ui/TextLayout.h"

#include <fribidi.h>

#include <vector>

namespace engine {

std::u32string TextLayout::DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0;
    size_t len = 0;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    }
    bool ok = len > 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
               (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
      ok = false;
    if (!ok) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

std::string TextLayout::EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = U'\uFFFD';
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::string TextLayout::VisualLine(std::string_view logicalLine, const TextLayoutOptions& options) {
  std::u32string text = DecodeUtf8(logicalLine);
  if (options.persianDigits)
    for (char32_t& c : text)
      if (c >= U'0' && c <= U'9') c = U'\u06F0' + (c - U'0');
  if (text.empty()) return {};

  const FriBidiStrIndex n = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiChar> str(text.begin(), text.end());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  fribidi_get_bidi_types(str.data(), n, types.data());
  fribidi_get_bracket_types(str.data(), n, types.data(), brackets.data());

  FriBidiParType base = FRIBIDI_PAR_ON;
  if (options.direction == TextDirection::RightToLeft) base = FRIBIDI_PAR_RTL;
  if (options.direction == TextDirection::LeftToRight) base = FRIBIDI_PAR_LTR;
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()))
    return EncodeUtf8(text);  // out of memory in the library: show the logical order

  if (options.shape) {
    std::vector<FriBidiArabicProp> props(text.size());
    fribidi_get_joining_types(str.data(), n, props.data());
    fribidi_join_arabic(types.data(), n, levels.data(), props.data());
    fribidi_shape(FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, levels.data(), n, props.data(), str.data());
  } else {
    // Mirroring only (brackets in right-to-left runs).
    fribidi_shape(FRIBIDI_FLAG_SHAPE_MIRRORING, levels.data(), n, nullptr, str.data());
  }

  std::vector<FriBidiStrIndex> map(text.size());
  for (FriBidiStrIndex i = 0; i < n; ++i) map[static_cast<size_t>(i)] = i;
  if (!fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), n, 0, base, levels.data(), str.data(), map.data()))
    return EncodeUtf8(text);

  std::u32string visual;
  visual.reserve(text.size());
  for (FriBidiChar c : str)
    if (c != 0xFEFF) visual.push_back(static_cast<char32_t>(c));  // shaping may leave zero-width marks
  return EncodeUtf8(visual);
}

std::vector<std::string> TextLayout::VisualLines(std::string_view logical, const TextLayoutOptions& options) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t end = logical.find('\n', start);
    std::string_view line = logical.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(VisualLine(line, options));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

bool TextLayout::StartsRightToLeft(std::string_view logical) {
  std::u32string text = DecodeUtf8(logical);
  for (char32_t c : text) {
    FriBidiCharType t = fribidi_get_bidi_type(static_cast<FriBidiChar>(c));
    if (FRIBIDI_IS_LETTER(t)) return FRIBIDI_IS_RTL(t);
  }
  return false;
}

}  // namespace engine
