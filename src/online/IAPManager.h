#pragma once
// The purchase service: every product of the game is bought through it. It hands the product id
// to the build's store through a PurchaseHandler, has the verification service confirm the
// store's purchase token, pays the bundle's rewards through the data owners' bus requests,
// consumes the product at the store and reports the purchase to analytics.
//
// Registered by start-up only for the markets Bazaar and Myket (ForMarket makes it with that
// store's handler over the platform's billing service); other builds sell nothing.
//
// One purchase at a time: while one is pending a further TryPurchase is refused (answered false),
// so the rewards always belong to the product that was bought, and the pending state ends with
// the outcome: paid, failed at the store, or kept for a later try.
//
// Money taken is never lost. A store success is written down ({product, token, bundle}) before it
// is verified, in the protected credential store, since the token proves the payment. A
// verification that gets no answer, or a refusal, leaves it written down; it is tried again at the
// next start and before the next purchase. Once verified, the bundle's rewards, the one-time key,
// the first-purchase flag and the token's grant key ("purchase:<token>") land in the save file in
// one write (SaveFile::Grant), so a token is paid once however often it is verified, reported by
// the store or settled after a crash; only after that write is on disk (SaveFile::WhenOnDisk) is
// the product consumed, and a consume that fails is asked again the same way. The same holds for
// what is written down before the store or the verification service is asked: the question goes
// out once the record is on disk. A payout an owner refuses (its save failed, it is not
// there) changes nothing and is not reported as paid: the purchase stays verified and is paid at
// the next settling. Purchases the store still holds unconsumed are settled too: paid when their
// token was never paid, else only consumed. The product asked for is written down with its bundle
// before the store is asked, so a purchase the store charged and holds though its answer never
// arrived here (a kill in between) is verified and paid at the next settling with the bundle the
// player bought, like a fresh store answer.
//
// Nothing is paid before start-up has loaded the player's data into the owners: the service does
// not settle when it is made; start-up calls OwnersLoaded as a late step, and a purchase verified
// before that waits for it.
//
// A repeated verification: the verification service answers 200 the first time it confirms a
// token and 409 ("already verified") for every later request with the same token and product (so
// does the fake back end of the tests). A 409 for a token whose earlier request from here went out
// and got no answer means that the 200 was lost (a kill, a dropped connection, a time-out): the
// purchase counts as verified, is paid unless its grant key is applied, and is consumed. Any other
// 409 (a token this device never had an unanswered request for, as with a token from elsewhere) is
// refused like any other status. Before each request the record is written down as unanswered.
//
// Pending ends with an outcome: paid (callback true), a store failure (false), a store answer for
// another product (that product is paid; the pending one gets false, since the store's one answer
// to the request is spent), a store answer for a token already paid (nothing is paid; false), a
// verification refused or unanswered (kept for later; no callback), or a time-out of
// "stores.purchaseTimeoutSeconds" (600 by default) without any store answer (false; a late answer
// is still written down, verified and paid).
//
// The golden reserve is emptied here, once its product has been paid, so a reserve once bought is
// never bought again, whether or not the screen that sold it is still open.

#include "foundation/data/ConfigRecords.h"
#include "foundation/data/SharedEnums.h"
#include "foundation/services/IService.h"
#include "online/PurchaseHandler.h"
#include "online/SuccessPurchase.h"

#include "engine/core/FrameHook.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class SecureStore;
class Settings;
}  // namespace engine

class IAPManager : public IService {
 public:
  static constexpr std::string_view ServiceName = "IAPManager";
  static constexpr const char* kVerifyPath = "/v1/api/verify/";
  static constexpr const char* kPackageName = "com.kavonel.zurazor";
  static constexpr const char* kOnLoseProductId = "com.kavonel.zurazor.onlose";
  static constexpr const char* kFlaggedPurchaseKey = "PLAYER-HAS-FLAGGED-PURCHASE";
  static constexpr const char* kHostSetting = "verification.host";
  static constexpr const char* kTokenSetting = "verification.token";
  static constexpr const char* kTimeoutSetting = "stores.purchaseTimeoutSeconds";
  static constexpr double kDefaultTimeoutSeconds = 600;
  // Credential store keys: the purchases not settled yet, and the tokens an earlier version of
  // the game remembered as paid (read, no longer written: paid tokens are grant keys now).
  static constexpr const char* kUnsettledKey = "purchases_unsettled";
  static constexpr const char* kPaidTokensKey = "purchases_paid";
  // The product last asked of the store, with its bundle, until its answer is written down.
  static constexpr const char* kAskedKey = "purchase_asked";
  // The save file's grant key of a purchase token.
  static std::string GrantKey(const std::string& token) { return "purchase:" + token; }

  using DonePurchase = std::function<void(bool)>;

  // What a purchase has gone through so far.
  enum class Stage { Bought, Verified, Paid };
  struct Unsettled {
    std::string sku;
    std::string token;
    Stage stage = Stage::Bought;
    std::optional<Ulvren::BundleData> bundle;  // none: no bundle is known for the product
    std::string level;
    // A verification request for the token went out and no answer to it came (a kill, a dropped
    // connection, a time-out); records of earlier versions: yes, their last answer is unknown.
    bool unanswered = false;
  };

