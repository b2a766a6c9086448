/*
 * Supplies the definition half of JSON support for twelve shared enumerations, one for each
 * ULVREN_JSON_ENUM line in SharedEnums.h; a line added there needs its partner here.
 */
#include "foundation/data/SharedEnums.h"

#include "foundation/data/JsonFields.h"

namespace Ulvren {

ULVREN_JSON_ENUM_DEFINE(SpecialCarType)
ULVREN_JSON_ENUM_DEFINE(SpecialCarState)
ULVREN_JSON_ENUM_DEFINE(CarColor)
ULVREN_JSON_ENUM_DEFINE(TriState)
ULVREN_JSON_ENUM_DEFINE(Market)
ULVREN_JSON_ENUM_DEFINE(Tabs)
ULVREN_JSON_ENUM_DEFINE(BundleRewardType)
ULVREN_JSON_ENUM_DEFINE(DailySpinType)
ULVREN_JSON_ENUM_DEFINE(ShopItemType)
ULVREN_JSON_ENUM_DEFINE(ShopItemLabel)
ULVREN_JSON_ENUM_DEFINE(StageState)
ULVREN_JSON_ENUM_DEFINE(MenuTutorialPlayable)

}  // namespace Ulvren
