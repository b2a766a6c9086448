// The menu's Lucky Bonus button, the countdown texts, the board content and the small animation
// components of the mini game.

#include "lucky_bonus/LuckyBonusFixture.h"

#include "lucky_bonus/AutoChangeScale.h"
#include "lucky_bonus/AutoRotate.h"
#include "lucky_bonus/ChangeScale.h"
#include "lucky_bonus/LevelDetails.h"
#include "lucky_bonus/LuckyBonusUI.h"
#include "lucky_bonus/TileLibrary.h"

#include "engine/ui/Localization.h"

namespace {

using luckytest::LuckyBonusTest;

TEST(LuckyBonusTexts, CountdownsReadHoursFirstOnTheButtonAndInWordsOnThePanel) {
  // The button's text takes one total in seconds and splits it itself: 5 * 3600 + 3 * 60 + 7 gives
  // 05, 03 and 07, zero-padded to two digits. The third case shows the hours wrapping at a day: 26
  // hours and 1 second leave 2 hours once the full 24 are dropped.
  EXPECT_EQ(LuckyBonusUI::TimerText(5 * 3600 + 3 * 60 + 7), "05:03:07");
  EXPECT_EQ(LuckyBonusUI::TimerText(23 * 3600 + 59 * 60 + 59), "23:59:59");
  EXPECT_EQ(LuckyBonusUI::TimerText(26 * 3600 + 1), "02:00:01") << "whole days are left out";
  // The panel's version takes hours, minutes and seconds already split. With 0 hours the hour part
  // is dropped. The strings are compared whole, so the spacing counts: with hours there is no
  // space between the minute word and the seconds, without hours there is one.
  EXPECT_EQ(Panel_LuckyBonus::TimerText(5, 3, 7), "05ساعت 03دقیقه07ثانیه");
  EXPECT_EQ(Panel_LuckyBonus::TimerText(0, 42, 9), "42دقیقه 09ثانیه");
}

class MenuButtonTest : public LuckyBonusTest {
 protected:
  // Walks from the side bar to its child and returns null when either is missing. The lookup has
  // to find an inactive child as well, because the hidden-button test asserts that the button
  // exists before it reads its active flag.
  engine::Object* Button() const {
    engine::Object* side = eng->Find("SideButtons");
    engine::Transform* button = side != nullptr ? side->transform().Find("LuckyBonusButton") : nullptr;
    return button != nullptr ? &button->gameObject() : nullptr;
  }
  // Switches to tab 2 and lets a second of frames pass, so the button has had time to start and to
  // open its window before a test reads either.
  void OpenMap() {
    tabs()->OnTabClick(2);
    Seconds(1.0f);
  }
};

TEST_F(MenuButtonTest, FromOpenLevelTwentyTwoTheButtonCountsDownAndOpensThePanel) {
  OpenMap();
  engine::Object* button = Button();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->activeInHierarchy());
  // No window was ever opened: the first countdown opens one of 24 hours at mission 0.
  const double left = bonus.GetFinishDate().SecondsSince(clock->LocalNow());
  // The window is opened some time before this line runs, so a little of the 24 hours may already
  // be gone. Five seconds of slack covers that, while the upper bound rules out a window longer
  // than a day.
  EXPECT_GT(left, 24 * 3600.0 - 5);
  EXPECT_LE(left, 24 * 3600.0);
  EXPECT_EQ(bonus.MissionNumber(), 0);
  // At exactly 24 hours left the text would read 00:00:00, as whole days are left out, so time has
  // to pass before it is read. The last two digits depend on the moment of reading, hence the
  // comparison of the first six characters alone.
  Seconds(1.1f);
  const std::string shown = button->GetComponent<LuckyBonusUI>()->timerText->text();
  EXPECT_EQ(shown.substr(0, 6), "23:59:") << shown;
  button->GetComponent<LuckyBonusUI>()->OpenLuckyBonus_Panel();
  EXPECT_NE(Current(), nullptr);
  EXPECT_EQ(owners.Count("sound CLICK-2"), 1);
}

