/*
 * Draws label text with two fonts, one filling in for characters the other does not have. A
 * logical line is cut into visual runs and those into pieces of a single font; each piece is
 * rendered white into a cached texture, then tinted and copied to the right of the one before.
 * Measuring takes the same path without the copying, so a measured width is the drawn one. SDL_ttf
 * has to be running and the renderer alive from construction until destruction.
 */
#include "desktop/TextPainter.h"

#include "engine/core/Log.h"
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace desktop {

namespace {

constexpr size_t kCachedPieces = 256;

// Characters a visual line may keep that show nothing: bidi marks and controls, the soft hyphen,
// zero-width space and byte-order mark are dropped; the joiners stay, for the shaper.
bool Dropped(char32_t c) {
  return c == 0x00AD || c == 0x061C || c == 0x200B || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}
bool Joiner(char32_t c) { return c == 0x200C || c == 0x200D; }

SDL_Color Ink(engine::Color c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

}  // namespace

TextPainter::Fonts TextPainter::DefaultFonts() {
  return {"/usr/share/fonts/truetype/noto/NotoSansArabicUI-Regular.ttf",
          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
}

TextPainter::TextPainter(SDL_Renderer* renderer, Fonts fonts) : renderer_(renderer), files_(std::move(fonts)) {
  ok_ = Font(0, 16) != nullptr && Font(1, 16) != nullptr;
  if (!ok_)
    engine::Log::Error("text: the fonts \"{}\" and \"{}\" cannot both be opened; labels may be missing",
                       files_.primary, files_.fallback);
}

TextPainter::~TextPainter() {
  for (auto& [key, entry] : cache_)
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  for (auto& [key, font] : fonts_)
    if (font) TTF_CloseFont(font);
}

// Any `which` other than 0 means the fallback file. A failed opening is kept as nullptr and not
// tried again, so callers check the result; an opened font stays open until the destructor.
TTF_Font* TextPainter::Font(int which, int pixelSize) {
  pixelSize = std::max(1, pixelSize);
  auto key = std::make_pair(which, pixelSize);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  const std::string& file = which == 0 ? files_.primary : files_.fallback;
  TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
  fonts_[key] = font;
  return font;
}

std::vector<TextPainter::Piece> TextPainter::Pieces(const std::string& logicalLine,
                                                     const engine::TextLayoutOptions& options, int pixelSize) {
  std::vector<Piece> pieces;
  TTF_Font* primary = Font(0, pixelSize);
  for (const engine::TextRun& run : engine::TextLayout::VisualRuns(logicalLine, options)) {
    // The run split where the font changes, in logical order.
    std::vector<Piece> parts;
    std::u32string current;
    // No font chosen yet. Joiners at a run's start wait for the first character's font; a run of
    // joiners alone falls to font 0 in `flush`.
    int font = -1;
    auto flush = [&] {
      if (!current.empty()) parts.push_back({engine::TextLayout::EncodeUtf8(current), std::max(font, 0), run.rightToLeft});
      current.clear();
    };
    for (char32_t c : engine::TextLayout::DecodeUtf8(run.text)) {
      if (Dropped(c)) continue;
      if (Joiner(c)) {  // no font of its own: it goes with its neighbours
        current.push_back(c);
        continue;
      }
      // The fallback is not asked whether it has the character: it takes whatever the primary
      // lacks, and everything when the primary did not open.
      const int want = primary && TTF_GlyphIsProvided32(primary, static_cast<Uint32>(c)) ? 0 : 1;
      if (want != font && font >= 0) flush();
      font = want;
      current.push_back(c);
    }
    flush();
    // A right-to-left run's parts are drawn from its end.
    if (run.rightToLeft) std::reverse(parts.begin(), parts.end());
    // Pieces now stand from left to right on screen. A right-to-left run with parts AB, C, D in
    // reading order is appended as D, C, AB; the letters inside a part stay in logical order, for
    // SDL_ttf to turn.
    pieces.insert(pieces.end(), parts.begin(), parts.end());
  }
  return pieces;
}

// The list runs from the latest used to the longest unused, and the index points into it. Splicing
// moves an entry to the front without invalidating those iterators. The returned reference holds
// until its entry is evicted.
const TextPainter::Rendered& TextPainter::Render(const Piece& piece, int pixelSize) {
  CacheKey key{piece.text, piece.font, pixelSize, piece.rtl};
  if (auto it = cacheIndex_.find(key); it != cacheIndex_.end()) {
    cache_.splice(cache_.begin(), cache_, it->second);
    return it->second->second;
  }
  Rendered rendered;
  if (TTF_Font* font = Font(piece.font, pixelSize)) {
    // Set before each rendering, because pieces of both directions share one font object per size
    // and it keeps the last setting.
    TTF_SetFontDirection(font, piece.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font, piece.rtl ? "Arab" : "Latn");
    // White lets the colour be applied as a texture modulation at drawing time, so one cached
    // texture serves every colour.
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, piece.text.c_str(), SDL_Color{255, 255, 255, 255})) {
      rendered.texture = SDL_CreateTextureFromSurface(renderer_, s);
      rendered.width = s->w;
      rendered.height = s->h;
      SDL_FreeSurface(s);
      if (rendered.texture) SDL_SetTextureBlendMode(rendered.texture, SDL_BLENDMODE_BLEND);
    }
  }
  cache_.emplace_front(key, rendered);
  cacheIndex_[key] = cache_.begin();
  // The new entry is at the front, so it is not the one evicted. The index entry is erased first,
  // while the key it is found by still exists in the list.
  if (cache_.size() > kCachedPieces) {
    auto& last = cache_.back();
    if (last.second.texture) SDL_DestroyTexture(last.second.texture);
    cacheIndex_.erase(last.first);
    cache_.pop_back();
  }
  return cache_.front().second;
}

int TextPainter::DrawLine(const std::vector<Piece>& pieces, float x, float y, int pixelSize, engine::Color colour,
                          bool draw) {
  // Baselines line up: each font sits below the taller ascent by the difference.
  int ascent = 0;
  for (int f = 0; f < 2; ++f)
    if (TTF_Font* font = Font(f, pixelSize)) ascent = std::max(ascent, TTF_FontAscent(font));
  int width = 0;
  const SDL_Color ink = Ink(colour);
  for (const Piece& piece : pieces) {
    const Rendered& r = Render(piece, pixelSize);
    if (draw && r.texture) {
      TTF_Font* font = Font(piece.font, pixelSize);
      // With ascents of 20 and 17 the first font drops 0 and the second 3.
      const int drop = font ? ascent - TTF_FontAscent(font) : 0;
      // Set on each draw: the texture is shared through the cache and keeps the colour of its last
      // use.
      SDL_SetTextureColorMod(r.texture, ink.r, ink.g, ink.b);
      SDL_SetTextureAlphaMod(r.texture, ink.a);
      SDL_FRect at{x + static_cast<float>(width), y + static_cast<float>(drop), static_cast<float>(r.width),
                   static_cast<float>(r.height)};
      SDL_RenderCopyF(renderer_, r.texture, nullptr, &at);
    }
    width += r.width;
  }
  return width;
}

int TextPainter::LineWidth(const std::string& logicalLine, const engine::TextLayoutOptions& options, int pixelSize) {
  return DrawLine(Pieces(logicalLine, options, pixelSize), 0, 0, pixelSize, {}, false);
}

std::vector<TextPainter::PlacedLine> TextPainter::Layout(const engine::Text& label, const engine::Rect& rect, int pixelSize) {
  std::vector<PlacedLine> placed;
  if (label.text().empty() || pixelSize < 1) return placed;
  const engine::TextLayoutOptions options{label.direction(), label.persianDigits(), false};
  // Lines in logical order; each is laid out by its runs.
  std::vector<std::string> lines;
  const std::string& text = label.text();
  // Empty lines are kept and take their height: "a\r\n\nb" gives "a", "" and "b".
  for (size_t start = 0;;) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }

  int skip = 0;
  for (int f = 0; f < 2; ++f)
    if (TTF_Font* font = Font(f, pixelSize)) skip = std::max(skip, TTF_FontLineSkip(font));
  const float total = static_cast<float>(skip) * static_cast<float>(lines.size());
  const int a = static_cast<int>(label.alignment());
  // Alignments are numbered row by row, three to a row: 5 is column 2, row 1, so right and middle.
  const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
  float y = rect.y;
  // A text taller than the rectangle sticks out evenly: three lines of 15 in a height of 40 start
  // 2.5 above it.
  if (row == 1) y = rect.y + (rect.height - total) / 2;
  if (row == 2) y = rect.y + rect.height - total;
  for (const std::string& line : lines) {
    PlacedLine one;
    one.line = line;
    one.pieces = Pieces(line, options, pixelSize);
    const auto width = static_cast<float>(DrawLine(one.pieces, 0, 0, pixelSize, {}, false));
    float x = rect.x;
    if (column == 1) x = rect.x + (rect.width - width) / 2;
    if (column == 2) x = rect.x + rect.width - width;
    one.box = {x, y, width, static_cast<float>(skip)};
    placed.push_back(std::move(one));
    y += static_cast<float>(skip);
  }
  return placed;
}

