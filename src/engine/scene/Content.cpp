/*
 * Finds text files inside one content folder, parses them as JSON and hands out cursors for
 * walking the result. Open goes through ReadText to FromText, while a ready document enters
 * through FromJson. A reader and its cursors share one State holding the file name, document and
 * error list, so a mistake met deep in the document shows in the reader's ok(). A failed read or
 * parse leaves the root absent, and cursors taken from it stay absent without adding errors. The
 * folder setting is process-wide and guarded by a mutex.
 */
#include "engine/scene/Content.h"

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// The mutex is not recursive, so Folder and SetFolder must not call each other while holding it.
struct FolderSetting {
  std::mutex mutex;
  fs::path folder;
};

// A function-local static is built on first use, so the setting also works during static
// initialization elsewhere.
FolderSetting& Setting() {
  static FolderSetting setting;
  return setting;
}

// A relative name that stays inside its folder: not empty, not absolute, no "..".
std::optional<fs::path> SafeRelative(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  // Normalizing first means only a ".." that climbs out remains: "a/../b.json" becomes "b.json"
  // and passes, "../b.json" keeps its ".." and is refused, and "a/.." becomes "." and is refused
  // below.
  fs::path p = fs::path(std::string(name)).lexically_normal();
  if (p.empty() || p.is_absolute() || p.has_root_path()) return std::nullopt;
  for (const fs::path& piece : p) {
    if (piece == "..") return std::nullopt;
  }
  if (p == ".") return std::nullopt;
  return p;
}

}  // namespace

fs::path Content::Folder() {
  std::lock_guard lock(Setting().mutex);
  // Returns a copy, so the path stays usable after the lock is gone.
  return Setting().folder.empty() ? fs::path(ZURAZOR_CONTENT_DIR) : Setting().folder;
}

void Content::SetFolder(fs::path folder) {
  std::lock_guard lock(Setting().mutex);
  Setting().folder = std::move(folder);
}

std::optional<fs::path> Content::PathOf(std::string_view relativeName) {
  std::optional<fs::path> relative = SafeRelative(relativeName);
  if (!relative) return std::nullopt;
  return Folder() / *relative;
}

std::string Content::DisplayName(std::string_view relativeName) {
  fs::path folder = Folder().lexically_normal();
  // A folder set as "data/" has an empty last part; its parent path "data" supplies the name to
  // show.
  if (!folder.has_filename()) folder = folder.parent_path();
  std::optional<fs::path> relative = SafeRelative(relativeName);
  if (!relative) return std::string(relativeName);
  return (folder.filename() / *relative).generic_string();
}

bool Content::IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  // Spelled-out ranges keep the test independent of the locale. With '/' and '.' refused,
  // ReadNamed can join the name into a path without it changing folder.
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

Content::Text Content::ReadNamed(std::string_view folder, std::string_view what, const std::string& name) {
  if (!IsPlainName(name)) {
    Log::Error("{} name '{}' is not allowed", what, name);
    return Text{false, {}, std::string(what) + " name not allowed"};
  }
  Text text = ReadText(std::string(folder) + "/" + name + ".json");
  if (!text.ok) Log::Error("{}", text.error);
  return text;
}

