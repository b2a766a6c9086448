/*
 * Paints a SpriteLook by running one signed distance function per shape through a single
 * rasteriser, Cover, which blends colours into pixels_. Paint builds a short-lived painter, and
 * Draw picks the shapes and lays them in order, later ones over earlier ones. Shapes are described
 * in an upright frame; Cover alone knows about the facing and converts between frame and picture.
 * The unit square that At maps from is set by origin_ and span_, which Draw may narrow before it
 * paints parts.
 */
#include "desktop/ShapePainter.h"

#include <algorithm>
#include <cmath>

namespace desktop {

namespace {

using engine::Color;
using engine::Vec2;

Color Darker(Color c, float by) { return {c.r * (1 - by), c.g * (1 - by), c.b * (1 - by), c.a}; }
Color Lighter(Color c, float by) { return {c.r + (1 - c.r) * by, c.g + (1 - c.g) * by, c.b + (1 - c.b) * by, c.a}; }

float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float Len(Vec2 a) { return std::sqrt(Dot(a, a)); }

// Signed distances (pixels; below 0 inside).
float RoundRectDistance(Vec2 p, Vec2 lo, Vec2 hi, float r) {
  // The radius is held to half the shorter side, so an oversized one gives a pill shape instead of
  // a broken outline.
  const Vec2 half{(hi.x - lo.x) / 2, (hi.y - lo.y) / 2}, centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2};
  r = std::clamp(r, 0.0f, std::min(half.x, half.y));
  // Symmetry folds the point into one quadrant, and q is its offset from the centre of that
  // corner's arc. For a rectangle from 0 to 10 with r = 2 and p = (12, 5), q is (4, -3), and the
  // result is 4 + 0 - 2 = 2 pixels outside.
  const Vec2 q{std::abs(p.x - centre.x) - half.x + r, std::abs(p.y - centre.y) - half.y + r};
  return Len({std::max(q.x, 0.0f), std::max(q.y, 0.0f)}) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float EllipseDistance(Vec2 p, Vec2 centre, Vec2 r) {
  const Vec2 d = p - centre;
  // This is an estimate, exact on the axes: k0 is 1 on the edge, and dividing by k1 turns the
  // ratio into pixels. With radii (4, 2) and d = (6, 0), k0 is 1.5 and k1 is 0.375, which gives
  // 1.5 * 0.5 / 0.375 = 2.
  const float k0 = Len({d.x / r.x, d.y / r.y}), k1 = Len({d.x / (r.x * r.x), d.y / (r.y * r.y)});
  // At the centre k0 and k1 are both 0 and the division below would give NaN; the nearest edge is
  // the shorter radius away.
  if (k1 <= 0) return -std::min(r.x, r.y);
  return k0 * (k0 - 1) / k1;
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 pa = p - a, ba = b - a;
  // Clamping keeps the nearest point on the segment, which makes the ends round. Two equal end
  // points would divide by zero, so they count as a single point.
  const float along = Dot(ba, ba) > 0 ? std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f) : 0.0f;
  return Len(pa - ba * along);
}

// Needs at least one point, since v[0] is read and v.size() - 1 would wrap around on an empty
// list. Distances stay squared until the end, so one square root serves all edges. The sign flips
// at each edge crossed by a horizontal ray from p, which makes the inside even-odd and independent
// of the winding order.
float PolygonDistance(Vec2 p, const std::vector<Vec2>& v) {
  float d = Dot(p - v[0], p - v[0]), sign = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    const Vec2 b = w - e * std::clamp(Dot(w, e) / std::max(Dot(e, e), 1e-12f), 0.0f, 1.0f);
    d = std::min(d, Dot(b, b));
    // One end is compared with >= and the other with <, so a ray through a corner shared by two
    // edges is not counted twice.
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * std::sqrt(d);
}

}  // namespace

