// What the procedural pictures look like: edges are anti-aliased, corners stay round at the size
// a picture is drawn, drawings read from the file are checked by file and field, and the things a
// player must tell apart (every objective kind, every car colour) are different pictures. The
// last test paints every sprite the game registers into one sheet, tests/desktop-output/sprites.png,
// for a person to page through.

#include "desktop/DesktopFixture.h"

#include "desktop/Presenter.h"
#include "desktop/RasterTarget.h"
#include "desktop/ShapePainter.h"
#include "desktop/SpriteRules.h"
#include "desktop/SpriteSheet.h"
#include "desktop/TextPainter.h"

#include "foundation/data/EnumText.h"
#include "foundation/data/LevelData.h"
#include "level_screen/layout/LevelEndLayout.h"
#include "level_screen/layout/LevelScreenLayout.h"
#include "level_screen/layout/LevelTutorialLayout.h"
#include "level_screen/popups/LevelPopupScreen.h"
#include "level_screen/rescue/RescueScreens.h"
#include "lucky_bonus/LuckyBonusScreens.h"
#include "lucky_bonus/TileLibrary.h"
#include "menu/garage/GarageScreen.h"
#include "menu/scene/MenuScreens.h"
#include "menu/shop/ShopScreens.h"
#include "menu/timed_rewards/TimedRewardsScreens.h"
#include "menu/winstreak/WinStreakScreens.h"
#include "puzzle/core/PuzzleTemplates.h"

#include "engine/core/Engine.h"
#include "engine/rendering/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace {

using desktop::ShapePainter;
using desktop::SpriteLook;
using desktop::SpriteRules;
using engine::Vec2Int;

SpriteRules FromText(const std::string& text) {
  return SpriteRules::Read(engine::ContentReader::FromText("sprites.json", text));
}

int AlphaAt(const std::vector<uint32_t>& pixels, Vec2Int size, int x, int y) {
  return static_cast<int>(pixels[static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)] >> 24);
}

std::string Joined(const std::vector<std::string>& errors) {
  std::string out;
  for (const std::string& e : errors) out += e + "\n";
  return out;
}

}  // namespace

// A disc's rim is a ramp of partial alpha one pixel wide, and a panel drawn long keeps corners as
// round as a square one's: its corner radius follows the shorter side, not each side apart.
TEST(ShapePainter, EdgesAreSoftAndCornersStayRoundWhenStretched) {
  SpriteRules rules = FromText(R"({"palette": {}, "drawings": {
      "disc": {"parts": [{"circle": [0.5, 0.5, 0.4]}]},
      "plate": {"fit": "stretch", "parts": [{"rect": [0, 0, 1, 1], "radius": 0.25}]}},
    "rules": [{"match": "Disc", "shape": "disc"}, {"match": "Plate", "shape": "plate"}]})");
  ASSERT_TRUE(rules.ok()) << Joined(rules.errors());

  const Vec2Int disc{100, 100};
  const std::vector<uint32_t> round = ShapePainter::Paint(rules.Look("Disc"), disc);
  EXPECT_EQ(AlphaAt(round, disc, 50, 50), 255);
  EXPECT_EQ(AlphaAt(round, disc, 5, 5), 0);
  // Along the row through the centre the rim (radius 40 from 50) goes 255 -> partial -> 0 within
  // two pixels, and partial pixels lie all round the rim.
  EXPECT_EQ(AlphaAt(round, disc, 11, 50), 255);
  EXPECT_EQ(AlphaAt(round, disc, 8, 50), 0);
  int partial = 0;
  for (int y = 0; y < disc.y; ++y)
    for (int x = 0; x < disc.x; ++x)
      if (const int a = AlphaAt(round, disc, x, y); a > 0 && a < 255) ++partial;
  EXPECT_GT(partial, 150) << "a hard-edged disc has no partly covered pixels";

  {
    const Vec2Int wide{800, 160};
    const std::vector<uint32_t> plate = ShapePainter::Paint(rules.Look("Plate"), wide);
    // The corner pixel is empty, the middle of each edge full, and the curve ends within the
    // radius of the short side (at most 40 px from the corner), however wide the panel is.
    EXPECT_EQ(AlphaAt(plate, wide, 0, 0), 0);
    EXPECT_EQ(AlphaAt(plate, wide, 400, 0), 255);
    EXPECT_EQ(AlphaAt(plate, wide, 0, 80), 255);
    EXPECT_EQ(AlphaAt(plate, wide, 60, 0), 255) << "the corner is stretched along the long side";
    EXPECT_EQ(AlphaAt(plate, wide, 799, 159), 0);
  }
}

