#pragma once
// The Lucky Bonus boards: one layout record per board, with its tiles in placing order and the
// colours it hands out (each entry of TileTypes stands for three tiles of that colour).
//
// Layouts are content: "lucky_bonus/Levels.json" holds {"levels": [LevelDetails...]}. Loading
// checks every record and names file and field of each mistake: a tile count that is not three
// per colour entry, an unknown colour, a link to a tile that is not placed before the linking
// one, and a cover count that differs from the tiles that name the tile below them.

#include <string>
#include <vector>

// A tile's colour. The value is also the key of the panel's face table; Empty is the face of a
// face-down tile. A layout may use up to five colours (the panel draws one face per colour).
enum class TileType : int { Empty = 0, Red = 1, Blue = 2, Green = 3, Yellow = 4, Purple = 5 };

const char* ToString(TileType type);

// One tile of a layout.
struct TileDetails {
  int X = 0;  // grid offsets from the board's centre, in grid units
  int Y = 0;
  int LayerIndex = 0;
  bool MustBeHidden = false;          // starts face-down and cannot be tapped
  int AboveTilesCount = 0;            // how many tiles cover it
  std::vector<int> BelowTilesIndex;   // earlier tiles (indexes into TilesDetails) that it covers
};

struct LevelDetails {
  std::vector<TileDetails> TilesDetails;
  std::vector<TileType> TileTypes;
  int ChanceOfWinning = 0;  // carried in the record; the roll does not read it
  bool IsMiniGame = true;   // new tiles show the unrevealed face

  struct LoadResult {
    bool success = false;
    std::vector<LevelDetails> levels;
    std::vector<std::string> errors;  // each names file and field
  };
  // Reads and checks the layouts of `relativePath` below the content folder; every mistake is
  // logged. At least one layout is needed.
  static LoadResult Load(const std::string& relativePath = "lucky_bonus/Levels.json");
  // The same from text; `relativePath` names it in errors.
  static LoadResult FromText(const std::string& text, const std::string& relativePath);
};
