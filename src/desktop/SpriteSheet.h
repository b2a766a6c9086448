#pragma once
// The pictures of sprite keys as textures of one renderer: each key is painted once (its rule's
// shape, or its PNG) into a 128-pixel texture and kept. A key without a picture gets the magenta
// checker and one log line.

#include "desktop/SpriteRules.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <set>
#include <tuple>
#include <string>

namespace desktop {

class SpriteSheet {
 public:
  // `labelFont` writes the rules' letters; without one, shapes go without them.
  SpriteSheet(SDL_Renderer* renderer, SpriteRules rules, TTF_Font* labelFont = nullptr);
  ~SpriteSheet();
  SpriteSheet(const SpriteSheet&) = delete;
  SpriteSheet& operator=(const SpriteSheet&) = delete;

  const SpriteRules& rules() const { return rules_; }
  // The key's texture (made on first use); nullptr only when SDL cannot make one.
  SDL_Texture* Texture(const std::string& key);

  // The key's picture painted at the size it is drawn, mirrored as asked: drawn without scaling,
  // and without blending when it is opaque. Kept per size. A picture whose size is `changing`
  // from frame to frame (a popup growing open, a pulsing button) is not painted anew each frame:
  // the nearest size already painted is answered, to be drawn scaled (`size` tells which it is).
  struct Sized {
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    engine::Vec2Int size{0, 0};
  };
  Sized At(const std::string& key, engine::Vec2Int pixels, bool flipX, bool flipY, bool changing = false);
  // A plain white texture, for untextured pictures (an interface image without a sprite).
  SDL_Texture* White();
  // Keys that fell back to the checker so far.
  const std::set<std::string>& missingKeys() const { return missing_; }

 private:
  // The picture of a look at a size, as a surface (the caller frees it).
  SDL_Surface* Paint(const SpriteLook& look, engine::Vec2Int size);
  const SpriteLook& LookOf(const std::string& key);

  SDL_Renderer* renderer_;
  SpriteRules rules_;
  TTF_Font* labelFont_;
  std::map<std::string, SpriteLook> looks_;
  std::map<std::string, SDL_Texture*> textures_;
  std::map<std::tuple<std::string, int, int, int>, Sized> sized_;

  std::set<std::string> missing_;
  SDL_Texture* white_ = nullptr;
};

}  // namespace desktop
