/*
 * Translates the game's key names, levels and amounts into calls on up to three analytics
 * services. The constructor takes the services from the platform, and Start builds two maps from
 * the key tables and the settings; the Track methods look names up there, so before Start they
 * find nothing. The Send methods go to the game-analytics service with the custom fields that
 * Start fills. SendBusinessEvent serves two services at once: ProductOf gives it the key for the
 * attribution event and the cart type for the business event. Each service pointer may be null and
 * is tested before use.
 */
#include "online/AnalyticsEventManager.h"

#include "online/OnlinePlatform.h"

#include "foundation/common/DebuggingFunctions.h"
#include "foundation/data/GameData.h"

#include "engine/device/Device.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace {

// The level numbers that have attribution keys, for loads, wins and losses.
constexpr int kLevelNumbers[] = {1,  2,  3,  4,  5,  6,   7,   8,   9,   10,  11,  12,  13,  14,
                                 15, 16, 17, 18, 19, 20,  25,  30,  40,  50,  75,  100, 120, 150,
                                 180, 200, 220, 250, 280, 300, 320, 340, 350, 360, 400, 450, 500};
// The tutorial levels that have attribution keys.
constexpr int kTutorialLevelNumbers[] = {1,  2,  3,  5,  7,  11,  12,  16,  20,  22,  26,  31,  36,  40,  43,  46,
                                         51, 56, 61, 66, 76, 91, 106, 121, 136, 151, 166, 211, 241, 271, 301, 332};

// The regional list repeats these seven and adds purchase_fail, so purchase_fail sent through
// TrackEvent is dropped while TrackRegionalEvent accepts it.
constexpr const char* kLifecycleKeys[] = {"first_app_open",  "app_open",        "first_purchase_flag", "purchase_flag",
                                          "tutorial_start",  "tutorial_finish", "purchase_success"};

// These texts are looked up letter for letter, both in the token setting and in TrackEvent.
// Changing a spelling or a space here cuts the key off from its token and from callers that still
// use the old text.
constexpr const char* kOnboardingKeys[] = {
    "01-D1", "02-Wrench-Recieve-1", "03-Tap-On-Wrench-Button 1", "04-Tap-On-Do 1", "05-D2",
    "06-Tap-On-Play-Button 1", "07-Tap-On-Start-Level 1", "08-Level-1-Start", "09-Level-1-First-Tap",
    "10-Level-1-Second-Tap", "11-Level-1-Third-Tap", "12-Level-1-Done", "13-Tap-On-Garage 1",
    "14-Tap-On-Wrench-Button 2", "15-Tap-On-Do 2", "16-Select-Color-Done", "17-D3", "18-Tap-On-Play-Button 2",
    "19-Tap-On-Start-Level 2", "20-Level-2-Start", "21-Level-2-First-Tap", "22-Level-2-Second-Tap",
    "23-Level-2-Done", "24-Tap-On-Garage 2", "25-Tap-On-Wrench-Button 3", "26-Tap-On-Do 3", "27-Select-Ring-Done",
    "28-D4", "29-Tap-On-Play-Button 3", "30-Tap-On-Start-Level 3", "31-Level-3-Start", "32-Level-3-First-Tap",
    "33-Objective-Toturial-Popup-Button-Done", "34-Level-3-Second-Tap", "35-Level-3-Done", "36-Tap-On-Garage 3",
    "37-Tap-On-Wrench-Button 4", "38-Tap-On-Do 4", "39-Select-Bumper-Done", "40-D5", "41-Tap-On-Play-Button 4",
    "42-Tap-On-Start-Level 4", "43-Level-4-Start", "44-RemainingMoves-Toturial-Popup-Button-Done",
    "45-Level-4-Done", "46-Tap-On-Garage 4", "47-Tap-On-Wrench-Button 5", "48-Tap-On-Do 5",
    "49-Select-Sticker-Done", "50-D6", "51-D7", "52-Tap-On-WaitingScene-Button", "53-D8",
    "54-Tap-On-Wrench-Button 6", "55-Tap-On-Do 6", "56-D9", "57-Tap-On-CampaignMap",
    "58-CampaignMap-Toturial-Button-Done", "59-Tap-On-Level-5", "60-Tap-On-Start-Level 5", "61-Level-5-Start",
    "62-Level-5-First-Tap", "63-Level-5-Second-Tap", "64-Level-5-Done"};

