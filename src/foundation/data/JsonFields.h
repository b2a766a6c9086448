/*
 * Converts records to and from JSON through templates that choose the form by the C++ type, and
 * macros that turn one field list into both conversions. Reading a record first checks that its
 * keys are all known, then reads each field with ReadField, which calls FromJsonValue; lists, maps
 * and optionals recurse into their elements, and nested records come back through their own
 * from_json. A failure is thrown where it is found, and each level it passes adds its key or index
 * to the path. Writing takes the same route through ToJsonValue.
 */
#pragma once
// The JSON form of the game's records, with errors that name the field they are about.
//
// A record lists its fields once:
//   ULVREN_JSON_RECORD(BundleReward)                         // in the header (JsonDecl.h)
//   ULVREN_JSON_RECORD_DEFINE(BundleReward, type, amount)    // in the source
// Reading: a missing field keeps its default; an unknown field, a value of the wrong kind or an
// unknown enumeration name throws JsonFieldError with the path of the field ("rewards[2].type").
// Enumerations are written by name and read by name or number; maps keyed by int are objects
// keyed by the number's text.

#include "foundation/data/EnumText.h"
#include "foundation/data/JsonDecl.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Ulvren {

// Keeps path and message apart from the composed what() text, so that Within can build a new error
// with a longer path without taking the text to pieces.
class JsonFieldError : public std::runtime_error {
 public:
  // ThrowOutOfRange sets OutOfRange; errors made without a kind are Malformed. Within carries the
  // kind along, so it survives up to the outermost record.
  enum class Kind { Malformed, OutOfRange };
  JsonFieldError(std::string path, std::string message, Kind kind = Kind::Malformed);
  // OutOfRange: a number of the right kind that its field cannot hold.
  Kind kind() const { return kind_; }
  // The path of the field, outermost first ("dailyRewards[3].type"); empty for the value itself.
  const std::string& path() const { return path_; }
  const std::string& message() const { return message_; }
  // The same error seen from the record that holds `key`.
  JsonFieldError Within(const std::string& key) const;

 private:
  std::string path_;
  std::string message_;
  Kind kind_;
};

namespace json_detail {

// These traits pick the container branches in ToJsonValue and FromJsonValue. They match the exact
// type only: a map with a key other than int, or with its own comparator or hash, is left to the
// library's conversion.
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsIntMap : std::false_type {};
template <class V>
struct IsIntMap<std::unordered_map<int, V>> : std::true_type {};
template <class V>
struct IsIntMap<std::map<int, V>> : std::true_type {};

// Rethrows a library error as a JsonFieldError with an empty path, so that the enclosing readers
// can add theirs.
[[noreturn]] void ThrowFromLibrary(const nlohmann::json::exception& e);
// Being noreturn is what lets WholeNumber end in this call without a return statement.
[[noreturn]] void ThrowOutOfRange(const nlohmann::json& j, const std::string& lowest, const std::string& highest);

// A whole number of the document as T, refused when T cannot hold it (never wrapped).
template <class T>
T WholeNumber(const nlohmann::json& j) {
  // Unsigned values are fetched as 64-bit unsigned because those above the signed maximum would
  // change on the way through int64_t: 18446744073709551615 would arrive as -1. Callers check
  // is_number_integer first, since the int64_t fetch would silently cut off a fraction.
  if (j.is_number_unsigned()) {
    const auto v = j.get<std::uint64_t>();
    if (std::in_range<T>(v)) return static_cast<T>(v);
  } else {
    const auto v = j.get<std::int64_t>();
    if (std::in_range<T>(v)) return static_cast<T>(v);
  }
  // Reached when neither range check passed: 40000 for a 16-bit signed field reports "40000 is out
  // of range (-32768 to 32767)".
  ThrowOutOfRange(j, std::to_string(std::numeric_limits<T>::min()), std::to_string(std::numeric_limits<T>::max()));
}
int ParseIntKey(const std::string& key);
const char* KindName(const nlohmann::json& j);

}  // namespace json_detail

