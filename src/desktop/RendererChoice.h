#pragma once
// Which renderer draws the window. SDL's accelerated renderer draws through OpenGL; on a machine
// without a GPU that OpenGL is itself a software one (Mesa's llvmpipe), which loads a compiler of
// its own before the first frame and then draws slower than SDL's software renderer. So the window
// is drawn by the software renderer when no GPU is there to draw with, by the accelerated one
// when there is, and always as asked when the player asks: `--software`, or SDL's own
// SDL_RENDER_DRIVER ("software", or an accelerated driver such as "opengl").

#include <filesystem>
#include <optional>
#include <string>

namespace desktop {

struct RendererInputs {
  bool softwareAsked = false;  // --software
  std::string driverHint;      // SDL_RENDER_DRIVER, empty when not set
  // A GPU this process may draw with; nothing when the platform is not probed.
  std::optional<bool> gpu;
};

struct RendererChoice {
  bool software = false;
  std::string reason;  // for the start-up log line
};

RendererChoice ChooseRenderer(const RendererInputs& inputs);

// Whether a GPU can be drawn with, found without loading any graphics driver: on Linux, a device
// under `dev` that this user may open, a DRM render node (dri/renderD*) or NVIDIA's own driver's
// control device (nvidiactl); nothing on other platforms.
std::optional<bool> ProbeGpu(const std::filesystem::path& dev = "/dev");

// The inputs as this process finds them: the hint (from the environment or set in code) and the probe.
RendererInputs CurrentRendererInputs(bool softwareAsked);

}  // namespace desktop
