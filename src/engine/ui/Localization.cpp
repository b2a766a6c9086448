#include "engine/ui/Localization.h"

#include "engine/scene/Content.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <fstream>
#include <sstream>

namespace engine {

Localization& Localization::Shared() {
  static Localization shared = [] {
    Localization l;
    l.LoadLanguage("fa");
    return l;
  }();
  return shared;
}

bool Localization::LoadJson(std::string_view json, const std::string& source) {
  JsonText::Result read = JsonText::Parse(json);
  if (!read.ok || !read.value.is_object()) {
    if (read.ok) Log::Error("Localization: {} is not a JSON object of texts", source);
    else Log::Error("Localization: {} is not a JSON object of texts: {}", source, JsonText::Describe(read));
    return false;
  }
  const nlohmann::json& doc = read.value;
  std::map<std::string, std::string> texts;
  for (auto& [key, value] : doc.items()) {
    if (!value.is_string()) {
      Log::Warning("Localization: {}: the value of '{}' is not a text", source, key);
      continue;
    }
    texts[key] = value.get<std::string>();
  }
  texts_ = std::move(texts);
  warned_.clear();
  return true;
}

bool Localization::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("Localization: cannot read {}", path);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return LoadJson(text.str(), path);
}

bool Localization::LoadLanguage(const std::string& language) {
  if (!Content::IsPlainName(language) || language.size() > 16) {
    Log::Error("Localization: '{}' is not a language code", language);
    return false;
  }
  auto file = Content::PathOf("texts/" + language + ".json");
  if (!file || !LoadFile(file->string())) return false;
  language_ = language;
  return true;
}

std::string Localization::Get(const std::string& key) const {
  auto it = texts_.find(key);
  if (it != texts_.end()) return it->second;
  if (warned_.insert(key).second) Log::Warning("Localization: no text for key '{}'", key);
  return key;
}

}  // namespace engine
