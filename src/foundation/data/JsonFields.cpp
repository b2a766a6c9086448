/*
 * Builds the field errors and holds the checks that the reading templates share. An error starts
 * at the value that failed, often with an empty path, and each enclosing reader calls Within to
 * put its own key in front while the error travels outwards.
 */
#include "foundation/data/JsonFields.h"

#include <charconv>

namespace Ulvren {

// The base is initialised before the members, so what() is composed from the parameters before
// they are moved away.
JsonFieldError::JsonFieldError(std::string path, std::string message, Kind kind)
    : std::runtime_error(path.empty() ? message : "field '" + path + "': " + message),
      path_(std::move(path)),
      message_(std::move(message)),
      kind_(kind) {}

JsonFieldError JsonFieldError::Within(const std::string& key) const {
  std::string path = key;
  // An index joins directly and a name after a dot: "type" within "[2]" becomes "[2].type", and
  // that within "rewards" becomes "rewards[2].type".
  if (!path_.empty()) path += (path_.front() == '[' ? "" : ".") + path_;
  return JsonFieldError(std::move(path), message_, kind_);
}

namespace json_detail {

void ThrowFromLibrary(const nlohmann::json::exception& e) {
  // The library's texts start with "[json.exception.type_error.302] ".
  std::string text = e.what();
  if (auto end = text.find("] "); text.starts_with("[json.exception") && end != std::string::npos) text.erase(0, end + 2);
  throw JsonFieldError("", text);
}

void ThrowOutOfRange(const nlohmann::json& j, const std::string& lowest, const std::string& highest) {
  throw JsonFieldError("", j.dump() + " is out of range (" + lowest + " to " + highest + ")",
                       JsonFieldError::Kind::OutOfRange);
}

int ParseIntKey(const std::string& key) {
  int value = 0;
  auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
  // from_chars stops at the first character that does not fit, so "12a" is caught by the end
  // check. "-3" is accepted; "+5", " 5" and a number too large for int are refused.
  if (ec != std::errc() || ptr != key.data() + key.size() || key.empty())
    throw JsonFieldError("", "the key '" + key + "' is not a whole number");
  return value;
}

const char* KindName(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::string: return "a text";
    case nlohmann::json::value_t::boolean: return "true or false";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "a whole number";
    case nlohmann::json::value_t::number_float: return "a number with a fraction";
    default: return "something else";
  }
}

}  // namespace json_detail

// Catches a misspelt key, which ReadField would otherwise pass over and leave the field at its
// default.
void CheckRecordKeys(const nlohmann::json& j, std::initializer_list<const char*> known) {
  if (!j.is_object()) throw JsonFieldError("", std::string("expected an object, found ") + json_detail::KindName(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool found = false;
    for (const char* k : known)
      if (it.key() == k) {
        found = true;
        break;
      }
    if (!found) throw JsonFieldError(it.key(), "unknown field");
  }
}

// contains answers false for a value that is not an object, so a list is reported as missing the
// first required key.
void CheckRequiredKeys(const nlohmann::json& j, std::initializer_list<const char*> required) {
  for (const char* k : required)
    if (!j.contains(k)) throw JsonFieldError(k, "missing field");
}

}  // namespace Ulvren
