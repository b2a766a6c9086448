/*
 * Buys store products and carries each purchase through three recorded stages, bought, verified by
 * the server and paid, after which it is consumed at the store and its record dropped. TryPurchase
 * starts the one pending purchase; the store's answer goes through Verify, SendVerification, Pay
 * and Consume. Records are keyed by token and, given a credential store, outlive the run;
 * SettleUnfinished resumes each from its stage. Nothing is paid before OwnersLoaded. Callbacks
 * watch alive_, so a late answer does nothing after destruction, and busy_ keeps a second request
 * for a token from starting.
 */
#include "online/IAPManager.h"

#include "online/AnalyticsEventManager.h"
#include "online/BazaarPurchaseHandler.h"
#include "online/MyketPurchaseHandler.h"
#include "online/OnlinePlatform.h"
#include "online/PurchaseRewards.h"
#include "online/RestHandler.h"
#include "online/ServerConnection.h"

#include "foundation/currency/GoldenReserveManager.h"
#include "foundation/data/GameSaveKeys.h"
#include "foundation/data/JsonFields.h"
#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"

#include "engine/core/Log.h"
#include "engine/net/IHttpClient.h"
#include "engine/scene/Content.h"
#include "engine/storage/SecureStore.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"

#include <algorithm>

namespace {

using nlohmann::json;
using Stage = IAPManager::Stage;

const char* StageText(Stage stage) {
  switch (stage) {
    case Stage::Bought: return "bought";
    case Stage::Verified: return "verified";
    case Stage::Paid: return "paid";
  }
  // Only a value outside the three stages gets here; it is stored as bought, the stage that goes
  // through verification again.
  return "bought";
}

// Unknown text gives no stage, and FromJson then drops the record; a default could let a purchase
// skip verification.
std::optional<Stage> StageFrom(const std::string& text) {
  if (text == "bought") return Stage::Bought;
  if (text == "verified") return Stage::Verified;
  if (text == "paid") return Stage::Paid;
  return std::nullopt;
}

// The bundle is stored with the record so that a later run can pay it even when the product has
// left the catalogue. A missing one is written as null, which FromJson reads back as no bundle.
json ToJson(const IAPManager::Unsettled& u) {
  return {{"sku", u.sku},
          {"token", u.token},
          {"stage", StageText(u.stage)},
          {"bundle", u.bundle ? Ulvren::ToJsonValue(*u.bundle) : json(nullptr)},
          {"level", u.level},
          {"unanswered", u.unanswered}};
}

// `withToken` false: the product asked of the store, which has no token yet.
std::optional<IAPManager::Unsettled> FromJson(const json& j, bool withToken = true) {
  // A record with a member of another kind (a hand edit, an older build) is left out whole; the
  // others still load.
  engine::ContentReader reader = engine::ContentReader::FromJson("a stored purchase", j);
  const engine::JsonField record = reader.root();
  IAPManager::Unsettled u;
  u.sku = record.Optional<std::string>("sku", "");
  u.token = record.Optional<std::string>("token", "");
  u.level = record.Optional<std::string>("level", "");
  std::optional<Stage> stage = StageFrom(record.Optional<std::string>("stage", ""));
  if (!reader.ok()) engine::Log::Warning("IAPManager: {}", reader.ErrorText());
  if (!reader.ok() || u.sku.empty() || (withToken && u.token.empty()) || !stage) return std::nullopt;
  u.stage = *stage;
  // Earlier versions asked at every start and did not write down whether an answer came.
  auto unanswered = j.find("unanswered");
  // Absent or not a boolean counts as unanswered, so a 409 to the next request is taken as a sign
  // of an earlier verification. Only a stored false makes that 409 a failure.
  u.unanswered = unanswered == j.end() || !unanswered->is_boolean() || unanswered->get<bool>();
  auto bundle = j.find("bundle");
  if (bundle != j.end() && bundle->is_object()) {
    try {
      Ulvren::BundleData data;
      Ulvren::FromJsonValue(*bundle, data);
      u.bundle = std::move(data);
    } catch (const std::exception&) {
      // Kept without its bundle: it waits until the product's bundle is known again.
    }
  }
  return u;
}

AnalyticsEventManager* Analytics() { return AnalyticsEventManager::Instance(); }

}  // namespace

// ---------------------------------------------------------------- set-up