// Parts turn with the key's direction: a drawing's front (its top) points where the car drives.
TEST(ShapePainter, DrawingsTurnToTheirFacingAndMirrorParts) {
  SpriteRules rules = FromText(R"({"palette": {}, "drawings": {
      "nose": {"parts": [{"rect": [0, 0, 1, 0.25], "colour": "#FF0000"},
                         {"circle": [0.1, 0.9, 0.08], "colour": "#0000FF", "mirror": true}]}},
    "rules": [{"match": "Nose_{dir}", "shape": "nose"}]})");
  ASSERT_TRUE(rules.ok()) << Joined(rules.errors());
  const Vec2Int size{40, 40};
  struct Case {
    const char* key;
    int x, y;  // a pixel of the red front band
  };
  for (const Case& c : {Case{"Nose_BottomToTop", 20, 2}, Case{"Nose_LeftToRight", 37, 20}, Case{"Nose_TopToBottom", 20, 37},
                        Case{"Nose_RightToLeft", 2, 20}}) {
    SCOPED_TRACE(c.key);
    const std::vector<uint32_t> p = ShapePainter::Paint(rules.Look(c.key), size);
    EXPECT_EQ(p[static_cast<size_t>(c.y * size.x + c.x)], 0xFFFF0000u);
  }
  const std::vector<uint32_t> up = ShapePainter::Paint(rules.Look("Nose_BottomToTop"), size);
  EXPECT_EQ(up[static_cast<size_t>(36 * size.x + 4)], 0xFF0000FFu) << "the part";
  EXPECT_EQ(up[static_cast<size_t>(36 * size.x + 35)], 0xFF0000FFu) << "its mirror";
}

// Colours of parts: the look's own, changed darker, lighter or thinner, gradients, outlines.
TEST(ShapePainter, PartColoursComeFromTheLookAndThePalette) {
  SpriteRules rules = FromText(R"({"palette": {"Ink": "#000000"}, "drawings": {
      "swatch": {"fit": "stretch", "parts": [
        {"rect": [0, 0, 0.25, 1], "colour": "fill*0.5"},
        {"rect": [0.25, 0, 0.5, 1], "colour": "accent+0.5"},
        {"rect": [0.5, 0, 0.75, 1], "colour": "detail@0.5"},
        {"rect": [0.75, 0.1, 1, 0.9], "colour": "Ink", "gradient": "#FFFFFF"}]}},
    "rules": [{"match": "Swatch", "shape": "swatch", "fill": "#C86400", "accent": "#000000", "detail": "#00FF00"}]})");
  ASSERT_TRUE(rules.ok()) << Joined(rules.errors());
  const Vec2Int size{80, 100};
  const std::vector<uint32_t> p = ShapePainter::Paint(rules.Look("Swatch"), size);
  auto at = [&](int x, int y) { return p[static_cast<size_t>(y * size.x + x)]; };
  EXPECT_EQ(at(10, 50), 0xFF643200u);
  EXPECT_EQ(at(30, 50), 0xFF808080u);
  EXPECT_EQ(at(50, 50), 0x8000FF00u);
  // The gradient runs from the part's front edge (black) to its back edge (white).
  EXPECT_LT(at(70, 12) & 0xFF, 0x10u);
  EXPECT_GT(at(70, 88) & 0xFF, 0xF0u);
  EXPECT_NEAR(static_cast<int>(at(70, 50) & 0xFF), 128, 8);
}

