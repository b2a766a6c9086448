/*
 * Turns the engine's draw lists into SDL calls. Draw first rolls over the picture sizes noted last
 * frame, then works out the letterbox and the screen's clip rectangle; the drawing routines read
 * these, so they rely on Draw having set them. World points pass through the camera and then the
 * letterbox, while interface rectangles are already in screen pixels and need the letterbox alone.
 * A world item is drawn once per clip rectangle its masks leave. Upright pictures are copied at
 * whole-pixel sizes; turned ones, trails, dots and radial fills go out as triangles.
 */
#include "desktop/Presenter.h"

#include "engine/animation/SkeletonAnimation.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/Screen.h"
#include "engine/rendering/SpriteMask.h"
#include "engine/rendering/TrailRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/LiftedWorld.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace desktop {

namespace {

constexpr float kPi = 3.14159265358979f;
// Particles drawn at most per effect.
constexpr int kMaxDots = 48;

SDL_Color ToSdl(engine::Color c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// Rounds the edges, not the size, so rectangles that share an edge still meet without a gap. With
// x 0.4 and width 10.4 the edges are 0 and 11, and a neighbour starting at 10.8 starts at 11 too.
// A negative size becomes 0.
SDL_Rect Round(const engine::Rect& r) {
  const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
  const int x1 = static_cast<int>(std::lround(r.x + r.width)), y1 = static_cast<int>(std::lround(r.y + r.height));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

SDL_Vertex Vertex(engine::Vec2 p, SDL_Color c, float u = 0, float v = 0) { return {{p.x, p.y}, c, {u, v}}; }

// A solid quad (target pixels, corners in order around it).
void Quad(SDL_Renderer* r, const std::array<engine::Vec2, 4>& p, SDL_Color c) {
  // Two triangles share the diagonal from corner 0 to corner 2, which is why the corners must run
  // around the quad: in crossed order the triangles would overlap and leave a hole.
  const SDL_Vertex v[4] = {Vertex(p[0], c), Vertex(p[1], c), Vertex(p[2], c), Vertex(p[3], c)};
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(r, nullptr, v, 4, indices, 6);
}

// A hash of small numbers, for the fixed scatter of particle dots.
float Scatter(uint32_t n) {
  // Unsigned arithmetic wraps by definition, so the same n gives the same result in each frame.
  // The result runs from 0 to 0.999 in thousandths.
  n = (n ^ 61u) ^ (n >> 16);
  n *= 9u;
  n ^= n >> 4;
  n *= 0x27d4eb2du;
  n ^= n >> 15;
  return static_cast<float>(n % 1000u) / 1000.0f;
}

}  // namespace

// The upper and lower pieces take the full width of a, the side pieces just the height of the cut,
// so no two overlap. Cutting {4, 4, 2, 2} out of {0, 0, 10, 10} leaves {0, 0, 10, 4}, {0, 6, 10,
// 4}, {0, 4, 4, 2} and {6, 4, 4, 2}. If b covers a, the result is empty.
std::vector<SDL_Rect> Subtract(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect cut;
  if (!SDL_IntersectRect(&a, &b, &cut)) return {a};
  std::vector<SDL_Rect> out;
  auto add = [&](int x, int y, int w, int h) {
    if (w > 0 && h > 0) out.push_back({x, y, w, h});
  };
  add(a.x, a.y, a.w, cut.y - a.y);                                        // above
  add(a.x, cut.y + cut.h, a.w, a.y + a.h - (cut.y + cut.h));              // below
  add(a.x, cut.y, cut.x - a.x, cut.h);                                    // left
  add(cut.x + cut.w, cut.y, a.x + a.w - (cut.x + cut.w), cut.h);          // right
  return out;
}

Presenter::Presenter(SDL_Renderer* renderer, SpriteSheet& sprites, TextPainter& text)
    : renderer_(renderer), sprites_(sprites), text_(text) {}

// Null when there is no camera at all; Draw then clears to black and leaves the world out.
engine::Camera* Presenter::ViewCamera() {
  if (engine::Camera* main = engine::Camera::main()) return main;
  auto all = engine::Camera::allCameras();
  return all.empty() ? nullptr : all.front();
}

Letterbox Presenter::CurrentLetterbox() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return Letterbox::Fit({engine::Screen::width(), engine::Screen::height()}, {w, h});
}

// Uses the letterbox stored by Draw, not a fresh one, so a whole frame is placed by the same scale
// and offset. World depth is taken as 0.
engine::Vec2 Presenter::ToTarget(const engine::Camera& camera, engine::Vec2 world) const {
  const engine::Vec3 s = camera.WorldToScreenPoint({world.x, world.y, 0});
  return box_.ToTarget(engine::Vec2{s.x, s.y});
}

// The comparison is with the frame before, so asking twice in one frame (a sprite drawn through
// several clips) gives the same answer. A picture at 40 x 40 and then 42 x 42 counts as resized,
// and no longer does if the next frame is 42 x 42 again. One not drawn the frame before has no
// entry and counts as unchanged.
bool Presenter::Resized(int instanceId, engine::Vec2Int pixels) {
  drawnSizes_[instanceId] = pixels;
  const auto before = lastSizes_.find(instanceId);
  return before != lastSizes_.end() && before->second != pixels;
}

void Presenter::Draw(engine::Engine& engine) {
  // The swap must come before the clear: it keeps the sizes of the frame just past and hands the
  // older map over to be emptied and filled again.
  std::swap(lastSizes_, drawnSizes_);
  drawnSizes_.clear();
  box_ = CurrentLetterbox();
  screenClip_ = Round(box_.ScreenArea());
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  engine::Camera* camera = ViewCamera();
  const SDL_Color background = ToSdl(camera ? camera->backgroundColor() : engine::Color::black());
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, 255);
  // The clear covers the whole target, so the letterbox bars get the background colour as well.
  SDL_RenderClear(renderer_);
  if (box_.scale <= 0) return;

