/*
 * Defines the JSON conversion of CurrencyRespone over its three fields.
 */
#include "foundation/data/Responses.h"

namespace Ulvren {
ULVREN_JSON_RECORD_DEFINE(CurrencyRespone, success, balance, report)
}  // namespace Ulvren
