#pragma once
// The one place through which the game reports to its three analytics services: the first
// attribution service (events by the game's keys), the second, regional one (a few lifecycle
// events and purchase revenue) and the game-analytics service (design, progression, resource and
// business events).
//
// Game code names attribution events by the game's own keys ("app_open", "win_match_05"); the
// manager maps each key it knows to the service's event token, a setting
// ("analytics.attribution.tokens", "analytics.regional.slugs"), and drops keys it does not know
// without a word. The key tables are built when the manager starts; keys sent before that are
// dropped too. Tokens are never written to the log, only the game's key names.
//
// One instance for the whole run, kept across scenes and reached through Instance(); a later one
// removes its own component. Its services come from the installed OnlinePlatform. From its start
// to its destruction it is where DebuggingFunctions::TempSendAnalyticsInfo delivers.

#include "foundation/data/EnumText.h"

#include "engine/device/AttributionService.h"
#include "engine/core/Component.h"
#include "engine/device/GameAnalyticsService.h"
#include "engine/core/Handle.h"
#include "engine/device/RegionalAttributionService.h"
#include "engine/storage/Settings.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct GameData;

class AnalyticsEventManager : public engine::Component {
 public:
  enum class CartType { ShopBundle = 0, OneTimeOffer = 1, Coin = 2, Bundle = 3 };
  enum class ResourceType { police = 0, towTruck = 1, clown = 2, joker = 3, heart = 4, coin = 5, garageCurrency = 6 };

  // Where the manager reads the build's store and coin modifier: the scene flow installs the
  // configuration it holds for the whole run.
  using GameDataSource = std::function<const GameData*()>;
  static void SetGameDataSource(GameDataSource source);

  // The live instance, or nullptr.
  static AnalyticsEventManager* Instance() { return instance_.Get(); }

  // Set by the developer tool before the manager starts: the game-analytics service then stays
  // uninitialised and drops everything.
  static inline bool hasDevtool = false;

  // The build's version code ("app.versionCode"), read by sign-in, the version check, the first
  // run's seeding and the update reward.
  int bundleVersionCode = 0;

  AnalyticsEventManager();

  // ---- first attribution service
  virtual void TrackEvent(const std::string& name);
  // The event bound to `name` with revenue price / 10000 in "USD", rounded to cents.
  virtual void TrackPurchaseEvent(const std::string& name, float price);

  // ---- regional attribution service
  virtual void TrackRegionalEvent(const std::string& name);
  // Revenue `price` under the slug bound to `name`, in the service's currency code 0.
  virtual void TrackRegionalPurchaseEvent(const std::string& name, float price);

  // ---- game analytics
  // One design event whose id is the parts joined by ":", trailing empty parts left out.
  virtual void SendDesignEvent(const std::string& category1, const std::string& category2 = "",
                               const std::string& category3 = "", const std::string& category4 = "",
                               const std::string& category5 = "");
  virtual void SendProgressionStart(int Level);
  virtual void SendProgressionFinish(bool Win, int Level);
  // A source (Source true) or sink of `Amount` of a currency; coins are reported in shown units
  // (times the configuration's coin modifier).
  virtual void SendResourceEvent(bool Source, ResourceType resourceType, float Amount, const std::string& ItemType);
  // A verified purchase: the product's attribution key with its revenue, and a business event of
  // amount / 100 whole dollars (a half to the even neighbour) with the product's cart type.
  virtual void SendBusinessEvent(float amount, const std::string& itemType, const std::string& itemId);

  // ---- helpers the senders share
  // A level key: the prefix and the level number with at least two digits ("win_match_05").
  static std::string LevelKey(std::string_view prefix, int levelNumber);
  // The design event id of up to five parts (see SendDesignEvent).
  static std::string DesignEventId(const std::string& c1, const std::string& c2, const std::string& c3,
                                   const std::string& c4, const std::string& c5);
  // The revenue of a price as the first attribution service gets it (price / 10000, two decimals).
  static double PurchaseRevenue(float price);
  // The business event's whole-dollar amount of a price (amount / 100, a half to the even one).
  static int BusinessAmount(float amount);

  struct ProductInfo {
    std::string key;  // the attribution key, empty for none
    CartType cartType = CartType::Coin;
    bool known = false;
  };
  // What the product id selects: "com.kavonel.zurazor.coin-1" gives "Shop_Purchase_JQ_Coin1", Coin.
  static ProductInfo ProductOf(std::string_view productId);

  // Every key of the two attribution services, in table order.
  static const std::vector<std::string>& EventKeys();
  static const std::vector<std::string>& RegionalEventKeys();

  // ---- what it holds (after Start)
  bool started() const { return started_; }
  const std::map<std::string, std::string, std::less<>>& events() const { return events_; }
  const std::map<std::string, std::string, std::less<>>& regionalEvents() const { return regionalEvents_; }
  const nlohmann::json& customFields() const { return customFields_; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  static const GameData* CurrentGameData();

  static inline engine::Handle<AnalyticsEventManager> instance_;
  static inline GameDataSource gameDataSource_;

  bool isInstance_ = false;
  bool started_ = false;
  bool installedSender_ = false;
  std::map<std::string, std::string, std::less<>> events_;
  std::map<std::string, std::string, std::less<>> regionalEvents_;
  nlohmann::json customFields_ = nlohmann::json::object();
  std::shared_ptr<engine::AttributionService> attribution_;
  std::shared_ptr<engine::RegionalAttributionService> regional_;
  std::shared_ptr<engine::GameAnalyticsService> gameAnalytics_;
  std::shared_ptr<engine::Settings> settings_;
};

// The member's name of a resource kind ("coin"), the currency of its resource events.
const char* ToString(AnalyticsEventManager::ResourceType type);

namespace Ulvren {
template <>
struct EnumNames<AnalyticsEventManager::CartType> {
  using E = AnalyticsEventManager::CartType;
  static constexpr std::string_view type = "CartType";
  static constexpr std::array values{std::pair{E::ShopBundle, std::string_view("ShopBundle")},
                                     std::pair{E::OneTimeOffer, std::string_view("OneTimeOffer")},
                                     std::pair{E::Coin, std::string_view("Coin")},
                                     std::pair{E::Bundle, std::string_view("Bundle")}};
};
template <>
struct EnumNames<AnalyticsEventManager::ResourceType> {
  using E = AnalyticsEventManager::ResourceType;
  static constexpr std::string_view type = "ResourceType";
  static constexpr std::array values{std::pair{E::police, std::string_view("police")},
                                     std::pair{E::towTruck, std::string_view("towTruck")},
                                     std::pair{E::clown, std::string_view("clown")},
                                     std::pair{E::joker, std::string_view("joker")},
                                     std::pair{E::heart, std::string_view("heart")},
                                     std::pair{E::coin, std::string_view("coin")},
                                     std::pair{E::garageCurrency, std::string_view("garageCurrency")}};
};
}  // namespace Ulvren