  // ---- what it holds
  std::shared_ptr<PurchaseHandler> handler;
  Ulvren::Market market = Ulvren::Market::Bazaar;
  std::optional<Ulvren::BundleData> currentBundle;  // of the pending purchase
  std::string level;
  std::string location;
  DonePurchase donePurchase;
  // The verification body, keys in their order.
  std::vector<std::pair<std::string, std::string>> valuePairs;
  // The verification address ("verification.host" followed by the path).
  std::string path;
  std::string packageName = kPackageName;

  // Keeps the handler and the market, connects the store and reads what an earlier run left;
  // nothing is settled before OwnersLoaded.
  IAPManager(std::shared_ptr<PurchaseHandler> handler, Ulvren::Market market);
  ~IAPManager() override;
  IAPManager(const IAPManager&) = delete;
  IAPManager& operator=(const IAPManager&) = delete;

  // The purchase service of a market over the installed platform's store billing; nothing (logged)
  // for a market without a store, or without a billing service.
  static std::shared_ptr<IService> ForMarket(Ulvren::Market market);

  // Starts buying `data`. `Leveltmp` goes with the design event, `Locationtmp` names the calling
  // screen. `donePurchase` (may be empty) is called with true once the purchase is verified and
  // paid, with false when the store reports a failure or the purchase is refused here. False when
  // refused: a purchase is pending already, or the bundle's one-time key is one of the game's own
  // save keys.
  bool TryPurchase(const Ulvren::BundleData& data, const std::string& Leveltmp, const std::string& Locationtmp,
                   DonePurchase donePurchase);

  // The store's callbacks.
  void Verify(const SuccessPurchase& successData);
  void ProcessFail(const FailedPurchase& failData);
  // Pays the bundle whose product was bought; false when paying failed (nothing was paid).
  bool ProcessRewards(const Ulvren::BundleData& bundle);

  // Start-up's late step, once every owner has loaded: from now on verified purchases are paid,
  // and what an earlier run left is settled.
  void OwnersLoaded();
  bool ownersLoaded() const { return ownersLoaded_; }
  // Retries what is not settled: verifies, pays or consumes each as far as it got. Does nothing
  // before OwnersLoaded.
  void SettleUnfinished();

  bool pending() const { return state_ != State::Idle; }
  const std::vector<Unsettled>& unsettled() const { return unsettled_; }
  bool IsPaid(const std::string& token) const;

  // True when a bundle may be bought: its one-time key, if it has one, is not a save key the game
  // itself uses.
  static bool MayWriteOneTimeKey(const Ulvren::BundleData& bundle);
  // The verification market code of a market ("QOR-GOLP", "MYKET"; empty for the others).
  static std::string MarketName(Ulvren::Market market);

 private:
  enum class State { Idle, Pending, Verifying };

  Unsettled* Find(const std::string& token);
  void LoadRecords();
  void SaveRecords();
  void SaveAsked();
  // The asked product's record, when it is `sku`; no longer kept.
  std::optional<Unsettled> TakeAsked(const std::string& sku);
  // The bundle of a product: the one asked for when it is that product, else the shop's.
  std::optional<Ulvren::BundleData> BundleOf(const std::string& sku) const;
  void RemoveRecord(const std::string& token);
  std::optional<Ulvren::BundleData> FindBundle(const std::string& sku) const;

  // Asks the store for the pending product (once the record of what was asked is on disk).
  void AskTheStore(const std::string& sku);
  void SendVerification(const std::string& token);
  // The request itself, once the record that it went out is on disk.
  void PostVerification(const std::string& token, const std::string& body, const std::string& appToken,
                        bool earlierUnanswered);
  void OnVerified(const std::string& token);
  void Pay(const std::string& token);
  // Consumes at the store once everything written before is on disk.
  void Consume(const std::string& token);
  // A paid golden-reserve product empties the reserve.
  static void EmptyGoldenReserveIfBought(const std::string& sku);
  // The pending purchase is over; its callback is dropped.
  void EndPending();
  // The pending purchase is over; its callback, when there is one, is called with `outcome`.
  void EndPendingWith(bool outcome);
  // Ends a pending purchase that had no store answer for longer than the time-out.
  void CheckTimeout();
  bool IsLive(const std::string& token) const { return state_ == State::Verifying && token == liveToken_; }

  State state_ = State::Idle;
  bool ownersLoaded_ = false;
  double pendingSince_ = 0;  // the engine's unscaled time when the pending purchase began
  double timeoutSeconds_ = kDefaultTimeoutSeconds;
  std::string liveToken_;
  std::vector<Unsettled> unsettled_;
  // The product asked of the store (no token yet).
  std::optional<Unsettled> asked_;
  std::vector<std::string> paidTokens_;
  // Tokens with a verification or consume in flight.
  std::set<std::string> busy_;
  std::shared_ptr<engine::SecureStore> store_;
  std::shared_ptr<engine::Settings> settings_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Ends with the service (declared last: removed first).
  engine::FrameHook timeoutHook_;
};
