/*
 * Turns logical UTF-8 text into what a renderer draws from left to right, with FriBidi doing the
 * bidirectional work. Text is decoded to code points and Analyse finds their types and embedding
 * levels. VisualLine then returns one reordered string, while VisualRuns returns pieces in screen
 * order whose characters stay in logical order. Types and levels are indexed by logical position,
 * so shaping must come before reordering. If the library fails, both return the logical text.
 */
#include "engine/ui/TextLayout.h"

#include <fribidi.h>

#include <cstddef>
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
    // A stray continuation byte or an impossible lead byte leaves len at 0. The length check also
    // keeps the loop below from reading past the end of the text.
    bool ok = len > 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      // Each continuation byte adds six bits: D8 A7 starts as 0x18 and becomes 0x627.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
               (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
      ok = false;
    if (!ok) {
      // Only one byte is skipped, so valid characters right after a broken sequence are still
      // read.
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
    // Values UTF-8 cannot carry are replaced, so the output is well formed whatever the input.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = U'\uFFFD';
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      // Two bytes hold 5 + 6 bits: U+06F1 becomes DB B1.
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

namespace {

// One line through the bidirectional algorithm: its code points (digits applied), their types and
// embedding levels, and the paragraph's base direction.
struct BidiLine {
  std::vector<FriBidiChar> str;
  std::vector<FriBidiCharType> types;
  std::vector<FriBidiLevel> levels;
  // The neutral start lets the library choose from the first strong letter; the levels call writes
  // the direction it settled on back here.
  FriBidiParType base = FRIBIDI_PAR_ON;
  // Also false for an empty line, so callers test for emptiness before reading this as a failure.
  bool ok = false;

  FriBidiStrIndex size() const { return static_cast<FriBidiStrIndex>(str.size()); }
};

BidiLine Analyse(std::string_view logicalLine, const TextLayoutOptions& options) {
  BidiLine line;
  std::u32string text = TextLayout::DecodeUtf8(logicalLine);
  if (options.persianDigits)
    for (char32_t& c : text)
      if (c >= U'0' && c <= U'9') c = U'\u06F0' + (c - U'0');
  // Digits are already swapped here, so the types and levels describe the characters that will be
  // shown.
  line.str.assign(text.begin(), text.end());
  if (text.empty()) return line;

  const FriBidiStrIndex n = line.size();
  line.types.resize(text.size());
  line.levels.resize(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  fribidi_get_bidi_types(line.str.data(), n, line.types.data());
  // Bracket types are derived from the bidi types, so this call has to come second.
  fribidi_get_bracket_types(line.str.data(), n, line.types.data(), brackets.data());

  if (options.direction == TextDirection::RightToLeft) line.base = FRIBIDI_PAR_RTL;
  if (options.direction == TextDirection::LeftToRight) line.base = FRIBIDI_PAR_LTR;
  // Fails only when the library runs out of memory: the caller shows the logical order.
  line.ok = fribidi_get_par_embedding_levels_ex(line.types.data(), brackets.data(), n, &line.base,
                                                line.levels.data()) != 0;
  return line;
}

std::string Encode(const std::vector<FriBidiChar>& str) {
  return TextLayout::EncodeUtf8(std::u32string(str.begin(), str.end()));
}

}  // namespace

std::string TextLayout::VisualLine(std::string_view logicalLine, const TextLayoutOptions& options) {
  BidiLine line = Analyse(logicalLine, options);
  if (line.str.empty()) return {};
  if (!line.ok) return Encode(line.str);
  const FriBidiStrIndex n = line.size();
  std::vector<FriBidiChar>& str = line.str;
  // Shaping and reordering both write into str; this copy is what the fallback returns if
  // reordering fails.
  const std::vector<FriBidiChar> logical = str;

  if (options.shape) {
    // Joining depends on a letter's logical neighbours: the joining types go in, join_arabic turns
    // them into the form each letter takes, and shape swaps in the matching glyph characters.
    std::vector<FriBidiArabicProp> props(str.size());
    fribidi_get_joining_types(str.data(), n, props.data());
    fribidi_join_arabic(line.types.data(), n, line.levels.data(), props.data());
    fribidi_shape(FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, line.levels.data(), n, props.data(), str.data());
  } else {
    // Mirroring only (brackets in right-to-left runs).
    fribidi_shape(FRIBIDI_FLAG_SHAPE_MIRRORING, line.levels.data(), n, nullptr, str.data());
  }

  std::vector<FriBidiStrIndex> map(str.size());
  for (FriBidiStrIndex i = 0; i < n; ++i) map[static_cast<size_t>(i)] = i;
  if (!fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, line.types.data(), n, 0, line.base, line.levels.data(), str.data(),
                            map.data()))
    return Encode(logical);

  std::vector<FriBidiChar> visual;
  visual.reserve(str.size());
  for (FriBidiChar c : str)
    if (c != 0xFEFF) visual.push_back(c);  // shaping may leave zero-width marks
  return Encode(visual);
}

// Letters are left unshaped and brackets unmirrored here; the direction flag on each run tells the
// consumer how to lay it out.
std::vector<TextRun> TextLayout::VisualRuns(std::string_view logicalLine, const TextLayoutOptions& options) {
  BidiLine line = Analyse(logicalLine, options);
  if (line.str.empty()) return {};
  const bool baseRtl = line.base == FRIBIDI_PAR_RTL;
  if (!line.ok) return {TextRun{Encode(line.str), baseRtl}};
  const FriBidiStrIndex n = line.size();

  std::vector<FriBidiStrIndex> map(line.str.size());
  // Starting from the identity, the reordering leaves in map[visual position] the logical index of
  // the character shown there.
  for (FriBidiStrIndex i = 0; i < n; ++i) map[static_cast<size_t>(i)] = i;
  // The pieces below are cut from line.str, which must therefore stay in logical order.
  std::vector<FriBidiChar> reordered = line.str;
  std::vector<FriBidiLevel> levels = line.levels;  // reordering reorders the levels too
  // Marks stay after their letters in logical order: the shaper places them.
  const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT & ~FRIBIDI_FLAG_REORDER_NSM;
  if (!fribidi_reorder_line(flags, line.types.data(), n, 0, line.base, levels.data(), reordered.data(), map.data()))
    return {TextRun{Encode(line.str), baseRtl}};

  // Visual positions whose logical places follow on in the run's own direction form one run.
  std::vector<TextRun> runs;
  size_t i = 0;
  while (i < map.size()) {
    // An odd embedding level means right to left.
    const bool rtl = (line.levels[static_cast<size_t>(map[i])] & 1) != 0;
    size_t j = i + 1;
    // Sharing a direction is not enough: neighbours on screen may come from separate places in the
    // text, and a run has to be one unbroken slice of it.
    while (j < map.size() && ((line.levels[static_cast<size_t>(map[j])] & 1) != 0) == rtl &&
           map[j] == map[j - 1] + (rtl ? -1 : 1))
      ++j;
    // In a right-to-left run the last visual position holds the lowest logical index. Two Latin
    // letters followed by two Hebrew ones give the map 0, 1, 3, 2: the second run starts at
    // logical 2 and is cut as 2, 3.
    const size_t first = static_cast<size_t>(rtl ? map[j - 1] : map[i]);
    std::vector<FriBidiChar> part(line.str.begin() + static_cast<std::ptrdiff_t>(first),
                                  line.str.begin() + static_cast<std::ptrdiff_t>(first + (j - i)));
    runs.push_back({Encode(part), rtl});
    i = j;
  }
  return runs;
}

// Each line is analysed alone, so under Auto each picks its own base direction. Empty text gives
// one empty line, and a trailing line break gives an empty last line.
std::vector<std::string> TextLayout::VisualLines(std::string_view logical, const TextLayoutOptions& options) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t end = logical.find('\n', start);
    std::string_view line = logical.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Drops the carriage return of a CRLF ending, which would otherwise be reordered with the
    // text.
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
    // Digits, spaces and punctuation are passed over; the first letter decides, and text without
    // letters counts as left to right.
    if (FRIBIDI_IS_LETTER(t)) return FRIBIDI_IS_RTL(t);
  }
  return false;
}

}  // namespace engine
