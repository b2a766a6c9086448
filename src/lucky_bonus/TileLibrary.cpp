/*
 * Loads the tile faces from content and publishes their sprite keys through a single live
 * component. Both loaders share one check that gathers its errors before deciding, so one load can
 * report several faults. The component copies the keys out of its data when it awakes; data
 * changed afterwards needs another SetupData call.
 */
#include "lucky_bonus/TileLibrary.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Content.h"

#include <set>

namespace {

TileLibraryData::LoadResult Read(engine::ContentReader& reader, TileLibraryData& out) {
  TileLibraryData data;
  const engine::JsonField list = reader.root().Field("tileDatas");
  std::set<std::string> seen;
  for (const engine::JsonField& entry : list.Elements()) {
    TileDatas d;
    d.tileName = entry.Required<std::string>("tileName");
    d.tileSprite.tileSprite = entry.Field("tileSprite").Required<std::string>("tileSprite");
    // Has limits this message to a name that is present but empty.
    if (entry.exists() && entry.Has("tileName") && d.tileName.empty()) entry.Field("tileName").Error("is empty");
    // A key goes into the set on first sight, so the error lands on the second entry that uses it.
    if (!d.tileSprite.tileSprite.empty() && !seen.insert(d.tileSprite.tileSprite).second)
      entry.Field("tileSprite").Field("tileSprite").Error("\"" + d.tileSprite.tileSprite + "\" is already a face of the library");
    else if (entry.Field("tileSprite").Has("tileSprite") && d.tileSprite.tileSprite.empty())
      entry.Field("tileSprite").Field("tileSprite").Error("is empty");
    data.tileDatas.push_back(std::move(d));
  }
  // Entries with faults count too, so a list of five with one bad key gets no extra message about
  // its size.
  if (list.isArray() && data.tileDatas.size() < static_cast<size_t>(TileLibraryData::minimumFaces))
    list.Error("holds " + std::to_string(data.tileDatas.size()) + " faces; the panel draws from the first " +
               std::to_string(TileLibraryData::minimumFaces));
  TileLibraryData::LoadResult result;
  result.errors = reader.errors();
  result.success = result.errors.empty();
  for (const std::string& error : result.errors) engine::Log::Error("{}", error);
  // The target is overwritten either way, so a failed load also drops what it held before.
  out = result.success ? std::move(data) : TileLibraryData{};
  return result;
}

}  // namespace

TileLibraryData::LoadResult TileLibraryData::Load(TileLibraryData& out, const std::string& relativePath) {
  engine::ContentReader reader = engine::ContentReader::Open(relativePath);
  return Read(reader, out);
}

TileLibraryData::LoadResult TileLibraryData::FromText(TileLibraryData& out, const std::string& text, const std::string& relativePath) {
  engine::ContentReader reader = engine::ContentReader::FromText(engine::Content::DisplayName(relativePath), text);
  return Read(reader, out);
}

void TileLibrary::Awake() {
  if (TileLibrary* older = _instance.Get(); older != nullptr && older != this) engine().Destroy(older);
  _instance = engine::MakeHandle(this);
  SetupData();
}

void TileLibrary::OnDestroy() {
  // A replaced instance may be destroyed after the newer one has registered, and must not clear
  // its handle.
  if (_instance.Get() == this) _instance = {};
}

void TileLibrary::SetupData() {
  _tilesSprites.clear();
  for (const TileDatas& d : tileLibraryData.tileDatas) _tilesSprites.push_back(d.tileSprite.tileSprite);
}