// Containers are written element by element through this same function, so a list of optionals or
// a map of lists needs no code of its own.
template <class T>
nlohmann::json ToJsonValue(const T& value) {
  using namespace json_detail;
  if constexpr (IsVector<T>::value) {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& v : value) a.push_back(ToJsonValue(v));
    return a;
  } else if constexpr (IsOptional<T>::value) {
    // An unset optional becomes null, which FromJsonValue reads back as unset.
    return value ? ToJsonValue(*value) : nlohmann::json(nullptr);
  } else if constexpr (IsIntMap<T>::value) {
    // Keys in number order, so the text is the same for the same content.
    std::map<int, nlohmann::json> ordered;
    for (const auto& [k, v] : value) ordered.emplace(k, ToJsonValue(v));
    nlohmann::json o = nlohmann::json::object();
    for (auto& [k, v] : ordered) o[std::to_string(k)] = std::move(v);
    return o;
  } else {
    // Records and enumerations arrive here too; the library finds their to_json in the namespace
    // of the type.
    return nlohmann::json(value);
  }
}

// The branch is chosen at compile time, and the order of the branches matters. Except in the last
// branch, `out` is assigned only once the whole value has been read, so a failure leaves it
// unchanged. The last branch hands `out` itself to the type's from_json, which may have set some
// fields before it throws.
template <class T>
void FromJsonValue(const nlohmann::json& j, T& out) {
  using namespace json_detail;
  if constexpr (IsVector<T>::value) {
    if (!j.is_array()) throw JsonFieldError("", std::string("expected a list, found ") + KindName(j));
    T result;
    result.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      // Value-initialised, so a record element that omits fields gets their defaults and nothing
      // from the element before it.
      typename T::value_type v{};
      try {
        FromJsonValue(j[i], v);
      } catch (const JsonFieldError& e) {
        // A bad "type" in the third element leaves here as "[2].type".
        throw e.Within("[" + std::to_string(i) + "]");
      }
      result.push_back(std::move(v));
    }
    out = std::move(result);
  } else if constexpr (IsOptional<T>::value) {
    if (j.is_null()) {
      out.reset();
    } else {
      typename T::value_type v{};
      FromJsonValue(j, v);
      out = std::move(v);
    }
  } else if constexpr (IsIntMap<T>::value) {
    if (!j.is_object()) throw JsonFieldError("", std::string("expected an object keyed by numbers, found ") + KindName(j));
    T result;
    for (auto it = j.begin(); it != j.end(); ++it) {
      typename T::mapped_type v{};
      try {
        // Parsed inside the try, so a key that is not a number is also reported with its place.
        int key = ParseIntKey(it.key());
        FromJsonValue(it.value(), v);
        // Different texts can give the same number, such as "7" and "07"; the one visited later
        // replaces the earlier.
        result[key] = std::move(v);
      } catch (const JsonFieldError& e) {
        throw e.Within(it.key());
      }
    }
    out = std::move(result);
  } else if constexpr (std::is_same_v<T, bool>) {
    // bool also counts as integral, so it has to be taken before the next branch, where
    // std::in_range does not accept bool. The numbers 0 and 1 are refused here.
    if (!j.is_boolean()) throw JsonFieldError("", std::string("expected true or false, found ") + KindName(j));
    out = j.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    // The kind in the document decides, not the amount: 5.0 is held as a floating-point number and
    // is refused.
    if (!j.is_number_integer()) throw JsonFieldError("", std::string("expected a whole number, found ") + KindName(j));
    out = WholeNumber<T>(j);
  } else if constexpr (std::is_floating_point_v<T>) {
    // Whole numbers are welcome here, so 3 is a valid value for a float field.
    if (!j.is_number()) throw JsonFieldError("", std::string("expected a number, found ") + KindName(j));
    const double d = j.get<double>();
    // Checked before the cast, because converting a double beyond the range of T is undefined
    // behaviour. For a float field 1e39 is refused, as the largest float is about 3.4e38.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
      ThrowOutOfRange(j, "-" + std::to_string(std::numeric_limits<T>::max()), std::to_string(std::numeric_limits<T>::max()));
    out = static_cast<T>(d);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) throw JsonFieldError("", std::string("expected a text, found ") + KindName(j));
    out = j.get<std::string>();
  } else {
    try {
      // A JsonFieldError thrown by a nested record is not a library exception, so it passes the
      // catch below with its path intact.
      j.get_to(out);
    } catch (const nlohmann::json::exception& e) {
      json_detail::ThrowFromLibrary(e);
    }
  }
}

