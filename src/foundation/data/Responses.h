#pragma once
// Answers of balance operations and of keyed loads and saves.

#include "foundation/data/JsonFields.h"

#include <optional>
#include <string>
#include <utility>

namespace Ulvren {

// The answer of every balance operation. A refusal carries its reason in `report`.
// The default answer (what a balance request with nobody to answer it gives) has success false,
// balance 0 and no report at all; the two-value constructor sets the report to "".
struct CurrencyRespone {
  bool success = false;
  int balance = 0;
  std::optional<std::string> report;

  CurrencyRespone() = default;
  CurrencyRespone(bool success_, int balance_) : success(success_), balance(balance_), report(std::string()) {}
  CurrencyRespone(bool success_, int balance_, std::string report_)
      : success(success_), balance(balance_), report(std::move(report_)) {}

  bool operator==(const CurrencyRespone&) const = default;
};
ULVREN_JSON_RECORD(CurrencyRespone)

// The answer of a keyed load or save of the save file.
template <class T>
struct KeyValueDataResponse {
  bool success = false;
  T value{};
  std::optional<std::string> key;
  std::optional<std::string> report;

  KeyValueDataResponse() = default;
  KeyValueDataResponse(bool success_, T value_, std::string key_)
      : success(success_), value(std::move(value_)), key(std::move(key_)), report(std::string()) {}
};

template <class T>
void to_json(nlohmann::json& j, const KeyValueDataResponse<T>& r) {
  j = nlohmann::json::object();
  j["success"] = r.success;
  j["value"] = ToJsonValue(r.value);
  j["key"] = ToJsonValue(r.key);
  j["report"] = ToJsonValue(r.report);
}

template <class T>
void from_json(const nlohmann::json& j, KeyValueDataResponse<T>& r) {
  CheckRecordKeys(j, {"success", "value", "key", "report"});
  ReadField(j, "success", r.success);
  ReadField(j, "value", r.value);
  ReadField(j, "key", r.key);
  ReadField(j, "report", r.report);
}

}  // namespace Ulvren