uint32_t ShapePainter::Pack(Color c) {
  // Clamping comes first because lightened or scaled colours may leave the 0 to 1 range and would
  // spill into the neighbouring byte. Adding 0.5 rounds to nearest: 0.5 becomes 128.
  auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

Color ShapePainter::Unpack(uint32_t p) {
  return {static_cast<float>((p >> 16) & 0xFF) / 255.0f, static_cast<float>((p >> 8) & 0xFF) / 255.0f,
          static_cast<float>(p & 0xFF) / 255.0f, static_cast<float>(p >> 24) / 255.0f};
}

ShapePainter::ShapePainter(int facing, engine::Vec2Int size)
    : facing_(facing),
      size_(size),
      pixels_(static_cast<size_t>(size.x) * static_cast<size_t>(size.y), 0) {
  const Vec2 picture{static_cast<float>(size.x), static_cast<float>(size.y)};
  // An odd facing is a quarter turn, so a picture of 200 x 100 is drawn in a frame 100 wide and
  // 200 high.
  frame_ = facing % 2 == 1 ? Vec2{picture.y, picture.x} : picture;
  origin_ = {0, 0};
  span_ = frame_;
  side_ = std::min(frame_.x, frame_.y);
}

void ShapePainter::Cover(const Colouring& colouring, engine::Rect bounds, const Distance& distance) {
  const float W = static_cast<float>(size_.x), H = static_cast<float>(size_.y);
  // The bounds (one pixel wider for the soft edge) in picture pixels.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  // Two opposite corners are enough because quarter turns keep the box aligned to the axes; the
  // minimum and maximum below put them back in order.
  for (Vec2 corner : {Vec2{bounds.x - 1, bounds.y - 1}, Vec2{bounds.x + bounds.width + 1, bounds.y + bounds.height + 1}}) {
    Vec2 p = corner;
    // The exact inverse of frameOf below. The two must change together, or shapes would be clipped
    // against the wrong region.
    switch (facing_) {
      case 1: p = {W - corner.y, corner.x}; break;
      case 2: p = {W - corner.x, H - corner.y}; break;
      case 3: p = {corner.y, H - corner.x}; break;
      default: break;
    }
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  // Shapes may reach past the picture. Clipping here is what keeps the index computed in lay
  // within pixels_.
  const int xs = std::max(0, static_cast<int>(std::floor(x0))), xe = std::min(size_.x, static_cast<int>(std::ceil(x1)));
  const int ys = std::max(0, static_cast<int>(std::floor(y0))), ye = std::min(size_.y, static_cast<int>(std::ceil(y1)));
  // A range of 0 or less makes t equal 0 everywhere in lay, so only the front colour or the first
  // stripe is used.
  const float range = colouring.to - colouring.from;
  auto frameOf = [&](float px, float py) -> Vec2 {
    switch (facing_) {
      case 1: return {py, W - px};      // front to the right
      case 2: return {W - px, H - py};  // front down
      case 3: return {H - py, px};      // front to the left
      default: return {px, py};         // front up
    }
  };
  // The last opaque colour laid whole, by where it lies between front and back (rows of a
  // gradient repeat it).
  float lastT = -1;
  uint32_t lastPacked = 0;
  auto lay = [&](int x, int y, Vec2 p, float coverage) {
    uint32_t& dst = pixels_[static_cast<size_t>(y) * static_cast<size_t>(size_.x) + static_cast<size_t>(x)];
    // A cut lowers only the alpha and keeps the colour below: a coverage of 0.25 leaves three
    // quarters of the alpha.
    if (colouring.cut) {
      const Color below = Unpack(dst);
      dst = Pack(below.WithAlpha(below.a * (1 - coverage)));
      return;
    }
    const float t = range > 0 ? std::clamp((p.y - colouring.from) / range, 0.0f, 1.0f) : 0.0f;
    // Within one call the colour depends on t alone, and only opaque, fully covered pixels are
    // remembered, so the stored value can replace what is there without blending. The starting
    // value of -1 lies outside the range of t and cannot match.
    if (coverage >= 1 && t == lastT) {
      dst = lastPacked;
      return;
    }
    Color colour = colouring.front;
    if (colouring.stripes && !colouring.stripes->empty()) {
      const size_t n = colouring.stripes->size();
      // Stripes have equal heights: with three of them, t = 0.5 gives index 1. At t = 1 the
      // product is 3, which the minimum brings back to 2.
      colour = (*colouring.stripes)[std::min(n - 1, static_cast<size_t>(t * static_cast<float>(n)))];
    } else if (colouring.back != colouring.front) {
      colour = Color::Lerp(colouring.front, colouring.back, t);
    }
    colour.a *= coverage;
    if (colour.a <= 0) return;
    if (colour.a >= 1) {
      dst = Pack(colour);
      if (coverage >= 1) {
        lastT = t;
        lastPacked = dst;
      }
      return;
    }
    // Straight-alpha "over".
    const Color below = Unpack(dst);
    // Alpha 0.5 over alpha 0.5 gives 0.75. As colours are not premultiplied, mix weights each one
    // by its alpha and divides by this total.
    const float a = colour.a + below.a * (1 - colour.a);
    if (a <= 0) {
      dst = 0;
      return;
    }
    auto mix = [&](float s, float d) { return (s * colour.a + d * below.a * (1 - colour.a)) / a; };
    dst = Pack({mix(colour.r, below.r), mix(colour.g, below.g), mix(colour.b, below.b), a});
  };
  // Tiles of 8 x 8 pixels: a distance changes by at most the distance moved, so a tile whose
  // centre lies farther from the edge than its corner pixels lies wholly outside or inside.
  constexpr int kTile = 8;
  // A full tile's centre is 3.5 pixels away from its corner pixels' centres on both axes, about
  // 4.95 in a straight line; the other half pixel is the soft edge. Beyond about 5.45 each pixel
  // of the tile has coverage 0 or 1.
  const float reach = 3.5f * std::sqrt(2.0f) + 0.5f;
  for (int ty = ys; ty < ye; ty += kTile)
    for (int tx = xs; tx < xe; tx += kTile) {
      const int tx1 = std::min(xe, tx + kTile), ty1 = std::min(ye, ty + kTile);
      // The centre is taken from the clipped tile, whose corner pixels are no farther from it than
      // in a full one, so reach still holds.
      const float cx = static_cast<float>(tx + tx1) / 2, cy = static_cast<float>(ty + ty1) / 2;
      const float centre = distance(frameOf(cx, cy));
      if (centre >= reach) continue;
      const bool inside = centre <= -reach;
      for (int y = ty; y < ty1; ++y)
        for (int x = tx; x < tx1; ++x) {
          const Vec2 p = frameOf(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
          // The edge is one pixel wide: a distance of -0.5 covers fully, 0 covers half and 0.2
          // covers 0.3.
          const float coverage = inside ? 1.0f : std::clamp(0.5f - distance(p), 0.0f, 1.0f);
          if (coverage > 0) lay(x, y, p, coverage);
        }
    }
}

// Turns one part into a distance function and a bounding box, then hands both to Cover. Each step
// that grows the shape has to grow lo and hi as well, since pixels outside the box are not
// visited.
void ShapePainter::PaintPart(const PaintedPart& painted, bool mirrored) {
  const ShapePart& part = painted.part;
  std::vector<Vec2> points;
  // Mirroring reflects across the vertical middle, so u = 0.2 becomes 0.8. It happens before lo
  // and hi are taken, which therefore stay in order.
  for (Vec2 unit : part.points) points.push_back(At(mirrored ? Vec2{1 - unit.x, unit.y} : unit));
  if (points.empty()) return;
  // Radii scale with the shorter side while points follow the span, so a circle stays round in a
  // stretched drawing.
  const Vec2 radius{Length(part.radius.x), Length(part.radius.y)};
  const float width = Length(part.width);

  Distance shape;
  Vec2 lo = points[0], hi = points[0];
  for (Vec2 p : points) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  switch (part.kind) {
    case ShapePart::Kind::Rect: {
      const Vec2 a = lo, b = hi;
      shape = [a, b, r = radius.x](Vec2 p) { return RoundRectDistance(p, a, b, r); };
      break;
    }
    case ShapePart::Kind::Circle:
    case ShapePart::Kind::Ellipse: {
      const Vec2 c = points[0];
      lo = c - radius;
      hi = c + radius;
      if (part.kind == ShapePart::Kind::Circle) shape = [c, r = radius.x](Vec2 p) { return Len(p - c) - r; };
      else shape = [c, radius](Vec2 p) { return EllipseDistance(p, c, radius); };
      break;
    }
    case ShapePart::Kind::Path: {
      if (points.size() < 3) return;
      lo = lo - radius;
      hi = hi + radius;
      // Subtracting the radius pushes the outline outwards by that much and rounds its outer
      // corners, hence the larger box.
      shape = [points, r = radius.x](Vec2 p) { return PolygonDistance(p, points) - r; };
      break;
    }
    case ShapePart::Kind::Line: {
      lo = lo - Vec2{width / 2, width / 2};
      hi = hi + Vec2{width / 2, width / 2};
      // The nearest segment decides, which gives joints and ends a round shape without extra work.
      shape = [points, half = width / 2](Vec2 p) {
        float d = 1e30f;
        for (size_t i = 0; i + 1 < points.size(); ++i) d = std::min(d, SegmentDistance(p, points[i], points[i + 1]));
        return d - half;
      };
      break;
    }
  }
  if (part.hollow && part.kind != ShapePart::Kind::Line) {
    // The filled shape is moved out first because the new function is stored in shape itself and
    // has to call the old one.
    Distance solid = std::move(shape);
    // The absolute value measures to the outline from either side, so a width of 6 leaves a band
    // from 3 pixels inside to 3 outside.
    shape = [solid, half = width / 2](Vec2 p) { return std::abs(solid(p)) - half; };
    lo = lo - Vec2{width / 2, width / 2};
    hi = hi + Vec2{width / 2, width / 2};
  }
  const engine::Rect bounds{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  // A cut ignores outline, gradient and stripes. It erases whatever earlier parts painted here,
  // and later parts can paint over the hole.
  if (part.cut) {
    Colouring clear;
    clear.cut = true;
    Cover(clear, bounds, shape);
    return;
  }
  const float outline = Length(part.outlineWidth);
  if (outline > 0 && painted.outline.a > 0) {
    const engine::Rect wider{bounds.x - outline, bounds.y - outline, bounds.width + 2 * outline, bounds.height + 2 * outline};
    // The outline is the whole shape grown by its width and laid first; the body then covers its
    // middle. Through a translucent body the outline's colour shows.
    Cover({painted.outline, painted.outline}, wider, [&shape, outline](Vec2 p) { return shape(p) - outline; });
  }
  // The gradient spans the box of the body, including any radius or line width but not the
  // outline. The stripes are borrowed from painted, which outlives the call.
  Colouring colouring{painted.front, painted.back, lo.y, hi.y, painted.stripes.empty() ? nullptr : &painted.stripes};
  Cover(colouring, bounds, shape);
}

void ShapePainter::Rect(Color c, float u0, float v0, float u1, float v1) { RoundRect(c, u0, v0, u1, v1, 0); }

void ShapePainter::RoundRect(Color c, float u0, float v0, float u1, float v1, float r) {
  const Vec2 a = At({u0, v0}), b = At({u1, v1});
  Cover({c, c}, {a.x, a.y, b.x - a.x, b.y - a.y}, [a, b, r = Length(r)](Vec2 p) { return RoundRectDistance(p, a, b, r); });
}

void ShapePainter::Circle(Color c, float cu, float cv, float r) {
  const Vec2 centre = At({cu, cv});
  const float radius = Length(r);
  Cover({c, c}, {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius},
        [centre, radius](Vec2 p) { return Len(p - centre) - radius; });
}

void ShapePainter::Ring(Color c, float cu, float cv, float r0, float r1) {
  const Vec2 centre = At({cu, cv});
  const float inner = Length(r0), outer = Length(r1);
  // The larger value keeps only what is inside the outer circle and outside the inner one. With
  // radii 36 and 42, a point at 40 gives max(-2, -4) = -2, which is inside.
  Cover({c, c}, {centre.x - outer, centre.y - outer, 2 * outer, 2 * outer}, [centre, inner, outer](Vec2 p) {
    const float d = Len(p - centre);
    return std::max(d - outer, inner - d);
  });
}

void ShapePainter::Triangle(Color c, Vec2 a, Vec2 b, Vec2 p) {
  const std::vector<Vec2> corners{At(a), At(b), At(p)};
  Vec2 lo = corners[0], hi = corners[0];
  for (Vec2 q : corners) {
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
  }
  Cover({c, c}, {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, [corners](Vec2 q) { return PolygonDistance(q, corners); });
}

std::vector<uint32_t> ShapePainter::Paint(const SpriteLook& look, engine::Vec2Int size) {
  // A strip ignores the facing, as its edge name already says which side it is on. The size is
  // raised to at least 1 x 1, so no shape divides by an empty frame, and the result may then hold
  // more pixels than asked for.
  ShapePainter painter(look.shape == Shape::Strip ? 0 : look.facing, {std::max(1, size.x), std::max(1, size.y)});
  painter.Draw(look);
  return std::move(painter.pixels_);
}

void ShapePainter::Draw(const SpriteLook& look) {
  const Color fill = look.fill.empty() ? Color::white() : look.fill.front();
  const Color accent = look.accent;
  const engine::Rect whole{0, 0, frame_.x, frame_.y};
  switch (look.shape) {
    case Shape::Drawing:
      // Without stretch the unit square becomes a centred square: in a 200 x 100 frame it starts
      // at (50, 0) and is 100 on a side. This has to be set before any part is painted, because At
      // reads it.
      if (!look.stretch) {
        origin_ = {(frame_.x - side_) / 2, (frame_.y - side_) / 2};
        span_ = {side_, side_};
      }
      for (const PaintedPart& part : look.parts) {
        PaintPart(part, false);
        // The mirrored copy follows its original at once, so parts listed later lie over both.
        if (part.part.mirror) PaintPart(part, true);
      }
      break;
    case Shape::Square:
      Rect(fill, 0, 0, 1, 1);
      break;
    case Shape::Strip: {
      // A thin band on an edge (or two, for a corner).
      const std::string& e = look.edge;
      const float w = 0.16f;
      // The two bottom corner names fill just a w by w square. An edge that matches none of these
      // names, including an empty one, gets the band along the bottom.
      if (e == "left") Rect(fill, 0, 0, w, 1);
      else if (e == "right") Rect(fill, 1 - w, 0, 1, 1);
      else if (e == "top") Rect(fill, 0, 0, 1, w);
      else if (e == "bottomleft") Rect(fill, 0, 1 - w, w, 1);
      else if (e == "bottomright") Rect(fill, 1 - w, 1 - w, 1, 1);
      else Rect(fill, 0, 1 - w, 1, 1);
      break;
    }
    case Shape::Arrow:
      RoundRect(accent, 0.08f, 0.08f, 0.92f, 0.92f, 0.12f);
      Triangle(fill, {0.5f, 0.16f}, {0.82f, 0.52f}, {0.18f, 0.52f});
      Rect(fill, 0.38f, 0.5f, 0.62f, 0.84f);
      break;
    case Shape::Hatch: {
      RoundRect(fill, 0.06f, 0.06f, 0.94f, 0.94f, 0.08f);
      // Diagonal bands across the plate.
      const Vec2 a = At({0.06f, 0.06f}), b = At({0.94f, 0.94f});
      const Vec2 span = span_;
      const float side = side_;
      Cover({Darker(fill, 0.3f), Darker(fill, 0.3f)}, whole, [=](Vec2 p) {
        // Bands 0.07 wide every 0.2 along u + v, measured to the nearest band's middle.
        float s = p.x / span.x + p.y / span.y - 0.035f;
        // Leaves the offset from the nearest band's middle. For u + v = 0.43, s is 0.395 and
        // becomes -0.005, well inside the band from 0.40 to 0.47.
        s -= 0.2f * std::round(s / 0.2f);
        // The factor turns u + v into pixels across the band. Using the shorter side keeps the
        // result from growing faster than the point moves on a long frame, which the tile test in
        // Cover relies on.
        const float band = (std::abs(s) - 0.035f) * side / std::sqrt(2.0f);
        // The maximum intersects the bands with the plate, so they end at its rounded corners.
        return std::max(band, RoundRectDistance(p, a, b, 0.08f * side));
      });
      break;
    }
    case Shape::Circle:
      Circle(fill, 0.5f, 0.5f, 0.42f);
      if (look.accent.a > 0) Ring(accent, 0.5f, 0.5f, 0.36f, 0.42f);
      break;
    case Shape::Gate:
      Rect(Darker(fill, 0.3f), 0.02f, 0.4f, 0.98f, 0.6f);
      for (int i = 0; i < 5; ++i) {
        // Five cells of 0.19 run from 0.04 to 0.99; the posts are drawn afterwards and hide both
        // ends.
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
      // The puffs are translucent, so their overlaps look denser: for an opaque fill, 0.8 over 0.8
      // gives an alpha of 0.96.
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
      // The smaller disc leaves a rim of the accent 0.05 wide.
      Circle(fill, 0.5f, 0.5f, 0.25f);
      break;
    case Shape::Missing: {
      // The checker: hard-edged squares on purpose.
      const Vec2 frame = frame_;
      for (int parity = 0; parity < 2; ++parity) {
        const Color c = parity == 0 ? Color{1, 0, 1, 1} : Color{0.1f, 0, 0.1f, 1};
        Cover({c, c}, whole, [=](Vec2 p) {
          // The frame is split into 8 x 8 cells, and each pass takes those of one parity. A
          // distance of 1 or -1 gives coverage 0 or 1 with no soft edge, and is too small for
          // Cover to skip or fill a tile by its centre alone.
          const int cell = static_cast<int>(p.x / frame.x * 8) + static_cast<int>(p.y / frame.y * 8);
          return cell % 2 == parity ? -1.0f : 1.0f;
        });
      }
      break;
    }
  }
}

}  // namespace desktop
