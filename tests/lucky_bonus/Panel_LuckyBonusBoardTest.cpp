// The Lucky Bonus board: taps, the deck with its colour groups, the lost state one place short
// of a full deck, face-down tiles, the win, and a panel released in the middle of it all.

#include "lucky_bonus/LuckyBonusFixture.h"

#include "lucky_bonus/Panel_LuckyBonus.h"
#include "lucky_bonus/Tile.h"

namespace {

using luckytest::FlatLayout;
using luckytest::LuckyBonusTest;
using C = TileType;

class BoardTest : public LuckyBonusTest {};

TEST_F(BoardTest, MissionZeroStartsWithoutStartAndTilesComeInLayerByLayer) {
  LevelDetails layout = FlatLayout({C::Red, C::Blue});
  // Two colours make six tiles; indices 3 to 5 move up a layer, which leaves three tiles on each.
  for (size_t i = 3; i < layout.TilesDetails.size(); ++i) layout.TilesDetails[i].LayerIndex = 1;
  // The panel is looked at after 0.95 s, just short of the first layer at 1 s. The two steps of
  // 0.1 s below then read it at 1.05 s, between the layers, and at 1.15 s, after the second.
  Panel_LuckyBonus* panel = Open(layout, 0.95f);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->BoardTiles().empty()) << "the first tile comes 1 s after the board starts";
  EXPECT_TRUE(Panel_LuckyBonus::CanInteract) << "the deck is up: missions 0 and 1 need no START";
  EXPECT_FALSE(FindIn(panel, "StartButton")->activeSelf());
  Seconds(0.1f);
  EXPECT_EQ(panel->BoardTiles().size(), 3u) << "one layer, then a 0.1 s pause";
  Seconds(0.1f);
  EXPECT_EQ(panel->BoardTiles().size(), 6u);
  EXPECT_EQ(panel->TilePlaces().size(), 8u);
}

TEST_F(BoardTest, WithEightPlacesASeventhTileOfANewColourLosesAfterHalfASecond) {
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red, C::Blue, C::Green, C::Yellow, C::Purple}));
  // Three pairs fill six places without completing a triple, so nothing clears and the deck is one
  // tile short of the losing count.
  const C colours[] = {C::Red, C::Red, C::Blue, C::Blue, C::Green, C::Green};
  for (size_t i = 0; i < 6; ++i) {
    // Sends the tile to the deck with a chosen colour instead of leaving it to the roll, which
    // makes the groups predictable. The wait afterwards lets the tile settle.
    Send(panel, i, colours[i]);
    Seconds(0.3f);
  }
  ASSERT_EQ(panel->DeckTiles().size(), 6u);
  EXPECT_TRUE(Panel_LuckyBonus::CanInteract);
  // Same colours sit side by side, in the order they came.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(panel->DeckTiles()[i]->Type(), colours[i]) << i;

  Send(panel, 6, C::Yellow);
  EXPECT_FALSE(Panel_LuckyBonus::CanInteract) << "the deck-full test holds input";
  TileAt(panel, 8)->OnPointerClick();
  EXPECT_FALSE(TileAt(panel, 8)->tapped()) << "the gate is closed";
  // The two waits bracket the half second: at 0.45 s nothing is lost yet, at 0.55 s the loss has
  // been played.
  Seconds(0.45f);
  EXPECT_EQ(owners.Count("sound Lose_Panel"), 0);
  Seconds(0.1f);
  EXPECT_EQ(owners.Count("sound Lose_Panel"), 1);
  EXPECT_TRUE(FindIn(panel, "LoseBanner")->activeSelf());
  // Banner in and out, then a new board of the same mission; it costs 1 coin, so START comes back.
  Seconds(1.5f);
  EXPECT_FALSE(FindIn(panel, "LoseBanner")->activeSelf());
  EXPECT_TRUE(FindIn(panel, "StartButton")->activeSelf());
  // Losing neither moves the mission on nor sets it back.
  EXPECT_EQ(bonus.MissionNumber(), 0);
  // The new tiles are laid out while START is still waiting; pressing it is not needed for them to
  // appear.
  Seconds(1.2f);
  EXPECT_EQ(panel->BoardTiles().size(), 15u) << "a fresh board";
  EXPECT_EQ(panel->TileCounter(), 0);
  EXPECT_TRUE(panel->DeckTiles().empty());
}