using CartType = AnalyticsEventManager::CartType;

// A key named here must also be in EventKeys, or TrackPurchaseEvent drops the purchase. The fields
// own their text because many rows are formatted at run time.
struct ProductRow {
  std::string suffix;
  std::string key;  // empty: none
  CartType cartType;
};

// The product suffixes after "com.kavonel.zurazor.", with their purchase keys and cart types.
const std::vector<ProductRow>& ProductTable() {
  // Built once, on the first call, and shared from then on, so references to its rows stay valid.
  static const std::vector<ProductRow> table = [] {
    std::vector<ProductRow> rows = {
        {"starter", "Shop_Purchase_JQ_Starter_Package", CartType::ShopBundle},
        {"specialoffer", "Shop_Purchase_JQ_Special_Package", CartType::ShopBundle},
        {"welcome", "Welcome_JQ_Package", CartType::OneTimeOffer},
        {"goldreserve", "Shop_Purchase_JQ_Piggy_Bank", CartType::Coin},
        {"helper", "", CartType::Coin},
        {"onlose", "On_Lose_Package5", CartType::Bundle},
        {"bundle_onloosepack", "Shop_Purchase_JQ_OnloosePack", CartType::Bundle},
    };
    // The numbered products differ in punctuation: "coin-2" gives "Shop_Purchase_JQ_Coin2", while
    // "coin2_newversion" gives "Shop_Purchase_JQ_Coin2_NewVersion". ProductOf compares whole
    // suffixes, so the two families cannot be mixed up.
    for (int i = 1; i <= 5; ++i)
      rows.push_back({fmt::format("coin-{}", i), fmt::format("Shop_Purchase_JQ_Coin{}", i), CartType::Coin});
    for (int i = 1; i <= 6; ++i)
      rows.push_back({fmt::format("coin{}_newversion", i), fmt::format("Shop_Purchase_JQ_Coin{}_NewVersion", i), CartType::Coin});
    for (int i = 1; i <= 6; ++i)
      rows.push_back({fmt::format("bundle_pack_{}", i), fmt::format("Shop_Purchase_JQ_Bundle_Pack_{}", i), CartType::Bundle});
    for (int i = 1; i <= 3; ++i)
      rows.push_back({fmt::format("specialdeal-{}", i), fmt::format("Shop_Purchase_JQ_Special_Deal_{}", i), CartType::Bundle});
    return rows;
  }();
  return table;
}

}  // namespace

// ---------------------------------------------------------------- tables

const std::vector<std::string>& AnalyticsEventManager::EventKeys() {
  // Repeats the purchase keys of ProductTable by hand, with the same loop limits. A sixth "coin-"
  // product, for example, needs both loops raised to 6.
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (const char* key : kLifecycleKeys) k.emplace_back(key);
    k.emplace_back("Shop_Purchase_JQ_Starter_Package");
    k.emplace_back("Shop_Purchase_JQ_Special_Package");
    for (int i = 1; i <= 5; ++i) k.push_back(fmt::format("Shop_Purchase_JQ_Coin{}", i));
    k.emplace_back("Welcome_JQ_Package");
    k.emplace_back("On_Lose_Package5");
    k.emplace_back("Shop_Purchase_JQ_Piggy_Bank");
    for (int i = 1; i <= 3; ++i) k.push_back(fmt::format("Shop_Purchase_JQ_Special_Deal_{}", i));
    for (int i = 1; i <= 6; ++i) k.push_back(fmt::format("Shop_Purchase_JQ_Coin{}_NewVersion", i));
    for (int i = 1; i <= 6; ++i) k.push_back(fmt::format("Shop_Purchase_JQ_Bundle_Pack_{}", i));
    k.emplace_back("Shop_Purchase_JQ_OnloosePack");
    // Gives each listed level a load, a win and a lose key. Levels between the listed ones have
    // none: 20 is followed by 25, so "win_match_21" is not a known key and TrackEvent ignores it.
    for (const char* prefix : {"load_match_", "win_match_", "lose_match_"})
      for (int n : kLevelNumbers) k.push_back(LevelKey(prefix, n));
    for (int n : kTutorialLevelNumbers) k.push_back(LevelKey("tutorial_match_", n));
    for (const char* key : kOnboardingKeys) k.emplace_back(key);
    return k;
  }();
  return keys;
}

