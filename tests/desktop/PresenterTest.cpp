// What the presenter draws, on in-memory surfaces with SDL's software renderer:
// - pixel probes: at sampled points of a drawn level, the colour is that of the front-most
//   renderer the engine's own hit rule puts there, masks included;
// - a few golden pictures, compared as decoded pixels: a board after its intro, a car leaving the
//   board under its mask, one Persian label line with digits and Latin. A failure writes the
//   actual picture and a difference picture; ZURAZOR_UPDATE_GOLDENS=1 writes new goldens.

#include "desktop/DesktopFixture.h"

#include "desktop/Presenter.h"
#include "desktop/ShapePainter.h"
#include "desktop/RasterTarget.h"
#include "desktop/SpriteSheet.h"
#include "desktop/TextPainter.h"

#include "level_screen/controller/GameUiManager.h"
#include "puzzle/LevelFixture.h"
#include "puzzle/car/CarController.h"

#include "engine/rendering/Camera.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/Screen.h"
#include "engine/rendering/SpriteMask.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/rendering/WorldDrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LiftedWorld.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

namespace {

using desktop::RasterTarget;
using desktop::SpriteRules;
using engine::Vec2;
using engine::Vec2Int;
namespace fs = std::filesystem;

// A surface with everything that draws on it.
struct Picture {
  explicit Picture(Vec2Int size, SpriteRules rules = SpriteRules::Load())
      : target(RasterTarget::Surface(size)),
        text(target.renderer()),
        sheet(target.renderer(), std::move(rules), text.Font(1, 56)),
        presenter(target.renderer(), sheet, text) {}
  RasterTarget target;
  desktop::TextPainter text;
  desktop::SpriteSheet sheet;
  desktop::Presenter presenter;
};

uint32_t PixelAt(SDL_Surface* s, int x, int y) {
  return static_cast<const uint32_t*>(s->pixels)[static_cast<size_t>(y) * static_cast<size_t>(s->pitch / 4) + static_cast<size_t>(x)];
}

int ChannelDistance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16}) most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

// Compares a drawn picture with its golden, pixel by pixel (a channel may be off by 2).
void ExpectGolden(const RasterTarget& target, const std::string& name) {
  desktop::SurfacePtr actual = target.Capture();
  ASSERT_TRUE(actual);
  const fs::path golden = fs::path(ZURAZOR_GOLDEN_DIR) / (name + ".png");
  const char* update = std::getenv("ZURAZOR_UPDATE_GOLDENS");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(desktop::SavePng(actual.get(), golden));
    GTEST_SKIP() << "golden written: " << golden;
  }
  desktop::SurfacePtr expected = desktop::LoadPng(golden);
  ASSERT_TRUE(expected) << "no golden " << golden << " (ZURAZOR_UPDATE_GOLDENS=1 writes it)";
  ASSERT_EQ(expected->w, actual->w);
  ASSERT_EQ(expected->h, actual->h);
  desktop::SurfacePtr diff(SDL_CreateRGBSurfaceWithFormat(0, actual->w, actual->h, 32, SDL_PIXELFORMAT_ARGB8888));
  int differing = 0;
  for (int y = 0; y < actual->h; ++y)
    for (int x = 0; x < actual->w; ++x) {
      const uint32_t a = PixelAt(actual.get(), x, y), e = PixelAt(expected.get(), x, y);
      const bool off = ChannelDistance(a, e) > 2;
      differing += off ? 1 : 0;
      static_cast<uint32_t*>(diff->pixels)[static_cast<size_t>(y) * static_cast<size_t>(diff->pitch / 4) + static_cast<size_t>(x)] =
          off ? 0xFFFF00FFu : (0xFF000000u | ((e >> 2) & 0x3F3F3Fu));
    }
  if (differing > 0) {
    const fs::path out = fs::path(ZURAZOR_TEST_OUTPUT_DIR);
    fs::create_directories(out);
    desktop::SavePng(actual.get(), out / (name + ".actual.png"));
    desktop::SavePng(diff.get(), out / (name + ".diff.png"));
    ADD_FAILURE() << name << ": " << differing << " pixels differ; see " << (out / (name + ".actual.png")) << " and "
                  << (out / (name + ".diff.png"));
  }
}

