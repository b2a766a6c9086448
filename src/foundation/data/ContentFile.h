#pragma once
// Reads the game's designer-made data files from the content folder.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace Ulvren {

class ContentFile {
 public:
  struct Result {
    bool success = false;
    nlohmann::json json;
    std::string error;  // names the file, and the place in it for a text that does not parse
  };

  // The content folder of this build.
  static std::filesystem::path Root();

  // Reads and parses `relativePath` (for example "GameData.json") below the content folder.
  // A path that is absolute or climbs out of the folder is refused.
  static Result ReadJson(const std::string& relativePath);
  // Reads and parses a file anywhere.
  static Result ReadJsonFile(const std::filesystem::path& file);
};

}  // namespace Ulvren
