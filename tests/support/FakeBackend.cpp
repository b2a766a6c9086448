/*
 * Serves sign-up, sign-in, token refresh, catalogue, time, configuration and purchase verification
 * over HTTP on a free loopback port, answering from data held in memory. Each request is journaled
 * first, then offered to the overrides a test has set, and only then reaches its endpoint or the
 * 404 answer. Requests are handled on the server's own threads while a test reads and changes the
 * same State through the public methods, so both sides share it under one mutex. The constructor
 * returns once the server runs or its wait of about five seconds is over; Stop, also called by the
 * destructor, wakes delayed answers before it joins the thread.
 */
#include "support/FakeBackend.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

// Header names compare without regard to case. The casts matter: tolower is undefined for a
// negative char, which a byte above 127 can be.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

void Answer(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void Refuse(httplib::Response& res, int status, std::string_view detail) {
  Answer(res, status, {{"detail", detail}});
}

// The body as a JSON object whose named members are all texts; nothing otherwise.
std::optional<nlohmann::json> TextFields(const std::string& body, std::initializer_list<const char*> names) {
  // With exceptions off, malformed text parses to a discarded value. That is not an object, so it
  // takes the same way out as a JSON array or number.
  nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
  if (!doc.is_object()) return std::nullopt;
  for (const char* name : names) {
    auto it = doc.find(name);
    if (it == doc.end() || !it->is_string()) return std::nullopt;
  }
  return doc;
}

nlohmann::json DefaultCatalogue() {
  return nlohmann::json::array({
      {{"persistentDataKey", ""},
       {"productId", "com.kavonel.zurazor.coin-1"},
       {"price", 49000},
       {"priceString", "۴۹,۰۰۰"},
       {"rewards", nlohmann::json::array({{{"type", 6}, {"amount", 1000}}})},
       {"offCoinAmount", 0},
       {"offPercentage", 0},
       {"type", 0},
       {"label", 0},
       {"firstOrder", 1},
       {"secondOrder", 0},
       {"iconId", 0},
       {"packageName", ""},
       {"additionalReward", {{"type", 0}, {"amount", 0}}},
       {"oneTime", false},
       {"sale", false}},
  });
}

}  // namespace

// Gives the first header of that name in recorded order; a repeated header's later values are
// found only in `headers`.
std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (SameName(n, name)) return v;
  return std::nullopt;
}

// A body that is not JSON gives a discarded value instead of throwing, so check is_discarded()
// before relying on the members.
nlohmann::json RecordedRequest::Json() const { return nlohmann::json::parse(body, nullptr, false); }

// All that the server's threads and the test's thread share. It sits on the heap behind state_, so
// the references the handlers and the listening thread capture stay good for as long as the
// FakeBackend lives.
struct FakeBackend::State {
  httplib::Server server;
  std::thread thread;
  int port = 0;

  mutable std::mutex mutex;
  // Signalled when `stopping` turns true, so that an override's delay ends early.
  std::condition_variable wake;
  bool stopping = false;
  std::vector<RecordedRequest> journal;
  std::map<std::pair<std::string, std::string>, RouteOverride> overrides;
  std::vector<FakeAccount> accounts;
  // While unset, the time endpoint follows the system clock; once set, it answers this same value
  // each time and does not advance.
  std::optional<double> timestamp;
  int lastVersion = 1;
  int supportVersion = 1;
  nlohmann::json catalogue = DefaultCatalogue();
  std::string verificationToken;
  std::map<std::string, std::string> storePurchases;  // purchase token -> product
  bool acceptAnyPurchase = false;
  // Purchase tokens already verified, in order; verifying one of them again is refused with 409.
  std::vector<std::string> verified;
  std::mt19937_64 random{std::random_device{}()};
  int nextPlayer = 1;

