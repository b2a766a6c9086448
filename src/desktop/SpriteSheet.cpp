/*
 * Turns sprite keys into SDL textures and keeps them in caches that fill on first use. A key is
 * resolved to its look once; the look is painted in software on an ARGB surface, which is uploaded
 * to the renderer and freed. One cache holds a texture per key at the painter's own size, the
 * other one per key, size and mirroring. The sheet owns these textures, so the renderer has to
 * outlive it.
 */
#include "desktop/SpriteSheet.h"

#include "desktop/ShapePainter.h"

#include "engine/core/Log.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace desktop {

namespace {

// Sized pictures kept before the cache starts again (a window resized many times).
constexpr size_t kSizedPictures = 4096;
constexpr int kLargestPicture = 2048;

}  // namespace

SpriteSheet::SpriteSheet(SDL_Renderer* renderer, SpriteRules rules, TTF_Font* labelFont)
    : renderer_(renderer), rules_(std::move(rules)), labelFont_(labelFont) {}

SpriteSheet::~SpriteSheet() {
  for (auto& [key, texture] : textures_)
    if (texture) SDL_DestroyTexture(texture);
  for (auto& [key, sized] : sized_)
    if (sized.texture) SDL_DestroyTexture(sized.texture);
  if (white_) SDL_DestroyTexture(white_);
}

// The reference stays good as more keys arrive: looks are never erased, and a std::map does not
// move its entries. The warning comes once per key, since a later call returns before it.
const SpriteLook& SpriteSheet::LookOf(const std::string& key) {
  if (auto it = looks_.find(key); it != looks_.end()) return it->second;
  SpriteLook look = rules_.Look(key);
  if (look.fallback()) {
    missing_.insert(key);
    engine::Log::Warning("sprite sheet: no picture for the sprite \"{}\"; it is drawn as a checker", key);
  }
  return looks_.emplace(key, std::move(look)).first->second;
}

SDL_Texture* SpriteSheet::Texture(const std::string& key) {
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  SDL_Texture* texture = nullptr;
  if (SDL_Surface* surface = Paint(LookOf(key), {ShapePainter::kSize, ShapePainter::kSize})) {
    texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  }
  // A failure is kept as nullptr too, so a key that could not be made is not painted again on
  // every call.
  textures_[key] = texture;
  return texture;
}