TEST_F(BoardTest, WithEightPlacesASeventhTileCompletingATriplePlaysOn) {
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red, C::Blue, C::Green, C::Yellow, C::Purple}));
  const C colours[] = {C::Red, C::Red, C::Blue, C::Blue, C::Green, C::Green};
  for (size_t i = 0; i < 6; ++i) {
    Send(panel, i, colours[i]);
    Seconds(0.3f);
  }
  Send(panel, 6, C::Red);
  EXPECT_FALSE(Panel_LuckyBonus::CanInteract);
  // The third red brings the deck to seven, the same count that loses in the test above. What
  // differs is that the triple has cleared before the half-second check looks, so it finds four
  // tiles.
  Seconds(0.6f);
  EXPECT_TRUE(Panel_LuckyBonus::CanInteract) << "the triple cleared within the half second";
  EXPECT_EQ(owners.Count("sound Lose_Panel"), 0);
  EXPECT_EQ(panel->TileCounter(), 4);
  ASSERT_EQ(panel->DeckTiles().size(), 4u);
  // The reds stood in front, so the blues and greens had to move up by three places; their indices
  // must run from 0 again without a hole.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(panel->DeckTiles()[i]->PosIndex(), static_cast<int>(i)) << "the gap closed";
  EXPECT_EQ(panel->DeckTiles()[0]->Type(), C::Blue);
  // The board's own count falls with the cleared tiles: 15 placed less 3 gives 12. Tiles waiting
  // on the deck still count.
  EXPECT_EQ(panel->thisLevelTileCount(), 12);
  EXPECT_GE(owners.Count("sound POP"), 3);
}

TEST_F(BoardTest, AFourthTileWaitsForItsGroupToClear) {
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red, C::Red, C::Blue}));
  Send(panel, 0, C::Blue);
  Seconds(0.3f);
  // The reds follow one another without a pause, so the clear is still pending when the fourth
  // arrives 0.05 s later.
  for (size_t i = 1; i <= 3; ++i) Send(panel, i, C::Red);
  Seconds(0.05f);
  Send(panel, 4, C::Red);  // the group holds three: a clear is due
  EXPECT_FALSE(Panel_LuckyBonus::CanInteract);
  EXPECT_EQ(TileAt(panel, 4)->PosIndex(), -1) << "it has not joined the deck yet";
  Seconds(0.4f);
  EXPECT_TRUE(Panel_LuckyBonus::CanInteract);
  // Five tiles were sent and three cleared. The late red must not be swept away with the group it
  // matched; it starts a group of its own behind the blue.
  ASSERT_EQ(panel->DeckTiles().size(), 2u);
  EXPECT_EQ(panel->DeckTiles()[0]->Type(), C::Blue);
  EXPECT_EQ(panel->DeckTiles()[1].Get(), TileAt(panel, 4)) << "a new group, after the blue tile";
  EXPECT_EQ(TileAt(panel, 4)->PosIndex(), 1);
}