  // ---- under `mutex`
  std::string NewToken() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string t;
    for (int i = 0; i < 40; ++i) t.push_back(kHex[random() % 16]);
    return t;
  }
  // Only the newest pair is stored, so issuing a pair ends the one before it: a client still using
  // the old access or refresh token is refused.
  void IssueTokens(FakeAccount& a) {
    a.access = NewToken();
    a.refresh = NewToken();
  }
  // The first account is player1 with the id 100001, the next player2 with 100002. The reference
  // points into `accounts` and the next account added may move it, so use or copy it before
  // releasing the mutex.
  FakeAccount& NewAccount(std::string deviceId) {
    FakeAccount a;
    a.deviceId = std::move(deviceId);
    a.username = "player" + std::to_string(nextPlayer);
    a.password = NewToken().substr(0, 16);
    a.kavonelId = std::to_string(100000 + nextPlayer);
    ++nextPlayer;
    IssueTokens(a);
    accounts.push_back(std::move(a));
    return accounts.back();
  }
  static nlohmann::json LoginAnswer(const FakeAccount& a) {
    return {{"login_info", {{"username", a.username}, {"password", a.password}}},
            {"kavonel_id", a.kavonelId},
            {"credentials", {{"access", a.access}, {"refresh", a.refresh}}}};
  }

  // Takes the mutex itself, which is not recursive: call it without the lock held.
  void Record(const httplib::Request& req) {
    RecordedRequest r;
    r.method = req.method;
    r.path = req.path;
    r.target = req.target;
    for (const auto& [name, value] : req.headers) r.headers.emplace_back(name, value);
    r.body = req.body;
    std::lock_guard lock(mutex);
    journal.push_back(std::move(r));
  }

  // Applies an override; true when it answered the request.
  bool ApplyOverride(const std::string& method, const std::string& path, httplib::Response& res) {
    std::unique_lock lock(mutex);
    auto it = overrides.find({method, path});
    if (it == overrides.end()) return false;
    // Works on a copy, because the entry may be erased on the next line and the map may change
    // while the wait below has released the mutex.
    RouteOverride o = it->second;
    // With times 2, the first request leaves 1 and the second brings it to 0 and removes the
    // entry. A count that starts at 0 or below is never used up. The use is counted before the
    // delay, so a request arriving meanwhile sees the lowered count.
    if (it->second.times > 0 && --it->second.times == 0) overrides.erase(it);
    // The wait gives up the mutex, so other requests and the test's calls go on during the delay.
    if (o.delay.count() > 0) wake.wait_for(lock, o.delay, [&] { return stopping; });
    if (stopping) {
      Refuse(res, 503, "stopping");
      return true;
    }
    // An override with only a delay slows the request down and then lets the real endpoint answer
    // it.
    if (!o.status && !o.body) return false;
    res.status = o.status.value_or(200);
    res.set_content(o.body.value_or(""), "application/json");
    return true;
  }

  using Behaviour = void (State::*)(const httplib::Request&, httplib::Response&);

  // The handler keeps its own copies of the method and path, since it runs long after this call
  // returns. A method other than these four registers nothing.
  void Route(const std::string& method, const std::string& path, Behaviour behaviour) {
    auto handler = [this, method, path, behaviour](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      if (ApplyOverride(method, path, res)) return;
      (this->*behaviour)(req, res);
    };
    if (method == "GET") server.Get(path, handler);
    if (method == "POST") server.Post(path, handler);
    if (method == "PUT") server.Put(path, handler);
    if (method == "DELETE") server.Delete(path, handler);
  }

  // ---- the endpoints
  void SignUp(const httplib::Request& req, httplib::Response& res) {
    // Signing up again from a known device is no error: it gives 200 with the same account and
    // fresh tokens, where a new device gives 201.
    auto body = TextFields(req.body, {"device_id"});
    if (!body || (*body)["device_id"].get<std::string>().empty()) return Refuse(res, 400, "device_id is required");
    const std::string device = (*body)["device_id"];
    std::lock_guard lock(mutex);
    for (FakeAccount& a : accounts) {
      if (a.deviceId == device) {
        IssueTokens(a);
        return Answer(res, 200, LoginAnswer(a));
      }
    }
    Answer(res, 201, LoginAnswer(NewAccount(device)));
  }

  void SignIn(const httplib::Request& req, httplib::Response& res) {
    // The market and client version must be present as texts but are not compared with anything;
    // the other three must all match one account.
    auto body = TextFields(req.body, {"username", "password", "kavonel_id", "market", "client_version"});
    if (!body) return Refuse(res, 400, "username, password, kavonel_id, market and client_version are required");
    std::lock_guard lock(mutex);
    for (FakeAccount& a : accounts) {
      if (a.username == (*body)["username"] && a.password == (*body)["password"] &&
          a.kavonelId == (*body)["kavonel_id"]) {
        IssueTokens(a);
        return Answer(res, 200, LoginAnswer(a));
      }
    }
    Refuse(res, 403, "invalid credentials");
  }

  void Refresh(const httplib::Request& req, httplib::Response& res) {
    auto body = TextFields(req.body, {"refresh", "device_id"});
    if (!body) return Refuse(res, 400, "refresh and device_id are required");
    std::lock_guard lock(mutex);
    for (FakeAccount& a : accounts) {
      // Revoked accounts hold empty tokens; without the first check, a request with an empty
      // refresh token would match one of them.
      if (!a.refresh.empty() && a.refresh == (*body)["refresh"]) {
        // The token was found but belongs to another device: leaving the loop leads to the 403
        // below, and the account keeps its tokens. An account without a device id can refresh from
        // any device.
        if (!a.deviceId.empty() && a.deviceId != (*body)["device_id"]) break;
        IssueTokens(a);
        return Answer(res, 200, {{"credentials", {{"access", a.access}, {"refresh", a.refresh}}}});
      }
    }
    Refuse(res, 403, "token is invalid or expired");
  }

  // Reads `accounts` without locking, so the caller must hold the mutex; IsValidAccessToken is the
  // variant that locks for itself.
  bool ValidAccess(const httplib::Request& req) const {
    std::string auth = req.get_header_value("Authorization");
    if (!auth.starts_with("Token ")) return false;
    std::string token = auth.substr(6);
    for (const FakeAccount& a : accounts)
      if (!a.access.empty() && a.access == token) return true;
    return false;
  }

  void Catalogue(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    if (!ValidAccess(req)) return Refuse(res, 403, "authentication credentials were not provided or are invalid");
    // The tag is compared as text. Any other tag, or none, is a success with an empty list, not an
    // error.
    if (req.get_param_value("tag") != "3") return Answer(res, 200, {{"results", nlohmann::json::array()}});
    Answer(res, 200, {{"results", nlohmann::json::array({{{"tag", 3}, {"value", catalogue}}})}});
  }

  void Time(const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex);
    double now = timestamp.value_or(
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
    Answer(res, 200, {{"server_timestamp", now}});
  }

  void Configuration(const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex);
    Answer(res, 200,
           {{"results", nlohmann::json::array({{{"last_version", lastVersion}, {"support_version", supportVersion}}})}});
  }

  // The checks run in a fixed order: authorization (401), the fields (400), a known purchase of
  // that product (400), then not yet verified (409). A verified token sent with the wrong product
  // therefore gets 400, not 409.
  void Verify(const httplib::Request& req, httplib::Response& res) {
    std::string auth = req.get_header_value("Authorization");
    {
      std::lock_guard lock(mutex);
      // The size check refuses a bare "Token " prefix. With no verification token set, any other
      // text after the prefix will do.
      bool ok = auth.starts_with("Token ") && auth.size() > 6 &&
                (verificationToken.empty() || auth.substr(6) == verificationToken);
      if (!ok) return Refuse(res, 401, "invalid token");
    }
    auto body = TextFields(req.body, {"market_name", "package_name", "transaction_id", "sku"});
    if (!body) return Refuse(res, 400, "market_name, package_name, transaction_id and sku are required");
    const std::string token = (*body)["transaction_id"];
    std::lock_guard lock(mutex);
    auto it = storePurchases.find(token);
    // The product named first is stored with the token, so the same token sent later with a
    // different product is refused as unknown.
    if (acceptAnyPurchase && it == storePurchases.end()) it = storePurchases.emplace(token, (*body)["sku"]).first;
    if (it == storePurchases.end() || it->second != (*body)["sku"]) return Refuse(res, 400, "unknown purchase");
    if (std::find(verified.begin(), verified.end(), token) != verified.end()) return Refuse(res, 409, "already verified");
    verified.push_back(token);
    Answer(res, 200, {{"verified", true}});
  }

  void NotFound(const httplib::Request&, httplib::Response& res) { Refuse(res, 404, "not found"); }
};

