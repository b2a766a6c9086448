// Every level of the campaign is played from its first touch to a win with its recorded taps,
// frame by frame, and earns at least one star; a level that cannot be won fails here. Boss
// levels are played once per variant.

#include "puzzle/CampaignWins.h"

#include "foundation/data_managers/LevelDataManager.h"

#include <fmt/format.h>

#include <set>

namespace {

class CampaignLevels : public ::testing::TestWithParam<CampaignWin> {};

TEST_P(CampaignLevels, IsWonWithItsRecordedTapsAndEarnsAStar) {
  const CampaignWin& win = GetParam();
  CampaignPlayer player;
  ASSERT_TRUE(player.Begin(win.index, win.seed)) << player.failure;
  const int moves = player.MovesLeft();
  ASSERT_LE(static_cast<int>(win.taps.size()), moves) << "more taps than the level's moves";
  for (size_t turn = 0; turn < win.taps.size(); ++turn) {
    const CampaignPlayer::TurnResult result = player.Turn(win.taps[turn]);
    const bool last = turn + 1 == win.taps.size();
    ASSERT_EQ(result, last ? CampaignPlayer::TurnResult::Won : CampaignPlayer::TurnResult::Waiting)
        << fmt::format("tap {} at {},{}\n", turn + 1, win.taps[turn].x, win.taps[turn].y) << player.Board();
  }
  EXPECT_EQ(player.MovesLeft(), moves - static_cast<int>(win.taps.size()));
  EXPECT_GE(player.Stars(), 1) << "score " << player.Score() << " of " << player.MaxScore();
}

INSTANTIATE_TEST_SUITE_P(Shipped, CampaignLevels, ::testing::ValuesIn(kCampaignWins),
                         [](const ::testing::TestParamInfo<CampaignWin>& info) {
                           return fmt::format("Level{}Seed{}", info.param.index, info.param.seed);
                         });

// Every level of the list has a recorded win, and every variant of a boss level is among them.
TEST(CampaignWinsTable, CoversEveryLevelAndEveryBossVariant) {
  const auto levels = LevelDataManager::ReadLevelList();
  ASSERT_TRUE(levels.has_value());
  std::set<std::pair<int, int>> played;
  for (const CampaignWin& win : kCampaignWins) {
    CampaignPlayer player;
    ASSERT_TRUE(player.Begin(win.index, win.seed)) << "level " << win.index << ": " << player.failure;
    played.insert({win.index, player.Variant()});
  }
  for (const Ulvren::LevelData& entry : *levels) {
    SCOPED_TRACE(fmt::format("level {}", entry.levelIndex));
    LevelRecordLoader::Result read = LevelRecordLoader::LoadLevel(entry.levelIndex);
    ASSERT_TRUE(read.ok());
    int variants = 1;
    if (auto boss = std::dynamic_pointer_cast<BossLevelSettings>(read.record)) variants = static_cast<int>(boss->levelSettings.size());
    for (int variant = 0; variant < variants; ++variant)
      EXPECT_TRUE(played.count({entry.levelIndex, variant})) << "no recorded win for variant " << variant;
  }
}

}  // namespace
