/*
 * Keeps a table of texts loaded from JSON and answers lookups from it. Each load parses into a
 * local map and moves it into place only at the end, so a failed load leaves the current table as
 * it was. LoadJson and LoadFile take a single source, while LoadLanguage merges a main file with
 * the screens' files. A successful load also clears the record of keys already warned about, so a
 * key that is still lacking is reported again.
 */
#include "engine/ui/Localization.h"

#include "engine/scene/Content.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <vector>
#include <sstream>

namespace engine {

// Built once, on the first call. If the language cannot be loaded, the table stays empty and Get
// returns the keys themselves.
Localization& Localization::Shared() {
  static Localization shared = [] {
    Localization l;
    l.LoadLanguage("fa");
    return l;
  }();
  return shared;
}

namespace {

// The strings of one JSON object of texts, or false when the text is not one.
bool ReadTexts(std::string_view json, const std::string& source, std::map<std::string, std::string>& texts,
               std::map<std::string, std::string>* origins) {
  JsonText::Result read = JsonText::Parse(json);
  if (!read.ok || !read.value.is_object()) {
    if (read.ok) Log::Error("Localization: {} is not a JSON object of texts", source);
    else Log::Error("Localization: {} is not a JSON object of texts: {}", source, JsonText::Describe(read));
    return false;
  }
  for (auto& [key, value] : read.value.items()) {
    if (!value.is_string()) {
      Log::Warning("Localization: {}: the value of '{}' is not a text", source, key);
      continue;
    }
    // With origins, the first source to give a key keeps it across several calls. A value that is
    // not a string was skipped above, so it does not claim its key and a later file can still
    // supply the text.
    if (origins) {
      auto [at, added] = origins->emplace(key, source);
      if (!added) {
        Log::Error("Localization: {}: '{}' is already given by {}; the first text is kept", source, key, at->second);
        continue;
      }
    }
    texts[key] = value.get<std::string>();
  }
  return true;
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("Localization: cannot read {}", path);
    return false;
  }
  std::ostringstream read;
  read << in.rdbuf();
  text = read.str();
  return true;
}

}  // namespace

bool Localization::LoadJson(std::string_view json, const std::string& source) {
  std::map<std::string, std::string> texts;
  if (!ReadTexts(json, source, texts, nullptr)) return false;
  texts_ = std::move(texts);
  warned_.clear();
  return true;
}

bool Localization::LoadFile(const std::string& path) {
  std::string text;
  return ReadFile(path, text) && LoadJson(text, path);
}

bool Localization::LoadLanguage(const std::string& language) {
  if (!Content::IsPlainName(language) || language.size() > 16) {
    Log::Error("Localization: '{}' is not a language code", language);
    return false;
  }
  auto file = Content::PathOf("texts/" + language + ".json");
  std::string text;
  if (!file || !ReadFile(file->string(), text)) return false;
  std::map<std::string, std::string> texts;
  std::map<std::string, std::string> origins;
  if (!ReadTexts(text, Content::DisplayName("texts/" + language + ".json"), texts, &origins)) return false;

  // Each screen may keep its texts in a file of its own, content/texts/<language>/<screen>.json,
  // read in name order after the main file. A broken one is logged and skipped.
  std::vector<std::filesystem::path> screens;
  // With an error code, a missing folder reads as not a directory instead of throwing, so a
  // language without screen files still loads.
  std::error_code error;
  auto folder = Content::PathOf("texts/" + language);
  if (folder && std::filesystem::is_directory(*folder, error)) {
    for (const auto& entry : std::filesystem::directory_iterator(*folder, error))
      if (entry.is_regular_file(error) && entry.path().extension() == ".json") screens.push_back(entry.path());
  }
  // Directory iteration has no fixed order; sorting makes the same file win a duplicate key on
  // every run.
  std::sort(screens.begin(), screens.end());
  for (const auto& path : screens) {
    std::string screen;
    if (!ReadFile(path.string(), screen)) continue;
    ReadTexts(screen, Content::DisplayName("texts/" + language + "/" + path.filename().string()), texts, &origins);
  }

  texts_ = std::move(texts);
  warned_.clear();
  language_ = language;
  return true;
}

std::string Localization::Get(const std::string& key) const {
  auto it = texts_.find(key);
  if (it != texts_.end()) return it->second;
  // The insertion succeeds only the first time a key is missed, so a lookup repeated every frame
  // logs once. The set is mutable to allow this in a const method.
  if (warned_.insert(key).second) Log::Warning("Localization: no text for key '{}'", key);
  return key;
}

std::vector<std::string> Localization::KeysStartingWith(std::string_view prefix) const {
  std::vector<std::string> keys;
  // The map is ordered, so keys sharing a prefix are neighbours: the walk starts at the first key
  // not less than the prefix and ends at the first that lacks it. An empty prefix yields every
  // key.
  for (auto it = texts_.lower_bound(std::string(prefix)); it != texts_.end() && it->first.starts_with(prefix); ++it)
    keys.push_back(it->first);
  return keys;
}

}  // namespace engine
