// What the file harnesses share: a scratch folder of their own for the files they read, and a
// quiet log (a loader that refuses a broken file says so; thousands of such lines a second would
// only slow the fuzzer down).
#pragma once

#include "engine/core/Log.h"
#include "engine/scene/Content.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz {

inline const std::filesystem::path& Scratch() {
  static const std::filesystem::path folder = [] {
    engine::Log::ClearSinks();
    std::string pattern = (std::filesystem::temp_directory_path() / "zurazor-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Writes the input as `name` in the scratch folder and answers its path; files from an earlier
// input are gone first, so that each run starts from the input alone.
inline std::filesystem::path WriteFile(const std::string& name, std::string_view bytes) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(Scratch(), ignored))
    std::filesystem::remove_all(entry.path(), ignored);
  const std::filesystem::path path = Scratch() / name;
  std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// A content folder in the scratch folder holding the input as `relativeName`, with the shipped
// files named in `shipped` copied beside it; the content folder points there.
inline void ContentWith(const std::string& relativeName, std::string_view bytes,
                        std::initializer_list<const char*> shipped = {}) {
  static const std::filesystem::path real = engine::Content::Folder();
  WriteFile("content/" + relativeName, bytes);
  for (const char* name : shipped) {
    std::error_code ignored;
    std::filesystem::create_directories((Scratch() / "content" / name).parent_path(), ignored);
    std::filesystem::copy_file(real / name, Scratch() / "content" / name, ignored);
  }
  engine::Content::SetFolder(Scratch() / "content");
}

}  // namespace fuzz