const std::vector<std::string>& AnalyticsEventManager::RegionalEventKeys() {
  static const std::vector<std::string> keys = {"first_app_open", "app_open",        "first_purchase_flag",
                                                "purchase_flag",  "tutorial_start",  "tutorial_finish",
                                                "purchase_success", "purchase_fail"};
  return keys;
}

// Pads but never cuts: 5 gives "05" and 120 stays "120". The level keys in the table are made with
// this method, so a caller that formats the number differently misses them.
std::string AnalyticsEventManager::LevelKey(std::string_view prefix, int levelNumber) {
  return fmt::format("{}{:02d}", prefix, levelNumber);
}

std::string AnalyticsEventManager::DesignEventId(const std::string& c1, const std::string& c2, const std::string& c3,
                                                 const std::string& c4, const std::string& c5) {
  const std::string* parts[] = {&c1, &c2, &c3, &c4, &c5};
  int last = 0;  // the last part that is not empty; the first counts always
  // Searches from the back for the last filled part, so only trailing empty parts disappear. "Ad",
  // "energy", "5" and two empty parts give last = 2 and "Ad:energy:5"; an empty part in the middle
  // keeps its place, as in "a::c".
  for (int i = 4; i > 0; --i)
    if (!parts[i]->empty()) {
      last = i;
      break;
    }
  std::string id = c1;
  for (int i = 1; i <= last; ++i) id += ":" + *parts[i];
  return id;
}

double AnalyticsEventManager::PurchaseRevenue(float price) {
  // Written with two decimals and read back, as the service's revenue is a cent amount.
  std::string text = fmt::format("{:.2f}", static_cast<double>(price / 10000.0f));
  // A price of 49900 becomes about 4.98999977 as a float; the text "4.99" reads back as the double
  // nearest to 4.99, without the float's error.
  return std::strtod(text.c_str(), nullptr);
}

int AnalyticsEventManager::BusinessAmount(float amount) {
  double dollars = static_cast<double>(amount) / 100.0;
  // The nearest whole number, a half going to the even neighbour.
  double below = std::floor(dollars);
  // Because below comes from floor, the fraction lies between 0 and 1 for negative amounts too.
  double fraction = dollars - below;
  double whole = below;
  // 250 is 2.5 and stays at the even 2, 350 is 3.5 and goes up to 4, and 499 is 4.99 and goes up
  // to 5. For -250, below is -3, which is odd, so the result is -2.
  if (fraction > 0.5) whole = below + 1;
  else if (fraction == 0.5) whole = std::fmod(below, 2.0) == 0.0 ? below : below + 1;
  return static_cast<int>(whole);
}

// Strips the application identifier and its dot, then looks for a row equal to the rest. The
// comparison is exact, so "coin-10" does not pass as "coin-1".
AnalyticsEventManager::ProductInfo AnalyticsEventManager::ProductOf(std::string_view productId) {
  const std::string prefix = std::string(engine::Device::kApplicationIdentifier) + ".";
  if (productId.starts_with(prefix)) {
    std::string_view suffix = productId.substr(prefix.size());
    for (const ProductRow& row : ProductTable())
      if (suffix == row.suffix) return {row.key, row.cartType, true};
  }
  // An id with another prefix or an unlisted suffix lands here. The cart type is a usable default,
  // so callers must read known to tell this from a real Coin product.
  return {"", CartType::Coin, false};
}

// The text goes out as the currency of resource events, so renaming an entry of EnumNames changes
// what is reported. Returning data() works as a C string because the names are views of whole
// string literals. A value outside the enum gives "?".
const char* ToString(AnalyticsEventManager::ResourceType type) {
  for (const auto& [value, name] : Ulvren::EnumNames<AnalyticsEventManager::ResourceType>::values)
    if (value == type) return name.data();
  return "?";
}

// ---------------------------------------------------------------- life

void AnalyticsEventManager::SetGameDataSource(GameDataSource source) { gameDataSource_ = std::move(source); }

