/*
 * Turns command-line words into a ProgramOptions value or one error message. Parse reads from left
 * to right and stops at the first error; Number and Size return nothing for bad text, and Parse
 * words the message.
 */
#include "desktop/ProgramOptions.h"

#include <charconv>

namespace desktop {

namespace {

// The whole text must be the number: an empty text, "12a", "+5" or a value too large for int gives
// nothing.
std::optional<int> Number(const std::string& text, int least) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end || value < least) return std::nullopt;
  return value;
}

std::optional<engine::Vec2Int> Size(const std::string& text) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  // The split is at the first x, so "10x20x30" fails on its second half, "20x30".
  auto w = Number(text.substr(0, x), 1), h = Number(text.substr(x + 1), 1);
  if (!w || !h || *w > 16384 || *h > 16384) return std::nullopt;
  return engine::Vec2Int{*w, *h};
}

}  // namespace

std::optional<int> ProgramOptions::FrameLimit() const {
  // An explicit count wins over the screenshot's default.
  if (frames) return frames;
  if (offScreen()) return kScreenshotFrames;
  return std::nullopt;
}

const char* ProgramOptions::Usage() {
  return "usage: zurazor [--headless] [--level N] [--frames K] [--screenshot FILE.png] [--size WxH] [--software]";
}

// Expects the arguments without the program's name, which would be refused as unknown. A repeated
// option keeps its last value.
ProgramOptions::Parsed ProgramOptions::Parse(const std::vector<std::string>& args) {
  Parsed out;
  ProgramOptions& o = out.options;
  for (size_t i = 0; i < args.size() && out.ok(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size()) {
        out.error = a + " needs a value";
        return nullptr;
      }
      // Moves the loop past the value, so it is not read as an option itself.
      return &args[++i];
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--software") {
      o.software = true;
#ifdef ZURAZOR_DEVTOOL
    } else if (a == "--devtool") {
      o.devtool = true;
#endif
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--level") {
      if (const std::string* v = value()) {
        o.level = Number(*v, 0);
        if (!o.level) out.error = "--level takes a level number from 0, not '" + *v + "'";
      }
    } else if (a == "--frames") {
      if (const std::string* v = value()) {
        o.frames = Number(*v, 1);
        if (!o.frames) out.error = "--frames takes a count from 1, not '" + *v + "'";
      }
    } else if (a == "--screenshot") {
      if (const std::string* v = value()) {
        o.screenshot = *v;
        if (o.screenshot.empty()) out.error = "--screenshot takes a file name";
      }
    } else if (a == "--size") {
      if (const std::string* v = value()) {
        o.size = Size(*v);
        if (!o.size) out.error = "--size takes WIDTHxHEIGHT in pixels, not '" + *v + "'";
      }
    } else {
      out.error = "unknown argument '" + a + "'";
    }
  }
  // Checked after the loop because the two options may come in either order.
  if (out.ok() && o.headless && o.offScreen()) out.error = "--headless draws nothing: it cannot take --screenshot";
  return out;
}

}  // namespace desktop