IAPManager::IAPManager(std::shared_ptr<PurchaseHandler> h, Ulvren::Market m)
    : handler(std::move(h)), market(m), timeoutHook_(engine::FramePhase::Input, [this] { CheckTimeout(); }) {
  // The empty values are filled in by SendVerification for each request.
  valuePairs = {{"market_name", ""}, {"package_name", packageName}, {"transaction_id", ""}, {"sku", ""}};
  if (std::shared_ptr<OnlinePlatform> platform = OnlinePlatform::Current()) {
    store_ = platform->secureStore;
    settings_ = platform->settings;
  }
  std::string host = settings_ ? settings_->GetString(kHostSetting) : std::string();
  while (!host.empty() && host.back() == '/') host.pop_back();
  // Without a host the path stays empty instead of becoming a bare kVerifyPath; SendVerification
  // tests for that and keeps the purchase.
  path = host.empty() ? std::string() : host + kVerifyPath;
  if (settings_) timeoutSeconds_ = settings_->GetDouble(kTimeoutSetting, kDefaultTimeoutSeconds);
  if (!store_) engine::Log::Warning("IAPManager: no credential store; unsettled purchases are kept for this run only");
  // The records are loaded after this but not settled: payment needs the player's data, whose
  // arrival OwnersLoaded announces.
  if (handler) handler->InitializePurchasing();
  LoadRecords();
}

// Opens the gate that Pay and SettleUnfinished test, then settles at once, so purchases left by an
// earlier run or verified too early are taken up now. The flag must be set first, because
// SettleUnfinished returns while it is false.
void IAPManager::OwnersLoaded() {
  ownersLoaded_ = true;
  SettleUnfinished();
}

IAPManager::~IAPManager() = default;

// Returns null when the market has no store or the platform lacks its billing service, so a caller
// must cope with having no purchase service.
std::shared_ptr<IService> IAPManager::ForMarket(Ulvren::Market market) {
  std::shared_ptr<OnlinePlatform> platform = OnlinePlatform::Current();
  std::shared_ptr<engine::StoreBilling> store;
  if (platform) store = market == Ulvren::Market::Bazaar ? platform->bazaarStore
                        : market == Ulvren::Market::Myket ? platform->myketStore
                                                          : nullptr;
  if (market != Ulvren::Market::Bazaar && market != Ulvren::Market::Myket) {
    engine::Log::Info("IAPManager: {} has no store to buy from", Ulvren::EnumToText(market));
    return nullptr;
  }
  if (!store) {
    engine::Log::Error("IAPManager: there is no billing service of {}; nothing can be bought", Ulvren::EnumToText(market));
    return nullptr;
  }
  // The lambda uses platform without a test, which holds because a store that is not null can only
  // have come from it.
  auto key = [&](const char* setting) { return platform->settings ? platform->settings->GetString(setting) : std::string(); };
  std::shared_ptr<PurchaseHandler> h;
  if (market == Ulvren::Market::Bazaar)
    h = std::make_shared<BazaarPurchaseHandler>(store, key(BazaarPurchaseHandler::kPublicKeySetting));
  else
    h = std::make_shared<MyketPurchaseHandler>(store, key(MyketPurchaseHandler::kPublicKeySetting));
  return std::make_shared<IAPManager>(std::move(h), market);
}

std::string IAPManager::MarketName(Ulvren::Market market) {
  switch (market) {
    case Ulvren::Market::Bazaar: return "QOR-GOLP";
    case Ulvren::Market::Myket: return "MYKET";
    default: return "";
  }
}

// A one-time product marks itself in the save under a key named by its bundle, and one of the
// game's own keys there would overwrite the player's data. Bundles that are not one-time or name
// no key write nothing and pass. TryPurchase asks before buying and Pay asks again, since a bundle
// recovered later may not have passed the first test.
bool IAPManager::MayWriteOneTimeKey(const Ulvren::BundleData& bundle) {
  if (!bundle.oneTime || bundle.persistentDataKey.empty()) return true;
  return !Ulvren::IsGameSaveKey(bundle.persistentDataKey);
}

// ---------------------------------------------------------------- records