// Asks the source anew each time, so a configuration replaced during the run is seen. The result
// is null when no source is installed or the source has nothing, and callers have to allow for
// that.
const GameData* AnalyticsEventManager::CurrentGameData() { return gameDataSource_ ? gameDataSource_() : nullptr; }

// The platform has to be installed before this component is constructed: the services are fetched
// here and nowhere else in the class. Reading them this early also makes bundleVersionCode
// available before Awake.
AnalyticsEventManager::AnalyticsEventManager() {
  if (std::shared_ptr<OnlinePlatform> platform = OnlinePlatform::Current()) {
    if (platform->device) bundleVersionCode = platform->device->versionCode();
    settings_ = platform->settings;
    attribution_ = platform->attribution;
    regional_ = platform->regionalAttribution;
    gameAnalytics_ = platform->gameAnalytics;
  }
}

void AnalyticsEventManager::Awake() {
  // The later instance returns with isInstance_ still false, so its Start neither builds maps nor
  // initialises the service a second time.
  if (AnalyticsEventManager* live = Instance(); live && live != this) {
    engine().Destroy(this);
    return;
  }
  instance_ = engine::MakeHandle(this);
  isInstance_ = true;
  engine().DontDestroyOnLoad(gameObject());
  if (!attribution_ && !regional_ && !gameAnalytics_) engine::Log::Info("analytics: no analytics services; nothing is reported");
}

void AnalyticsEventManager::Start() {
  if (!isInstance_) return;
  std::map<std::string, std::string> tokens;
  std::map<std::string, std::string> slugs;
  if (settings_) {
    tokens = settings_->GetStringMap("analytics.attribution.tokens");
    slugs = settings_->GetStringMap("analytics.regional.slugs");
  }
  // Each listed key gets an entry whether or not the setting has a token for it. Presence in the
  // map therefore means that the game knows the key, and entries of the setting under other names
  // are ignored.
  for (const std::string& key : EventKeys()) {
    auto it = tokens.find(key);
    events_[key] = it != tokens.end() ? it->second : std::string();
  }
  for (const std::string& key : RegionalEventKeys()) {
    auto it = slugs.find(key);
    regionalEvents_[key] = it != slugs.end() ? it->second : std::string();
  }

  const GameData* data = CurrentGameData();
  std::string market = Ulvren::EnumToText(data ? data->market : Ulvren::Market::Bazaar);
  // The nested braces make a JSON object with the one field "Store", not an array. It has to be
  // set before the error sender below copies it.
  customFields_ = {{"Store", market}};
  // The flag is read only here, so changing it after Start has no effect. It skips just the
  // initialisation; the custom dimension and the error sender are still set up.
  if (gameAnalytics_ && !hasDevtool) {
    std::string gameKey = settings_ ? settings_->GetString("analytics.gameAnalytics.gameKey") : std::string();
    std::string secretKey = settings_ ? settings_->GetString("analytics.gameAnalytics.secretKey") : std::string();
    gameAnalytics_->Initialize(gameKey, secretKey);
  }
  if (gameAnalytics_) gameAnalytics_->SetCustomDimension01(market);
  // Errors the game catches and reports (the level builder's, the garage's, the map's) reach the
  // game-analytics service as information-level error events from now on.
  if (gameAnalytics_) {
    // The sender captures the service and a copy of the fields rather than this, so it does not
    // depend on the component's lifetime. When the service refuses an event, the text goes to the
    // log instead.
    Ulvren::DebuggingFunctions::SetAnalyticsSender(
        [service = gameAnalytics_, fields = customFields_](const std::string& errorInfo) {
          if (!service->AddErrorEvent(engine::ErrorSeverity::Info, errorInfo, fields))
            engine::Log::Info("analytics info: " + errorInfo);
        });
    installedSender_ = true;
  }
  started_ = true;
}

void AnalyticsEventManager::OnDestroy() {
  // Only the instance that installed the sender takes it off; a destroyed duplicate leaves the
  // live one's sender in place.
  if (installedSender_) Ulvren::DebuggingFunctions::SetAnalyticsSender(nullptr);
  if (isInstance_ && instance_.Get() == this) instance_.Reset();
}

// ---------------------------------------------------------------- attribution