Content::Text Content::ReadText(std::string_view relativeName) {
  Text result;
  const std::string shown = DisplayName(relativeName);
  std::optional<fs::path> file = PathOf(relativeName);
  if (!file) {
    result.error = shown + ": not a file name inside the content folder";
    return result;
  }
  std::error_code ec;
  // The error_code overload does not throw on a file system error; it answers false, which is
  // reported as not found.
  if (!fs::exists(*file, ec)) {
    result.error = shown + ": file not found";
    return result;
  }
  if (fs::is_directory(*file, ec)) {
    result.error = shown + ": is a folder, not a file";
    return result;
  }
  std::ifstream in(*file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file succeeds with empty text: inserting nothing marks `text` as failed, not `in`.
  if (!in.good() && !in.eof()) {
    result.error = shown + ": could not be read";
    return result;
  }
  result.ok = true;
  result.text = std::move(text).str();
  return result;
}

// Folder() gives the resolved path, so the destructor sets the default folder explicitly rather
// than as an empty path. Nested scopes must end in reverse order to restore correctly.
ScopedContentFolder::ScopedContentFolder(fs::path folder) : previous_(Content::Folder()) {
  Content::SetFolder(std::move(folder));
}

ScopedContentFolder::~ScopedContentFolder() { Content::SetFolder(previous_); }

// ---- JsonField

bool JsonField::Has(std::string_view name) const {
  if (!isObject()) return false;
  auto it = value_->find(name);
  return it != value_->end() && !it->is_null();
}

std::string JsonField::MemberPath(std::string_view name) const {
  return path_.empty() ? std::string(name) : path_ + "." + std::string(name);
}

JsonField JsonField::Member(std::string_view name, bool required) const {
  if (value_ == nullptr) return JsonField(state_, nullptr, MemberPath(name));
  if (!value_->is_object()) {
    Error("expected an object");
    return JsonField(state_, nullptr, MemberPath(name));
  }
  auto it = value_->find(name);
  // A required member that is null still gets a cursor, so reading it reports a wrong type rather
  // than "missing". For an optional one, null counts as absent.
  if (it == value_->end() || (!required && it->is_null())) {
    JsonField absent(state_, nullptr, MemberPath(name));
    if (required) absent.Error("missing");
    return absent;
  }
  // The cursor points into the shared document without copying; its state_ keeps that document
  // alive, which must not be altered while cursors are in use.
  return JsonField(state_, &*it, MemberPath(name));
}

JsonField JsonField::Field(std::string_view name) const { return Member(name, true); }

JsonField JsonField::OptionalField(std::string_view name) const { return Member(name, false); }

std::vector<JsonField> JsonField::Elements() const {
  std::vector<JsonField> elements;
  if (value_ == nullptr) return elements;
  if (!value_->is_array()) {
    Error("expected an array");
    return elements;
  }
  elements.reserve(value_->size());
  for (size_t i = 0; i < value_->size(); ++i) {
    // The index joins the path without a dot: element 2 of "bundles" is "bundles[2]", and its
    // member "price" becomes "bundles[2].price".
    elements.push_back(JsonField(state_, &(*value_)[i], path_ + "[" + std::to_string(i) + "]"));
  }
  return elements;
}

std::vector<std::pair<std::string, JsonField>> JsonField::Members() const {
  std::vector<std::pair<std::string, JsonField>> members;
  if (value_ == nullptr) return members;
  if (!value_->is_object()) {
    Error("expected an object");
    return members;
  }
  for (auto it = value_->begin(); it != value_->end(); ++it) {
    members.emplace_back(it.key(), JsonField(state_, &*it, MemberPath(it.key())));
  }
  return members;
}

// Callable on a const cursor because the list lives in the shared state, not in the cursor.
void JsonField::Error(std::string_view message) const {
  std::string line = path_.empty() ? fmt::format("{}: {}", state_->fileName, message)
                                   : fmt::format("{}: field \"{}\": {}", state_->fileName, path_, message);
  // The same mistake met twice (a non-object asked for several fields) is reported once.
  auto& errors = state_->errors;
  if (std::find(errors.begin(), errors.end(), line) == errors.end()) errors.push_back(std::move(line));
}

bool JsonField::ExpectObject() const {
  if (value_ == nullptr) return false;
  if (value_->is_object()) return true;
  Error("expected an object");
  return false;
}

// ---- ContentReader

ContentReader::ContentReader() : state_(std::make_shared<content_detail::State>()) {}

ContentReader ContentReader::Open(std::string_view relativeName) {
  Content::Text text = Content::ReadText(relativeName);
  if (!text.ok) {
    ContentReader reader;
    reader.state_->fileName = Content::DisplayName(relativeName);
    // The text error already starts with the display name, so it goes in directly instead of
    // through JsonField::Error.
    reader.state_->errors.push_back(text.error);
    return reader;
  }
  return FromText(Content::DisplayName(relativeName), text.text);
}

ContentReader ContentReader::FromText(std::string fileName, std::string_view text) {
  ContentReader reader;
  reader.state_->fileName = std::move(fileName);
  JsonText::Result read = JsonText::Parse(text);
  if (read.ok) {
    reader.state_->document = std::move(read.value);
    // Tracks parsing apart from the value, so a document that is just null still has an existing
    // root.
    reader.parsed_ = true;
  } else if (read.field.empty()) {
    reader.state_->errors.push_back(reader.state_->fileName + ": not valid JSON: " + read.error);
  } else {
    reader.state_->errors.push_back(
        fmt::format("{}: field \"{}\": not valid JSON: {}", reader.state_->fileName, read.field, read.error));
  }
  return reader;
}

ContentReader ContentReader::FromJson(std::string fileName, nlohmann::json document) {
  ContentReader reader;
  reader.state_->fileName = std::move(fileName);
  reader.state_->document = std::move(document);
  reader.parsed_ = true;
  return reader;
}

JsonField ContentReader::root() const {
  return JsonField(state_, parsed_ ? &state_->document : nullptr, std::string());
}

std::string ContentReader::ErrorText() const {
  std::string text;
  for (const std::string& line : state_->errors) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

// The list is kept after logging, so a second call logs the same lines again.
bool ContentReader::LogErrors() const {
  for (const std::string& line : state_->errors) Log::Error(line);
  return ok();
}

}  // namespace engine