TEST_F(MenuButtonTest, BeforeLevelTwentyThreeTheButtonStaysHidden) {
  // The fake owners are subscribed again after the broker is cleared, and the new level is set
  // before the scene loads. The order matters: a menu loaded first would still be answered with
  // the old level.
  EventBroker::ResetAllForTests();
  owners.openLevel = 21;
  owners.Subscribe();
  eng->LoadScene(SceneNames::sMainMenu);
  eng->StepFrames(3);
  OpenMap();
  // Existence is asserted first, so a missing button cannot pass for a hidden one.
  ASSERT_NE(Button(), nullptr);
  EXPECT_FALSE(Button()->activeSelf());
}

TEST_F(MenuButtonTest, TheMenuEntryAtLevelTwentyTwoOpensThePanelOnce) {
  // The flag starts out false, so both the open panel and the flag reading true at the end come
  // from this one entry. An unset flag reads as false through valueOr and would fail the last
  // check.
  engine::Storage::Save().SetBool("MiniGameGetOpen", false);
  owners.openLevel = 22;
  EnterMenu();
  Seconds(0.2f);
  EXPECT_NE(Current(), nullptr) << "the menu's link opens the panel";
  EXPECT_TRUE(engine::Storage::Save().GetBool("MiniGameGetOpen").valueOr(false));
}

TEST(LuckyBonusContent, TheShippedBoardAndFacesLoad) {
  engine::ScopedLogCapture log;
  const LevelDetails::LoadResult levels = LevelDetails::Load();
  EXPECT_TRUE(levels.success);
  // An assertion, not an expectation: the next check indexes the first level and must not run on
  // an empty list.
  ASSERT_FALSE(levels.levels.empty());
  // The board rule is three tiles per TileTypes entry, so a level with 4 entries needs 12 tiles.
  EXPECT_EQ(levels.levels[0].TilesDetails.size(), levels.levels[0].TileTypes.size() * 3);
  TileLibraryData library;
  EXPECT_TRUE(TileLibraryData::Load(library).success);
  // The panel picks its faces from the first five of the library, which RollTest checks, so fewer
  // than five would leave that pick short.
  EXPECT_GE(library.tileDatas.size(), 5u);
  EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u);
}

TEST(LuckyBonusContent, MistakesInABoardNameFileAndField) {
  engine::ScopedLogCapture log;
  struct Case {
    const char* what;
    const char* json;
    const char* error;
  };
  // A tile with just its position and layer. The missing BelowTilesIndex and AboveTilesCount count
  // as an empty list and 0, which the AboveTilesCount row below relies on.
  const char* tile = R"({"X": 0, "Y": 0, "LayerIndex": 0})";
  const std::string three = std::string(tile) + ", " + tile + ", " + tile;
  // A row pairs a JSON text with a fragment that one of its errors must contain. The rows with a
  // tile list, apart from the first, place exactly three tiles for one colour, so the tile count
  // is right and the named field is the mistake under test. A below link may point only to an
  // earlier index: tile 0 naming tile 2 is refused.
  const std::string cases[][2] = {
      {R"({"levels": [{"TileTypes": ["Red"], "TilesDetails": [)" + std::string(tile) + "]}]}",
       "content/lucky_bonus/Levels.json: field \"levels[0].TilesDetails\": holds 1 tiles; three per TileTypes entry makes 3"},
      {R"({"levels": [{"TileTypes": ["Pink"], "TilesDetails": [)" + three + "]}]}",
       "field \"levels[0].TileTypes[0]\": unknown colour \"Pink\""},
      {R"({"levels": [{"TileTypes": ["Red"], "TilesDetails": [{"X": 0, "Y": 0, "LayerIndex": 0, "BelowTilesIndex": [2]}, )" + std::string(tile) + ", " + tile + "]}]}",
       "field \"levels[0].TilesDetails[0].BelowTilesIndex[0]\": names tile 2, which is not placed before tile 0"},
      {R"({"levels": [{"TileTypes": ["Red"], "TilesDetails": [)" + std::string(tile) + R"(, {"X": 1, "Y": 0, "LayerIndex": 1, "BelowTilesIndex": [0]}, )" + tile + "]}]}",
       "field \"levels[0].TilesDetails[0].AboveTilesCount\": is 0 but 1 later tiles name this one below them"},
      {R"({"levels": [{"TileTypes": ["Red"], "TilesDetails": [{"X": "a", "Y": 0, "LayerIndex": 0}, )" + std::string(tile) + ", " + tile + "]}]}",
       "field \"levels[0].TilesDetails[0].X\""},
      {R"({"levels": []})", "field \"levels\": holds no layout"},
  };
  for (const auto& c : cases) {
    // The path is handed in without its "content/" prefix, while the first expected message
    // carries it, so the loader adds the prefix when it reports.
    const LevelDetails::LoadResult result = LevelDetails::FromText(c[0], "lucky_bonus/Levels.json");
    EXPECT_FALSE(result.success) << c[1];
    // A refused text yields no levels at all, not the ones read before the mistake.
    EXPECT_TRUE(result.levels.empty());
    bool named = false;
    // One mistake may bring further errors with it, so a match anywhere in the list is enough.
    for (const std::string& e : result.errors) named = named || e.find(c[1]) != std::string::npos;
    EXPECT_TRUE(named) << c[1] << "\nerrors: " << (result.errors.empty() ? "" : result.errors[0]);
  }
}

