#pragma once
// SDL, SDL_ttf and SDL_image for as long as the object lives: started in the constructor, shut
// down in the destructor (after everything made with them is gone), so that nothing leaks. Without
// video, pictures are drawn on in-memory surfaces only and no display is needed.

#include <string>

namespace desktop {

class SdlSession {
 public:
  explicit SdlSession(bool video);
  ~SdlSession();
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  // A display to open a window on: an X or Wayland display, or a video driver asked for by name.
  static bool DisplayAvailable();

 private:
  bool ok_ = false;
  std::string error_;
};

}  // namespace desktop
