#pragma once
// The game's designer-editable data: JSON files under the content folder (by default the
// project's content/ folder, settable for tests and installs).
//
// A loader opens a file with ContentReader and walks it with JsonField cursors. Every problem
// becomes an error that names the file and the field, and reading goes on with a default, so one
// pass reports every problem of a file at once:
//
//   ContentReader reader = ContentReader::Open("GameData.json");
//   JsonField root = reader.root();
//   int version = root.Required<int>("version");
//   for (const JsonField& bundle : root.Field("bundles").Elements()) {
//     int price = bundle.Required<int>("price");            // "bundles[2].price"
//     std::string tag = bundle.Optional<std::string>("tag", "");
//   }
//   if (!reader.ok()) ...  // reader.errors():
//   // content/GameData.json: field "bundles[2].price": expected a number
//
// Values read as bool, whole numbers (range checked), floating numbers, std::string,
// nlohmann::json (as it stands), std::vector and std::map<std::string, ...> of these, and any
// record type T with a function found by argument lookup:
//   void ReadContent(const engine::JsonField& field, T& out);

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class JsonField;
class ContentReader;

class Content {
 public:
  static std::filesystem::path Folder();
  // An empty path goes back to the project's content folder.
  static void SetFolder(std::filesystem::path folder);

  // The file's path, for a relative name that stays inside the content folder (no "..", not
  // absolute); nothing otherwise.
  static std::optional<std::filesystem::path> PathOf(std::string_view relativeName);
  // True for a bare name made of letters, digits, '_' and '-' (at most 128 characters): the form
  // a name read from data must have before it becomes part of a content file's name.
  static bool IsPlainName(std::string_view name);
  // How errors name a content file: "content/GameData.json".
  static std::string DisplayName(std::string_view relativeName);

  struct Text {
    bool ok = false;
    std::string text;
    std::string error;  // "content/x.txt: file not found"
  };
  // A whole content file as it stands.
  static Text ReadText(std::string_view relativeName);
  // The file `folder`/`name`.json of a loader that takes names from data (animators, skeletons):
  // a name that is not plain is refused; every failure is logged at error level. `what` names the
  // kind of file in the log ("Skeleton").
  static Text ReadNamed(std::string_view folder, std::string_view what, const std::string& name);
};

