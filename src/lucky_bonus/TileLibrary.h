#pragma once
// The library of tile faces the Lucky Bonus panel draws its colours from, in face order; the
// panel draws from the first entries only. The faces are content: "lucky_bonus/TileLibrary.json"
// holds {"tileDatas": [{"tileName": "...", "tileSprite": {"tileSprite": "<sprite key>"}}]},
// checked at load (file and field named): at least `minimumFaces` entries, each with a name
// and a sprite key, no key twice.
//
// One live instance: a newer one replaces the older, which is destroyed.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <string>
#include <vector>

struct TileSprite {
  std::string tileSprite;  // sprite key
};
struct TileDatas {
  std::string tileName;
  TileSprite tileSprite;
};
struct TileLibraryData {
  std::vector<TileDatas> tileDatas;

  struct LoadResult {
    bool success = false;
    std::vector<std::string> errors;
  };
  static constexpr int minimumFaces = 5;
  // Reads and checks the library; on failure `out` is left empty and every error is logged.
  static LoadResult Load(TileLibraryData& out, const std::string& relativePath = "lucky_bonus/TileLibrary.json");
  static LoadResult FromText(TileLibraryData& out, const std::string& text, const std::string& relativePath);
};

class TileLibrary : public engine::Component {
 public:
  TileLibraryData tileLibraryData;

  static TileLibrary* Instance() { return _instance.Get(); }
  const std::vector<std::string>& TilesSprites() const { return _tilesSprites; }
  // Takes the faces of tileLibraryData, in order.
  void SetupData();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::vector<std::string> _tilesSprites;
  static inline engine::Handle<TileLibrary> _instance;
};