// Reads `key` of the object `j` into `out` when it is there.
template <class T>
void ReadField(const nlohmann::json& j, const char* key, T& out) {
  auto it = j.find(key);
  // Absent is not the same as null: a missing key leaves `out` as it was, while a null goes on to
  // FromJsonValue and is refused there by a number, text or list field.
  if (it == j.end()) return;
  try {
    FromJsonValue(*it, out);
  } catch (const JsonFieldError& e) {
    throw e.Within(key);
  }
}

// Throws unless `j` is an object whose keys are all among `known`.
void CheckRecordKeys(const nlohmann::json& j, std::initializer_list<const char*> known);
// Throws unless every key of `required` is present.
void CheckRequiredKeys(const nlohmann::json& j, std::initializer_list<const char*> required);

// Enumerations by name.
template <NamedEnum E>
void EnumToJson(nlohmann::json& j, E value) {
  // A value without a name is written as its number, although EnumFromJson takes back only named
  // values.
  if (EnumIsNamed(value)) j = EnumToText(value);
  else j = EnumValue(value);
}

// Accepts a name with its exact spelling or the number of a named value, and sets `out` only after
// the value is known to be valid.
template <NamedEnum E>
void EnumFromJson(const nlohmann::json& j, E& out) {
  if (j.is_string()) {
    auto v = EnumFromText<E>(j.get<std::string>());
    if (!v) throw JsonFieldError("", "unknown " + std::string(EnumNames<E>::type) + " '" + j.get<std::string>() + "'");
    out = *v;
  } else if (j.is_number_integer()) {
    // WholeNumber checks the range of the underlying type before the cast, so a large number
    // cannot wrap round to a named value.
    auto v = static_cast<E>(json_detail::WholeNumber<std::underlying_type_t<E>>(j));
    if (!EnumIsNamed(v)) throw JsonFieldError("", "unknown " + std::string(EnumNames<E>::type) + " " + j.dump());
    out = v;
  } else {
    throw JsonFieldError("", std::string("expected a ") + std::string(EnumNames<E>::type) + " name, found " + json_detail::KindName(j));
  }
}

}  // namespace Ulvren

// Defines the to_json/from_json that ULVREN_JSON_ENUM declared.
#define ULVREN_JSON_ENUM_DEFINE(E)                                                   \
  void to_json(nlohmann::json& j, E v) { ::Ulvren::EnumToJson(j, v); }              \
  void from_json(const nlohmann::json& j, E& v) { ::Ulvren::EnumFromJson(j, v); }

// Causes one more scan of its argument. MSVC's traditional preprocessor passes __VA_ARGS__ on as a
// single argument, and the extra scan splits it at the commas again.
#define ULVREN_JSON_EXPAND(x) x
// Yields its 29th argument, whatever comes before and after it.
#define ULVREN_JSON_GET_MACRO(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, \
                              _21, _22, _23, _24, _25, _26, _27, _28, NAME, ...)                                         \
  NAME