// Points the content folder elsewhere for the lifetime of the object (tests).
class ScopedContentFolder {
 public:
  explicit ScopedContentFolder(std::filesystem::path folder);
  ~ScopedContentFolder();
  ScopedContentFolder(const ScopedContentFolder&) = delete;
  ScopedContentFolder& operator=(const ScopedContentFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

namespace content_detail {
struct State {
  std::string fileName;
  nlohmann::json document;
  std::vector<std::string> errors;
};
}  // namespace content_detail

// A place in a content document: the value there (or none) and its field path. A cursor whose
// value is missing reads every field as its default without adding more errors, so one mistake
// is reported once.
class JsonField {
 public:
  bool exists() const { return value_ != nullptr; }
  // "bundles[2].price"; empty for the document itself.
  const std::string& path() const { return path_; }
  // The value as it stands, nullptr when absent.
  const nlohmann::json* json() const { return value_; }
  bool isObject() const { return value_ != nullptr && value_->is_object(); }
  bool isArray() const { return value_ != nullptr && value_->is_array(); }
  // True when this is an object with a member `name` that is not null.
  bool Has(std::string_view name) const;

  // A member that must be there: error "missing" when absent, "expected ..." when of another type.
  template <typename T>
  T Required(std::string_view name) const;
  // A member that may be absent (or null): `fallback` then, without error. Of another type: an
  // error, and `fallback`.
  template <typename T>
  T Optional(std::string_view name, T fallback) const;
  // A member that may be absent: nothing then. Of another type: an error, and nothing.
  template <typename T>
  std::optional<T> Find(std::string_view name) const;
  // This value itself.
  template <typename T>
  T As() const;

  // The cursor at a member that must be there (error "missing" otherwise).
  JsonField Field(std::string_view name) const;
  // The cursor at a member that may be absent (then an absent cursor, without error).
  JsonField OptionalField(std::string_view name) const;
  // The elements of an array (error "expected an array" otherwise).
  std::vector<JsonField> Elements() const;
  // The members of an object, in key order (error "expected an object" otherwise).
  std::vector<std::pair<std::string, JsonField>> Members() const;

  // Adds an error about this field: `content/x.json: field "a.b": <message>`.
  void Error(std::string_view message) const;
  // Adds an error unless this is an object; false then.
  bool ExpectObject() const;

 private:
  friend class ContentReader;
  JsonField(std::shared_ptr<content_detail::State> state, const nlohmann::json* value, std::string path)
      : state_(std::move(state)), value_(value), path_(std::move(path)) {}
  std::string MemberPath(std::string_view name) const;
  JsonField Member(std::string_view name, bool required) const;

  bool Fail(std::string_view message) const {
    Error(message);
    return false;
  }
  template <typename T>
  bool ReadInto(T& out) const;

  std::shared_ptr<content_detail::State> state_;
  const nlohmann::json* value_ = nullptr;
  std::string path_;
};

class ContentReader {
 public:
  // Reads and parses a file of the content folder. A file that is missing or not JSON gives an
  // error and an absent root.
  static ContentReader Open(std::string_view relativeName);
  // A document from elsewhere (a server answer, a test), named `fileName` in errors.
  static ContentReader FromText(std::string fileName, std::string_view text);
  static ContentReader FromJson(std::string fileName, nlohmann::json document);

  const std::string& fileName() const { return state_->fileName; }
  JsonField root() const;
  bool ok() const { return state_->errors.empty(); }
  const std::vector<std::string>& errors() const { return state_->errors; }
  // Every error, one a line.
  std::string ErrorText() const;
  // Logs every error at error level; answers ok().
  bool LogErrors() const;

 private:
  ContentReader();
  std::shared_ptr<content_detail::State> state_;
  bool parsed_ = false;
};

namespace content_detail {

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <typename T>
struct IsStringMap : std::false_type {};
template <typename T, typename C, typename A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};

template <typename T>
concept HasReadContent = requires(const JsonField& field, T& out) { ReadContent(field, out); };

}  // namespace content_detail

template <typename T>
bool JsonField::ReadInto(T& out) const {
  if (value_ == nullptr) return false;
  const nlohmann::json& v = *value_;
  if constexpr (std::is_same_v<T, nlohmann::json>) {
    out = v;
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!v.is_boolean()) return Fail("expected true or false");
    out = v.get<bool>();
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    if (!v.is_number()) return Fail("expected a number");
    std::optional<T> n;
    if (v.is_number_unsigned()) {
      if (std::in_range<T>(v.get<uint64_t>())) n = static_cast<T>(v.get<uint64_t>());
    } else if (v.is_number_integer()) {
      if (std::in_range<T>(v.get<int64_t>())) n = static_cast<T>(v.get<int64_t>());
    } else {
      // A whole number written as 3.0 is fine; 3.5 is not.
      double d = v.get<double>();
      if (std::trunc(d) != d) return Fail("expected a whole number");
      if (d >= -9.2e18 && d <= 9.2e18 && std::in_range<T>(static_cast<int64_t>(d))) n = static_cast<T>(d);
    }
    if (!n) {
      return Fail("expected a whole number from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
                  std::to_string(std::numeric_limits<T>::max()));
    }
    out = *n;
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!v.is_number()) return Fail("expected a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
      return Fail("expected a number from -" + std::to_string(std::numeric_limits<T>::max()) + " to " +
                  std::to_string(std::numeric_limits<T>::max()));
    out = static_cast<T>(d);
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.is_string()) return Fail("expected a string");
    out = v.get<std::string>();
    return true;
  } else if constexpr (content_detail::IsVector<T>::value) {
    if (!v.is_array()) return Fail("expected an array");
    out.clear();
    bool all = true;
    for (const JsonField& element : Elements()) {
      typename T::value_type item{};
      all = element.ReadInto(item) && all;
      out.push_back(std::move(item));
    }
    return all;
  } else if constexpr (content_detail::IsStringMap<T>::value) {
    if (!v.is_object()) return Fail("expected an object");
    out.clear();
    bool all = true;
    for (auto& [key, member] : Members()) {
      typename T::mapped_type item{};
      all = member.ReadInto(item) && all;
      out.emplace(key, std::move(item));
    }
    return all;
  } else if constexpr (content_detail::HasReadContent<T>) {
    size_t before = state_->errors.size();
    ReadContent(*this, out);
    return state_->errors.size() == before;
  } else {
    static_assert(sizeof(T) == 0, "no way to read this type from content: add ReadContent(const JsonField&, T&)");
  }
}

template <typename T>
T JsonField::Required(std::string_view name) const {
  T out{};
  Member(name, true).ReadInto(out);
  return out;
}

template <typename T>
T JsonField::Optional(std::string_view name, T fallback) const {
  JsonField member = Member(name, false);
  if (!member.exists()) return fallback;
  T out{};
  return member.ReadInto(out) ? out : fallback;
}

template <typename T>
std::optional<T> JsonField::Find(std::string_view name) const {
  JsonField member = Member(name, false);
  if (!member.exists()) return std::nullopt;
  T out{};
  if (!member.ReadInto(out)) return std::nullopt;
  return out;
}

template <typename T>
T JsonField::As() const {
  T out{};
  ReadInto(out);
  return out;
}

}  // namespace engine