FakeBackend::FakeBackend() : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.server.set_keep_alive_max_count(1);  // one request a connection: stopping never waits for idle ones
  s.Route("POST", kSignUp, &State::SignUp);
  s.Route("POST", kSignIn, &State::SignIn);
  s.Route("POST", kRefresh, &State::Refresh);
  s.Route("GET", kCatalogue, &State::Catalogue);
  s.Route("GET", kTime, &State::Time);
  s.Route("GET", kConfiguration, &State::Configuration);
  s.Route("POST", kVerify, &State::Verify);
  // Everything else: journaled, 404 (overrides apply by path here too).
  auto other = [&s](const httplib::Request& req, httplib::Response& res) {
    s.Record(req);
    if (s.ApplyOverride(req.method, req.path, res)) return;
    s.NotFound(req, res);
  };
  // The catch-alls come after the named routes because the server tries its patterns in the order
  // they were added; placed first, they would swallow every request.
  s.server.Get(".*", other);
  s.server.Post(".*", other);
  s.server.Put(".*", other);
  s.server.Delete(".*", other);

  // Binding here, before the thread starts, makes the port known to the caller, and a failure can
  // throw while there is no thread to join.
  s.port = s.server.bind_to_any_port("127.0.0.1");
  if (s.port <= 0) throw std::runtime_error("fake back end: could not listen on 127.0.0.1");
  s.thread = std::thread([&s] { s.server.listen_after_bind(); });
  // Stopping before the loop runs would be missed by the server and leave it listening for ever.
  for (int i = 0; i < 5000 && !s.server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeBackend::~FakeBackend() { Stop(); }

// May be called again, as the destructor does after an explicit stop: the thread is then no longer
// joinable. `stopping` is not reset, so the server cannot be restarted.
void FakeBackend::Stop() {
  State& s = *state_;
  {
    // Setting the flag under the mutex keeps a delayed request from missing the wake-up between
    // its check and its sleep. Without that, the join below could last as long as the delay.
    std::lock_guard lock(s.mutex);
    s.stopping = true;
  }
  s.wake.notify_all();
  s.server.stop();
  if (s.thread.joinable()) s.thread.join();
}

int FakeBackend::port() const { return state_->port; }

std::string FakeBackend::baseUrl() const { return "http://127.0.0.1:" + std::to_string(state_->port); }

// Replaces an earlier override of the same method and path, along with its remaining count.
void FakeBackend::Override(std::string method, std::string path, RouteOverride override) {
  std::lock_guard lock(state_->mutex);
  state_->overrides[{std::move(method), std::move(path)}] = std::move(override);
}

// A request already waiting out an override's delay still gets that override's answer, as it holds
// its own copy.
void FakeBackend::ClearOverrides() {
  std::lock_guard lock(state_->mutex);
  state_->overrides.clear();
}

std::vector<RecordedRequest> FakeBackend::Journal() const {
  std::lock_guard lock(state_->mutex);
  return state_->journal;
}

// Matches the path alone, so requests that differ only in their query are all returned, in order
// of arrival.
std::vector<RecordedRequest> FakeBackend::RequestsTo(std::string_view path) const {
  std::lock_guard lock(state_->mutex);
  std::vector<RecordedRequest> out;
  for (const RecordedRequest& r : state_->journal)
    if (r.path == path) out.push_back(r);
  return out;
}

void FakeBackend::ClearJournal() {
  std::lock_guard lock(state_->mutex);
  state_->journal.clear();
}

void FakeBackend::SetServerTimestamp(double unixSeconds) {
  std::lock_guard lock(state_->mutex);
  state_->timestamp = unixSeconds;
}

void FakeBackend::SetConfiguration(int lastVersion, int supportVersion) {
  std::lock_guard lock(state_->mutex);
  state_->lastVersion = lastVersion;
  state_->supportVersion = supportVersion;
}

void FakeBackend::SetCatalogue(nlohmann::json bundles) {
  std::lock_guard lock(state_->mutex);
  state_->catalogue = std::move(bundles);
}

void FakeBackend::SetVerificationToken(std::string token) {
  std::lock_guard lock(state_->mutex);
  state_->verificationToken = std::move(token);
}

// Turning this off again keeps the purchases that were accepted while it was on.
void FakeBackend::AcceptAnyStorePurchase(bool accept) {
  std::lock_guard lock(state_->mutex);
  state_->acceptAnyPurchase = accept;
}

void FakeBackend::AddStorePurchase(std::string sku, std::string purchaseToken) {
  std::lock_guard lock(state_->mutex);
  state_->storePurchases[std::move(purchaseToken)] = std::move(sku);
}

// Both records are needed: without the store purchase, verification would answer 400 for an
// unknown purchase instead of 409. The token is copied into `verified` first, since the line after
// moves it away.
void FakeBackend::AddVerifiedPurchase(std::string sku, std::string purchaseToken) {
  std::lock_guard lock(state_->mutex);
  state_->verified.push_back(purchaseToken);
  state_->storePurchases[std::move(purchaseToken)] = std::move(sku);
}

std::vector<std::string> FakeBackend::VerifiedTokens() const {
  std::lock_guard lock(state_->mutex);
  return state_->verified;
}

// Always makes a new account, even for a device id already in use; sign-up then finds the earlier
// one. The result is a copy, so tokens issued later do not show in it.
FakeAccount FakeBackend::AddAccount(std::string deviceId) {
  std::lock_guard lock(state_->mutex);
  return state_->NewAccount(std::move(deviceId));
}

std::vector<FakeAccount> FakeBackend::Accounts() const {
  std::lock_guard lock(state_->mutex);
  return state_->accounts;
}

bool FakeBackend::IsValidAccessToken(std::string_view token) const {
  std::lock_guard lock(state_->mutex);
  for (const FakeAccount& a : state_->accounts)
    if (!a.access.empty() && a.access == token) return true;
  return false;
}

// Clears both tokens of each account, so refreshing fails too and a client must sign in or sign up
// again. Accounts and passwords stay.
void FakeBackend::RevokeTokens() {
  std::lock_guard lock(state_->mutex);
  for (FakeAccount& a : state_->accounts) a.access = a.refresh = "";
}

}  // namespace testsupport