class DrawnLevel : public LevelFixture {
 protected:
  void TearDown() override {
    LevelFixture::TearDown();
    engine::Screen::Reset();
  }

  // A 3 x 4 board with a start point at the foot of its middle column, driving up and off.
  static std::shared_ptr<LevelSettings> OpenColumn() {
    auto record = MakeLevel(3, 4);
    record->gridGameObjects = {Placed(GridGameObjects::KindOfGameObject::StartPoint, 1, 3, 0, BoardDirection::Top)};
    return record;
  }
  // Taps the start point and steps until the car is leaving the board under its edge mask.
  engine::SpriteRenderer* CarLeaving() {
    Play(OpenColumn());
    EXPECT_TRUE(RunUntilState(&level().waitForInputState));
    Tap({1, 3});
    engine::SpriteRenderer* leaving = nullptr;
    eng.RunUntil(
        [&] {
          for (CarController* car : eng.FindObjectsOfType<CarController>())
            if (auto* body = car->carSpriteRenderer.Get();
                body && body->maskInteraction() == engine::SpriteMaskInteraction::VisibleOutsideMask)
              leaving = body;
          return leaving != nullptr;
        },
        600);
    // On until its middle has passed the middle of the top row: half of it is past the edge.
    if (leaving)
      eng.RunUntil([&] { return leaving->transform().position().y > cell().y * 0.4f; }, 600);
    return leaving;
  }