void IAPManager::LoadRecords() {
  if (!store_) return;
  if (std::optional<std::string> text = store_->Get(kUnsettledKey)) {
    // The last argument turns exceptions off: broken text gives a discarded value, which is_array
    // refuses. The broken text stays stored until the next SaveRecords replaces it.
    json list = json::parse(*text, nullptr, false);
    if (list.is_array()) {
      for (const json& entry : list) {
        if (std::optional<Unsettled> u = FromJson(entry)) unsettled_.push_back(std::move(*u));
        else engine::Log::Error("IAPManager: a stored purchase is not readable; it is left out");
      }
    } else {
      engine::Log::Error("IAPManager: the stored purchases are not readable");
    }
  }
  if (std::optional<std::string> text = store_->Get(kAskedKey)) {
    json asked = json::parse(*text, nullptr, false);
    // The asked product is kept to supply the bundle of an answer that comes late, so one without
    // a bundle is not taken over.
    if (std::optional<Unsettled> u = asked.is_object() ? FromJson(asked, false) : std::nullopt; u && u->bundle)
      asked_ = std::move(*u);
  }
  if (std::optional<std::string> text = store_->Get(kPaidTokensKey)) {
    json list = json::parse(*text, nullptr, false);
    if (list.is_array())
      for (const json& t : list)
        if (t.is_string()) paidTokens_.push_back(t.get<std::string>());
  }
}

void IAPManager::SaveRecords() {
  if (!store_) return;
  // The whole list is written each time. A failed write is only logged, and the records in memory
  // go on serving this run.
  json list = json::array();
  for (const Unsettled& u : unsettled_) list.push_back(ToJson(u));
  if (!store_->Set(kUnsettledKey, list.dump()))
    engine::Log::Error("IAPManager: the unsettled purchases could not be stored");
}

void IAPManager::SaveAsked() {
  if (!store_) return;
  // Having no asked product is stored by removing the key, so an old one does not come back at the
  // next start.
  if (!(asked_ ? store_->Set(kAskedKey, ToJson(*asked_).dump()) : store_->Remove(kAskedKey)))
    engine::Log::Error("IAPManager: the product asked of the store could not be stored");
}

// Hands over the asked product and clears it in memory and in the store, but only for a matching
// sku, so an answer about another product leaves it in place.
std::optional<IAPManager::Unsettled> IAPManager::TakeAsked(const std::string& sku) {
  if (!asked_ || asked_->sku != sku) return std::nullopt;
  std::optional<Unsettled> asked = std::move(asked_);
  // A moved-from optional still holds a value; without the reset SaveAsked would write the emptied
  // record back.
  asked_.reset();
  SaveAsked();
  return asked;
}

// The pointer reaches into unsettled_ and may go stale when the list changes, so the asynchronous
// steps carry the token and look it up again.
IAPManager::Unsettled* IAPManager::Find(const std::string& token) {
  auto it = std::find_if(unsettled_.begin(), unsettled_.end(), [&](const Unsettled& u) { return u.token == token; });
  return it == unsettled_.end() ? nullptr : &*it;
}

void IAPManager::RemoveRecord(const std::string& token) {
  auto it = std::remove_if(unsettled_.begin(), unsettled_.end(), [&](const Unsettled& u) { return u.token == token; });
  if (it == unsettled_.end()) return;
  unsettled_.erase(it, unsettled_.end());
  SaveRecords();
}

// The grant is written together with the rewards, so it proves payment even when a crash left the
// record at verified. The loaded list of paid tokens counts just as well.
bool IAPManager::IsPaid(const std::string& token) const {
  return engine::Storage::Save().IsApplied(GrantKey(token)) ||
         std::find(paidTokens_.begin(), paidTokens_.end(), token) != paidTokens_.end();
}

// The asked product wins over the catalogue, because it holds the bundle as it stood when the
// player chose to buy; the catalogue's may have changed since.
std::optional<Ulvren::BundleData> IAPManager::BundleOf(const std::string& sku) const {
  if (asked_ && asked_->sku == sku && asked_->bundle) return asked_->bundle;
  return FindBundle(sku);
}

