#pragma once
// Names of the game's enumerations, for texts and for the JSON form of records.
//
// An enumeration gets names by specialising EnumNames:
//   template <> struct EnumNames<Market> {
//     static constexpr std::string_view type = "Market";
//     static constexpr std::array values{std::pair{Market::Bazaar, std::string_view("Bazaar")}, ...};
//   };

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Ulvren {

template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::type;
  EnumNames<E>::values;
};

template <class E>
constexpr auto EnumValue(E e) {
  return static_cast<std::underlying_type_t<E>>(e);
}

// The value's name; for a value without a name, its number.
template <NamedEnum E>
std::string EnumToText(E e) {
  for (const auto& [value, name] : EnumNames<E>::values)
    if (value == e) return std::string(name);
  return std::to_string(static_cast<long long>(EnumValue(e)));
}

template <NamedEnum E>
std::optional<E> EnumFromText(std::string_view text) {
  for (const auto& [value, name] : EnumNames<E>::values)
    if (name == text) return value;
  return std::nullopt;
}

// True when the value is one of the named ones.
template <NamedEnum E>
bool EnumIsNamed(E e) {
  for (const auto& entry : EnumNames<E>::values)
    if (entry.first == e) return true;
  return false;
}

}  // namespace Ulvren

// Bit operators for an enumeration used as a set of flags; declared beside the enumeration.
#define ULVREN_FLAG_OPERATORS(E)                                                                  \
  constexpr E operator|(E a, E b) {                                                               \
    return static_cast<E>(static_cast<std::underlying_type_t<E>>(a) | static_cast<std::underlying_type_t<E>>(b)); \
  }                                                                                               \
  constexpr E operator&(E a, E b) {                                                               \
    return static_cast<E>(static_cast<std::underlying_type_t<E>>(a) & static_cast<std::underlying_type_t<E>>(b)); \
  }                                                                                               \
  constexpr E operator~(E a) { return static_cast<E>(~static_cast<std::underlying_type_t<E>>(a)); } \
  constexpr E& operator|=(E& a, E b) { return a = a | b; }                                        \
  constexpr E& operator&=(E& a, E b) { return a = a & b; }                                        \
  constexpr bool HasAnyFlag(E value, E flags) { return static_cast<std::underlying_type_t<E>>(value & flags) != 0; }
