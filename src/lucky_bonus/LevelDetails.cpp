/*
 * Turns layout JSON into checked LevelDetails records. Load and FromText differ only in where the
 * text comes from; both go through Read, which calls ReadLevel for each layout. Mistakes are
 * recorded on the field concerned and reading goes on, so one run reports as many as it can. The
 * outcome is all or nothing: a single error empties the list of levels.
 */
#include "lucky_bonus/LevelDetails.h"

#include "engine/core/Log.h"
#include "engine/scene/Content.h"

#include <array>
#include <string_view>

namespace {

struct ColourName {
  TileType type;
  const char* name;
};
// The colours a layout may name (Empty is the face-down face, never handed out).
constexpr std::array<ColourName, 5> kColours{{{TileType::Red, "Red"},
                                              {TileType::Blue, "Blue"},
                                              {TileType::Green, "Green"},
                                              {TileType::Yellow, "Yellow"},
                                              {TileType::Purple, "Purple"}}};

// Reads the fields first, then checks them against each other: tile count, links, cover counts.
// The tiles vector stays parallel to level.TilesDetails, so an index found wrong in the record
// leads to the JSON field to blame.
LevelDetails ReadLevel(const engine::JsonField& field) {
  LevelDetails level;
  level.ChanceOfWinning = field.Optional<int>("ChanceOfWinning", 0);
  level.IsMiniGame = field.Optional<bool>("IsMiniGame", true);
  for (const engine::JsonField& colour : field.Field("TileTypes").Elements()) {
    const std::string name = colour.As<std::string>();
    bool known = false;
    for (const ColourName& c : kColours)
      if (name == c.name) {
        level.TileTypes.push_back(c.type);
        known = true;
      }
    // An unknown colour is reported but not added, so it also lowers the tile count expected
    // below: four entries with one unknown call for 9 tiles, not 12.
    if (!known && colour.exists()) colour.Error("unknown colour \"" + name + "\" (Red, Blue, Green, Yellow or Purple)");
  }
  const std::vector<engine::JsonField> tiles = field.Field("TilesDetails").Elements();
  for (const engine::JsonField& tile : tiles) {
    TileDetails d;
    d.X = tile.Required<int>("X");
    d.Y = tile.Required<int>("Y");
    d.LayerIndex = tile.Required<int>("LayerIndex");
    d.MustBeHidden = tile.Optional<bool>("MustBeHidden", false);
    d.AboveTilesCount = tile.Optional<int>("AboveTilesCount", 0);
    d.BelowTilesIndex = tile.Optional<std::vector<int>>("BelowTilesIndex", {});
    level.TilesDetails.push_back(std::move(d));
  }
  // Four colour entries need exactly 12 tiles, since each entry is dealt out as three.
  if (level.TilesDetails.size() != level.TileTypes.size() * 3)
    field.Field("TilesDetails")
        .Error("holds " + std::to_string(level.TilesDetails.size()) + " tiles; three per TileTypes entry makes " +
               std::to_string(level.TileTypes.size() * 3));
  // covers[n] counts how often later tiles list tile n below them. It is worked out from the links
  // alone and then compared with the AboveTilesCount written in the file.
  std::vector<int> covers(level.TilesDetails.size(), 0);
  for (size_t i = 0; i < level.TilesDetails.size(); ++i) {
    // BelowTilesIndex is optional, so its elements are fetched only when it is there; they serve
    // to place an error on the exact entry.
    const std::vector<engine::JsonField> links = tiles[i].OptionalField("BelowTilesIndex").exists()
                                                     ? tiles[i].Field("BelowTilesIndex").Elements()
                                                     : std::vector<engine::JsonField>{};
    for (size_t k = 0; k < level.TilesDetails[i].BelowTilesIndex.size(); ++k) {
      const int below = level.TilesDetails[i].BelowTilesIndex[k];
      // A link must point to a smaller index, which rules out a tile covering itself and any cycle
      // of covers. The check also keeps the index within covers; a bad link is skipped and not
      // counted.
      if (below < 0 || static_cast<size_t>(below) >= i) {
        links[k].Error("names tile " + std::to_string(below) + ", which is not placed before tile " + std::to_string(i));
        continue;
      }
      // If tile 2 lists 0 and 1, covers[0] and covers[1] each go up by one. An index listed twice
      // counts twice.
      ++covers[static_cast<size_t>(below)];
    }
  }
  // Runs after all links are counted, because any later tile can still add to an earlier one's
  // count.
  for (size_t i = 0; i < level.TilesDetails.size(); ++i)
    if (level.TilesDetails[i].AboveTilesCount != covers[i])
      tiles[i].Field("AboveTilesCount")
          .Error("is " + std::to_string(level.TilesDetails[i].AboveTilesCount) + " but " + std::to_string(covers[i]) +
                 " later tiles name this one below them");
  return level;
}

LevelDetails::LoadResult Read(engine::ContentReader& reader) {
  LevelDetails::LoadResult result;
  const engine::JsonField root = reader.root();
  const std::vector<engine::JsonField> levels = root.Field("levels").Elements();
  for (const engine::JsonField& level : levels) result.levels.push_back(ReadLevel(level));
  // An empty array gets its own error here; the isArray test keeps this message from appearing
  // when levels is not an array at all.
  if (levels.empty() && root.Field("levels").isArray()) root.Field("levels").Error("holds no layout");
  // The errors are collected only now, after every check has had its chance to add to them.
  result.errors = reader.errors();
  result.success = result.errors.empty();
  for (const std::string& error : result.errors) engine::Log::Error("{}", error);
  if (!result.success) result.levels.clear();
  return result;
}

}  // namespace

const char* ToString(TileType type) {
  // Empty is missing from kColours because a layout may not name it, so it needs its own answer;
  // values outside the enum give "?".
  if (type == TileType::Empty) return "Empty";
  for (const ColourName& c : kColours)
    if (c.type == type) return c.name;
  return "?";
}

LevelDetails::LoadResult LevelDetails::Load(const std::string& relativePath) {
  engine::ContentReader reader = engine::ContentReader::Open(relativePath);
  return Read(reader);
}

LevelDetails::LoadResult LevelDetails::FromText(const std::string& text, const std::string& relativePath) {
  engine::ContentReader reader = engine::ContentReader::FromText(engine::Content::DisplayName(relativePath), text);
  return Read(reader);
}