SpriteSheet::Sized SpriteSheet::At(const std::string& key, engine::Vec2Int pixels, bool flipX, bool flipY, bool changing) {
  // Sides of at least 1 keep the surface valid and the logarithms below finite; a request of 0 by
  // 3000 is painted as 1 by 2048.
  pixels = {std::clamp(pixels.x, 1, kLargestPicture), std::clamp(pixels.y, 1, kLargestPicture)};
  const int flips = (flipX ? 1 : 0) | (flipY ? 2 : 0);
  auto id = std::make_tuple(key, pixels.x, pixels.y, flips);
  if (auto it = sized_.find(id); it != sized_.end()) return it->second;
  // A size in passing: the nearest painted one, while there is one.
  if (changing) {
    const Sized* nearest = nullptr;
    float best = 0;
    // Painted sides start at 1, so this bound lies before all of the key's entries, and they
    // follow one another until the key changes.
    for (auto it = sized_.lower_bound(std::make_tuple(key, 0, 0, 0)); it != sized_.end() && std::get<0>(it->first) == key; ++it) {
      if (std::get<3>(it->first) != flips || !it->second.texture) continue;
      // The distance counts the factor of scaling, not pixels: for a wanted 100 by 100, a 50 by 50
      // picture is ln 2 + ln 2 = 1.39 off and a 150 by 150 one 0.81, so the larger is taken.
      const float off = std::abs(std::log(static_cast<float>(std::get<1>(it->first)) / static_cast<float>(pixels.x))) +
                        std::abs(std::log(static_cast<float>(std::get<2>(it->first)) / static_cast<float>(pixels.y)));
      if (!nearest || off < best) {
        nearest = &it->second;
        best = off;
      }
    }
    if (nearest) return *nearest;
  }
  // The whole cache goes at once, including textures answered earlier, so a caller must not hold a
  // Sized across later calls.
  if (sized_.size() >= kSizedPictures) {
    for (auto& [k, sized] : sized_)
      if (sized.texture) SDL_DestroyTexture(sized.texture);
    sized_.clear();
  }
  Sized made;
  made.size = pixels;
  if (SDL_Surface* surface = Paint(LookOf(key), pixels)) {
    if (flipX || flipY) {
      auto* p = static_cast<uint32_t*>(surface->pixels);
      const int pitch = surface->pitch / 4;
      // Pixels are overwritten in place, so they are read from a copy; in a row of 4 mirrored
      // across, x 0 takes pixel 3.
      std::vector<uint32_t> copy(p, p + static_cast<size_t>(pitch) * static_cast<size_t>(surface->h));
      for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x)
          p[y * pitch + x] = copy[static_cast<size_t>((flipY ? surface->h - 1 - y : y) * pitch + (flipX ? surface->w - 1 - x : x))];
    }
    made.opaque = true;
    const auto* p = static_cast<const uint32_t*>(surface->pixels);
    for (int y = 0; y < surface->h && made.opaque; ++y)
      for (int x = 0; x < surface->w; ++x)
        if ((p[y * (surface->pitch / 4) + x] >> 24) != 0xFF) {
          made.opaque = false;
          break;
        }
    made.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    if (made.texture) SDL_SetTextureScaleMode(made.texture, SDL_ScaleModeLinear);  // when drawn at another size
    SDL_FreeSurface(surface);
  }
  sized_[id] = made;
  return made;
}

SDL_Texture* SpriteSheet::White() {
  if (!white_) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, 0xFFFFFFFF);
    white_ = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (white_) SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
  }
  return white_;
}

SDL_Surface* SpriteSheet::Paint(const SpriteLook& look, engine::Vec2Int size) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  if (!look.image.empty()) {
    if (auto path = engine::Content::PathOf(look.image)) {
      if (SDL_Surface* picture = IMG_Load(path->string().c_str())) {
        // Copies the picture's alpha as it is. Blending onto the still transparent surface would
        // multiply the colours by alpha, and half-transparent white would come out grey.
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
        SDL_BlitScaled(picture, nullptr, surface, nullptr);
        SDL_FreeSurface(picture);
        return surface;
      }
    }
    engine::Log::Warning("sprite sheet: the picture \"{}\" of \"{}\" cannot be read; its shape is drawn", look.image,
                         look.key);
  }
  const std::vector<uint32_t> pixels = ShapePainter::Paint(look, size);
  // Copied row by row, since a surface row may be padded beyond size.x pixels.
  for (int y = 0; y < size.y; ++y)
    std::copy_n(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(size.x), size.x,
                static_cast<uint32_t*>(surface->pixels) + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch / 4));
  if (labelFont_ && !look.label.empty()) {
    if (SDL_Surface* text = TTF_RenderUTF8_Blended(labelFont_, look.label.c_str(), SDL_Color{255, 255, 255, 255})) {
      // The letters are sized for a 128-pixel picture and scale with it.
      const float scale = static_cast<float>(std::min(size.x, size.y)) / ShapePainter::kSize;
      // In a 64 by 256 picture the shorter side gives a scale of 0.5: a text of 40 by 30 becomes
      // 20 by 15 and lands at (22, 120).
      const int w = std::max(1, static_cast<int>(static_cast<float>(text->w) * scale));
      const int h = std::max(1, static_cast<int>(static_cast<float>(text->h) * scale));
      SDL_Rect at{(size.x - w) / 2, (size.y - h) / 2, w, h};
      SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_BLEND);
      SDL_BlitScaled(text, nullptr, surface, &at);
      SDL_FreeSurface(text);
    }
  }
  return surface;
}

}  // namespace desktop