  // Canvases drawn by the camera (screen space, camera) lie behind the world's sprites, whose
  // sorting layers all come after theirs; overlay canvases are drawn over everything.
  const std::vector<engine::UiDrawItem> interface = engine::Canvas::BuildDrawList(engine);
  // An item whose canvas is gone counts as not drawn by the camera; it reaches the overlay loop,
  // where DrawUiItem drops it.
  auto byCamera = [](const engine::UiDrawItem& item) {
    const engine::Object* canvasObject = item.canvas.Get();
    const auto* canvas = canvasObject ? canvasObject->GetComponent<engine::Canvas>() : nullptr;
    return canvas && canvas->renderMode() == engine::RenderMode::ScreenSpaceCamera;
  };
  // The world's lifted renderers (a tutorial's lit cells) come just after the marked widget (its
  // dark panel) when one is drawn.
  const auto marked = [](const engine::UiDrawItem& item) {
    const engine::Graphic* graphic = item.graphic.Get();
    return graphic != nullptr && graphic->gameObject().GetComponent<engine::LiftedWorldAbove>() != nullptr;
  };
  // Marked widgets on camera canvases do not count, because the overlay loop, which releases the
  // lifted renderers, passes those items over. Counting them would hold the lifted renderers back
  // and then not draw them.
  const bool lifting = std::any_of(interface.begin(), interface.end(), [&](const auto& item) { return !byCamera(item) && marked(item); });
  const std::vector<engine::WorldDrawItem> world = camera ? engine::BuildWorldDrawList(engine, *camera) : std::vector<engine::WorldDrawItem>{};
  // Without lifting the filter is off, and the first call draws the whole list in its order. With
  // lifting, the two calls split it between them. The camera is dereferenced only inside the loop,
  // and the list is empty when there is no camera.
  const auto drawWorld = [&](bool lifted) {
    for (const engine::WorldDrawItem& item : world)
      if (!lifting || engine::LiftedWorldAbove::IsLifted(item.sortingLayer) == lifted) DrawWorldItem(item, *camera);
  };
  for (const engine::UiDrawItem& item : interface)
    if (byCamera(item)) DrawUiItem(item);
  drawWorld(false);
  // Several widgets may be marked; the flag makes the lifted renderers follow the first one and
  // not be drawn again after the others.
  bool liftedDrawn = false;
  for (const engine::UiDrawItem& item : interface) {
    if (byCamera(item)) continue;
    DrawUiItem(item);
    if (lifting && !liftedDrawn && marked(item)) {
      drawWorld(true);
      liftedDrawn = true;
    }
  }
  // The clip rectangle is renderer state and would otherwise still limit whatever is drawn on this
  // renderer next.
  SDL_RenderSetClipRect(renderer_, nullptr);
}

