#include "desktop/SpriteSheet.h"

#include "desktop/ShapePainter.h"

#include "engine/core/Log.h"

#include <SDL_image.h>

#include <utility>
#include <vector>

namespace desktop {

SpriteSheet::SpriteSheet(SDL_Renderer* renderer, SpriteRules rules, TTF_Font* labelFont)
    : renderer_(renderer), rules_(std::move(rules)), labelFont_(labelFont) {}

SpriteSheet::~SpriteSheet() {
  for (auto& [key, texture] : textures_)
    if (texture) SDL_DestroyTexture(texture);
  if (white_) SDL_DestroyTexture(white_);
}

SDL_Texture* SpriteSheet::Texture(const std::string& key) {
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  SpriteLook look = rules_.Look(key);
  if (look.fallback()) {
    missing_.insert(key);
    engine::Log::Warning("sprite sheet: no picture for the sprite \"{}\"; it is drawn as a checker", key);
  }
  SDL_Texture* texture = Make(look);
  textures_[key] = texture;
  return texture;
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

SDL_Texture* SpriteSheet::Make(const SpriteLook& look) {
  if (!look.image.empty()) {
    if (auto path = engine::Content::PathOf(look.image)) {
      if (SDL_Surface* picture = IMG_Load(path->string().c_str())) {
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, picture);
        SDL_FreeSurface(picture);
        if (texture) {
          SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
          return texture;
        }
      }
    }
    engine::Log::Warning("sprite sheet: the picture \"{}\" of \"{}\" cannot be read; its shape is drawn", look.image,
                         look.key);
  }
  std::vector<uint32_t> pixels = ShapePainter::Paint(look);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), ShapePainter::kSize, ShapePainter::kSize,
                                                            32, ShapePainter::kSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
  if (labelFont_ && !look.label.empty()) {
    const SDL_Color ink{255, 255, 255, 255};
    if (SDL_Surface* text = TTF_RenderUTF8_Blended(labelFont_, look.label.c_str(), ink)) {
      SDL_Rect at{(ShapePainter::kSize - text->w) / 2, (ShapePainter::kSize - text->h) / 2, text->w, text->h};
      SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_BLEND);
      SDL_BlitSurface(text, nullptr, surface, &at);
      SDL_FreeSurface(text);
    }
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

}  // namespace desktop
