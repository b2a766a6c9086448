#include "desktop/ShapePainter.h"

#include <algorithm>
#include <cmath>

namespace desktop {

namespace {

using engine::Color;
using engine::Vec2;

Color Darker(Color c, float by) { return {c.r * (1 - by), c.g * (1 - by), c.b * (1 - by), c.a}; }
Color Lighter(Color c, float by) { return {c.r + (1 - c.r) * by, c.g + (1 - c.g) * by, c.b + (1 - c.b) * by, c.a}; }

float Cross(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

}  // namespace

uint32_t ShapePainter::Pack(Color c) {
  auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

Color ShapePainter::Unpack(uint32_t p) {
  return {static_cast<float>((p >> 16) & 0xFF) / 255.0f, static_cast<float>((p >> 8) & 0xFF) / 255.0f,
          static_cast<float>(p & 0xFF) / 255.0f, static_cast<float>(p >> 24) / 255.0f};
}

void ShapePainter::Fill(Color colour, const std::function<bool(float, float)>& inside) {
  for (int y = 0; y < size_.y; ++y)
    for (int x = 0; x < size_.x; ++x) {
      const float px = (static_cast<float>(x) + 0.5f) / static_cast<float>(size_.x);
      const float py = (static_cast<float>(y) + 0.5f) / static_cast<float>(size_.y);
      float u = px, v = py;  // front up
      switch (facing_) {
        case 1: u = py; v = 1 - px; break;      // front to the right
        case 2: u = 1 - px; v = 1 - py; break;  // front down
        case 3: u = 1 - py; v = px; break;      // front to the left
        default: break;
      }
      if (!inside(u, v)) continue;
      uint32_t& dst = pixels_[static_cast<size_t>(y) * static_cast<size_t>(size_.x) + static_cast<size_t>(x)];
      // Straight-alpha "over".
      const Color below = Unpack(dst);
      const float a = colour.a + below.a * (1 - colour.a);
      if (a <= 0) {
        dst = 0;
        continue;
      }
      auto mix = [&](float s, float d) { return (s * colour.a + d * below.a * (1 - colour.a)) / a; };
      dst = Pack({mix(colour.r, below.r), mix(colour.g, below.g), mix(colour.b, below.b), a});
    }
}

void ShapePainter::Rect(Color c, float u0, float v0, float u1, float v1) {
  Fill(c, [=](float u, float v) { return u >= u0 && u < u1 && v >= v0 && v < v1; });
}

void ShapePainter::RoundRect(Color c, float u0, float v0, float u1, float v1, float r) {
  Fill(c, [=](float u, float v) {
    if (u < u0 || u >= u1 || v < v0 || v >= v1) return false;
    const float cu = std::clamp(u, u0 + r, u1 - r), cv = std::clamp(v, v0 + r, v1 - r);
    return (u - cu) * (u - cu) + (v - cv) * (v - cv) <= r * r;
  });
}

void ShapePainter::Circle(Color c, float cu, float cv, float r) {
  Fill(c, [=](float u, float v) { return (u - cu) * (u - cu) + (v - cv) * (v - cv) <= r * r; });
}

void ShapePainter::Ring(Color c, float cu, float cv, float r0, float r1) {
  Fill(c, [=](float u, float v) {
    const float d = (u - cu) * (u - cu) + (v - cv) * (v - cv);
    return d >= r0 * r0 && d <= r1 * r1;
  });
}

void ShapePainter::Triangle(Color c, Vec2 a, Vec2 b, Vec2 p) {
  Fill(c, [=](float u, float v) {
    const Vec2 q{u, v};
    const float d1 = Cross(a, b, q), d2 = Cross(b, p, q), d3 = Cross(p, a, q);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
  });
}

std::vector<uint32_t> ShapePainter::Paint(const SpriteLook& look, engine::Vec2Int size) {
  ShapePainter painter(look.shape == Shape::Strip ? 0 : look.facing, {std::max(1, size.x), std::max(1, size.y)});
  painter.Draw(look);
  return std::move(painter.pixels_);
}

void ShapePainter::Draw(const SpriteLook& look) {
  const Color fill = look.fill.empty() ? Color::white() : look.fill.front();
  const Color accent = look.accent;
  switch (look.shape) {
    case Shape::Square:
      Rect(fill, 0, 0, 1, 1);
      break;
    case Shape::Strip: {
      // A thin band on an edge (or two, for a corner), fading away from it.
      const std::string& e = look.edge;
      const float w = 0.16f;
      auto band = [&](char side) {
        Fill(fill, [=](float u, float v) {
          switch (side) {
            case 'l': return u < w;
            case 'r': return u >= 1 - w;
            case 't': return v < w;
            default: return v >= 1 - w;
          }
        });
      };
      if (e == "left") band('l');
      else if (e == "right") band('r');
      else if (e == "top") band('t');
      else if (e == "bottomleft") Fill(fill, [=](float u, float v) { return u < w && v >= 1 - w; });
      else if (e == "bottomright") Fill(fill, [=](float u, float v) { return u >= 1 - w && v >= 1 - w; });
      else band('b');
      break;
    }
    case Shape::Car: {
      // A rounded body 0.6 x 0.84 of the cell, its windscreen at the front.
      const float u0 = 0.2f, u1 = 0.8f, v0 = 0.08f, v1 = 0.92f;
      RoundRect(Darker(fill, 0.35f), u0 - 0.02f, v0 - 0.01f, u1 + 0.02f, v1 + 0.02f, 0.12f);
      if (look.fill.size() > 1) {
        const float step = (v1 - v0) / static_cast<float>(look.fill.size());
        for (size_t i = 0; i < look.fill.size(); ++i) {
          const float a = v0 + step * static_cast<float>(i), b = a + step;
          const Color stripe = look.fill[i];
          Fill(stripe, [=](float u, float v) {
            if (u < u0 || u >= u1 || v < a || v >= b) return false;
            const float cu = std::clamp(u, u0 + 0.1f, u1 - 0.1f), cv = std::clamp(v, v0 + 0.1f, v1 - 0.1f);
            return (u - cu) * (u - cu) + (v - cv) * (v - cv) <= 0.01f;
          });
        }
      } else {
        RoundRect(fill, u0, v0, u1, v1, 0.1f);
      }
      RoundRect(accent, u0 + 0.06f, v0 + 0.12f, u1 - 0.06f, v0 + 0.27f, 0.04f);                  // windscreen
      RoundRect(accent.WithAlpha(0.55f), u0 + 0.08f, v1 - 0.16f, u1 - 0.08f, v1 - 0.07f, 0.03f);  // rear window
      Rect(Lighter(fill, 0.35f), u0 + 0.1f, v0 + 0.34f, u1 - 0.1f, v0 + 0.6f);                  // roof
      break;
    }
    case Shape::Arrow:
      RoundRect(accent, 0.08f, 0.08f, 0.92f, 0.92f, 0.12f);
      Triangle(fill, {0.5f, 0.16f}, {0.82f, 0.52f}, {0.18f, 0.52f});
      Rect(fill, 0.38f, 0.5f, 0.62f, 0.84f);
      break;
    case Shape::Cone: {
      Rect(Darker(fill, 0.4f), 0.14f, 0.82f, 0.86f, 0.92f);  // foot
      Triangle(fill, {0.5f, 0.08f}, {0.8f, 0.84f}, {0.2f, 0.84f});
      Rect(Color{1, 1, 1, 0.85f}, 0.3f, 0.5f, 0.7f, 0.58f);  // reflective band
      for (int i = 0; i < look.pips; ++i) {
        const float cu = 0.5f + (static_cast<float>(i) - static_cast<float>(look.pips - 1) / 2) * 0.14f;
        Circle(accent, cu, 0.7f, 0.045f);
      }
      break;
    }
    case Shape::Hatch:
      RoundRect(fill, 0.06f, 0.06f, 0.94f, 0.94f, 0.08f);
      Fill(Darker(fill, 0.3f), [](float u, float v) {
        const bool in = u >= 0.06f && u < 0.94f && v >= 0.06f && v < 0.94f;
        return in && std::fmod(u + v, 0.2f) < 0.07f;
      });
      break;
    case Shape::Circle:
      Circle(fill, 0.5f, 0.5f, 0.42f);
      if (look.accent.a > 0) Ring(accent, 0.5f, 0.5f, 0.36f, 0.42f);
      break;
    case Shape::Gate:
      Rect(Darker(fill, 0.3f), 0.02f, 0.4f, 0.98f, 0.6f);
      for (int i = 0; i < 5; ++i) {
        const float a = 0.04f + 0.19f * static_cast<float>(i);
        Rect(i % 2 ? accent : fill, a, 0.42f, a + 0.19f, 0.58f);
      }
      Rect(Darker(fill, 0.5f), 0.0f, 0.3f, 0.06f, 0.7f);
      Rect(Darker(fill, 0.5f), 0.94f, 0.3f, 1.0f, 0.7f);
      break;
    case Shape::Garden:
      RoundRect(fill, 0.04f, 0.04f, 0.96f, 0.96f, 0.1f);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          Circle(Darker(fill, 0.3f), 0.22f + 0.28f * static_cast<float>(i), 0.22f + 0.28f * static_cast<float>(j), 0.1f);
      break;
    case Shape::Smog:
      Circle(fill.WithAlpha(fill.a * 0.8f), 0.36f, 0.55f, 0.26f);
      Circle(fill.WithAlpha(fill.a * 0.8f), 0.62f, 0.45f, 0.3f);
      Circle(Lighter(fill, 0.2f).WithAlpha(fill.a * 0.8f), 0.5f, 0.66f, 0.24f);
      break;
    case Shape::Light:
      RoundRect(accent, 0.3f, 0.1f, 0.7f, 0.9f, 0.1f);
      Circle(fill, 0.5f, 0.5f, 0.15f);
      break;
    case Shape::Train:
      RoundRect(Darker(fill, 0.3f), 0.12f, 0.02f, 0.88f, 0.98f, 0.1f);
      RoundRect(fill, 0.16f, 0.05f, 0.84f, 0.95f, 0.08f);
      for (int i = 0; i < 3; ++i) {
        const float a = 0.2f + 0.24f * static_cast<float>(i);
        Rect(accent, 0.26f, a, 0.74f, a + 0.14f);
      }
      break;
    case Shape::Mark:
      Circle(accent, 0.5f, 0.5f, 0.3f);
      Circle(fill, 0.5f, 0.5f, 0.25f);
      break;
    case Shape::Panel:
      RoundRect(fill, 0, 0, 1, 1, 0.08f);
      break;
    case Shape::Button:
      RoundRect(Darker(fill, 0.3f), 0, 0.06f, 1, 1, 0.12f);
      RoundRect(fill, 0, 0, 1, 0.92f, 0.12f);
      break;
    case Shape::Figure:
      Circle(Darker(fill, 0.25f), 0.5f, 0.62f, 0.3f);  // body
      Circle(fill, 0.5f, 0.3f, 0.2f);                  // head, at the front
      break;
    case Shape::Missing:
      Fill(Color{1, 0, 1, 1}, [](float u, float v) {
        return (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 0;
      });
      Fill(Color{0.1f, 0, 0.1f, 1}, [](float u, float v) {
        return (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 1;
      });
      break;
  }
}

}  // namespace desktop