// A mask counts as the upright rectangle around its sprite's bounds, whatever the picture's shape.
// An empty result means the item is not drawn.
std::vector<SDL_Rect> Presenter::ClipsFor(const engine::WorldDrawItem& item, const engine::Camera& camera) const {
  if (item.maskInteraction == engine::SpriteMaskInteraction::None) return {screenClip_};
  std::vector<SDL_Rect> masks;
  for (const auto& handle : item.masks) {
    const engine::SpriteMask* mask = handle.Get();
    // A mask that is gone or has no sprite is left out. If none remain, an item visible inside
    // masks disappears and one visible outside them shows on the whole screen.
    if (!mask || !mask->sprite()) continue;
    const engine::Bounds local = mask->sprite()->bounds();
    const engine::Vec3 lo = local.min(), hi = local.max();
    const engine::Transform& t = mask->transform();
    // The limits start inside out so that the first corner replaces them. A turned mask can have
    // its extremes at any corner, so the loop goes through the four of them.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (engine::Vec2 corner : {engine::Vec2{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}}) {
      const engine::Vec2 p = ToTarget(camera, t.TransformPoint({corner.x, corner.y, 0}).xy());
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
    masks.push_back(Round(engine::Rect{x0, y0, x1 - x0, y1 - y0}));
  }
  std::vector<SDL_Rect> clips;
  if (item.maskInteraction == engine::SpriteMaskInteraction::VisibleInsideMask) {
    for (const SDL_Rect& m : masks) {
      SDL_Rect in;
      if (SDL_IntersectRect(&m, &screenClip_, &in)) clips.push_back(in);
    }
    return clips;
  }
  // Outside every mask: the screen with each mask cut away.
  clips.push_back(screenClip_);
  // Each mask cuts the pieces left by the masks before it. As Subtract's pieces do not overlap, a
  // translucent item is not blended twice in the same place.
  for (const SDL_Rect& m : masks) {
    std::vector<SDL_Rect> next;
    for (const SDL_Rect& c : clips)
      for (const SDL_Rect& piece : Subtract(c, m)) next.push_back(piece);
    clips = std::move(next);
  }
  return clips;
}

void Presenter::DrawWorldItem(const engine::WorldDrawItem& item, const engine::Camera& camera) {
  if (!item.renderer.Get()) return;
  for (const SDL_Rect& clip : ClipsFor(item, camera)) {
    SDL_RenderSetClipRect(renderer_, &clip);
    switch (item.kind) {
      case engine::WorldDrawKind::Sprite: DrawSprite(item, camera); break;
      case engine::WorldDrawKind::Trail: DrawTrail(item, camera); break;
      case engine::WorldDrawKind::Particles: DrawParticles(item, camera); break;
      case engine::WorldDrawKind::Skeleton: DrawSkeleton(item, camera); break;
    }
  }
}

