#pragma once
// A stand-in for the game's back end and the purchase verification service, for tests: a real
// HTTP server on 127.0.0.1 at a port the system picks, speaking the game's endpoints:
//
//   POST /v0/api/player/signup/         {"device_id"}                      -> login answer (201; 200 for a known device)
//   POST /v0/api/player/signin/         {"username","password","kavonel_id","market","client_version"}
//                                                                          -> login answer (200) or 403
//   POST /v0/api/player/token/refresh/  {"refresh","device_id"}            -> {"credentials"} (200) or 403
//   GET  /v0/api/common/config/?tag=3   "Authorization: Token <access>"    -> catalogue (200) or 403
//   GET  /v0/api/common/time/                                              -> {"server_timestamp"}
//   GET  /v0/api/common/configuration/                                     -> {"results":[{"last_version","support_version"}]}
//   POST /v1/api/verify/                "Authorization: Token <token>", {"market_name","package_name","transaction_id","sku"}
//                                                                          -> 200 once per purchase, then 409
//                                                                             {"detail":"already verified"} for the
//                                                                             same token and product (the game counts
//                                                                             it as verified when its own earlier
//                                                                             request went unanswered);
//                                                                             401 (app token), 400 (unknown purchase)
// Login answer: {"login_info":{"username","password"},"kavonel_id","credentials":{"access","refresh"}}.
//
// It behaves like a real one by default: it issues accounts and tokens, a renewal rotates both
// tokens (the old ones stop working), the catalogue wants a valid access token. Any route can be
// overridden (status, body, delay, for a number of requests), and every request is journaled
// (method, path, headers, body) when it arrives, so tests can assert exact bodies and headers.
// Anything else answers 404 (and is journaled too).

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

struct RecordedRequest {
  std::string method;
  std::string path;    // without the query
  std::string target;  // as sent, with the query
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (any case).
  std::optional<std::string> Header(std::string_view name) const;
  // The body as JSON (discarded when it is not JSON).
  nlohmann::json Json() const;
};

struct RouteOverride {
  std::optional<int> status;       // with a body or not; without: the route's own answer
  std::optional<std::string> body; // with no status: 200
  std::chrono::milliseconds delay{0};  // before answering (ends early when the server stops)
  int times = -1;                  // requests it applies to; -1: all
};

struct FakeAccount {
  std::string deviceId;
  std::string username;
  std::string password;
  std::string kavonelId;
  std::string access;
  std::string refresh;
};

class FakeBackend {
 public:
  static constexpr const char* kSignUp = "/v0/api/player/signup/";
  static constexpr const char* kSignIn = "/v0/api/player/signin/";
  static constexpr const char* kRefresh = "/v0/api/player/token/refresh/";
  static constexpr const char* kCatalogue = "/v0/api/common/config/";
  static constexpr const char* kTime = "/v0/api/common/time/";
  static constexpr const char* kConfiguration = "/v0/api/common/configuration/";
  static constexpr const char* kVerify = "/v1/api/verify/";

  // Starts listening at once.
  FakeBackend();
  ~FakeBackend();
  FakeBackend(const FakeBackend&) = delete;
  FakeBackend& operator=(const FakeBackend&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>"
  std::string baseUrl() const;
  // Stops listening (also ends delayed answers); further requests are refused.
  void Stop();

  // ---- overrides
  void Override(std::string method, std::string path, RouteOverride override);
  void ClearOverrides();

  // ---- journal
  std::vector<RecordedRequest> Journal() const;
  std::vector<RecordedRequest> RequestsTo(std::string_view path) const;
  void ClearJournal();

  // ---- state
  // The answer of the time route; by default the system's clock.
  void SetServerTimestamp(double unixSeconds);
  void SetConfiguration(int lastVersion, int supportVersion);
  // The catalogue's "value": an array of bundle records.
  void SetCatalogue(nlohmann::json bundles);
  // The token the verification wants; empty (default): any non-empty token.
  void SetVerificationToken(std::string token);
  // A purchase the store issued: the verification answers 200 for its token and product once.
  // Connect a store stand-in's tokenIssued() to it.
  void AddStorePurchase(std::string sku, std::string purchaseToken);
  // Every purchase token the verification has not seen yet counts as issued by the store (for a
  // game run in another process, whose store stand-in cannot tell this one its tokens).
  void AcceptAnyStorePurchase(bool accept);
  // A purchase the store issued that the verification has confirmed already, as when its 200
  // was lost on the way back: later requests for it are answered 409.
  void AddVerifiedPurchase(std::string sku, std::string purchaseToken);
  // Purchases verified with 200 so far, by token (AddVerifiedPurchase's included).
  std::vector<std::string> VerifiedTokens() const;
  // An account as if it had signed up earlier, with tokens.
  FakeAccount AddAccount(std::string deviceId);
  std::vector<FakeAccount> Accounts() const;
  bool IsValidAccessToken(std::string_view token) const;
  // Makes every issued token invalid (as if they had expired): the catalogue and the renewal then
  // answer 403.
  void RevokeTokens();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace testsupport
