// The colour roll: the weighted ranges, the won and lost branches, and the mini game's own random
// source, reseeded from the clock's millisecond.

#include "lucky_bonus/LuckyBonusFixture.h"

#include "engine/core/Random.h"

namespace {

using luckytest::FlatLayout;
using luckytest::LuckyBonusTest;
using C = TileType;
using Range = Panel_LuckyBonus::IntRange;

class RollTest : public LuckyBonusTest {
 protected:
  // Sets the clock to a fixed noon plus the given milliseconds. The mini game's random source is
  // seeded from the millisecond part, so this picks the seed of the next draw.
  void AtMillisecond(int ms) { clock->SetUtcNow(engine::DateTime::Utc(2026, 3, 1, 12).AddMilliseconds(ms)); }
  // The first millisecond whose draw at `mission` comes out `won`.
  int FirstMillisecond(bool won, int mission) {
    // Tries the 1000 possible seeds in order and returns -1 when none gives the outcome, which
    // callers have to rule out. The clock stays at the last one tried, so tests set it again
    // before they roll.
    for (int ms = 0; ms < 1000; ++ms) {
      AtMillisecond(ms);
      if (Panel_LuckyBonus::CalcualteWin(mission) == won) return ms;
    }
    return -1;
  }
};

TEST_F(RollTest, RangesDrawAboveTheirMinimumUpToTheirMaximum) {
  struct Case {
    std::vector<Range> ranges;
    int lowest, highest;
  };
  // A range is minimum, maximum and weight. The minimum itself is not drawn: (101, 200) starts at
  // 102. With weights of 1 and 0 the first range takes all the draws.
  const Case cases[] = {{{Range(0, 100, 1)}, 1, 100},
                        {{Range(101, 200, 1)}, 102, 200},
                        {{Range(0, 100, 0), Range(101, 200, 0)}, 102, 200},  // weights of 0: the last range
                        {{Range(0, 100, 1), Range(101, 200, 0)}, 1, 100}};
  for (const Case& c : cases) {
    int lo = 1000, hi = -1000;
    // Sweeping all 1000 seeds is enough for both ends of the range to turn up, so the lowest and
    // highest can be compared exactly.
    for (int ms = 0; ms < 1000; ++ms) {
      AtMillisecond(ms);
      const int v = Panel_LuckyBonus::RandomRange::Range(c.ranges);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, c.lowest);
    EXPECT_EQ(hi, c.highest);
  }
  // No ranges at all gives 0 and an error in the log instead of a crash.
  EXPECT_EQ(Panel_LuckyBonus::RandomRange::Range({}), 0);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "At least one range must be included."));
}

TEST_F(RollTest, EveryMillisecondSweptGivesTheWinShareOfTheMission) {
  struct Case {
    int mission;
    int lowest, highest;  // won draws out of the 1000 seeds
  };
  // The bands are 40 wins either side of 350 and of 250, so missions 0 and 1 win about 35 in 100
  // and the later ones tested about 25. The seeds are fixed, so the counts do not change from run
  // to run.
  for (const Case& c : {Case{0, 310, 390}, Case{1, 310, 390}, Case{2, 210, 290}, Case{17, 210, 290}}) {
    int won = 0;
    for (int ms = 0; ms < 1000; ++ms) {
      AtMillisecond(ms);
      won += Panel_LuckyBonus::CalcualteWin(c.mission) ? 1 : 0;
    }
    EXPECT_GE(won, c.lowest) << "mission " << c.mission;
    EXPECT_LE(won, c.highest) << "mission " << c.mission;
  }
}

TEST_F(RollTest, TheSameMillisecondGivesTheSameOutcomeAndTheSameLaterDraws) {
  AtMillisecond(417);
  const bool first = Panel_LuckyBonus::CalcualteWin(3);
  // This draw moves the source on. The second call gives the same result anyway because it seeds
  // again first, and the value after it repeats too.
  const float after = Panel_LuckyBonus::MiniGameRandom().Value();
  const bool second = Panel_LuckyBonus::CalcualteWin(3);
  EXPECT_EQ(first, second);
  EXPECT_EQ(Panel_LuckyBonus::MiniGameRandom().Value(), after);
}

TEST_F(RollTest, ReseedingTheMiniGameLeavesTheGamesOwnDrawsAlone) {
  engine::Random::Global().Seed(99);
  const float expected = engine::Random::Global().Value();
  // Seeded twice with 99: once to learn the next value, once to set it up again. If the mini game
  // drew from the global source or seeded it, the last check would see another value.
  engine::Random::Global().Seed(99);
  for (int ms : {0, 1, 2}) {
    AtMillisecond(ms);
    Panel_LuckyBonus::CalcualteWin(0);
  }
  EXPECT_EQ(engine::Random::Global().Value(), expected);
}