TEST(LuckyBonusContent, MistakesInTheFaceLibraryNameFileAndField) {
  engine::ScopedLogCapture log;
  // Three mistakes: too few faces, the same sprite used by two entries, and an entry without a
  // name. The repeated sprite is reported at the second entry, index 1, and not at the first. The
  // last row also holds a single face, so its missing name is looked for among all the errors.
  const std::string cases[][2] = {
      {R"({"tileDatas": [{"tileName": "A", "tileSprite": {"tileSprite": "X"}}]})",
       "content/lucky_bonus/TileLibrary.json: field \"tileDatas\": holds 1 faces"},
      {R"({"tileDatas": [{"tileName": "A", "tileSprite": {"tileSprite": "X"}}, {"tileName": "B", "tileSprite": {"tileSprite": "X"}}]})",
       "field \"tileDatas[1].tileSprite.tileSprite\": \"X\" is already a face of the library"},
      {R"({"tileDatas": [{"tileSprite": {"tileSprite": "X"}}]})", "field \"tileDatas[0].tileName\": missing"},
  };
  for (const auto& c : cases) {
    // A new object for each row: the loader fills the caller's data instead of returning it, and
    // the check for an empty list would mean nothing on data left from an earlier row.
    TileLibraryData data;
    const TileLibraryData::LoadResult result = TileLibraryData::FromText(data, c[0], "lucky_bonus/TileLibrary.json");
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(data.tileDatas.empty());
    bool named = false;
    for (const std::string& e : result.errors) named = named || e.find(c[1]) != std::string::npos;
    EXPECT_TRUE(named) << c[1] << "\nerrors: " << (result.errors.empty() ? "" : result.errors[0]);
  }
}

class AnimationTest : public ::testing::Test {
 protected:
  engine::Engine eng;
  // Turns seconds into 60ths and rounds to the nearest frame: 0.66 s is 39.6 frames and becomes
  // 40. Plain truncation would run 39 and shift the curve positions that the tests expect.
  void Seconds(float s) { eng.StepFrames(static_cast<int>(s * 60 + 0.5f)); }
};

