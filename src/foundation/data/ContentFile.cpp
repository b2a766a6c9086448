/*
 * Reads JSON content into a Result that carries either the parsed document or an error text naming
 * the file. ReadJson checks a relative path and joins it to the content root, then ReadJsonFile
 * opens and parses it.
 */
#include "foundation/data/ContentFile.h"

#include <fstream>
#include <sstream>

#ifndef ZURAZOR_CONTENT_DIR
// This fallback is a relative path, so it depends on the working directory.
#define ZURAZOR_CONTENT_DIR "content"
#endif

namespace Ulvren {

std::filesystem::path ContentFile::Root() { return std::filesystem::path(ZURAZOR_CONTENT_DIR); }

ContentFile::Result ContentFile::ReadJson(const std::string& relativePath) {
  std::filesystem::path rel(relativePath);
  bool climbs = false;
  // Refuses ".." anywhere, even in "a/../b", which would stay inside.
  for (const auto& part : rel)
    if (part == "..") climbs = true;
  // An absolute path would replace the root when joined with "/".
  if (relativePath.empty() || rel.is_absolute() || rel.has_root_name() || climbs) {
    Result r;
    r.error = "content file '" + relativePath + "': not a path inside the content folder";
    return r;
  }
  return ReadJsonFile(Root() / rel);
}

ContentFile::Result ContentFile::ReadJsonFile(const std::filesystem::path& file) {
  Result r;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    r.error = "content file '" + file.string() + "': cannot be opened";
    return r;
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    r.json = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::parse_error& e) {
    std::string what = e.what();
    // Drops the library's "[json.exception...] " prefix and keeps the readable part.
    if (auto end = what.find("] "); end != std::string::npos) what.erase(0, end + 2);
    r.error = "content file '" + file.string() + "': " + what;
    return r;
  }
  r.success = true;
  return r;
}

}  // namespace Ulvren
