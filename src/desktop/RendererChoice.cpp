/*
 * Decides between the software and the accelerated renderer from a plain struct of inputs, so the
 * decision itself calls neither SDL nor the file system. CurrentRendererInputs gathers the
 * request, the SDL hint and the GPU probe; ChooseRenderer takes the first of them that settles the
 * matter, in that order, and returns its reason with the answer.
 */
#include "desktop/RendererChoice.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#if defined(__linux__)
#include <unistd.h>
#endif

namespace desktop {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

RendererChoice ChooseRenderer(const RendererInputs& in) {
  if (in.softwareAsked) return {true, "asked for with --software"};
  if (!in.driverHint.empty()) {
    if (Lower(in.driverHint) == "software") return {true, "asked for with SDL_RENDER_DRIVER"};
    return {false, "SDL_RENDER_DRIVER asks for '" + in.driverHint + "'"};
  }
  // An empty optional means unknown rather than absent. It has to be tested before the value is
  // read, and it keeps the accelerated renderer.
  if (!in.gpu) return {false, "the GPU is not probed here"};
  if (!*in.gpu) return {true, "no GPU to draw with"};
  return {false, "a GPU to draw with"};
}

std::optional<bool> ProbeGpu([[maybe_unused]] const std::filesystem::path& dev) {
#if defined(__linux__)
  auto mayOpen = [](const std::filesystem::path& device) { return ::access(device.c_str(), R_OK | W_OK) == 0; };
  if (mayOpen(dev / "nvidiactl")) return true;
  std::error_code error;
  // With the error_code forms a missing or unreadable dri folder ends the loop instead of
  // throwing, and the probe answers false.
  for (std::filesystem::directory_iterator it(dev / "dri", error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().starts_with("renderD") && mayOpen(it->path())) return true;
  return false;
#else
  return std::nullopt;
#endif
}

RendererInputs CurrentRendererInputs(bool softwareAsked) {
  RendererInputs in;
  in.softwareAsked = softwareAsked;
  if (const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER)) in.driverHint = hint;
  in.gpu = ProbeGpu();
  return in;
}

}  // namespace desktop