TEST_F(AnimationTest, APulseRunsItsCurveAtItsSpeedAndEndsAtItsLastValue) {
  engine::Object& o = eng.CreateObject("Pulse");
  // Starting at 2 instead of 1 tells scaling from adding: a curve value of 0.5 must give 2 × 1.5 =
  // 3, where adding would give 2.5.
  o.transform().SetLocalScale({2, 2, 1});
  auto& pulse = o.AddComponent<ChangeScale>();
  pulse._curveX = engine::AnimationCurve({{0, 0}, {0.5f, 0.5f}, {1, 0}}, engine::CurveInterpolation::Linear);
  pulse._curveY = pulse._curveX;
  pulse._speed = 0.75f;
  pulse.ChangeScaleFunc();
  Seconds(0.66f);  // half a curve second at 0.75
  EXPECT_NEAR(o.transform().localScale().x, 3.0f, 0.05f);
  // 76 frames have run by now, about 1.27 s, or 0.95 curve seconds at speed 0.75. The curve stands
  // near 0.05 there, so the scale is about 2.1 and still above its start. The 12 frames after this
  // pass the curve's end.
  Seconds(0.6f);
  EXPECT_GT(o.transform().localScale().x, 2.0f) << "still running at 1.26 s";
  Seconds(0.2f);
  EXPECT_NEAR(o.transform().localScale().x, 2.0f, 1e-4f) << "about 1.33 s long";
  EXPECT_NEAR(o.transform().localScale().y, 2.0f, 1e-4f);

  // A curve whose last key is at 0 sets the scale once and ends.
  pulse._curveX = engine::AnimationCurve({{0, 0.5f}}, engine::CurveInterpolation::Linear);
  pulse.ChangeScaleFunc();
  Seconds(0.1f);
  EXPECT_NEAR(o.transform().localScale().x, 2.0f, 1e-4f);
}

TEST_F(AnimationTest, AnAutoPulseRestartsFromItsRememberedSizeAndRotationTurnsAtItsSpeed) {
  engine::Object& o = eng.CreateObject("Auto");
  // The object is switched off before the component is added, so the pulse cannot start until its
  // curves are set. Switching it on is what starts it.
  o.SetActive(false);
  auto& pulse = o.AddComponent<AutoChangeScale>();
  pulse._curveX = engine::AnimationCurve({{0, 0}, {1, 1}}, engine::CurveInterpolation::Linear);
  pulse._curveY = pulse._curveX;
  o.SetActive(true);
  Seconds(0.5f);
  EXPECT_GT(o.transform().localScale().x, 1.2f);
  o.SetActive(false);
  EXPECT_EQ(o.transform().localScale().x, 1.0f) << "disabled mid-pulse: back to its size";
  o.SetActive(true);
  // One frame moves this linear curve by about 0.017 at speed 1. A pulse that carried on from
  // where it was switched off would already stand above 1.2.
  eng.StepFrames(1);
  EXPECT_LT(o.transform().localScale().x, 1.05f) << "a new pulse from the remembered size";

  engine::Object& wheel = eng.CreateObject("Wheel");
  wheel.AddComponent<AutoRotate>()._speed = {0, 0, 90};
  Seconds(1.0f);
  // A frame turns the wheel by 1.5 degrees, so the tolerance of 2 allows for one frame more or
  // less.
  EXPECT_NEAR(wheel.transform().localEulerAngles().z, 90.0f, 2.0f);
}

}  // namespace

namespace {

TEST(TileLibraryTest, ALaterLibraryReplacesTheEarlierOne) {
  engine::Engine eng;
  engine::Object& first = eng.CreateObject("First");
  TileLibrary& older = first.AddComponent<TileLibrary>();
  older.tileLibraryData.tileDatas = {{"A", {"FaceA"}}, {"B", {"FaceB"}}};
  // The data is filled in by hand, so SetupData is called to build the sprite list from it, in the
  // order of the entries.
  older.SetupData();
  EXPECT_EQ(TileLibrary::Instance(), &older);
  EXPECT_EQ(older.TilesSprites(), (std::vector<std::string>{"FaceA", "FaceB"}));
  engine::Object& second = eng.CreateObject("Second");
  TileLibrary& newer = second.AddComponent<TileLibrary>();
  // The newer library takes over as soon as it is added, before any frame runs; the older
  // component is looked for again one frame later.
  EXPECT_EQ(TileLibrary::Instance(), &newer);
  eng.StepFrames(1);
  EXPECT_EQ(first.GetComponent<TileLibrary>(), nullptr) << "the older one is destroyed";
  // Checked again after the older one is gone: its destruction must not clear the instance that
  // now belongs to the newer library.
  EXPECT_EQ(TileLibrary::Instance(), &newer);
}

}  // namespace