// An interface picture is painted at the size it is drawn and copied pixel for pixel: a long
// panel's rounded corners come out exactly as painted for that size (no stretched 128-pixel
// picture with stair-stepped corners).
TEST(SpriteSheet, InterfacePicturesArePaintedAtTheSizeTheyAreDrawn) {
  engine::Screen::SetDevice(400, 200, 160);
  {
    engine::Engine e;
    engine::Object& root = e.CreateObject("Canvas");
    root.AddComponent<engine::Canvas>();
    engine::Object& o = e.CreateObject("panel", &root);
    engine::RectTransform::Of(o).StretchToParent();
    o.AddComponent<engine::Image>().SetSprite("Plate");
    e.Step(1 / 60.0f);

    const std::string sheetText = R"({"palette": {}, "drawings": {
        "plate": {"fit": "stretch", "parts": [{"rect": [0, 0, 1, 1], "radius": 0.3, "colour": "#FF8000"}]}},
      "rules": [{"match": "Plate", "shape": "plate"}]})";
    desktop::RasterTarget target = desktop::RasterTarget::Surface({400, 200});
    ASSERT_TRUE(target.ok());
    desktop::TextPainter text(target.renderer());
    desktop::SpriteSheet sheet(target.renderer(), FromText(sheetText));
    desktop::Presenter presenter(target.renderer(), sheet, text);
    presenter.Draw(e);
    desktop::SurfacePtr drawn = target.Capture();
    ASSERT_TRUE(drawn);

    const std::vector<uint32_t> painted = ShapePainter::Paint(FromText(sheetText).Look("Plate"), {400, 200});
    int compared = 0, soft = 0;
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < 70; ++x) {  // the top left corner, radius 60 pixels
        const engine::Color p = ShapePainter::Unpack(painted[static_cast<size_t>(y * 400 + x)]);
        if (p.a > 0 && p.a < 1) ++soft;
        // Over the black background.
        const uint32_t want = ShapePainter::Pack({p.r * p.a, p.g * p.a, p.b * p.a, 1});
        const uint32_t got = static_cast<const uint32_t*>(drawn->pixels)[static_cast<size_t>(y) * static_cast<size_t>(drawn->pitch / 4) +
                                                                         static_cast<size_t>(x)];
        for (int shift : {0, 8, 16})
          EXPECT_LE(std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)), 2)
              << "at (" << x << ", " << y << ")";
        ++compared;
      }
    EXPECT_GT(soft, 60) << "the corner is anti-aliased";
    EXPECT_EQ(compared, 70 * 70);
  }
  engine::Screen::Reset();
}

// A picture whose size changes every frame (a popup growing open) is drawn from the nearest size
// already painted instead of being painted anew each frame; once it keeps a size, it is painted
// at that size.
TEST(SpriteSheet, ASizeInPassingTakesTheNearestPaintedPicture) {
  desktop::RasterTarget target = desktop::RasterTarget::Surface({64, 64});
  ASSERT_TRUE(target.ok());
  desktop::SpriteSheet sheet(target.renderer(), FromText(R"({"palette": {}, "drawings": {
      "disc": {"parts": [{"circle": [0.5, 0.5, 0.4]}]}}, "rules": [{"match": "Disc", "shape": "disc"}]})"));
  // Nothing painted yet: even a size in passing is painted.
  EXPECT_EQ(sheet.At("Disc", {100, 100}, false, false, true).size, (Vec2Int{100, 100}));
  EXPECT_EQ(sheet.At("Disc", {40, 40}, false, false).size, (Vec2Int{40, 40}));
  struct Case {
    Vec2Int asked, answered;
  };
  for (const Case& c : {Case{{90, 90}, {100, 100}}, Case{{50, 45}, {40, 40}}, Case{{300, 300}, {100, 100}}}) {
    const desktop::SpriteSheet::Sized got = sheet.At("Disc", c.asked, false, false, true);
    EXPECT_EQ(got.size, c.answered) << c.asked.x << " x " << c.asked.y;
    EXPECT_NE(got.texture, nullptr);
  }
  // Mirrored pictures are kept apart; a settled size is painted as asked.
  EXPECT_EQ(sheet.At("Disc", {90, 90}, true, false, true).size, (Vec2Int{90, 90}));
  EXPECT_EQ(sheet.At("Disc", {90, 90}, false, false).size, (Vec2Int{90, 90}));
}

// A designer's PNG replaces a rule's drawing: the picture of the content folder is drawn, scaled
// to the size asked for.
TEST(SpriteSheet, ARuleCanPointAtAPictureOfTheContentFolder) {
  const std::filesystem::path folder = std::filesystem::path(ZURAZOR_TEST_OUTPUT_DIR) / "png-content";
  std::filesystem::create_directories(folder / "pictures");
  desktop::SurfacePtr png(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888));
  ASSERT_TRUE(png);
  SDL_FillRect(png.get(), nullptr, 0xFF10C020u);
  ASSERT_TRUE(desktop::SavePng(png.get(), folder / "pictures" / "plate.png"));
  engine::ScopedContentFolder content(folder);
  SpriteRules rules = FromText(R"({"palette": {}, "drawings": {"disc": {"parts": [{"circle": [0.5, 0.5, 0.4]}]}},
    "rules": [{"match": "Plate", "shape": "disc", "image": "pictures/plate.png"}]})");
  ASSERT_TRUE(rules.ok()) << Joined(rules.errors());

  desktop::RasterTarget target = desktop::RasterTarget::Surface({32, 32});
  ASSERT_TRUE(target.ok());
  desktop::SpriteSheet sheet(target.renderer(), std::move(rules));
  const desktop::SpriteSheet::Sized picture = sheet.At("Plate", {32, 32}, false, false);
  ASSERT_NE(picture.texture, nullptr);
  EXPECT_TRUE(picture.opaque) << "the whole square, not the disc";
  SDL_RenderCopy(target.renderer(), picture.texture, nullptr, nullptr);
  desktop::SurfacePtr drawn = target.Capture();
  ASSERT_TRUE(drawn);
  for (int at : {1, 16, 30}) {
    const uint32_t got = static_cast<const uint32_t*>(drawn->pixels)[static_cast<size_t>(at) * static_cast<size_t>(drawn->pitch / 4) +
                                                                     static_cast<size_t>(at)];
    EXPECT_EQ(got & 0xFFFFFFu, 0x10C020u) << "at " << at;
  }
  EXPECT_TRUE(sheet.missingKeys().empty());

  SpriteRules outside = FromText(R"({"palette": {}, "rules": [{"match": "*", "shape": "square", "image": "../escape.png"}]})");
  ASSERT_FALSE(outside.ok());
  EXPECT_NE(outside.errors().front().find("rules[0].image"), std::string::npos) << outside.errors().front();
}