  // Draws with every sprite a flat square of its renderer's own colour, one colour per renderer,
  // and checks sampled pixels against the engine's hit rule.
  void ProbeAgainstTheHitRule(int step) {
    engine::Camera* camera = desktop::Presenter::ViewCamera();
    ASSERT_NE(camera, nullptr);
    // Trails, particles and characters have no hit rule of their own: leave them out.
    for (engine::Renderer* r : eng.FindObjectsOfType<engine::Renderer>())
      if (!dynamic_cast<engine::SpriteRenderer*>(r)) r->SetEnabled(false);
    std::vector<engine::WorldDrawItem> items = engine::BuildWorldDrawList(eng, *camera);
    ASSERT_GT(items.size(), 5u);
    std::map<const engine::Renderer*, uint32_t> colourOf;
    for (size_t i = 0; i < items.size(); ++i) {
      const uint32_t id = static_cast<uint32_t>(i + 1);
      // Channels in steps of 16: a distance of 2 tells any two apart.
      const uint32_t rgb = ((id & 0xF) << 20) | (((id >> 4) & 0xF) << 12) | (((id >> 8) & 0xF) << 4) | 0x080808u;
      auto* sprite = static_cast<engine::SpriteRenderer*>(items[i].renderer.Get());
      sprite->SetColor({static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                        static_cast<float>(rgb & 0xFF) / 255.0f, 1});
      colourOf[sprite] = 0xFF000000u | rgb;
    }
    items = engine::BuildWorldDrawList(eng, *camera);

    const Vec2Int size{engine::Screen::width() / 4, engine::Screen::height() / 4};
    Picture picture(size, SpriteRules::Read(engine::ContentReader::FromText(
                              "probe.json", R"({"palette": {}, "rules": [{"match": "*", "shape": "square"}]})")));
    picture.presenter.Draw(eng);
    desktop::SurfacePtr drawn = picture.target.Capture();
    ASSERT_TRUE(drawn);

    // Edges, in picture pixels, of every item and mask: points next to them are left out.
    const desktop::Letterbox box = picture.presenter.CurrentLetterbox();
    auto toPicture = [&](Vec2 world) {
      const engine::Vec3 s = camera->WorldToScreenPoint({world.x, world.y, 0});
      return box.ToTarget(Vec2{s.x, s.y});
    };
    std::vector<engine::Rect> outlines;
    auto outline = [&](const std::array<Vec2, 4>& corners) {
      Vec2 lo = toPicture(corners[0]), hi = lo;
      for (const Vec2& c : corners) {
        const Vec2 p = toPicture(c);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
      }
      outlines.push_back({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
    };
    for (const auto& item : items) outline(item.corners);
    for (engine::SpriteMask* m : eng.FindObjectsOfType<engine::SpriteMask>()) {
      if (!m->sprite()) continue;
      const engine::Bounds b = m->sprite()->bounds();
      const engine::Transform& t = m->transform();
      outline({t.TransformPoint({b.min().x, b.min().y, 0}).xy(), t.TransformPoint({b.min().x, b.max().y, 0}).xy(),
               t.TransformPoint({b.max().x, b.max().y, 0}).xy(), t.TransformPoint({b.max().x, b.min().y, 0}).xy()});
    }
    auto nearAnEdge = [&](Vec2 p) {
      for (const engine::Rect& r : outlines) {
        const bool inY = p.y > r.y - 2 && p.y < r.y + r.height + 2, inX = p.x > r.x - 2 && p.x < r.x + r.width + 2;
        if ((inY && (std::abs(p.x - r.x) < 2 || std::abs(p.x - r.x - r.width) < 2)) ||
            (inX && (std::abs(p.y - r.y) < 2 || std::abs(p.y - r.y - r.height) < 2)))
          return true;
      }
      return false;
    };

    const engine::Color bg = camera->backgroundColor();
    const uint32_t background = desktop::ShapePainter::Pack(bg.WithAlpha(1));
    int probed = 0, onRenderers = 0;
    for (int y = step / 2; y < size.y; y += step)
      for (int x = step / 2; x < size.x; x += step) {
        const Vec2 centre{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        if (nearAnEdge(centre)) continue;
        const Vec2 screen{(centre.x - box.offset.x) / box.scale,
                          static_cast<float>(engine::Screen::height()) - (centre.y - box.offset.y) / box.scale};
        const Vec2 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0}).xy();
        const engine::Renderer* front = nullptr;
        for (const auto& item : items)
          if (item.renderer->IsDrawnAt(world)) front = item.renderer.Get();
        const uint32_t want = front ? colourOf[front] : background;
        const uint32_t got = PixelAt(drawn.get(), x, y);
        ++probed;
        onRenderers += front ? 1 : 0;
        EXPECT_LE(ChannelDistance(got, want), 2)
            << "at picture (" << x << ", " << y << ") world (" << world.x << ", " << world.y << "): expected "
            << (front ? front->name() : std::string("the background")) << std::hex << " #" << want << ", drew #" << got;
      }
    EXPECT_GT(probed, 200);
    EXPECT_GT(onRenderers, probed / 6);  // a wide board fits the width, with bands above and below
  }
};

// A canvas drawn by the camera (the level's background) lies behind the world; an overlay canvas
// (the level's interface) over it.
TEST(CanvasOrder, CameraCanvasesBehindTheWorldOverlayCanvasesInFront) {
  engine::Engine eng;
  engine::Object& cameraObject = eng.CreateObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  cameraObject.AddComponent<engine::Camera>().SetOrthographicSize(5);
  cameraObject.transform().SetPosition({0, 0, -10});
  engine::Object& car = eng.CreateObject("car");
  auto& sprite = car.AddComponent<engine::SpriteRenderer>();
  sprite.SetSprite(engine::Sprite::Make("Square", {100, 100}));
  sprite.SetColor({1, 0, 0, 1});
  auto canvas = [&](const char* name, engine::RenderMode mode, engine::Color colour, Vec2 size) {
    engine::Object& root = eng.CreateObject(name);
    root.AddComponent<engine::Canvas>().SetRenderMode(mode);
    engine::Object& panel = eng.CreateObject(std::string(name) + " panel", &root);
    engine::RectTransform& rect = engine::RectTransform::Of(panel);
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetPivot({0, 0});
    rect.SetSizeDelta(size);
    panel.AddComponent<engine::Image>().SetColor(colour);
  };
  canvas("Background", engine::RenderMode::ScreenSpaceCamera, {0, 0, 1, 1}, {1080, 1920});
  canvas("Interface", engine::RenderMode::ScreenSpaceOverlay, {0, 1, 0, 1}, {200, 200});
  eng.Step(1 / 60.0f);

  Picture picture({270, 480}, SpriteRules::Read(engine::ContentReader::FromText(
                                  "order.json", R"({"palette": {}, "rules": [{"match": "*", "shape": "square"}]})")));
  picture.presenter.Draw(eng);
  desktop::SurfacePtr drawn = picture.target.Capture();
  ASSERT_TRUE(drawn);
  EXPECT_LE(ChannelDistance(PixelAt(drawn.get(), 135, 240), 0xFFFF0000u), 2) << "the car, over the background";
  EXPECT_LE(ChannelDistance(PixelAt(drawn.get(), 135, 60), 0xFF0000FFu), 2) << "the background around it";
  EXPECT_LE(ChannelDistance(PixelAt(drawn.get(), 20, 460), 0xFF00FF00u), 2) << "the interface over both";
}

// A tutorial's dark panel dims the board, but the cells its step lights up (moved to a
// "Tutorial…" layer) are drawn just above it, undimmed; the widgets after it (the hand) stay on top.
TEST(CanvasOrder, LitCellsAreDrawnUndimmedJustAboveTheMarkedDarkPanel) {
  engine::Engine eng;
  engine::Object& cameraObject = eng.CreateObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  cameraObject.AddComponent<engine::Camera>().SetOrthographicSize(5);
  cameraObject.transform().SetPosition({0, 0, -10});
  const auto cell = [&](const char* name, float x, const std::string& layer) {
    engine::Object& o = eng.CreateObject(name);
    o.transform().SetPosition({x, 0, 0});
    auto& sprite = o.AddComponent<engine::SpriteRenderer>();
    sprite.SetSprite(engine::Sprite::Make("Square", {100, 100}));
    sprite.SetColor({1, 0, 0, 1});
    sprite.SetSortingLayerName(layer);
  };
  cell("dimmed", -2, "Default");
  cell("lit", 2, engine::LiftedWorldAbove::LayerOf("Default"));
  engine::Object& root = eng.CreateObject("Interface");
  root.AddComponent<engine::Canvas>().SetRenderMode(engine::RenderMode::ScreenSpaceOverlay);
  const auto widget = [&](const char* name, engine::Color colour, Vec2 at, Vec2 size) -> engine::Object& {
    engine::Object& panel = eng.CreateObject(name, &root);
    engine::RectTransform& rect = engine::RectTransform::Of(panel);
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetPivot({0, 0});
    rect.SetAnchoredPosition(at);
    rect.SetSizeDelta(size);
    panel.AddComponent<engine::Image>().SetColor(colour);
    return panel;
  };
  engine::Object& dim = widget("Dim", {0, 0, 0, 0.5f}, {0, 0}, {1080, 1920});
  widget("Hand", {0, 0, 1, 1}, {900, 930}, {60, 60});  // over the lit cell's middle
  eng.Step(1 / 60.0f);

  Picture picture({270, 480}, SpriteRules::Read(engine::ContentReader::FromText(
                                  "order.json", R"({"palette": {}, "rules": [{"match": "*", "shape": "square"}]})")));
  const auto draw = [&] {
    picture.presenter.Draw(eng);
    return picture.target.Capture();
  };
  desktop::SurfacePtr unmarked = draw();
  ASSERT_TRUE(unmarked);
  EXPECT_GT(ChannelDistance(PixelAt(unmarked.get(), 212, 258), 0xFFFF0000u), 60) << "without a mark every cell is dimmed";
  dim.AddComponent<engine::LiftedWorldAbove>();
  desktop::SurfacePtr drawn = draw();
  ASSERT_TRUE(drawn);
  EXPECT_LE(ChannelDistance(PixelAt(drawn.get(), 212, 258), 0xFFFF0000u), 2) << "the lit cell, undimmed";
  EXPECT_GT(ChannelDistance(PixelAt(drawn.get(), 30, 258), 0xFFFF0000u), 60) << "the other cell, dimmed";
  EXPECT_LE(ChannelDistance(PixelAt(drawn.get(), 232, 240), 0xFF0000FFu), 2) << "the hand over the lit cell";
  dim.SetActive(false);
  desktop::SurfacePtr after = draw();
  EXPECT_LE(ChannelDistance(PixelAt(after.get(), 30, 258), 0xFFFF0000u), 2) << "the panel gone, both cells plain";
}

TEST_F(DrawnLevel, ProbesOfTheLastShippedBoardAfterItsIntroMatchTheHitRule) {
  Play(desktoptest::ShippedLevels().back().record);
  eng.StepSeconds(6.0);
  ProbeAgainstTheHitRule(5);
}

TEST_F(DrawnLevel, ProbesOfACarLeavingUnderItsMaskMatchTheHitRule) {
  engine::SpriteRenderer* car = CarLeaving();
  ASSERT_NE(car, nullptr);
  // Half over the top row and half past the board's edge: only the half on the board shows.
  const engine::Vec2 at = car->transform().position().xy();
  const float edge = cell().y / 2;
  EXPECT_TRUE(car->IsDrawnAt({at.x, edge - 0.05f}));
  EXPECT_FALSE(car->IsDrawnAt({at.x, edge + 0.05f}));
  ASSERT_FALSE(engine::BuildWorldDrawList(eng, *desktop::Presenter::ViewCamera()).empty());
  ProbeAgainstTheHitRule(3);
}

TEST_F(DrawnLevel, GoldenBoardAfterItsIntro) {
  Play(desktoptest::ShippedLevels().front().record);
  eng.StepSeconds(6.0);
  for (auto* p : eng.FindObjectsOfType<engine::ParticleSystem>()) p->Clear();  // dots depend on timing only
  Picture picture({270, 480});
  picture.presenter.Draw(eng);
  EXPECT_TRUE(picture.sheet.missingKeys().empty());
  ExpectGolden(picture.target, "board-after-intro");
}

TEST_F(DrawnLevel, GoldenCarLeavingTheBoardUnderItsMask) {
  ASSERT_NE(CarLeaving(), nullptr);
  Picture picture({270, 480});
  picture.presenter.Draw(eng);
  ExpectGolden(picture.target, "car-leaving-under-mask");
}

// The level's own interface over the board, as the window draws it.
class DrawnLevelScreen : public DrawnLevel {
 protected:
  DrawnLevelScreen() { realScreen = true; }
  GameUiManager& ui() { return *levelScreen.Get(); }
  // Where the window draws an interface object, in the picture's pixels.
  static engine::Rect Drawn(const Picture& picture, engine::Object& o) {
    return picture.presenter.CurrentLetterbox().ToTarget(engine::RectTransform::Of(o).worldRect());
  }
  // The colour an interface graphic is drawn in (nothing when it is not drawn).
  std::optional<engine::Color> DrawnColour(const engine::Object& o) {
    for (const engine::UiDrawItem& item : engine::Canvas::BuildDrawList(eng))
      if (const engine::Graphic* g = item.graphic.Get(); g != nullptr && &g->gameObject() == &o) return item.color;
    return std::nullopt;
  }
};

// The benchmark makes the phone's screen smaller (0.8 of it): the level's interface keeps its
// place on the picture, as the menu's does, and is not drawn larger than the reference.
TEST_F(DrawnLevelScreen, TheInterfaceKeepsItsPlaceOnAScreenTheBenchmarkMadeSmaller) {
  engine::Screen::SetDevice(1080, 1920, 420);
  Play(MakeLevel(5, 6));
  ASSERT_TRUE(RunUntilState(&level().waitForInputState));
  Picture picture({540, 960});
  std::map<std::string, engine::Rect> full;
  const std::vector<std::pair<std::string, engine::Object*>> parts = {
      {"next car", ui().nextCarPanel.Get()}, {"pause", ui().pauseButton.Get()}, {"score bar", ui().scorePanel.Get()}};
  picture.presenter.Draw(eng);
  for (const auto& [name, o] : parts) {
    ASSERT_NE(o, nullptr) << name;
    full[name] = Drawn(picture, *o);
  }
  engine::Screen::SetResolution(864, 1536, true, 60);
  eng.Step(kFrame);
  picture.presenter.Draw(eng);
  for (const auto& [name, o] : parts) {
    const engine::Rect was = full[name], now = Drawn(picture, *o);
    EXPECT_NEAR(now.x, was.x, 1) << name;
    EXPECT_NEAR(now.y, was.y, 1) << name;
    EXPECT_NEAR(now.width, was.width, 1) << name << " is drawn at its reference size";
    EXPECT_NEAR(now.height, was.height, 1) << name;
  }
}

// Through the intro the pause button is drawn, dimmed, and takes no tap; the next-car box is
// empty until the first turn brings the queue's first car. After the intro both are there.
TEST_F(DrawnLevelScreen, ThePauseButtonIsDrawnThroughTheIntroAndWorksAfterIt) {
  Play(MakeLevel(5, 6));
  eng.StepSeconds(2.0);
  ASSERT_TRUE(Holds("StartAnimations")) << "still in the intro";
  engine::Object& pause = *ui().pauseButton.Get();
  std::optional<engine::Color> during = DrawnColour(pause);
  ASSERT_TRUE(during) << "the pause button is drawn during the intro";
  EXPECT_LT(during->a, 0.9f) << "in its unusable look";
  EXPECT_FALSE(pause.GetComponent<engine::Button>()->IsInteractable());
  std::optional<engine::Color> nextCar = DrawnColour(ui().nextCarIcon->gameObject());
  EXPECT_TRUE(!nextCar || nextCar->a < 0.02f) << "no next car before the first turn";

  ASSERT_TRUE(RunUntilState(&level().waitForInputState));
  eng.StepSeconds(0.5);
  std::optional<engine::Color> after = DrawnColour(pause);
  ASSERT_TRUE(after);
  EXPECT_GT(after->a, 0.99f);
  EXPECT_TRUE(pause.GetComponent<engine::Button>()->IsInteractable());
  nextCar = DrawnColour(ui().nextCarIcon->gameObject());
  ASSERT_TRUE(nextCar) << "the first turn shows the next car";
  EXPECT_GT(nextCar->a, 0.99f);
}

TEST(PersianLabel, GoldenLineWithDigitsAndLatin) {
  engine::Screen::SetDevice(720, 160, 420);
  {
    engine::Engine e;
    engine::Object& root = e.CreateObject("Canvas");
    root.AddComponent<engine::Canvas>();
    engine::Object& o = e.CreateObject("label", &root);
    auto& rt = engine::RectTransform::Of(o);
    rt.StretchToParent();
    rt.SetSizeDelta({-40, -40});
    auto& label = o.AddComponent<engine::Text>();
    // Logical order: "level 12 of (3/10), Zurazor 50%" with a ZWNJ in "می‌شود".
    label.SetText("مرحله 12 از (3/10) می‌شود Zurazor 50%");
    label.SetPersianDigits(true);
    label.SetFontSize(36);
    label.SetAlignment(engine::TextAlignment::MiddleRight);
    label.SetColor(engine::Color::white());
    e.Step(1 / 60.0f);
    Picture picture({720, 160});
    picture.presenter.Draw(e);
    ExpectGolden(picture.target, "persian-label");
  }
  engine::Screen::Reset();
}

}  // namespace
