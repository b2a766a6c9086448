// Every sprite the board and the level screen can show has a picture: every registered board
// template is built and every shipped level (each boss variant too) is played through its intro
// with the game's own level screen, and each sprite name on a renderer or an interface image must
// match a rule of the sprite sheet other than the checker.

#include "desktop/DesktopFixture.h"

#include "desktop/SpriteRules.h"

#include "lucky_bonus/LuckyBonusScreens.h"
#include "lucky_bonus/Panel_LuckyBonus.h"
#include "lucky_bonus/TileLibrary.h"
#include "puzzle/LevelFixture.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "puzzle/core/PuzzleTemplates.h"

#include "engine/rendering/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/scene/Assets.h"

#include <cctype>
#include <map>
#include <set>

namespace {

using desktop::SpriteRules;

// Sprite name -> where it was seen first.
using Census = std::map<std::string, std::string>;

void Collect(engine::Engine& e, const std::string& where, Census& names) {
  for (engine::SpriteRenderer* r : e.FindObjectsOfType<engine::SpriteRenderer>(true))
    if (const std::string name = r->spriteName(); !name.empty()) names.emplace(name, where);
  for (engine::Image* image : e.FindObjectsOfType<engine::Image>(true))
    if (const std::string& name = image->sprite(); !name.empty()) names.emplace(name, where + ", interface");
}

void ExpectAllHavePictures(const SpriteRules& rules, const Census& names) {
  for (const auto& [name, where] : names) {
    const desktop::SpriteLook look = rules.Look(name);
    EXPECT_FALSE(look.fallback()) << "the sprite \"" << name << "\" (" << where << ") has no picture";
  }
}

TEST(SpriteCensus, TheSheetReadsWithoutMistakes) {
  SpriteRules rules = SpriteRules::Load();
  EXPECT_TRUE(rules.ok()) << (rules.errors().empty() ? "" : rules.errors().front());
  EXPECT_GT(rules.ruleCount(), 1u);
  EXPECT_TRUE(rules.Look("NoSuchKey_AtAll").fallback());
}

TEST(SpriteCensus, EveryRegisteredTemplateAndSpriteHasAPicture) {
  SpriteRules rules = SpriteRules::Load();
  Census names;
  engine::Engine e;
  PuzzleTemplates::Register(e.assets());
  for (const std::string& key : e.assets().spriteKeys()) names.emplace(key, "registered sprite");
  const std::vector<std::string> keys = e.assets().templateKeys();
  ASSERT_FALSE(keys.empty());
  for (const std::string& key : keys) {
    engine::Object* made = e.assets().Instantiate(key);
    if (!made) continue;
    Collect(e, "template " + key, names);
    e.Destroy(made);
    e.Step(1 / 60.0f);
  }
  EXPECT_GT(names.size(), 40u);
  ExpectAllHavePictures(rules, names);
}

class ShippedLevelCensus : public LevelFixture, public ::testing::WithParamInterface<desktoptest::ShippedLevel> {
 protected:
  ShippedLevelCensus() { realScreen = true; }
};

TEST_P(ShippedLevelCensus, EverySpriteOnTheBoardHasAPicture) {
  SpriteRules rules = SpriteRules::Load();
  Play(GetParam().record);
  eng.StepSeconds(6.0);  // the intro, and the turn loop under way
  Census names;
  Collect(eng, GetParam().name, names);
  EXPECT_GT(names.size(), 3u);
  ExpectAllHavePictures(rules, names);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelCensus, ::testing::ValuesIn(desktoptest::ShippedLevels()),
                         [](const ::testing::TestParamInfo<desktoptest::ShippedLevel>& info) {
                           std::string name;
                           for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace

// The Lucky Bonus panel, its reward pictures and every face of the tile library.
TEST(SpriteCensus, EveryLuckyBonusPictureAndTileFaceHasAPicture) {
  SpriteRules rules = SpriteRules::Load();
  Census names;
  engine::Engine e;
  LuckyBonusScreens::Register(e.assets());
  engine::Object* panel = e.assets().Instantiate(ClientCoordinator::ScreenKey<Panel_LuckyBonus>());
  ASSERT_NE(panel, nullptr);
  Collect(e, "Panel_LuckyBonus", names);
  Panel_LuckyBonus* screen = panel->GetComponent<Panel_LuckyBonus>();
  ASSERT_NE(screen, nullptr);
  for (const std::string& face : screen->_tileSprites) names.emplace(face, "the panel's faces");
  names.emplace(screen->_unknownTileSprite, "the unrevealed face");
  TileLibraryData library;
  ASSERT_TRUE(TileLibraryData::Load(library).success);
  for (const TileDatas& d : library.tileDatas) names.emplace(d.tileSprite.tileSprite, "tile library " + d.tileName);
  ExpectAllHavePictures(rules, names);
  EXPECT_GE(names.size(), 12u);
}
