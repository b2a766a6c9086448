#pragma once
// Declarations of the JSON form of records and enumerations, for headers; the definitions and
// the reading rules are in JsonFields.h.

#include <nlohmann/json_fwd.hpp>

// Declares to_json/from_json of a record; place in the record's namespace.
#define ULVREN_JSON_RECORD(Type)                        \
  void to_json(nlohmann::json& j, const Type& value);   \
  void from_json(const nlohmann::json& j, Type& value);

// Declares to_json/from_json of an enumeration with names; place in its namespace.
#define ULVREN_JSON_ENUM(E)                      \
  void to_json(nlohmann::json& j, E value);      \
  void from_json(const nlohmann::json& j, E& value);