std::optional<engine::Rect> TextPainter::DrawnBounds(const engine::Text& label, const engine::Rect& rect, int pixelSize) {
  std::optional<engine::Rect> bounds;
  for (const PlacedLine& line : Layout(label, rect, pixelSize)) {
    // Blank lines have no width and do not stretch the bounds, though they still push later lines
    // down.
    if (line.box.width <= 0) continue;
    if (!bounds) {
      bounds = line.box;
      continue;
    }
    const float x0 = std::min(bounds->x, line.box.x), y0 = std::min(bounds->y, line.box.y);
    const float x1 = std::max(bounds->x + bounds->width, line.box.x + line.box.width);
    const float y1 = std::max(bounds->y + bounds->height, line.box.y + line.box.height);
    bounds = engine::Rect{x0, y0, x1 - x0, y1 - y0};
  }
  return bounds;
}

void TextPainter::Draw(const engine::Text& label, const engine::Rect& rect, int pixelSize, engine::Color colour,
                       const SDL_Rect& clip) {
  if (label.text().empty() || pixelSize < 1 || colour.a <= 0) return;
  SDL_Rect own{static_cast<int>(std::floor(rect.x)), static_cast<int>(std::floor(rect.y)),
               static_cast<int>(std::ceil(rect.width)), static_cast<int>(std::ceil(rect.height))};
  SDL_Rect clipped;
  if (!SDL_IntersectRect(&own, &clip, &clipped)) return;
  SDL_RenderSetClipRect(renderer_, &clipped);
  for (const PlacedLine& line : Layout(label, rect, pixelSize)) {
    // Half a pixel of excess is let pass. `insert` succeeds once per label name and line, so a
    // label drawn every frame logs each overflowing line once.
    if (line.box.width > rect.width + 0.5f && overflowLogged_.insert(label.name() + "\n" + line.line).second)
      engine::Log::Warning("text: the label '{}' does not fit its rectangle ({:.0f} px wide, {:.0f} px drawn)",
                           label.name(), rect.width, line.box.width);
    DrawLine(line.pieces, line.box.x, line.box.y, pixelSize, colour, true);
  }
  // `clip` is put back, not the renderer's earlier setting, so the caller passes the clip already
  // in force.
  SDL_RenderSetClipRect(renderer_, &clip);
}

// Draws the string as one line, with no split at newlines and no clip of its own: a width of 120
// in a rectangle of 100 starts 10 to its left. The first pass only measures.
void TextPainter::DrawCentred(const std::string& logical, const engine::Rect& rect, int pixelSize,
                              engine::Color colour) {
  if (logical.empty() || pixelSize < 1) return;
  const engine::TextLayoutOptions options{engine::TextDirection::Auto, false, false};
  std::vector<Piece> pieces = Pieces(logical, options, pixelSize);
  const float width = static_cast<float>(DrawLine(pieces, 0, 0, pixelSize, colour, false));
  int skip = 0;
  if (TTF_Font* font = Font(0, pixelSize)) skip = TTF_FontLineSkip(font);
  DrawLine(pieces, rect.x + (rect.width - width) / 2, rect.y + (rect.height - static_cast<float>(skip)) / 2,
           pixelSize, colour, true);
}

}  // namespace desktop