#define ULVREN_JSON_FE_1(M, x) M(x)
// A macro cannot expand itself again, so each count has its own macro, which handles one field and
// passes the rest to the next lower one: FE_3(M, a, b, c) ends as M(a) M(b) M(c).
#define ULVREN_JSON_FE_2(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_1(M, __VA_ARGS__))
#define ULVREN_JSON_FE_3(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_2(M, __VA_ARGS__))
#define ULVREN_JSON_FE_4(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_3(M, __VA_ARGS__))
#define ULVREN_JSON_FE_5(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_4(M, __VA_ARGS__))
#define ULVREN_JSON_FE_6(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_5(M, __VA_ARGS__))
#define ULVREN_JSON_FE_7(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_6(M, __VA_ARGS__))
#define ULVREN_JSON_FE_8(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_7(M, __VA_ARGS__))
#define ULVREN_JSON_FE_9(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_8(M, __VA_ARGS__))
#define ULVREN_JSON_FE_10(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_9(M, __VA_ARGS__))
#define ULVREN_JSON_FE_11(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_10(M, __VA_ARGS__))
#define ULVREN_JSON_FE_12(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_11(M, __VA_ARGS__))
#define ULVREN_JSON_FE_13(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_12(M, __VA_ARGS__))
#define ULVREN_JSON_FE_14(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_13(M, __VA_ARGS__))
#define ULVREN_JSON_FE_15(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_14(M, __VA_ARGS__))
#define ULVREN_JSON_FE_16(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_15(M, __VA_ARGS__))
#define ULVREN_JSON_FE_17(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_16(M, __VA_ARGS__))
#define ULVREN_JSON_FE_18(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_17(M, __VA_ARGS__))
#define ULVREN_JSON_FE_19(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_18(M, __VA_ARGS__))
#define ULVREN_JSON_FE_20(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_19(M, __VA_ARGS__))
#define ULVREN_JSON_FE_21(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_20(M, __VA_ARGS__))
#define ULVREN_JSON_FE_22(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_21(M, __VA_ARGS__))
#define ULVREN_JSON_FE_23(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_22(M, __VA_ARGS__))
#define ULVREN_JSON_FE_24(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_23(M, __VA_ARGS__))
#define ULVREN_JSON_FE_25(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_24(M, __VA_ARGS__))
#define ULVREN_JSON_FE_26(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_25(M, __VA_ARGS__))
#define ULVREN_JSON_FE_27(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_26(M, __VA_ARGS__))
#define ULVREN_JSON_FE_28(M, x, ...) M(x) ULVREN_JSON_EXPAND(ULVREN_JSON_FE_27(M, __VA_ARGS__))
// The fields push the list of FE macros to the right, so the 29th argument is the one matching
// their number: with 3 fields, FE_28 is the 4th argument and FE_3 the 29th. It takes 1 to 28
// fields. To allow 29, add FE_29, a parameter _29 before NAME, and FE_29 at the head of this list.
#define ULVREN_JSON_FOR_EACH(M, ...)                                                                                     \
  ULVREN_JSON_EXPAND(ULVREN_JSON_GET_MACRO(__VA_ARGS__, ULVREN_JSON_FE_28, ULVREN_JSON_FE_27, ULVREN_JSON_FE_26,         \
                                           ULVREN_JSON_FE_25, ULVREN_JSON_FE_24, ULVREN_JSON_FE_23, ULVREN_JSON_FE_22,   \
                                           ULVREN_JSON_FE_21, ULVREN_JSON_FE_20, ULVREN_JSON_FE_19, ULVREN_JSON_FE_18,   \
                                           ULVREN_JSON_FE_17, ULVREN_JSON_FE_16, ULVREN_JSON_FE_15, ULVREN_JSON_FE_14,   \
                                           ULVREN_JSON_FE_13, ULVREN_JSON_FE_12, ULVREN_JSON_FE_11, ULVREN_JSON_FE_10,   \
                                           ULVREN_JSON_FE_9, ULVREN_JSON_FE_8, ULVREN_JSON_FE_7, ULVREN_JSON_FE_6,       \
                                           ULVREN_JSON_FE_5, ULVREN_JSON_FE_4, ULVREN_JSON_FE_3, ULVREN_JSON_FE_2,       \
                                           ULVREN_JSON_FE_1)(M, __VA_ARGS__))

// The field's name in the code is also its key in the JSON, so renaming a member changes the
// format of stored data. These two macros rely on the names `j` and `value` in the functions that
// ULVREN_JSON_RECORD_DEFINE generates.
#define ULVREN_JSON_WRITE_FIELD(f) j[#f] = ::Ulvren::ToJsonValue(value.f);
// Fields are read straight into the record one after another, so an error in the third leaves the
// first two already set. A caller that must keep its old record on failure reads into a fresh one
// and moves it over afterwards, as GameData::FromJson does.
#define ULVREN_JSON_READ_FIELD(f) ::Ulvren::ReadField(j, #f, value.f);
// The comma after the last name is allowed in the braced lists this is used in.
#define ULVREN_JSON_FIELD_NAME(f) #f,

// Defines to_json/from_json of a record from its fields, in order.
#define ULVREN_JSON_RECORD_DEFINE(Type, ...)                                          \
  void to_json(nlohmann::json& j, const Type& value) {                                \
    j = nlohmann::json::object();                                                     \
    ULVREN_JSON_FOR_EACH(ULVREN_JSON_WRITE_FIELD, __VA_ARGS__)                        \
  }                                                                                   \
  void from_json(const nlohmann::json& j, Type& value) {                              \
    ::Ulvren::CheckRecordKeys(j, {ULVREN_JSON_FOR_EACH(ULVREN_JSON_FIELD_NAME, __VA_ARGS__)}); \
    ULVREN_JSON_FOR_EACH(ULVREN_JSON_READ_FIELD, __VA_ARGS__)                         \
  }
