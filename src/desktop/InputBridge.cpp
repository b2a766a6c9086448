/*
 * Translates SDL events one at a time into calls on the engine's input and application. Handle
 * picks the case, looks keys and buttons up in KeyOf and ButtonOf, and converts positions with the
 * letterbox functions for the window size it is given. The only state kept between events is the
 * set of mouse buttons whose press was passed on, which decides whether a release is passed on as
 * well. A press off the screen is dropped, while the release of an accepted one is moved to the
 * nearest screen point.
 */
#include "desktop/InputBridge.h"

#include "desktop/Letterbox.h"

#include "engine/device/Application.h"
#include "engine/rendering/Screen.h"

#include <algorithm>

namespace desktop {

namespace {

engine::Vec2Int ScreenSize() { return {engine::Screen::width(), engine::Screen::height()}; }

// The screen point of a mouse pixel, or nothing on the bars.
std::optional<engine::Vec2> MousePoint(int x, int y, engine::Vec2Int windowSize) {
  // Half a pixel is added to aim at the pixel's centre instead of its top left corner.
  return WindowToScreen({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}, windowSize, ScreenSize());
}

// The nearest screen point, for a press that ends off the screen: it still has to end.
engine::Vec2 ClampedPoint(engine::Vec2 window, engine::Vec2Int windowSize) {
  const Letterbox box = Letterbox::Fit(ScreenSize(), windowSize);
  const engine::Rect area = box.ScreenArea();
  // WindowToScreen leaves out the right and bottom edges, so the clamp stops half a pixel before
  // them; a point exactly on an edge would count as off the screen.
  const engine::Vec2 inside{std::clamp(window.x, area.x, area.x + area.width - 0.5f),
                            std::clamp(window.y, area.y, area.y + area.height - 0.5f)};
  return WindowToScreen(inside, windowSize, ScreenSize()).value_or(engine::Vec2{0, 0});
}

}  // namespace

std::optional<engine::Key> InputBridge::KeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
    case SDLK_BACKSPACE: return engine::Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return engine::Key::Return;
    case SDLK_SPACE: return engine::Key::Space;
    case SDLK_TAB: return engine::Key::Tab;
    case SDLK_LEFT: return engine::Key::LeftArrow;
    case SDLK_RIGHT: return engine::Key::RightArrow;
    case SDLK_UP: return engine::Key::UpArrow;
    case SDLK_DOWN: return engine::Key::DownArrow;
    default: return std::nullopt;
  }
}

std::optional<int> InputBridge::ButtonOf(Uint8 sdlButton) {
  // SDL numbers left, middle and right 1, 2 and 3 while the engine has right before middle, so
  // subtracting one would swap two buttons.
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return std::nullopt;
  }
}

void InputBridge::Handle(const SDL_Event& e, engine::Vec2Int windowSize) {
  switch (e.type) {
    case SDL_QUIT:
      engine::Application::Quit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // The input forgets its touches, so the held buttons must be forgotten too: a release that
        // comes after the focus is back then finds no bit and is not sent without its press.
        input_.Reset();
        buttonsDown_ = 0;
        engine::Application::SetPaused(true);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        engine::Application::SetPaused(false);
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // The system repeats a held key's down event; only the first one is a press.
      if (e.key.repeat) break;
      if (auto key = KeyOf(e.key.keysym.sym)) {
        if (e.type == SDL_KEYDOWN) input_.InjectKeyDown(*key);
        else input_.InjectKeyUp(*key);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the finger itself comes as a touch
      auto button = ButtonOf(e.button.button);
      if (!button) break;
      // The bit goes by SDL's button number, not the engine's: left is 2, right is 8.
      const int bit = 1 << e.button.button;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        auto p = MousePoint(e.button.x, e.button.y, windowSize);
        // Leaving before the bit is set also makes the matching release do nothing.
        if (!p) break;  // on a bar: no touch
        buttonsDown_ |= bit;
        input_.InjectMouseDown(*button, *p);
      } else if (buttonsDown_ & bit) {
        buttonsDown_ &= ~bit;
        auto p = MousePoint(e.button.x, e.button.y, windowSize);
        input_.InjectMouseUp(*button, p ? *p
                                        : ClampedPoint({static_cast<float>(e.button.x) + 0.5f,
                                                        static_cast<float>(e.button.y) + 0.5f},
                                                       windowSize));
      }
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      if (auto p = MousePoint(e.motion.x, e.motion.y, windowSize)) input_.InjectMouseMove(*p);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL's finger number has 64 bits and the engine's is an int. Keeping the low 31 bits never
      // gives a negative number, and down, move and up of a finger get the same one.
      const int finger = static_cast<int>(e.tfinger.fingerId & 0x7FFFFFFF);
      // SDL gives finger positions as fractions of the window: 0.5 across a window 1280 wide is
      // 640.
      const engine::Vec2 window{e.tfinger.x * static_cast<float>(windowSize.x),
                                e.tfinger.y * static_cast<float>(windowSize.y)};
      auto p = WindowToScreen(window, windowSize, ScreenSize());
      if (e.type == SDL_FINGERDOWN) {
        if (p) input_.InjectTouchDown(finger, *p);
      } else if (e.type == SDL_FINGERMOTION) {
        if (p) input_.InjectTouchMove(finger, *p);
      } else {
        // A finger that slid onto a bar is still lifted, at the nearest screen point, or its touch
        // would never end.
        input_.InjectTouchUp(finger, p ? *p : ClampedPoint(window, windowSize));
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace desktop
