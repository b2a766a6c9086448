#pragma once
// The pictures of sprite keys as textures of one renderer: each key is painted once (its rule's
// shape, or its PNG) into a 128-pixel texture and kept. A key without a picture gets the magenta
// checker and one log line.

#include "desktop/SpriteRules.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <set>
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
  // A plain white texture, for untextured pictures (an interface image without a sprite).
  SDL_Texture* White();
  // Keys that fell back to the checker so far.
  const std::set<std::string>& missingKeys() const { return missing_; }

 private:
  SDL_Texture* Make(const SpriteLook& look);

  SDL_Renderer* renderer_;
  SpriteRules rules_;
  TTF_Font* labelFont_;
  std::map<std::string, SDL_Texture*> textures_;
  std::set<std::string> missing_;
  SDL_Texture* white_ = nullptr;
};

}  // namespace desktop