TEST_F(RollTest, TheBranchesHandOutOrKeepAwayTheLastTileOfAColour) {
  // Twelve tiles, so each case below can roll one that has no colour yet.
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red, C::Blue, C::Red, C::Blue}));
  ASSERT_NE(panel, nullptr);
  bonus.SetMissionNumber(4);
  const int wonAt = FirstMillisecond(true, 4);
  const int lostAt = FirstMillisecond(false, 4);
  ASSERT_GE(wonAt, 0);
  ASSERT_GE(lostAt, 0);
  struct Case {
    const char* what;
    std::vector<std::pair<C, int>> counts;
    int ms;
    std::optional<C> expected;  // none: the first, uniform pick stays
  };
  // A won draw gives out the colour with a single tile left, which completes its triple; a lost
  // draw avoids it. When two colours are down to one, the first in the list is the one avoided, so
  // Blue comes out.
  const Case cases[] = {
      {"won: the colour with one tile left", {{C::Red, 1}, {C::Blue, 4}}, wonAt, C::Red},
      {"won, counts reversed", {{C::Blue, 4}, {C::Red, 1}}, wonAt, C::Red},
      {"lost: the first colour with one left is kept away", {{C::Red, 1}, {C::Blue, 1}}, lostAt, C::Blue},
      {"lost: one left of Red only", {{C::Red, 1}, {C::Blue, 5}}, lostAt, C::Blue},
      {"won, no colour with one left", {{C::Red, 3}, {C::Blue, 6}}, wonAt, std::nullopt},
      {"lost, no colour with one left", {{C::Red, 3}, {C::Blue, 6}}, lostAt, std::nullopt},
  };
  size_t tile = 0;
  for (const Case& c : cases) {
    panel->SetColourCounts(c.counts);
    AtMillisecond(c.ms);
    // The replay uses the same seed as the panel's source, so its first draw repeats the panel's
    // uniform pick. That pick is made before the win draw seeds again from the clock.
    Panel_LuckyBonus::MiniGameRandom().Seed(7);
    engine::Random replay(7);
    std::vector<C> list;
    for (const auto& [type, count] : c.counts)
      if (count > 0) list.push_back(type);
    // The pick is an index into the colours with tiles left, in the order of the counts; a colour
    // at 0 would shift the indices if it stayed in the list.
    const C firstPick = list[static_cast<size_t>(replay.Range(0, static_cast<int>(list.size())))];
    Tile* t = TileAt(panel, tile++);
    panel->SetTileType(*t);
    EXPECT_EQ(t->Type(), c.expected.value_or(firstPick)) << c.what;
    EXPECT_EQ(t->_renderer->sprite(), panel->TileSprite(t->Type())) << c.what;
  }
}

TEST_F(RollTest, OneColourLeftIsHandedOutWithoutADrawAndTheLastTileLeavesTheList) {
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red, C::Blue}));
  panel->SetColourCounts({{C::Red, 0}, {C::Blue, 1}});
  Panel_LuckyBonus::MiniGameRandom().Seed(5);
  engine::Random replay(5);
  // A range with one possible result still uses up a draw. The replay has to make it too, or the
  // values compared below would be one step apart.
  replay.Range(0, 1);
  panel->SetTileType(*TileAt(panel, 0));
  EXPECT_EQ(TileAt(panel, 0)->Type(), C::Blue);
  EXPECT_EQ(Panel_LuckyBonus::MiniGameRandom().Value(), replay.Value()) << "no reseed: only the uniform pick drew";
  // The colour leaves the list when its last tile is handed out, while the counter keeps its
  // entry, so lookups with at() still work.
  EXPECT_TRUE(panel->tileTypeList().empty());
  EXPECT_EQ(panel->tileTypeCounter().at(C::Blue), 0) << "the counts keep the colour at 0";
  EXPECT_EQ(panel->tileTypeCounter().at(C::Red), 0);
  panel->SetTileType(*TileAt(panel, 1));  // nothing left: logged, the tile keeps no colour
  EXPECT_EQ(TileAt(panel, 1)->Type(), C::Empty);
}

TEST_F(RollTest, TheFacesAreTwoOrMoreDifferentLibraryFacesFromTheFirstFive) {
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red, C::Blue}));
  const auto& faces = panel->tileSpritesDic();
  // One face for each of the two colours, plus the hidden face stored under Empty.
  ASSERT_EQ(faces.size(), 3u);
  EXPECT_EQ(faces.at(C::Empty), "LuckyTile_Hidden");
  EXPECT_NE(faces.at(C::Red), faces.at(C::Blue));
  const std::vector<std::string> firstFive{"LuckyTile_Cherry", "LuckyTile_Star", "LuckyTile_Leaf", "LuckyTile_Drop", "LuckyTile_Moon"};
  for (C c : {C::Red, C::Blue}) EXPECT_NE(std::find(firstFive.begin(), firstFive.end(), faces.at(c)), firstFive.end());
  EXPECT_TRUE(log->Contains("twoRandomIndex : "));
}

}  // namespace