// Takes one of two ways: a plain copy when the corners form an upright rectangle, textured
// triangles otherwise. A half turn still counts as upright and comes out as both flips; a quarter
// turn goes to the triangles.
void Presenter::DrawSprite(const engine::WorldDrawItem& item, const engine::Camera& camera) {
  const SDL_Color c = ToSdl(item.color);
  if (c.a == 0) return;
  std::array<engine::Vec2, 4> p;
  for (size_t i = 0; i < 4; ++i) p[i] = ToTarget(camera, item.corners[i]);
  // Upright pictures (most of the board) are painted at the size they are drawn and copied
  // unscaled, much faster than textured triangles.
  constexpr float kUpright = 0.01f;
  if (std::abs(p[0].x - p[1].x) < kUpright && std::abs(p[1].y - p[2].y) < kUpright &&
      std::abs(p[2].x - p[3].x) < kUpright && std::abs(p[3].y - p[0].y) < kUpright) {
    // Mirrored by a negative scale, the corners run the other way: the picture turns with them.
    bool flipX = item.flipX != (p[3].x < p[0].x), flipY = item.flipY != (p[1].y > p[0].y);
    // Edges are rounded separately, so neighbouring tiles meet: one from 10.4 to 20.6 covers 10 to
    // 21, and the next begins at 21. The minimum and maximum put mirrored corners back in order.
    const int x0 = static_cast<int>(std::lround(std::min(p[0].x, p[3].x)));
    const int x1 = static_cast<int>(std::lround(std::max(p[0].x, p[3].x)));
    const int y0 = static_cast<int>(std::lround(std::min(p[0].y, p[1].y)));
    const int y1 = static_cast<int>(std::lround(std::max(p[0].y, p[1].y)));
    if (x1 <= x0 || y1 <= y0) return;
    const engine::Vec2Int pixels{x1 - x0, y1 - y0};
    // The texture is later copied whole into the target rectangle, so a picture of another size,
    // as may come back while the size changes, is stretched to fit.
    const SpriteSheet::Sized picture =
        sprites_.At(item.spriteName, pixels, flipX, flipY, Resized(item.renderer.instanceId(), pixels));
    if (!picture.texture) return;
    // Blending is skipped when neither the picture nor the tint lets anything through. SDL keeps
    // blend mode and tint on the texture, not on the draw call, so they are set again before each
    // copy.
    SDL_SetTextureBlendMode(picture.texture, picture.opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(picture.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(picture.texture, c.a);
    const SDL_Rect at{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderCopy(renderer_, picture.texture, nullptr, &at);
    return;
  }
  SDL_Texture* texture = sprites_.Texture(item.spriteName);
  if (!texture) return;
  // Picture corners: bottom left, top left, top right, bottom right; flips swap the picture.
  float u0 = 0, u1 = 1, vTop = 0, vBottom = 1;
  if (item.flipX) std::swap(u0, u1);
  if (item.flipY) std::swap(vTop, vBottom);
  // A negative scale needs no extra flip here: the corners are already mirrored and the picture
  // coordinates follow them.
  const SDL_Vertex v[4] = {Vertex(p[0], c, u0, vBottom), Vertex(p[1], c, u0, vTop), Vertex(p[2], c, u1, vTop),
                           Vertex(p[3], c, u1, vBottom)};
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, texture, v, 4, indices, 6);
}

void Presenter::DrawTrail(const engine::WorldDrawItem& item, const engine::Camera& camera) {
  const auto* trail = dynamic_cast<const engine::TrailRenderer*>(item.renderer.Get());
  if (!trail) return;
  // With fewer than two points the loop does not run, so n - 1 is at least 1 wherever it divides.
  const int n = trail->positionCount();
  // A strip along the points, oldest (the tail) first.
  for (int i = 0; i + 1 < n; ++i) {
    const engine::Vec2 a = trail->GetPosition(i).xy(), b = trail->GetPosition(i + 1).xy();
    const engine::Vec2 d = b - a;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Two points in the same place give no direction, and the normal below would divide by zero.
    if (len <= 0) continue;
    // The direction turned a quarter and brought to length 1: d = (3, 4) has length 5 and gives
    // (-0.8, 0.6).
    const engine::Vec2 normal{-d.y / len, d.x / len};
    // Age along the trail, from 1 at the tail to 0 at the head. With five points the first segment
    // runs from 1 to 0.75 and the last from 0.25 to 0. One segment's tb is the next one's ta, so
    // width and colour agree where they join.
    const float ta = static_cast<float>(n - 1 - i) / static_cast<float>(n - 1);
    const float tb = static_cast<float>(n - 2 - i) / static_cast<float>(n - 1);
    const float wa = trail->WidthAt(ta) / 2, wb = trail->WidthAt(tb) / 2;
    const SDL_Color ca = ToSdl(trail->colorGradient().Evaluate(ta)), cb = ToSdl(trail->colorGradient().Evaluate(tb));
    const SDL_Vertex v[4] = {Vertex(ToTarget(camera, a + normal * wa), ca), Vertex(ToTarget(camera, b + normal * wb), cb),
                             Vertex(ToTarget(camera, b - normal * wb), cb), Vertex(ToTarget(camera, a - normal * wa), ca)};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, v, 4, indices, 6);
  }
}

void Presenter::DrawParticles(const engine::WorldDrawItem& item, const engine::Camera& camera) {
  const auto* effect = dynamic_cast<const engine::ParticleSystem*>(item.renderer.Get());
  if (!effect) return;
  const std::vector<engine::Color> colours = effect->ParticleColors();
  const engine::Vec2 centre{(item.corners[0].x + item.corners[2].x) / 2, (item.corners[0].y + item.corners[2].y) / 2};
  const float radius = (item.corners[2].x - item.corners[0].x) / 2;
  // One dot per particle colour up to the limit. With no colours the loop is skipped, and with it
  // the division by count.
  const int count = std::min(kMaxDots, static_cast<int>(colours.size()));
  const float dot = radius * 0.18f;
  for (int i = 0; i < count; ++i) {
    // A fixed ring: the same dots in the same places for the same count.
    const float angle = 2 * kPi * (static_cast<float>(i) + Scatter(static_cast<uint32_t>(i)) * 0.5f) / static_cast<float>(count);
    // Between 0.55 and 0.85 of the radius. The shifted input gives a distance that does not simply
    // follow the scatter used for the angle.
    const float r = radius * (0.55f + 0.3f * Scatter(static_cast<uint32_t>(i) + 977u));
    const engine::Vec2 p = centre + engine::Vec2{std::cos(angle) * r, std::sin(angle) * r};
    const SDL_Color c = ToSdl(colours[static_cast<size_t>(i)]);
    Quad(renderer_, {ToTarget(camera, p + engine::Vec2{-dot, -dot}), ToTarget(camera, p + engine::Vec2{-dot, dot}),
                     ToTarget(camera, p + engine::Vec2{dot, dot}), ToTarget(camera, p + engine::Vec2{dot, -dot})}, c);
  }
}

void Presenter::DrawSkeleton(const engine::WorldDrawItem& item, const engine::Camera& camera) {
  std::array<engine::Vec2, 4> p;
  for (size_t i = 0; i < 4; ++i) p[i] = ToTarget(camera, item.corners[i]);
  Quad(renderer_, p, ToSdl(item.color));
  const std::string& skin = item.spriteName;
  if (skin.empty()) return;
  // The skin's initial, in dark ink.
  std::u32string letters = engine::TextLayout::DecodeUtf8(skin);
  // Cut after decoding, so a first letter of several UTF-8 bytes stays whole.
  const std::string initial = engine::TextLayout::EncodeUtf8(letters.substr(0, 1));
  const float x0 = std::min(p[0].x, p[2].x), y0 = std::min(p[1].y, p[0].y);
  const engine::Rect box{x0, y0, std::abs(p[2].x - p[0].x), std::abs(p[0].y - p[1].y)};
  // The letter is sized at 60% of the box's height, so 30 for a box of 50, and it shares the
  // item's alpha to fade along with the quad.
  text_.DrawCentred(initial, box, static_cast<int>(box.height * 0.6f), {0.1f, 0.1f, 0.12f, item.color.a});
}

void Presenter::DrawUiItem(const engine::UiDrawItem& item) {
  const engine::Graphic* graphic = item.graphic.Get();
  const engine::Object* canvasObject = item.canvas.Get();
  if (!graphic || !canvasObject) return;
  if (const auto* canvas = canvasObject->GetComponent<engine::Canvas>();
      canvas && canvas->renderMode() == engine::RenderMode::WorldSpace)
    return;  // a world-space canvas would be drawn through the camera; none exists
  // A clipped item is limited by its own rectangle and the screen's together; if the two do not
  // meet there is nothing to draw.
  SDL_Rect clip = screenClip_;
  if (item.clipped) {
    const SDL_Rect own = Round(box_.ToTarget(item.clipRect));
    if (!SDL_IntersectRect(&own, &screenClip_, &clip)) return;
  }
  SDL_RenderSetClipRect(renderer_, &clip);
  const engine::Rect rect = box_.ToTarget(item.rect);
  const SDL_Color c = ToSdl(item.color);
  if (c.a == 0) return;

  if (const auto* label = dynamic_cast<const engine::Text*>(graphic)) {
    // The font size in target pixels: a size of 40 under a scale of 0.5 in a letterbox of 1.5
    // gives 30. The absolute value keeps it positive for a mirrored label.
    const float scale = std::abs(label->transform().lossyScale().y) * box_.scale;
    text_.Draw(*label, rect, static_cast<int>(std::lround(label->fontSize() * scale)), item.color, clip);
    return;
  }
  const auto* image = dynamic_cast<const engine::Image*>(graphic);
  const bool pictured = image && !image->sprite().empty();
  // A picture is painted at the size it is drawn (round corners stay round on a long panel and
  // nothing is scaled); a plain box is the white texture.
  const SDL_Rect at = Round(rect);
  SDL_Texture* texture = sprites_.White();
  bool opaque = false;
  engine::Vec2Int painted{0, 0};  // the picture's own size (another while its size changes)
  if (pictured) {
    if (at.w <= 0 || at.h <= 0) return;
    const SpriteSheet::Sized picture =
        sprites_.At(image->sprite(), {at.w, at.h}, false, false, Resized(item.graphic.instanceId(), {at.w, at.h}));
    texture = picture.texture;
    opaque = picture.opaque;
    painted = picture.size;
  }
  if (!texture) return;
  SDL_SetTextureBlendMode(texture, opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  // The texture may still hold the tint of an earlier copy. It is set to neutral because fans and
  // plain boxes carry their colour in the vertices; a copied picture sets its own tint further
  // down.
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  // Corners: top left, top right, bottom right, bottom left, with picture coordinates.
  float left = 0, right = 1, top = 0, bottom = 1;  // the part of the picture shown
  if (image && image->type() == engine::ImageType::Filled) {
    const float f = image->fillAmount();
    // Straight fills trim one side. At 0.25, a horizontal fill shows 0 to 0.25, or 0.75 to 1 with
    // origin 1; a vertical one shows the bottom quarter, or the top quarter with origin 1.
    switch (image->fillMethod()) {
      case engine::FillMethod::Horizontal:
        if (image->fillOrigin() == 1) left = 1 - f;
        else right = f;
        break;
      case engine::FillMethod::Vertical:
        if (image->fillOrigin() == 1) bottom = f;
        else top = 1 - f;
        break;
      default: {
        // Radial fills: a fan from the centre, sweeping from the origin's side.
        if (f <= 0) return;
        // Origins 0 to 3 start at the bottom, right, top and left. The clamp keeps other values
        // inside the array.
        const float start = std::array<float, 4>{-kPi / 2, 0, kPi / 2, kPi}[static_cast<size_t>(std::clamp(image->fillOrigin(), 0, 3))];
        const float sweep = 2 * kPi * f * (image->fillClockwise() ? -1.0f : 1.0f);
        // A full turn takes 48 steps and a quarter 12, of 7.5 degrees each; a tiny fill still gets
        // two.
        const int steps = std::max(2, static_cast<int>(std::ceil(48 * f)));
        std::vector<SDL_Vertex> v;
        std::vector<int> indices;
        const engine::Vec2 centre = rect.center();
        v.push_back(Vertex(centre, c, 0.5f, 0.5f));
        for (int i = 0; i <= steps; ++i) {
          const float a = start + sweep * static_cast<float>(i) / static_cast<float>(steps);
          // Screen y grows downwards: a positive angle turns anticlockwise on screen.
          const float dx = std::cos(a), dy = -std::sin(a);
          // Stretches the direction until its larger part is 1. At 45 degrees both parts are about
          // 0.707, reach is 1.414, and the point lands on the top right corner (1, 0). The larger
          // part cannot be 0, as one of sine and cosine is at least 0.707 in size.
          const float reach = 1.0f / std::max(std::abs(dx), std::abs(dy));  // out to the square's edge
          const float ux = 0.5f + 0.5f * dx * reach, uy = 0.5f + 0.5f * dy * reach;
          v.push_back(Vertex({rect.x + ux * rect.width, rect.y + uy * rect.height}, c, ux, uy));
          // The centre is vertex 0 and the point just added is i + 1, so each triangle joins the
          // centre to the last two rim points. The first point has no partner yet.
          if (i > 0) indices.insert(indices.end(), {0, i, i + 1});
        }
        SDL_RenderGeometry(renderer_, texture, v.data(), static_cast<int>(v.size()), indices.data(),
                           static_cast<int>(indices.size()));
        return;
      }
    }
  }
  if (right <= left || bottom <= top) return;
  if (pictured) {
    // The shown part of the picture, copied pixel for pixel (scaled while its size changes).
    auto part = [](float from, float to, int pixels) {
      return std::pair{static_cast<int>(std::lround(from * static_cast<float>(pixels))),
                       static_cast<int>(std::lround((to - from) * static_cast<float>(pixels)))};
    };
    // The same fractions are taken of the painted picture and of the target rectangle. When both
    // sizes agree the copy is unscaled; at a quarter, a picture 100 wide shown at 110 copies 25
    // pixels onto 28.
    const auto [fx, fw] = part(left, right, painted.x);
    const auto [fy, fh] = part(top, bottom, painted.y);
    const auto [tx, tw] = part(left, right, at.w);
    const auto [ty, th] = part(top, bottom, at.h);
    if (fw <= 0 || fh <= 0 || tw <= 0 || th <= 0) return;
    const SDL_Rect from{fx, fy, fw, fh};
    const SDL_Rect to{at.x + tx, at.y + ty, tw, th};
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    SDL_RenderCopy(renderer_, texture, &from, &to);
    return;
  }
  // A plain box keeps its fractional edges, unlike a picture, which is placed on whole pixels.
  const float x0 = rect.x + left * rect.width, x1 = rect.x + right * rect.width;
  const float y0 = rect.y + top * rect.height, y1 = rect.y + bottom * rect.height;
  const SDL_Vertex v[4] = {Vertex({x0, y0}, c, left, top), Vertex({x1, y0}, c, right, top),
                           Vertex({x1, y1}, c, right, bottom), Vertex({x0, y1}, c, left, bottom)};
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, texture, v, 4, indices, 6);
}

}  // namespace desktop