// Searches the stored shop catalogue, then the scene's lose offer, its special deals and the
// golden reserve; the first match wins. A purchase for which nothing is found keeps its record and
// is looked up again at a later settling.
std::optional<Ulvren::BundleData> IAPManager::FindBundle(const std::string& sku) const {
  engine::SaveRead<std::string> shop = engine::Storage::Save().GetString(ServerConnection::kShopKey);
  if (shop.ok()) {
    if (auto catalogue = ServerConnection::ReadCatalogue(shop.value))
      for (const Ulvren::BundleData& b : *catalogue)
        if (b.productId == sku) return b;
  }
  if (GameSceneManager* scene = GameSceneManager::Instance()) {
    const GameData& data = scene->gameData;
    if (data.OnLoseBundle.productId == sku) return data.OnLoseBundle;
    for (const Ulvren::BundleData& b : data.specialDeals)
      if (b.productId == sku) return b;
    if (data.goldReserve.productId == sku) {
      Ulvren::BundleData reserve = data.goldReserve;
      const GoldenReserveManager* golden = ServiceLocator::IsInited() ? ServiceLocator::TryFind<GoldenReserveManager>() : nullptr;
      // The reserve's reward is the amount gathered so far, so it has to be read from the manager.
      // Without the manager no bundle is returned, rather than one with a wrong amount.
      if (golden == nullptr) return std::nullopt;
      reserve.rewards = {Ulvren::BundleReward{Ulvren::BundleRewardType::Coin, static_cast<float>(golden->GetGoldenReserveValue())}};
      return reserve;
    }
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- buying

bool IAPManager::TryPurchase(const Ulvren::BundleData& data, const std::string& Leveltmp, const std::string& Locationtmp,
                             DonePurchase done) {
  // The pending fields hold a single purchase. A refused caller hears false at once, and the
  // purchase in progress keeps its own callback.
  if (state_ != State::Idle) {
    engine::Log::Warning("IAPManager: a purchase is in progress; {} is refused", data.productId);
    if (done) done(false);
    return false;
  }
  if (!MayWriteOneTimeKey(data)) {
    engine::Log::Error("IAPManager: {} is refused: its one-time key \"{}\" is one of the game's own save keys",
                       data.productId, data.persistentDataKey);
    if (done) done(false);
    return false;
  }
  // Settled before asked_ is overwritten below: an older purchase whose answer was lost may still
  // need the bundle and level kept there.
  SettleUnfinished();

  donePurchase = std::move(done);
  if (AnalyticsEventManager* analytics = Analytics()) {
    analytics->TrackEvent("purchase_flag");
    analytics->TrackRegionalEvent("purchase_flag");
  }
  currentBundle = data;
  engine::Log::Info("IAPManager: buying {} for {}", data.productId, data.price);
  level = Leveltmp;
  location = Locationtmp;
  state_ = State::Pending;
  // Unscaled time keeps the timeout the same length while the game is paused or slowed.
  pendingSince_ = engine::Engine::Exists() ? engine::Engine::Get().time().unscaledTime : 0;
  if (!handler) {
    engine::Log::Error("IAPManager: there is no store handler");
    ProcessFail({});
    return false;
  }
  // Written down before the store charges: should its answer never arrive here, the purchase it
  // still holds is paid with this bundle.
  Unsettled asked;
  asked.sku = data.productId;
  asked.bundle = data;
  asked.level = Leveltmp;
  asked_ = std::move(asked);
  SaveAsked();
  std::weak_ptr<bool> alive = alive_;
  // The store is asked once that record is on disk.
  engine::Storage::Save().WhenOnDisk([this, alive, sku = data.productId] {
    if (alive.expired() || !handler) return;
    // The wait for the disk may outlast the purchase, since CheckTimeout can end it in the
    // meantime. Without this test the store would be asked to charge for a request that is over.
    if (state_ != State::Pending || !currentBundle || currentBundle->productId != sku) return;  // ended meanwhile
    AskTheStore(sku);
  });
  // True means only that the purchase was started; its outcome is reported later through the
  // callback.
  return true;
}

void IAPManager::AskTheStore(const std::string& sku) {
  std::weak_ptr<bool> alive = alive_;
  handler->Purchase(
      sku,
      [this, alive](const SuccessPurchase& s) {
        if (alive.expired()) return;
        Verify(s);
        // This was the store's one answer to the request: when it named another product, the
        // pending one will get none.
        if (state_ == State::Pending) {
          engine::Log::Warning("IAPManager: the store answered the purchase of {} with another product; it ends unpaid",
                               currentBundle ? currentBundle->productId : std::string());
          EndPendingWith(false);
        }
      },
      [this, alive](const FailedPurchase& f) {
        if (!alive.expired()) ProcessFail(f);
      });
}

void IAPManager::ProcessFail(const FailedPurchase&) {
  // Nothing was charged.
  if (asked_) {
    asked_.reset();
    SaveAsked();
  }
  DonePurchase done = std::move(donePurchase);
  EndPending();
  if (done) done(false);
  if (handler) handler->InitializePurchasing();
}

// Clears the pending purchase without calling its callback. Paths that have an outcome to report
// must move the callback out first, as EndPendingWith and ProcessFail do.
void IAPManager::EndPending() {
  state_ = State::Idle;
  liveToken_.clear();
  currentBundle.reset();
  level.clear();
  location.clear();
  donePurchase = nullptr;
}

void IAPManager::EndPendingWith(bool outcome) {
  // Taken out before EndPending clears it and called afterwards, so the callback finds the state
  // idle and may start another purchase.
  DonePurchase done = std::move(donePurchase);
  EndPending();
  if (done) done(outcome);
}

void IAPManager::CheckTimeout() {
  // Only the wait for the store is timed; in Verifying the purchase waits for the server's answer
  // instead.
  if (state_ != State::Pending || !engine::Engine::Exists()) return;
  // With a start at 100 and a timeout of 60, for instance, the purchase ends in the first check at
  // 160 or later.
  if (engine::Engine::Get().time().unscaledTime - pendingSince_ < timeoutSeconds_) return;
  engine::Log::Warning("IAPManager: the store did not answer the purchase of {} within {} s; it ends unpaid (a late "
                       "answer is still paid)",
                       currentBundle ? currentBundle->productId : std::string(), timeoutSeconds_);
  // Unlike ProcessFail, this leaves asked_ in place: the store may have charged after all, and a
  // late answer or SettleUnfinished then finds the bundle and level there.
  EndPendingWith(false);
}

// Takes a purchase reported by the store, including one that comes late, and sorts it by token:
// paid before, already recorded, or new. forPending tells whether it also answers the purchase in
// progress; each branch must then end that one or move it to Verifying, or it would go on waiting
// for an answer already given.
void IAPManager::Verify(const SuccessPurchase& successData) {
  const std::string& sku = successData.productId;
  const std::string& token = successData.transactionID;
  const bool forPending = state_ == State::Pending && currentBundle && currentBundle->productId == sku;
  if (token.empty() || sku.empty()) {
    engine::Log::Error("IAPManager: the store reported a purchase without its product or token; it is left to the store");
    if (forPending) EndPendingWith(false);
    return;
  }
  Unsettled* known = Find(token);
  if (IsPaid(token) || (known != nullptr && known->stage == Stage::Paid)) {
    // Paid before: nothing more is paid. The store still holds it, so it is consumed.
    engine::Log::Info("IAPManager: {} was reported again; it was paid before and is not paid again", sku);
    if (forPending) EndPendingWith(false);
    // Consume acts only on a token that has a record, so one is made when the payment is known but
    // the record is gone.
    if (known == nullptr) {
      Unsettled paid;
      paid.sku = sku;
      paid.token = token;
      paid.stage = Stage::Paid;
      unsettled_.push_back(std::move(paid));
      SaveRecords();
    } else if (known->stage != Stage::Paid) {
      known->stage = Stage::Paid;
      SaveRecords();
    }
    Consume(token);
    return;
  }
  if (known != nullptr) {
    // Written down already: this is the same purchase, settled as far as it got.
    engine::Log::Info("IAPManager: {} was reported again; it is paid once", sku);
    if (forPending) {
      state_ = State::Verifying;
      liveToken_ = token;
    }
    // A verified record needs no second request and goes straight to payment.
    if (known->stage == Stage::Verified) Pay(token);
    else SendVerification(token);
    return;
  }

  Unsettled bought;
  bought.sku = sku;
  bought.token = token;
  // A late answer takes the asked bundle or, failing that, the catalogue's. It may end with none;
  // SendVerification then keeps the record until a settling finds one.
  bought.bundle = forPending ? currentBundle : BundleOf(sku);
  bought.level = forPending ? level : asked_ && asked_->sku == sku ? asked_->level : std::string();
  unsettled_.push_back(bought);
  SaveRecords();
  // Given up only after the new record, which now carries the bundle and level, has been handed to
  // the store. A stop between the two writes leaves the purchase noted twice rather than not at
  // all.
  TakeAsked(sku);
  if (forPending) {
    state_ = State::Verifying;
    // The token is known only from the store's answer on; from here it ties the purchase in
    // progress to its record.
    liveToken_ = token;
  }
  SendVerification(token);
}

void IAPManager::SendVerification(const std::string& token) {
  Unsettled* u = Find(token);
  // A busy token already has a request or a consumption under way, whose callback frees it.
  if (u == nullptr || busy_.contains(token)) return;
  auto keep = [&](const char* why) {
    engine::Log::Warning("IAPManager: {} is not verified ({}); it is kept and tried again later", u->sku, why);
    // The record stays for a later try, but the pending state is freed so that a purchase that
    // cannot be verified now does not block the next one.
    if (IsLive(token)) EndPending();
  };
  if (!u->bundle) return keep("no bundle is known for the product");
  if (path.empty()) return keep("no verification host is set");
  // The request carries the application's token and the purchase's own, so neither is sent to an
  // address this test refuses.
  if (!engine::IsPrivateTransport(path)) return keep("the verification address must be https");
  const std::string appToken = settings_ ? settings_->GetString(kTokenSetting) : std::string();
  if (appToken.empty()) return keep("no verification token is set");

  for (auto& [key, value] : valuePairs) {
    if (key == "market_name") value = MarketName(market);
    else if (key == "package_name") value = packageName;
    else if (key == "transaction_id") value = token;
    else if (key == "sku") value = u->sku;
  }
  // An ordered object keeps the fields in the sequence of valuePairs; a plain json object would
  // sort them by name.
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  for (const auto& [key, value] : valuePairs) body[key] = value;

  // Written down before the request goes out: should its answer never come, a 409 to a later
  // request means that this one was verified.
  const bool earlierUnanswered = u->unanswered;
  // The old value is copied first, so earlierUnanswered speaks of earlier requests only. On a
  // first request it is false and a 409 is a refusal; if that request got no answer, the next one
  // starts with true and a 409 counts as verified.
  if (!u->unanswered) {
    u->unanswered = true;
    SaveRecords();
  }
  // Marked before the wait for the disk, so that a settling in between does not send a second
  // request.
  busy_.insert(token);
  std::weak_ptr<bool> alive = alive_;
  // The request goes out once that record is on disk.
  engine::Storage::Save().WhenOnDisk([this, alive, token, earlierUnanswered, text = body.dump(), appToken] {
    if (!alive.expired()) PostVerification(token, text, appToken, earlierUnanswered);
  });
}

void IAPManager::PostVerification(const std::string& token, const std::string& body, const std::string& appToken,
                                  bool earlierUnanswered) {
  std::weak_ptr<bool> alive = alive_;
  RestHandler::PostRest(path, body, appToken, "Token", [this, alive, token, earlierUnanswered](const RestResult& result) {
    if (alive.expired()) return;
    // Released before anything else, because a successful answer leads through Pay to Consume,
    // which turns a busy token away.
    busy_.erase(token);
    Unsettled* record = Find(token);
    if (record == nullptr) return;
    // An answer of whatever status ends the doubt about earlier requests; a later 409 then no
    // longer passes as a lost verification.
    if (result.answered()) record->unanswered = false;
    if (result.StatusCode == 200) {
      OnVerified(token);
      return;
    }
    if (result.StatusCode == 409 && earlierUnanswered) {
      engine::Log::Info("IAPManager: {} was verified before (the answer to an earlier request was lost)", record->sku);
      OnVerified(token);
      return;
    }
    const std::string status = result.answered() ? RestHandler::StatusName(result.StatusCode) : std::string("no answer");
    engine::Log::Warning("IAPManager: the verification of {} answered {}; it is kept and tried again later", record->sku,
                         status);
    // OnVerified stores the cleared flag along with the new stage; on this path it needs a write
    // of its own. Without an answer the record has not changed.
    if (result.answered()) SaveRecords();
    if (IsLive(token)) EndPending();
  });
}

void IAPManager::OnVerified(const std::string& token) {
  Unsettled* u = Find(token);
  if (u == nullptr) return;
  // Stored before paying, so that a restart in between resumes at Pay without asking the server
  // again.
  u->stage = Stage::Verified;
  SaveRecords();
  Pay(token);
}

// Turns a refusal and a standard exception alike into false, which makes the grant in Pay refuse
// as a whole.
bool IAPManager::ProcessRewards(const Ulvren::BundleData& bundle) {
  try {
    if (PurchaseRewards::Pay(bundle)) return true;
    engine::Log::Error("IAPManager: paying {} was refused", bundle.productId);
  } catch (const std::exception& e) {
    engine::Log::Error("IAPManager: paying {} failed: {}", bundle.productId, e.what());
  }
  return false;
}

// Pays a purchase once per token: the grant key is written with the rewards, so a repeat finds it
// applied and goes on to consumption without paying. It may return early and be called again, when
// the player's data has not loaded or a change set is open. A record without a bundle is left as
// it is.
void IAPManager::Pay(const std::string& token) {
  Unsettled* u = Find(token);
  if (u == nullptr || !u->bundle) return;
  const bool live = IsLive(token);
  // Copied out of the record, because u could go stale if the list changes while the rewards are
  // paid.
  const Ulvren::BundleData bundle = *u->bundle;
  const std::string sku = u->sku;
  const std::string purchaseLevel = u->level;
  if (!ownersLoaded_) {
    // Kept as verified; OwnersLoaded pays it.
    engine::Log::Info("IAPManager: {} is verified and is paid once the player's data has loaded", sku);
    if (live) EndPending();
    return;
  }

  engine::SaveFile& save = engine::Storage::Save();
  if (save.inBatch()) {
    // Its grant would only be staged in the open change set, which may still be undone after the
    // record says paid: paid once that set is taken (or, when it is not, at the next settling).
    std::weak_ptr<bool> alive = alive_;
    save.AfterCommit([this, alive, token] {
      if (!alive.expired()) Pay(token);
    });
    return;
  }
  engine::Log::Warning("Consuming Prodct and givving reward");
  const bool firstPurchase = !save.HasKey(kFlaggedPurchaseKey);
  // The rewards, the flags and the token's key: one write, or nothing.
  const engine::SaveFile::GrantResult granted = save.Grant(GrantKey(token), [&] {
    if (firstPurchase) {
      if (!save.SetBool(kFlaggedPurchaseKey, true)) return false;
      save.WhenOnDisk([] {
        if (AnalyticsEventManager* analytics = Analytics()) analytics->TrackEvent("first_purchase_flag");
      });
    }
    if (!ProcessRewards(bundle)) return false;
    // The payout is already fixed in the bundle copy, so emptying the reserve does not alter it. A
    // failure there is logged and does not refuse the grant.
    EmptyGoldenReserveIfBought(sku);
    if (bundle.oneTime && !bundle.persistentDataKey.empty()) {
      // Only the key is left out; the store has charged for the product, so its rewards are still
      // paid.
      if (!MayWriteOneTimeKey(bundle))
        engine::Log::Error("IAPManager: the one-time key \"{}\" of {} is one of the game's own save keys; not written",
                           bundle.persistentDataKey, sku);
      else if (!save.SetBool(bundle.persistentDataKey, true))
        return false;
    }
    return true;
  });
  if (granted == engine::SaveFile::GrantResult::Refused) {
    // Nothing was paid: not consumed, not reported; the next settling pays it.
    engine::Log::Error("IAPManager: {} could not be paid; it stays verified and is paid later", sku);
    if (live) EndPendingWith(false);
    return;
  }
  if (granted == engine::SaveFile::GrantResult::Applied) {
    // Reported once paid for good: a grant lost in a crash is paid, and reported, again.
    save.WhenOnDisk([sku, purchaseLevel, price = static_cast<float>(bundle.price)] {
      if (AnalyticsEventManager* analytics = Analytics()) {
        analytics->SendDesignEvent("Purchase", sku, purchaseLevel, "", "");
        analytics->TrackRegionalPurchaseEvent("purchase_success", price);
        analytics->SendBusinessEvent(price, "Purchase", sku);
      }
    });
    GameSceneManager* scene = GameSceneManager::Instance();
    // Only a purchase the player is waiting for touches the scene. One settled later pays without
    // restarting the level or raising the event.
    if (live) {
      if (sku == kOnLoseProductId && scene != nullptr) scene->RestartLevel();
      if (scene != nullptr && scene->activeScene == GameSceneManager::Scenes::Game) EventBroker::CallDisplaySpecialCars();
    }
  } else {
    engine::Log::Info("IAPManager: {} was paid before; it is not paid again", sku);
  }

  // The stage also moves on when the grant had been applied before, so a record left behind by a
  // crash still reaches consumption.
  if (Unsettled* record = Find(token)) record->stage = Stage::Paid;
  SaveRecords();
  // Reported before consumption, since the player has the rewards by now; a consumption that fails
  // is repeated by a later settling.
  if (live) EndPendingWith(true);
  Consume(token);
}

// Closes a paid purchase at the store after two waits, for the disk and for the store's answer,
// with the token busy during both. The record goes only when the store confirms or no longer lists
// the token, so after a failure it stays paid and is consumed later without being paid again.
void IAPManager::Consume(const std::string& token) {
  Unsettled* u = Find(token);
  if (u == nullptr || busy_.contains(token) || !handler) return;
  // A consumed purchase is gone from the store: it is asked only once the grant that paid it
  // (and every record before) is on disk, since a crash before that write lands would lose it.
  busy_.insert(token);
  std::weak_ptr<bool> alive = alive_;
  engine::Storage::Save().WhenOnDisk([this, alive, token] {
    if (alive.expired()) return;
    // Freed here and marked again just before the store is asked, so the early returns below do
    // not leave the token busy for the rest of the run.
    busy_.erase(token);
    Unsettled* record = Find(token);
    if (record == nullptr || !handler) return;
    // The store consumes by product: asked for a token it no longer holds, it would consume
    // another purchase of the product, one not paid yet. A store holds one purchase of a product
    // at a time.
    const std::vector<SuccessPurchase> owned = handler->OwnedPurchases();
    // If the store now lists token B of the product while this record is for A, only A's record is
    // dropped; consuming by sku would use up B, which may still be unpaid.
    if (std::none_of(owned.begin(), owned.end(), [&](const SuccessPurchase& p) { return p.transactionID == token; })) {
      RemoveRecord(token);
      return;
    }
    busy_.insert(token);
    const std::string sku = record->sku;
    handler->ConsumeProduct(sku, [this, alive, token, sku](bool consumed) {
      if (alive.expired()) return;
      busy_.erase(token);
      if (consumed) {
        RemoveRecord(token);
        return;
      }
      engine::Log::Warning("IAPManager: {} could not be consumed; it is asked again later", sku);
    });
  });
}

void IAPManager::EmptyGoldenReserveIfBought(const std::string& sku) {
  GameSceneManager* scene = GameSceneManager::Instance();
  // An empty reserve id is ruled out before the comparison, so scene data without a reserve
  // product matches no purchase.
  if (scene == nullptr || scene->gameData.goldReserve.productId.empty() || scene->gameData.goldReserve.productId != sku) return;
  GoldenReserveManager* golden = ServiceLocator::IsInited() ? ServiceLocator::TryFind<GoldenReserveManager>() : nullptr;
  if (golden == nullptr || !golden->AddCoin(-1)) engine::Log::Error("IAPManager: the golden reserve could not be emptied after its purchase");
}

// ---------------------------------------------------------------- settling

void IAPManager::SettleUnfinished() {
  // Works in two passes: first the records are brought in line with what the store holds, then
  // each idle one is resumed from its stage. OwnersLoaded and each accepted TryPurchase call it,
  // which is when kept purchases get another try.
  if (!ownersLoaded_) return;
  if (handler) {
    const std::vector<SuccessPurchase> owned = handler->OwnedPurchases();
    bool changed = false;
    for (const SuccessPurchase& p : owned) {
      // Without a token a purchase cannot be recorded, and Verify turns it away as well; one with
      // a record is left to the second pass.
      if (p.transactionID.empty() || Find(p.transactionID) != nullptr) continue;
      Unsettled u;
      u.sku = p.productId;
      u.token = p.transactionID;
      // A paid token whose record is gone is only consumed; an unpaid one starts at bought and
      // passes through the server like a fresh purchase.
      u.stage = IsPaid(p.transactionID) ? Stage::Paid : Stage::Bought;
      if (u.stage != Stage::Paid)
        engine::Log::Info("IAPManager: the store holds {}, whose answer never arrived here; it is settled now", p.productId);
      u.bundle = BundleOf(p.productId);
      if (asked_ && asked_->sku == p.productId) u.level = asked_->level;
      unsettled_.push_back(std::move(u));
      changed = true;
    }
    // Paid and no longer held by the store: consumed, though the answer never came.
    auto gone = std::remove_if(unsettled_.begin(), unsettled_.end(), [&](const Unsettled& u) {
      // Bought and verified records stay even when the store no longer lists them, since their
      // rewards are still owed. A busy one is left to the step under way.
      return u.stage == Stage::Paid && !busy_.contains(u.token) &&
             std::none_of(owned.begin(), owned.end(), [&](const SuccessPurchase& p) { return p.transactionID == u.token; });
    });
    if (gone != unsettled_.end()) {
      unsettled_.erase(gone, unsettled_.end());
      changed = true;
    }
    if (changed) SaveRecords();
    // The asked product's purchase has its record now.
    if (asked_ &&
        std::any_of(unsettled_.begin(), unsettled_.end(), [&](const Unsettled& u) { return u.sku == asked_->sku; }))
      TakeAsked(std::string(asked_->sku));
  }

  // A copy: settling one may change the list.
  std::vector<std::pair<std::string, Stage>> work;
  for (Unsettled& u : unsettled_) {
    // Such a purchase has a step running whose callback moves it on; resuming it here would do
    // that step twice.
    if (IsLive(u.token) || busy_.contains(u.token)) continue;
    // A record kept for want of a bundle is looked up again, as the catalogue or the scene may
    // know the product by now. A paid one needs only its token and sku.
    if (!u.bundle && u.stage != Stage::Paid) u.bundle = BundleOf(u.sku);
    work.emplace_back(u.token, u.stage);
  }
  for (const auto& [token, stage] : work) {
    // Each call looks its token up again, so an entry whose record has gone since the copy has no
    // effect.
    switch (stage) {
      case Stage::Bought: SendVerification(token); break;
      case Stage::Verified: Pay(token); break;
      case Stage::Paid: Consume(token); break;
    }
  }
}