void AnalyticsEventManager::TrackEvent(const std::string& name) {
  // Looks the name up before logging, so an unknown key leaves no trace. A known one is logged
  // even when there is no service to send it to.
  auto it = events_.find(name);
  if (it == events_.end()) return;
  engine::Log::Info("attribution event: {}", name);
  if (attribution_) attribution_->TrackEvent(it->second);
}

void AnalyticsEventManager::TrackPurchaseEvent(const std::string& name, float price) {
  auto it = events_.find(name);
  if (it == events_.end()) return;
  if (attribution_) attribution_->TrackRevenue(it->second, PurchaseRevenue(price), "USD");
}

void AnalyticsEventManager::TrackRegionalEvent(const std::string& name) {
  auto it = regionalEvents_.find(name);
  if (it == regionalEvents_.end()) return;
  engine::Log::Info("regional attribution event: {}", name);
  if (regional_) regional_->TrackEvent(it->second);
}

void AnalyticsEventManager::TrackRegionalPurchaseEvent(const std::string& name, float price) {
  auto it = regionalEvents_.find(name);
  if (it == regionalEvents_.end()) return;
  // The price goes out as given, without the division by 10000 that TrackPurchaseEvent applies.
  if (regional_) regional_->TrackRevenue(it->second, price, 0);
}

// ---------------------------------------------------------------- game analytics

void AnalyticsEventManager::SendDesignEvent(const std::string& category1, const std::string& category2,
                                            const std::string& category3, const std::string& category4,
                                            const std::string& category5) {
  std::string id = DesignEventId(category1, category2, category3, category4, category5);
  if (gameAnalytics_) gameAnalytics_->AddDesignEvent(id, customFields_);
  engine::Log::Info("design event: {}", id);
}

void AnalyticsEventManager::SendProgressionStart(int Level) {
  if (gameAnalytics_)
    gameAnalytics_->AddProgressionEvent(engine::ProgressionStatus::Start, std::to_string(Level), {}, {}, customFields_);
}

void AnalyticsEventManager::SendProgressionFinish(bool Win, int Level) {
  // The level is written exactly as in SendProgressionStart, plain and without padding, so level 5
  // starts and ends as "5", not as the "05" of the attribution keys.
  if (gameAnalytics_)
    gameAnalytics_->AddProgressionEvent(Win ? engine::ProgressionStatus::Complete : engine::ProgressionStatus::Fail,
                                        std::to_string(Level), {}, {}, customFields_);
}

void AnalyticsEventManager::SendResourceEvent(bool Source, ResourceType resourceType, float Amount,
                                              const std::string& ItemType) {
  float amount = Amount;
  if (resourceType == ResourceType::coin) {
    // With a modifier of 10, an Amount of 5 coins is reported as 50. The other resource kinds skip
    // this branch and go out unchanged.
    if (const GameData* data = CurrentGameData()) amount = Amount * static_cast<float>(data->coinModifier);
    else engine::Log::Warning("analytics: no game data to read the coin modifier from; coins reported unscaled");
  }
  std::string currency = ToString(resourceType);
  // ItemType fills two arguments, since callers give no separate item id.
  if (gameAnalytics_)
    gameAnalytics_->AddResourceEvent(Source ? engine::ResourceFlow::Source : engine::ResourceFlow::Sink, currency,
                                     amount, ItemType, ItemType, customFields_);
  engine::Log::Info("source= {} , recourceType = {} , amount = {} , itemytpe= {}", Source ? "True" : "False", currency,
                    amount, ItemType);
}

void AnalyticsEventManager::SendBusinessEvent(float amount, const std::string& itemType, const std::string& itemId) {
  ProductInfo product = ProductOf(itemId);
  if (!product.known) engine::Log::Info("Cant Find CartType");
  // Skipped for unknown products and for "helper", which is known but has no key. The business
  // event below is sent in each case, for an unknown product with the cart type Coin. The regional
  // service is not told here; its purchases go through TrackRegionalPurchaseEvent.
  if (!product.key.empty()) TrackPurchaseEvent(product.key, amount);
  int dollars = BusinessAmount(amount);
  std::string cart = Ulvren::EnumToText(product.cartType);
  if (gameAnalytics_) gameAnalytics_->AddBusinessEvent("USD", dollars, itemType, itemId, cart, customFields_);
  engine::Log::Info("USD--{}--{}--{}--{}", dollars, itemType, itemId, cart);
}