// A mistake in a drawing names the file and the field.
TEST(SpriteRules, MistakesInDrawingsNameFileAndField) {
  struct Case {
    const char* part;
    const char* field;
  };
  const Case cases[] = {
      {R"({"colour": "fill"})", "drawings.bad.parts[0]"},
      {R"({"circle": [0.5, 0.5, 0.2], "rect": [0, 0, 1, 1]})", "drawings.bad.parts[0]"},
      {R"({"circle": [0.5, 0.5]})", "drawings.bad.parts[0].circle"},
      {R"({"path": [0, 0, 1, 0, 1]})", "drawings.bad.parts[0].path"},
      {R"({"rect": [1, 0, 0, 1]})", "drawings.bad.parts[0].rect"},
      {R"({"line": [0, 0, 1, 1]})", "drawings.bad.parts[0].width"},
      {R"({"circle": [0.5, 0.5, 0.2], "colour": "Mauve"})", "drawings.bad.parts[0].colour"},
      {R"({"circle": [0.5, 0.5, 0.2], "outline": "fill*dark"})", "drawings.bad.parts[0].outline"},
      {R"({"circle": [0.5, 0.5, 0.2], "gradient": "stripes"})", "drawings.bad.parts[0].gradient"},
      {R"({"circle": [0.5, 0.5, 0.2], "shade": "lots"})", "drawings.bad.parts[0].shade"},
      {R"({"circle": [0.5, 0.5, 0.2], "colur": "fill"})", "drawings.bad.parts[0].colur"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    SpriteRules rules = FromText(std::string(R"({"palette": {}, "drawings": {"bad": {"parts": [)") + c.part +
                                 R"(]}}, "rules": [{"match": "*", "shape": "bad"}]})");
    ASSERT_FALSE(rules.ok());
    const std::string first = rules.errors().front();
    EXPECT_NE(first.find("sprites.json"), std::string::npos) << first;
    EXPECT_NE(first.find("\"" + std::string(c.field) + "\""), std::string::npos) << first;
  }
  SpriteRules unknown = FromText(R"({"palette": {}, "rules": [{"match": "*", "shape": "teapot"}]})");
  ASSERT_FALSE(unknown.ok());
  EXPECT_NE(unknown.errors().front().find("rules[0].shape"), std::string::npos) << unknown.errors().front();
}

// Every objective kind has a picture of its own, and so has every car colour and every special
// car: two that look alike cannot be told apart in a counter or on the board.
TEST(SpriteSheetContent, ThingsToTellApartHaveTheirOwnPictures) {
  SpriteRules rules = SpriteRules::Load();
  ASSERT_TRUE(rules.ok()) << Joined(rules.errors());
  auto distinct = [&](const std::vector<std::string>& keys) {
    std::map<std::vector<uint32_t>, std::string> seen;
    for (const std::string& key : keys) {
      const SpriteLook look = rules.Look(key);
      EXPECT_FALSE(look.fallback()) << key << " has no picture";
      const auto [it, fresh] = seen.emplace(ShapePainter::Paint(look, {64, 64}), key);
      EXPECT_TRUE(fresh) << key << " looks the same as " << it->second;
    }
  };
  std::vector<std::string> objectives;
  for (int kind = 0; kind <= static_cast<int>(Ulvren::LevelData::Objective::Tree); ++kind)
    objectives.push_back("ObjectiveIcon_" + Ulvren::EnumToText(static_cast<Ulvren::LevelData::Objective>(kind)));
  distinct(objectives);

  std::vector<std::string> cars;
  for (const char* colour : {"Red", "Blue", "Orange", "Yellow", "Green", "Pink", "Gray", "Purple", "White"})
    cars.push_back(std::string(colour) + "Car_BottomToTop");
  for (const char* special : {"RainbowCar_BottomToTop", "ClownCar_BottomToTop", "PoliceCar_BottomToTop",
                              "TowTruck_BottomToTop", "Ambulance_BottomToTop", "FireTruck_BottomToTop",
                              "GarbageTruck_BottomToTop", "ObjectivePoliceCar_BottomToTop", "RollerCar_BottomToTop",
                              "RedCrashedCar_BottomToTop"})
    cars.push_back(special);
  distinct(cars);
}

// Every sprite the game registers, painted into one sheet with its key under it.
TEST(SpriteSheetContent, EveryRegisteredSpriteIntoOneSheet) {
  std::set<std::string> keys;
  {
    engine::Engine e;
    engine::Assets& assets = e.assets();
    PuzzleTemplates::Register(assets);
    LevelScreenLayout::Register(e);
    LevelTutorialLayout::Register(e);
    LevelEndLayout::Register(e);
    LevelPopupScreen::Register(assets);
    RescueScreens::Register(assets);
    LuckyBonusScreens::Register(assets);
    MenuScreens::Register(assets);
    ShopScreens::Register(assets);
    TimedRewardsScreens::Register(assets);
    WinStreakScreens::Register(assets);
    GarageScreen::RegisterTemplates(assets);
    for (const std::string& key : assets.spriteKeys()) keys.insert(key);
    for (const std::string& key : assets.templateKeys()) {
      engine::Object* made = assets.Instantiate(key);
      if (!made) continue;
      for (engine::SpriteRenderer* r : e.FindObjectsOfType<engine::SpriteRenderer>(true))
        if (!r->spriteName().empty()) keys.insert(r->spriteName());
      for (engine::Image* image : e.FindObjectsOfType<engine::Image>(true))
        if (!image->sprite().empty()) keys.insert(image->sprite());
      e.Destroy(made);
      e.Step(1 / 60.0f);
    }
  }
  // Pictures the screens name as they fill in: the mini game's faces, the map, the header.
  TileLibraryData library;
  ASSERT_TRUE(TileLibraryData::Load(library).success);
  for (const TileDatas& d : library.tileDatas) keys.insert(d.tileSprite.tileSprite);
  for (const char* key : {"LuckyTile_Hidden", "LuckyTile_Unknown", "MapLevelOpen", "MapLevelClosed", "MapBossOpen",
                          "MapBossClosed", "MapRoadDot", "MapKey", "Heart", "Wrench"})
    keys.insert(key);
  ASSERT_GT(keys.size(), 60u);
  constexpr int kCell = 120, kLabel = 22, kColumns = 12;
  const int rows = (static_cast<int>(keys.size()) + kColumns - 1) / kColumns;
  desktop::RasterTarget target = desktop::RasterTarget::Surface({kColumns * kCell, rows * (kCell + kLabel)});
  ASSERT_TRUE(target.ok());
  desktop::TextPainter text(target.renderer());
  desktop::SpriteSheet sheet(target.renderer(), SpriteRules::Load(), text.Font(1, 56));
  SDL_SetRenderDrawColor(target.renderer(), 120, 150, 180, 255);
  SDL_RenderClear(target.renderer());
  int i = 0;
  for (const std::string& key : keys) {
    const int x = (i % kColumns) * kCell, y = (i / kColumns) * (kCell + kLabel);
    const desktop::SpriteSheet::Sized picture = sheet.At(key, {kCell - 12, kCell - 12}, false, false);
    ASSERT_NE(picture.texture, nullptr) << key;
    SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
    const SDL_Rect at{x + 6, y + 6, kCell - 12, kCell - 12};
    SDL_RenderCopy(target.renderer(), picture.texture, nullptr, &at);
    std::string shown = key.size() > 18 ? key.substr(0, 17) + "~" : key;
    text.DrawCentred(shown, {static_cast<float>(x), static_cast<float>(y + kCell), kCell, kLabel}, 13, {0.05f, 0.05f, 0.1f, 1});
    ++i;
  }
  EXPECT_TRUE(sheet.missingKeys().empty()) << *sheet.missingKeys().begin() << " has no picture";
  std::filesystem::create_directories(ZURAZOR_TEST_OUTPUT_DIR);
  EXPECT_TRUE(target.SavePng(std::filesystem::path(ZURAZOR_TEST_OUTPUT_DIR) / "sprites.png"));
}