TEST_F(BoardTest, AHiddenTileIsRevealedByTheTileAboveAndThenTakesTaps) {
  LevelDetails layout = FlatLayout({C::Red, C::Blue});
  // In order: X, Y, layer, face-down flag, number of tiles above, and the indices of the tiles
  // below. The 2 has to agree with the two tiles that name index 0 in their lists.
  layout.TilesDetails[0] = {0, 0, 0, true, 2, {}};
  layout.TilesDetails[1] = {1, 1, 1, false, 0, {0}};
  layout.TilesDetails[2] = {-1, 1, 1, false, 0, {0}};
  Panel_LuckyBonus* panel = Open(layout, 2.5f);
  Tile* hidden = TileAt(panel, 0);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->_renderer->sprite(), "LuckyTile_Hidden");
  EXPECT_EQ(hidden->_renderer->color(), hidden->_grayColor) << "covered tiles are grey";
  hidden->OnPointerClick();
  EXPECT_FALSE(hidden->tapped()) << "a face-down tile takes no tap";

  TileAt(panel, 1)->OnPointerClick();
  // Uncovering and revealing are separate: the first neighbour taken turns the tile face up, while
  // the grey stays until no tile lies above it.
  EXPECT_FALSE(hidden->MustBeHidden());
  EXPECT_EQ(hidden->_renderer->sprite(), "LuckyTile_Unknown") << "revealed, still unrevealed in colour";
  EXPECT_EQ(hidden->AboveTilesCount(), 1);
  EXPECT_EQ(hidden->_renderer->color(), hidden->_grayColor) << "still covered by the other tile";
  // One sound for two taps so far: the refused tap on the face-down tile was silent.
  EXPECT_EQ(owners.Count("sound TAP"), 1);
  EXPECT_NE(TileAt(panel, 1)->Type(), C::Empty) << "the tap rolled a colour";
  EXPECT_EQ(panel->TileCounter(), 1);

  hidden->OnPointerClick();
  EXPECT_TRUE(hidden->tapped()) << "covered but not face-down: it can be tapped";
  EXPECT_EQ(panel->TileCounter(), 2);
  Seconds(0.3f);
  TileAt(panel, 1)->OnPointerClick();
  EXPECT_EQ(panel->TileCounter(), 2) << "a tile on the deck ignores taps";
}

TEST_F(BoardTest, ALinkToATileAlreadyClearedIsSkipped) {
  LevelDetails layout = FlatLayout({C::Red, C::Blue});
  // Tile 5 is made to lie above tile 0, with the count and the link agreeing. Tile 0 is covered
  // but not face-down, so it can still leave the board first.
  layout.TilesDetails[0].AboveTilesCount = 1;
  layout.TilesDetails[5].BelowTilesIndex = {0};
  Panel_LuckyBonus* panel = Open(layout);
  for (size_t i = 0; i < 3; ++i) Send(panel, i, C::Red);  // tile 0 clears with its group
  Seconds(4.0f);
  EXPECT_EQ(TileAt(panel, 0), nullptr) << "the cleared tile is gone";
  TileAt(panel, 5)->OnPointerClick();  // its link to tile 0 is skipped
  EXPECT_TRUE(TileAt(panel, 5)->tapped());
  // The three reds are off the deck again, so the counter shows tile 5 alone.
  EXPECT_EQ(panel->TileCounter(), 1);
}

TEST_F(BoardTest, ReleasingThePanelMidFlightLeavesNothingRunning) {
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red, C::Blue, C::Green}));
  for (size_t i = 0; i < 3; ++i) Send(panel, i, C::Red);
  Send(panel, 3, C::Red);  // waiting for its group
  Send(panel, 4, C::Blue);
  Seconds(0.05f);
  panel->Close();
  Seconds(0.05f);
  EXPECT_EQ(Current(), nullptr);
  // The log is emptied after the close, so the count at the end covers just what runs once the
  // panel is gone.
  log.sink().Clear();
  Seconds(4.0f);  // slides, waits, clears and the deck-full test would all have run by now
  EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u);
}

TEST_F(BoardTest, TheLastTripleWinsOneSecondLater) {
  Panel_LuckyBonus* panel = Open(FlatLayout({C::Red}));
  // These are real taps, not Send, so the panel picks the colour itself; with Red as the one
  // colour in the layout the result is still certain.
  for (size_t i = 0; i < 3; ++i) TileAt(panel, i)->OnPointerClick();
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(TileAt(panel, i)->Type(), C::Red) << "the only colour, no weighted draw";
  // The win is known once the triple has cleared, but the claim button comes about a second later.
  // This reading falls in between: won, with no button yet.
  Seconds(0.3f);
  EXPECT_TRUE(panel->boardWon());
  EXPECT_FALSE(FindIn(panel, "ClaimButton")->activeSelf());
  Seconds(0.95f);
  EXPECT_TRUE(FindIn(panel, "ClaimButton")->activeSelf());
  EXPECT_EQ(owners.Count("sound Win_Panel"), 1);
  EXPECT_FALSE(Panel_LuckyBonus::CanInteract) << "the deck goes down";
}

}  // namespace
