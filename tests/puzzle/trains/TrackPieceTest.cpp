// Pieces of sheep road and railway: each takes its cell's flat-object slot and shows the picture
// of its direction, a bend being one picture mirrored to fit; railway ground alternates shades
// like the tiles and gets a front edge above a hole or the board's lower edge.

#include "puzzle/LevelFixture.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/trains/MetroRailway.h"
#include "puzzle/trains/SheepRoad.h"

#include "engine/scene/Assets.h"

#include <string>

namespace {

using engine::Vec2Int;
using Kind = GridGameObjects::KindOfGameObject;
using D = BoardDirection;

// Lays one piece per direction value, so a column number is also the index into each test's table
// of expected pictures. Pieces are read back through the flat-object slot of their cell.
class TrackPieceTest : public LevelFixture {
 protected:
  // One piece of each direction value along row 0 of a 12 × 2 board, column = value.
  void LayAll(Kind kind, std::vector<Vec2Int> holes = {}) {
    auto record = MakeLevel(12, 2);
    for (Vec2Int hole : holes) record->removeGrids.push_back({hole});
    for (int value = 0; value < 12; ++value) record->gridGameObjects.push_back(Placed(kind, value, 0, 0, static_cast<D>(value)));
    // One more piece on the lower row, where the board ends beneath it; the railway test needs it
    // for the front edge.
    record->gridGameObjects.push_back(Placed(kind, 0, 1, 0, D::Down));
    Play(record);
  }
  // Null both for a cell without a flat object and for one holding another type, so callers assert
  // before they use it.
  template <class Piece>
  Piece* PieceAt(Vec2Int cell) {
    engine::Handle<BaseFlatObject> flat;
    if (!GridFunctions::TryGetFlatObject(level().board, cell, flat)) return nullptr;
    return dynamic_cast<Piece*>(flat.Get());
  }
  // The order announced for the cell when it was placed, taken from the first matching entry of
  // the recorded events, or -1 if there is none.
  int PlacedOrder(Vec2Int cell) {
    for (const auto& r : busLog.Of("generic"))
      if (r.cell == cell) return r.number;
    return -1;
  }
};

TEST_F(TrackPieceTest, SheepRoadShowsItsDirectionOneOrderBelowTheCell) {
  struct Want {
    const char* picture;
    bool flipX;
    bool flipY;
  };
  const std::string road = PuzzleTemplates::kSheepRoad;
  // Indexed by direction value. The single bend picture covers four corners by mirroring, and each
  // corner appears twice: values 4 and 8, 5 and 10, 6 and 9, and 7 and 11 look the same.
  const Want want[12] = {
      {"_TopToBottom", false, false}, {"_LeftToRight", false, false}, {"_TopToBottom", false, false},
      {"_LeftToRight", false, false}, {"_BottomToLeft", true, true},  {"_BottomToLeft", false, true},
      {"_BottomToLeft", true, false}, {"_BottomToLeft", false, false}, {"_BottomToLeft", true, true},
      {"_BottomToLeft", true, false}, {"_BottomToLeft", false, true}, {"_BottomToLeft", false, false},
  };
  LayAll(Kind::SheepRoad);
  for (int value = 0; value < 12; ++value) {
    SCOPED_TRACE(value);
    SheepRoad* piece = PieceAt<SheepRoad>({value, 0});
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->Direction, static_cast<D>(value));
    EXPECT_EQ(piece->positionInArray, Vec2Int(value, 0));
    const engine::SpriteRenderer& picture = *piece->railwaySpriteRenderer;
    EXPECT_EQ(picture.spriteName(), road + want[value].picture);
    EXPECT_EQ(picture.flipX(), want[value].flipX);
    EXPECT_EQ(picture.flipY(), want[value].flipY);
    // The road is drawn one order lower than the number announced for its cell; railway ground
    // uses that number unchanged.
    EXPECT_EQ(piece->spriteRenderer->sortingOrder(), PlacedOrder({value, 0}) - 1);
    ASSERT_TRUE(piece->mask.IsValid());
    // The mask has to exist but stay switched off on sheep road.
    EXPECT_FALSE(piece->mask->activeSelf());
  }
}

TEST_F(TrackPieceTest, RailwayShowsItsRailsGroundAndFrontEdge) {
  struct Want {
    const char* rails;
    bool flipX;
    bool tallMask;
  };
  const std::string railway = PuzzleTemplates::kMetroRailway;
  // The rails have two bend pictures and are mirrored only sideways. The pairs that look alike are
  // the same as for sheep road, but here values 4 to 7 have the tall mask and 8 to 11 do not, so
  // the two groups can't be merged.
  const Want want[12] = {
      {"_TopToBottom", false, false}, {"_LeftToRight", false, true}, {"_TopToBottom", false, false},
      {"_LeftToRight", false, true},  {"_SideToUp", true, true},     {"_SideToUp", false, true},
      {"_SideToDown", true, true},    {"_SideToDown", false, true},  {"_SideToUp", true, false},
      {"_SideToDown", true, false},   {"_SideToUp", false, false},   {"_SideToDown", false, false},
  };
  // Holes under columns 2 and 3: a dark and a light piece above a hole; (0, 1) is on the lower edge.
  LayAll(Kind::Railway, {{2, 1}, {3, 1}});
  for (int value = 0; value < 12; ++value) {
    SCOPED_TRACE(value);
    MetroRailway* piece = PieceAt<MetroRailway>({value, 0});
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->Direction, static_cast<D>(value));
    EXPECT_EQ(piece->railwaySpriteRenderer->spriteName(), railway + want[value].rails);
    EXPECT_EQ(piece->railwaySpriteRenderer->flipX(), want[value].flipX);
    // A tall mask is the same object stretched to twice its height.
    EXPECT_EQ(piece->mask->transform().localScale().y, want[value].tallMask ? 2.0f : 1.0f);
    // In row 0 the odd columns are dark. The shade depends on the row as well: column 0 is light
    // here, while the piece below it at (0, 1) gets the dark edge.
    EXPECT_EQ(piece->ralwayBaseSpriteRendrer->spriteName(), railway + (value % 2 ? "_BaseDark" : "_BaseLight"));
    EXPECT_EQ(piece->spriteRenderer->sortingOrder(), PlacedOrder({value, 0}));
    // Only columns 2 and 3 have a hole beneath them; the other pieces in this row have a cell
    // below and must get no edge.
    EXPECT_EQ(piece->edge.IsValid(), value == 2 || value == 3);
  }
  MetroRailway* bottom = PieceAt<MetroRailway>({0, 1});
  ASSERT_NE(bottom, nullptr);
  ASSERT_TRUE(bottom->edge.IsValid());
  EXPECT_EQ(bottom->edge->name(), PuzzleTemplates::kRailwayDarkEdge);
  // The edge sits exactly at its piece's position, with no offset of its own.
  EXPECT_EQ(bottom->edge->transform().position(), bottom->transform().position());
  // The edge takes the shade of its ground, so column 2 gets the light one and column 3 the dark
  // one.
  EXPECT_EQ(PieceAt<MetroRailway>({2, 0})->edge->name(), PuzzleTemplates::kRailwayLightEdge);
  EXPECT_EQ(PieceAt<MetroRailway>({3, 0})->edge->name(), PuzzleTemplates::kRailwayDarkEdge);
}

}  // namespace
