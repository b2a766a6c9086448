/*
 * Starts SDL, then SDL_ttf, then SDL_image, and stops at the first failure with that library's
 * message in error_, so ok_ is true only when all three came up.
 */
#include "desktop/SdlSession.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>

namespace desktop {

SdlSession::SdlSession(bool video) {
  // One touch is one touch: SDL does not repeat it as a mouse click.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_Init(video ? SDL_INIT_VIDEO | SDL_INIT_EVENTS : 0) != 0) {
    error_ = SDL_GetError();
    return;
  }
  if (TTF_Init() != 0) {
    error_ = TTF_GetError();
    return;
  }
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
    error_ = IMG_GetError();
    return;
  }
  ok_ = true;
}

SdlSession::~SdlSession() {
  IMG_Quit();
  // The destructor also runs after a constructor that returned early, when SDL_ttf may not have
  // been started.
  if (TTF_WasInit()) TTF_Quit();
  SDL_Quit();
}

bool SdlSession::DisplayAvailable() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

}  // namespace desktop
