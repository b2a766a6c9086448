#pragma once
// The table of player-facing texts: key → Persian text, read from the game's content (one JSON
// object of strings per language, content/texts/<language>.json, and one more per screen that
// keeps its texts apart, content/texts/<language>/<screen>.json). A key the table does not hold
// reads as the key itself, with one warning per key.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Localization {
 public:
  // The table the game uses, loaded from content/texts/fa.json on first use.
  static Localization& Shared();

  // Replaces the table with the strings of a JSON object; false (table unchanged) when the text is
  // not a JSON object. Entries whose value is not a string are skipped with a warning.
  bool LoadJson(std::string_view json, const std::string& source = "texts");
  bool LoadFile(const std::string& path);
  // Loads content/texts/<language>.json and the screens' files beside it; a key given by two files
  // keeps its first text, with an error naming both. The language is a code of letters, digits and '-' or '_'
  // only ("fa", "en-US"), so it cannot reach outside that folder.
  bool LoadLanguage(const std::string& language);

  // The text of `key`, or the key itself when the table lacks it.
  std::string Get(const std::string& key) const;
  bool Has(const std::string& key) const { return texts_.count(key) > 0; }
  void Set(const std::string& key, std::string text) { texts_[key] = std::move(text); }
  size_t size() const { return texts_.size(); }
  // The keys that begin with `prefix`, in key order.
  std::vector<std::string> KeysStartingWith(std::string_view prefix) const;
  const std::string& language() const { return language_; }

 private:
  std::map<std::string, std::string> texts_;
  mutable std::set<std::string> warned_;
  std::string language_;
};

}  // namespace engine
