#pragma once
// Reads the level records: one JSON file a level under content/levels/, named after the level
// index of its level-list entry (LevelData::levelIndex 7 is "levels/level_007.json").
//
// A level file holds the fields of its record by their own names, and "type":
//   {"type": "LevelSettings", "numberOfColumns": 5, "numberOfRows": 6, "carsList": ["RedCar"],
//    "gridGameObjects": [{"kindOfGameObject": "StartPoint", "ObjectLocation": {"x": 2, "y": 5},
//                         "direction": "Top"}], ...}
// A boss record has "type": "BossLevelSettings" and, in place of "gridGameObjects", the variants
// "levelSettings": [{"gridGameObjects": [...]}, ...], each holding only its placed objects.
// Enumerations are written by name (or number); flag sets as a name, a list of names or a
// number; cells as {"x": column, "y": row}. Sprites are reference keys of the asset service.
//
// The loader checks what the level would trip over later: a board of 1 to 30 columns and rows,
// every hole, placed object and tutorial cell on the board, known kinds, colours, directions and
// flags, a boss record with at least one variant, at least one background and one objective,
// objective pieces only for objective kinds that have a board model, and a start point placed
// wherever a tutorial step points at one. Every error names the file and the field.

#include "puzzle/level/LevelsType.h"

#include "engine/scene/Content.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class LevelRecordLoader {
 public:
  struct Result {
    std::shared_ptr<LevelsType> record;  // a LevelSettings or a BossLevelSettings; null on errors
    std::vector<std::string> errors;     // each names the file and the field
    bool ok() const { return record != nullptr; }
  };

  // The file of a level index, relative to the content folder: "levels/level_007.json".
  static std::string FileNameOf(int levelIndex);
  // Reads the record of a level index. Errors are logged and the record is null.
  static Result LoadLevel(int levelIndex);
  // Reads a level file given relative to the content folder. Errors are logged.
  static Result Load(std::string_view relativeName);
  // Reads a level record from a document read elsewhere (tests, tools). Errors are logged.
  static Result Read(const engine::ContentReader& reader);
};
