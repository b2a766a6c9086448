/*
 * Turns hex colour text into float channels, checking length and digits before converting.
 */
#include "engine/core/Math.h"

#include <cctype>
#include <cstdlib>

namespace engine {

Color Color::FromHex(const std::string& hex) {
  std::string h = !hex.empty() && hex[0] == '#' ? hex.substr(1) : hex;
  if (h.size() != 6 && h.size() != 8) return white();
  for (char c : h)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return white();
  // "FF8000" gives 255/255 = 1, 128/255 = about 0.502, and 0.
  auto channel = [&](size_t i) { return static_cast<float>(std::strtol(h.substr(i, 2).c_str(), nullptr, 16)) / 255.0f; };
  return {channel(0), channel(2), channel(4), h.size() == 8 ? channel(6) : 1.0f};
}

}  // namespace engine
