#pragma once
// Draws interface labels: each line's directional runs (TextLayout::VisualRuns, the order the
// engine decides) are shaped by SDL_ttf's HarfBuzz, Persian letters joined, with Noto Sans Arabic
// UI and DejaVu Sans for the glyphs it lacks (Latin, "/ ( ) %"). Invisible formatting characters
// take no width and draw nothing. Lines are aligned in the label's rectangle and clipped to it;
// a line that does not fit is logged once.

#include "engine/core/Math.h"
#include "engine/ui/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace desktop {

class TextPainter {
 public:
  // The font files, first choice first.
  struct Fonts {
    std::string primary;
    std::string fallback;
  };
  static Fonts DefaultFonts();

  TextPainter(SDL_Renderer* renderer, Fonts fonts = DefaultFonts());
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  // Both fonts could be opened.
  bool ok() const { return ok_; }

  // Draws the label's text in `rect` (target pixels, top left origin) at `pixelSize`, in `colour`,
  // within `clip` (target pixels).
  void Draw(const engine::Text& label, const engine::Rect& rect, int pixelSize, engine::Color colour,
            const SDL_Rect& clip);
  // One line of logical text centred in `rect`, for marks drawn on world pictures.
  void DrawCentred(const std::string& logical, const engine::Rect& rect, int pixelSize, engine::Color colour);

  // The font of one size (0 primary, 1 fallback), opened on first use; nullptr when it cannot be.
  TTF_Font* Font(int which, int pixelSize);
  // Width in pixels of a logical line as it would be drawn.
  int LineWidth(const std::string& logicalLine, const engine::TextLayoutOptions& options, int pixelSize);
  // Where Draw would put the label's text in `rect` (target pixels), before any clipping: the box
  // of its drawn lines; nothing for a label that draws no text.
  std::optional<engine::Rect> DrawnBounds(const engine::Text& label, const engine::Rect& rect, int pixelSize);

 private:
  // A shaped piece of a line in one font and direction.
  struct Piece {
    std::string text;
    int font = 0;
    bool rtl = false;
  };
  struct Rendered {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
  };
  // One line of a label as Draw places it: its pieces and the box it takes (target pixels).
  struct PlacedLine {
    std::string line;
    std::vector<Piece> pieces;
    engine::Rect box;
  };
  std::vector<PlacedLine> Layout(const engine::Text& label, const engine::Rect& rect, int pixelSize);
  std::vector<Piece> Pieces(const std::string& logicalLine, const engine::TextLayoutOptions& options, int pixelSize);
  const Rendered& Render(const Piece& piece, int pixelSize);
  // Draws one line with its left edge at x and its top at y; answers its width.
  int DrawLine(const std::vector<Piece>& pieces, float x, float y, int pixelSize, engine::Color colour, bool draw);

  SDL_Renderer* renderer_;
  Fonts files_;
  bool ok_ = false;
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
  // Rendered pieces, the most recently used at the front.
  using CacheKey = std::tuple<std::string, int, int, bool>;
  std::map<CacheKey, std::list<std::pair<CacheKey, Rendered>>::iterator> cacheIndex_;
  std::list<std::pair<CacheKey, Rendered>> cache_;
  std::set<std::string> overflowLogged_;
};

}  // namespace desktop
