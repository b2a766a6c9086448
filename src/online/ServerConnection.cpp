/*
 * Signs the player up and in with the back end, keeps the credentials, and fetches version data,
 * server time and the shop catalogue. Most calls go through RestHandler, and their answers pass
 * through Read functions that give a complete value or nothing. The catalogue takes another path:
 * a routine sends straight through the HTTP client, waits, and then delivers the fresh list or the
 * stored copy. Recovery runs in steps: no token leads to sign-up, a 403 on the catalogue to a
 * token renewal, and a 403 on the renewal to a sign-in.
 */
#include "online/ServerConnection.h"

#include "online/AnalyticsEventManager.h"
#include "online/OnlinePlatform.h"
#include "online/RestHandler.h"

#include "foundation/data/GameData.h"
#include "foundation/data/JsonFields.h"
#include "foundation/events/EventBroker.h"

#include "engine/time/Clock.h"
#include "engine/device/Device.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/time/Routine.h"
#include "engine/storage/SecureStore.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Narrower than RestHandler's set of successes: a 204 carries no body, and the callers here go on
// to read one.
bool Accepted(int status) { return status == 200 || status == 201; }

// The endpoints' paths after the back end's base address.
const std::map<OpCode, const char*>& Paths() {
  static const std::map<OpCode, const char*> paths = {
      {OpCode::SignUp, "/v0/api/player/signup/"},
      {OpCode::SignIn, "/v0/api/player/signin/"},
      {OpCode::RefreshToken, "/v0/api/player/token/refresh/"},
      {OpCode::ShopPackages, "/v0/api/common/config/?tag=3"},
      {OpCode::ServerTime, "/v0/api/common/time/"},
      {OpCode::Configuration, "/v0/api/common/configuration/"},
  };
  return paths;
}

std::optional<json> ParseObject(const std::string& body) {
  engine::JsonText::Result read = engine::JsonText::Parse(body);
  if (!read.ok) {
    engine::Log::Warning("ServerConnection: an answer is not valid JSON: {}", engine::JsonText::Describe(read));
    return std::nullopt;
  }
  // Valid JSON of another kind, such as a list or a number, is turned down without a log line;
  // callers see the same empty result as for broken JSON.
  if (!read.value.is_object()) return std::nullopt;
  return std::move(read.value);
}

// A member of an object that is a non-empty text.
std::optional<std::string> TextOf(const json& object, const char* key) {
  // Callers pass nested values straight from an answer, so the value may be of any kind. A missing
  // key, a null, a number and an empty text all come out as nothing.
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  std::string text = it->get<std::string>();
  if (text.empty()) return std::nullopt;
  return text;
}

// "results"[0] of an answer, when it is an object.
const json* FirstResult(const json& doc) {
  auto results = doc.find("results");
  if (results == doc.end() || !results->is_array() || results->empty()) return nullptr;
  const json& first = (*results)[0];
  return first.is_object() ? &first : nullptr;
}

// A JSON whole number that fits an int.
std::optional<int> IntOf(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  // Unsigned values are tested on their own, because one past the int64 range would turn negative
  // if read as signed. 12 gives 12, 3000000000 gives nothing, and 12.0 gives nothing because it is
  // not stored as a whole number.
  if (it->is_number_unsigned()) {
    auto v = it->get<uint64_t>();
    if (v > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
    return static_cast<int>(v);
  }
  auto v = it->get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int>(v);
}

}  // namespace

// One catalogue transfer, shared by the routine and the HTTP client's callback; dropped (and the
// request cancelled) when the routine ends, however it ends.
struct ServerConnection::ShopTransfer {
  // Weak, so that a transfer still waiting does not keep the client alive.
  std::weak_ptr<engine::IHttpClient> client;
  // 0 stands for no request sent yet, and the guard then has nothing to cancel.
  engine::HttpRequestId id = 0;
  bool done = false;
  engine::HttpResponse response;

  class Guard {
   public:
    explicit Guard(std::shared_ptr<ShopTransfer> t) : transfer(std::move(t)) {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    // Also runs when the routine is destroyed while it waits. A finished transfer needs no cancel,
    // and if the client is already gone there is nobody to ask.
    ~Guard() {
      if (!transfer || transfer->done || transfer->id == 0) return;
      if (auto c = transfer->client.lock()) c->Cancel(transfer->id);
    }

   private:
    std::shared_ptr<ShopTransfer> transfer;
  };
};

// ---------------------------------------------------------------- set-up

void ServerConnection::SetSceneFlow(SceneFlow flow) { sceneFlow_ = std::move(flow); }

// Resets the flag kept here. A flag held by the scene flow is not touched and has to be reset by
// its owner.
void ServerConnection::ResetRunFlags() { ownGetShop_ = true; }

bool ServerConnection::MenuIsActive() { return sceneFlow_.menuIsActive && sceneFlow_.menuIsActive(); }

// The scene flow's flag wins over the one kept here. The getter and the setter are tested
// separately, so they must be supplied together; with just one of them, reads and writes would go
// to different flags.
bool ServerConnection::GetShopFlag() { return sceneFlow_.getShop ? sceneFlow_.getShop() : ownGetShop_; }

void ServerConnection::SetGetShopFlag(bool value) {
  if (sceneFlow_.setGetShop) sceneFlow_.setGetShop(value);
  else ownGetShop_ = value;
}

const GameData* ServerConnection::CurrentGameData() { return sceneFlow_.gameData ? sceneFlow_.gameData() : nullptr; }

ServerConnection::ServerConnection() {
  // The services are taken once, here. A platform installed later does not reach these fields,
  // whereas the calls through RestHandler look up the current one each time.
  std::shared_ptr<OnlinePlatform> platform = OnlinePlatform::Current();
  if (platform) {
    settings_ = platform->settings;
    store_ = platform->secureStore;
    device_ = platform->device;
    http_ = platform->http;
  }
  // Trailing slashes are cut because each path starts with one. With no host the addresses are
  // bare paths, which MayCarryCredentials recognises by the missing "://".
  std::string base = settings_ ? settings_->GetString("backend.host") : std::string();
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (base.empty()) engine::Log::Info("ServerConnection: no back-end host is set; the game plays offline");
  urlDictionary[OpCode::None] = "";
  for (const auto& [code, path] : Paths()) urlDictionary[code] = base + path;
}

// ---------------------------------------------------------------- credentials

std::optional<std::string> ServerConnection::Credential(const char* key) const {
  if (!store_) return std::nullopt;
  std::optional<std::string> value = store_->Get(key);
  // An empty value counts as missing, so callers have one case to test.
  if (value && value->empty()) return std::nullopt;
  return value;
}

bool ServerConnection::StoreTokens(const std::string& access, const std::string& refresh) {
  if (!store_) {
    engine::Log::Error("ServerConnection: no credential store; the tokens are not kept");
    return false;
  }
  bool ok = store_->Set(kRefreshKey, refresh);
  // The write stands before the && so that it is attempted even when the first one failed; the
  // other way round it would be skipped.
  ok = store_->Set(kAccessKey, access) && ok;
  if (!ok) engine::Log::Error("ServerConnection: the tokens could not be stored");
  return ok;
}

bool ServerConnection::StoreLogin(const LoginData& login) {
  if (!store_) {
    engine::Log::Error("ServerConnection: no credential store; the login is not kept");
    return false;
  }
  bool ok = store_->Set(kUsernameKey, login.username);
  ok = store_->Set(kPasswordKey, login.password) && ok;
  ok = store_->Set(kKavonelIdKey, login.kavonelId) && ok;
  if (!ok) engine::Log::Error("ServerConnection: the login could not be stored");
  // True needs all five writes to succeed. The tokens are written even if part of the login
  // failed, because the call comes before the &&.
  return StoreTokens(login.access, login.refresh) && ok;
}

// Needs both the flag in the save file and all five credentials. The two live in different places
// and can be lost separately; with any one missing the player counts as not signed up, and
// DoSignUp starts over.
bool ServerConnection::IsSignedUp() const {
  if (!engine::Storage::Save().GetBool(kSignedKey).valueOr(false)) return false;
  for (const char* key : {kUsernameKey, kPasswordKey, kKavonelIdKey, kAccessKey, kRefreshKey})
    if (!Credential(key)) return false;
  return true;
}

// ---------------------------------------------------------------- answers

std::optional<ServerConnection::LoginData> ServerConnection::ReadLoginAnswer(const std::string& body) {
  std::optional<json> doc = ParseObject(body);
  if (!doc) return std::nullopt;
  // Stands in for a missing section, so that TextOf finds no field there and gives nothing. It has
  // to outlive the references that member returns, hence a named local rather than a temporary.
  const json empty = json::object();
  auto member = [&](const char* key) -> const json& {
    auto it = doc->find(key);
    return it != doc->end() ? *it : empty;
  };
  LoginData login;
  std::optional<std::string> username = TextOf(member("login_info"), "username");
  std::optional<std::string> password = TextOf(member("login_info"), "password");
  std::optional<std::string> kavonelId = TextOf(*doc, "kavonel_id");
  std::optional<std::string> access = TextOf(member("credentials"), "access");
  std::optional<std::string> refresh = TextOf(member("credentials"), "refresh");
  // All five or nothing: a partial login is not passed on, so StoreLogin does not overwrite a
  // working credential with a gap.
  if (!username || !password || !kavonelId || !access || !refresh) return std::nullopt;
  return LoginData{*username, *password, *kavonelId, *access, *refresh};
}

std::optional<std::pair<std::string, std::string>> ServerConnection::ReadTokens(const std::string& body) {
  std::optional<json> doc = ParseObject(body);
  if (!doc) return std::nullopt;
  auto credentials = doc->find("credentials");
  if (credentials == doc->end()) return std::nullopt;
  std::optional<std::string> access = TextOf(*credentials, "access");
  std::optional<std::string> refresh = TextOf(*credentials, "refresh");
  // Both tokens are required. The pair is access first, then refresh, the order in which
  // StoreTokens takes them.
  if (!access || !refresh) return std::nullopt;
  return std::pair{*access, *refresh};
}

// Serves both the fresh answer and the copy in the save file, so the two go through the same
// checks. An empty list is a valid catalogue, different from nothing, which means the text could
// not be used.
std::optional<ServerConnection::Catalogue> ServerConnection::ReadCatalogue(const std::string& jsonText) {
  engine::JsonText::Result read = engine::JsonText::Parse(jsonText);
  if (!read.ok) {
    engine::Log::Warning("ServerConnection: the catalogue is not valid JSON: {}", engine::JsonText::Describe(read));
    return std::nullopt;
  }
  json& doc = read.value;
  if (!doc.is_array()) return std::nullopt;
  // Only the bundle's own fields are read; whatever else the back end sends is left aside.
  static const json bundleFields = Ulvren::ToJsonValue(Ulvren::BundleData{});
  // The keys of a default record serve as the list of known names, built once on first use.
  static const json rewardFields = Ulvren::ToJsonValue(Ulvren::BundleReward{});
  auto keepKnown = [](json& record, const json& fields) {
    if (!record.is_object()) return;
    for (auto it = record.begin(); it != record.end();) {
      // erase returns the iterator to the next field, so that branch must not advance it again.
      if (fields.contains(it.key())) ++it;
      else it = record.erase(it);
    }
  };
  for (json& bundle : doc) {
    keepKnown(bundle, bundleFields);
    // An entry that is not an object is left as it is for FromJsonValue below to judge.
    if (!bundle.is_object()) continue;
    if (auto rewards = bundle.find("rewards"); rewards != bundle.end() && rewards->is_array())
      for (json& reward : *rewards) keepKnown(reward, rewardFields);
    if (auto extra = bundle.find("additionalReward"); extra != bundle.end()) keepKnown(*extra, rewardFields);
  }
  // An entry with a number its field cannot hold (a price past the int range) is left out with
  // its reason; any other mistake means the list is not the catalogue.
  Catalogue bundles;
  bundles.reserve(doc.size());
  for (size_t i = 0; i < doc.size(); ++i) {
    Ulvren::BundleData bundle;
    try {
      Ulvren::FromJsonValue(doc[i], bundle);
    } catch (const Ulvren::JsonFieldError& e) {
      const Ulvren::JsonFieldError at = e.Within("[" + std::to_string(i) + "]");
      if (e.kind() == Ulvren::JsonFieldError::Kind::OutOfRange) {
        engine::Log::Warning("ServerConnection: catalogue entry {} is left out: {} {}", i, at.path(), at.message());
        // Skips this entry alone: three entries with an out-of-range price in the second give two
        // bundles. The index in the log is the place in the received list, not in the result.
        continue;
      }
      engine::Log::Warning("ServerConnection: a catalogue entry does not read: {} {}", at.path(), at.message());
      return std::nullopt;
    } catch (const std::exception& e) {
      engine::Log::Warning("ServerConnection: the catalogue does not read: {}", e.what());
      return std::nullopt;
    }
    bundles.push_back(std::move(bundle));
  }
  return bundles;
}

// Gives the catalogue as JSON text whichever way it was sent. GetShopPackages parses this same
// text and then saves it, so the stored copy can later be read by ReadCatalogue without the
// answer's outer layers.
std::optional<std::string> ServerConnection::CatalogueValueText(const std::string& body) {
  std::optional<json> doc = ParseObject(body);
  if (!doc) return std::nullopt;
  const json* first = FirstResult(*doc);
  if (!first) return std::nullopt;
  auto value = first->find("value");
  if (value == first->end()) return std::nullopt;
  // The value is the list itself, or its JSON text.
  if (value->is_string()) return value->get<std::string>();
  return value->dump();
}

std::optional<ServerConnection::Catalogue> ServerConnection::ReadCatalogueAnswer(const std::string& body) {
  std::optional<std::string> value = CatalogueValueText(body);
  if (!value) return std::nullopt;
  return ReadCatalogue(*value);
}

std::optional<std::pair<int, int>> ServerConnection::ReadConfiguration(const std::string& body) {
  std::optional<json> doc = ParseObject(body);
  if (!doc) return std::nullopt;
  const json* first = FirstResult(*doc);
  if (!first) return std::nullopt;
  std::optional<int> last = IntOf(*first, "last_version");
  std::optional<int> supported = IntOf(*first, "support_version");
  // Both numbers are required, latest version first and supported version second; with either
  // missing there is no version check.
  if (!last || !supported) return std::nullopt;
  return std::pair{*last, *supported};
}

std::optional<std::string> ServerConnection::ReadServerTimestamp(const std::string& body) {
  std::optional<json> doc = ParseObject(body);
  if (!doc) return std::nullopt;
  auto it = doc->find("server_timestamp");
  if (it == doc->end() || !it->is_number()) return std::nullopt;
  // The number is passed on as its JSON text, so 1234 becomes "1234". A timestamp sent as a quoted
  // string counts as missing.
  return it->dump();
}

// ---------------------------------------------------------------- requests

std::string ServerConnection::TakeBody() {
  // The ordered type keeps the fields in the order they were added; the plain json type would sort
  // them by name.
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  for (const auto& [key, value] : serverDataFormat) {
    // A field without a value is sent as null rather than left out.
    if (value) body[key] = *value;
    else body[key] = nullptr;
  }
  // The list is a member shared by the requests, so leftovers would go out with the next body. For
  // the same reason the callers make their checks before they add the first field.
  serverDataFormat.clear();
  return body.dump();
}

// Asked before anything that carries credentials is sent. A bare path passes; an address with a
// scheme must satisfy IsPrivateTransport, otherwise the request is dropped and an error is logged.
bool ServerConnection::MayCarryCredentials(const std::string& url, const char* operation) const {
  if (engine::IsPrivateTransport(url)) return true;
  // An empty host is the offline game, not a danger: the request fails without leaving.
  if (url.find("://") == std::string::npos) return true;
  engine::Log::Error("ServerConnection: {} not sent: credentials go only over https", operation);
  return false;
}

void ServerConnection::LogRefusal(const char* operation, int status, const std::string& errorMessage) const {
  engine::Log::Warning("ServerConnection: {} refused: {}", operation, RestHandler::StatusName(status));
  // Logs the length of the body, not its text, since an answer may carry credentials.
  engine::Log::Warning("ServerConnection: {} error answer of {} bytes", operation, errorMessage.size());
}

void ServerConnection::DoSignUp() {
  // Checked first, because without a store the new login could not be kept once the back end had
  // made it.
  if (!store_) {
    engine::Log::Warning("ServerConnection: sign-up not sent: there is no credential store");
    return;
  }
  if (IsSignedUp()) return;
  if (engine::Storage::Save().GetBool(kSignedKey).valueOr(false)) {
    engine::Log::Warning("ServerConnection: signed up before, but the stored credentials are gone; signing up again");
    // The flag goes before the request is sent, so a sign-up that fails does not leave the save
    // file claiming an account whose credentials are missing.
    engine::Storage::Save().DeleteKey(kSignedKey);
  }
  SignUpRequest();
}

void ServerConnection::SignUpRequest() {
  if (!device_) {
    engine::Log::Warning("ServerConnection: sign-up not sent: no device identifier");
    return;
  }
  const std::string& url = urlDictionary[OpCode::SignUp];
  if (!MayCarryCredentials(url, "sign-up")) return;
  serverDataFormat.emplace_back("device_id", device_->uniqueIdentifier());
  std::string body = TakeBody();
  // The answer comes on a later frame, when this object may be gone. The handle then gives null
  // and the answer is dropped.
  RestHandler::PostRest(url, body, [handle = self()](const RestResult& result) {
    ServerConnection* self = handle.Get();
    if (!self) return;
    if (Accepted(result.StatusCode)) {
      std::optional<LoginData> login = ReadLoginAnswer(result.Result.value_or(""));
      if (!login) {
        engine::Log::Warning("ServerConnection: sign-up answer is incomplete; nothing stored");
        return;
      }
      // The flag is set after the whole login is stored. In the other order, a failed write would
      // leave the player marked as signed up without credentials.
      if (!self->StoreLogin(*login)) return;
      if (!engine::Storage::Save().SetBool(kSignedKey, true)) engine::Log::Error("data save/load error");
      engine::Log::Info("ServerConnection: signed up");
      // Picks up the catalogue fetch that GetShopPackages gave up for want of a token, if the menu
      // is still showing.
      if (MenuIsActive()) self->GetShopPackages();
    } else if (result.StatusCode >= 400) {
      // Reached for statuses from 400 up. A missing answer has status 0 and was already logged by
      // RestHandler.
      self->LogRefusal("sign-up", result.StatusCode, result.Error ? result.Error->ErrorMessage : std::string());
    }
  });
}

void ServerConnection::SignInRequest(std::function<void()> onDone) {
  std::optional<std::string> username = Credential(kUsernameKey);
  std::optional<std::string> password = Credential(kPasswordKey);
  std::optional<std::string> kavonelId = Credential(kKavonelIdKey);
  if (!username || !password || !kavonelId) {
    engine::Log::Warning("ServerConnection: sign-in not sent: the stored credentials are missing");
    if (onDone) onDone();
    return;
  }
  const std::string& url = urlDictionary[OpCode::SignIn];
  if (!MayCarryCredentials(url, "sign-in")) {
    if (onDone) onDone();
    return;
  }
  const GameData* data = CurrentGameData();
  // The analytics manager's version code is preferred, then the device's; with neither it stays 0.
  int versionCode = 0;
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance()) versionCode = analytics->bundleVersionCode;
  else if (device_) versionCode = device_->versionCode();
  serverDataFormat.emplace_back("username", *username);
  serverDataFormat.emplace_back("password", *password);
  serverDataFormat.emplace_back("kavonel_id", *kavonelId);
  serverDataFormat.emplace_back("market", Ulvren::EnumToText(data ? data->market : Ulvren::Market::Bazaar));
  serverDataFormat.emplace_back("client_version", std::to_string(versionCode));
  std::string body = TakeBody();
  RestHandler::PostRest(url, body, [handle = self(), onDone = std::move(onDone)](const RestResult& result) {
    if (ServerConnection* self = handle.Get()) {
      if (Accepted(result.StatusCode)) {
        if (std::optional<LoginData> login = ReadLoginAnswer(result.Result.value_or(""))) {
          if (self->StoreLogin(*login)) engine::Log::Info("ServerConnection: signed in");
        } else {
          engine::Log::Warning("ServerConnection: sign-in answer is incomplete; nothing stored");
        }
      } else if (result.StatusCode >= 400) {
        self->LogRefusal("sign-in", result.StatusCode, result.Error ? result.Error->ErrorMessage : std::string());
      }
    }
    // Stands outside the handle check, so it runs after success, refusal or no answer, and even if
    // this object is gone. It carries no outcome, so a caller that needs one must look at the
    // stored credentials.
    if (onDone) onDone();
  });
}

void ServerConnection::RefreshAccessToken() {
  // A renewal needs a stored refresh token. Without a complete login the way forward is a new
  // sign-up, so callers need not tell the two cases apart.
  if (!IsSignedUp()) {
    DoSignUp();
    return;
  }
  const std::string& url = urlDictionary[OpCode::RefreshToken];
  if (!device_) {
    engine::Log::Warning("ServerConnection: token renewal not sent: no device identifier");
    return;
  }
  if (!MayCarryCredentials(url, "token renewal")) return;
  serverDataFormat.emplace_back("refresh", Credential(kRefreshKey));
  serverDataFormat.emplace_back("device_id", device_->uniqueIdentifier());
  std::string body = TakeBody();
  RestHandler::PostRest(url, body, [handle = self()](const RestResult& result) {
    ServerConnection* self = handle.Get();
    if (!self) return;
    if (Accepted(result.StatusCode)) {
      if (auto tokens = ReadTokens(result.Result.value_or(""))) {
        if (self->StoreTokens(tokens->first, tokens->second)) engine::Log::Info("ServerConnection: tokens renewed");
      } else {
        engine::Log::Warning("ServerConnection: renewal answer is incomplete; nothing stored");
      }
    } else if (result.StatusCode == 403) {
      engine::Log::Info("ServerConnection: renewal refused; signing in again");
      // The refresh token no longer works, so the stored username and password are used to get a
      // new pair. Other refusals leave the stored tokens as they are, to be tried again on a later
      // call.
      self->SignInRequest();
    }
  });
}

void ServerConnection::GetConfiguration() {
  // Captures nothing from this object, so the answer can still raise the version check after the
  // object is gone. No credentials are sent, hence no transport check.
  RestHandler::GetRest(urlDictionary[OpCode::Configuration], [](const RestResult& result) {
    if (!Accepted(result.StatusCode)) return;
    std::optional<std::pair<int, int>> versions = ReadConfiguration(result.Result.value_or(""));
    if (!versions) {
      engine::Log::Warning("ServerConnection: the configuration answer does not read; no version check");
      return;
    }
    EventBroker::CallOnVersionCheck(versions->first, versions->second);
  });
}

void ServerConnection::GetTime(TimeReceived onTimeRecieved, Failed onFaill) {
  GetServerTime(std::move(onTimeRecieved), std::move(onFaill));
}

// An answer leads to one of the two callbacks: the time when it reads, otherwise the failure,
// whether the cause was the connection, the status or the body. Either may be empty.
void ServerConnection::GetServerTime(TimeReceived onTimeRecieved, Failed onFail) {
  RestHandler::GetRest(urlDictionary[OpCode::ServerTime],
                       [onTimeRecieved = std::move(onTimeRecieved), onFail = std::move(onFail)](const RestResult& result) {
                         std::optional<std::string> timestamp;
                         if (Accepted(result.StatusCode)) timestamp = ReadServerTimestamp(result.Result.value_or(""));
                         if (timestamp) {
                           if (onTimeRecieved) onTimeRecieved(*timestamp);
                           return;
                         }
                         if (Accepted(result.StatusCode))
                           engine::Log::Warning("ServerConnection: the time answer does not read");
                         if (onFail) onFail();
                       });
}

// ---------------------------------------------------------------- catalogue

void ServerConnection::DeliverCatalogue(const Catalogue& bundles, TranslatedStatusCode status) {
  shopDataRecived(bundles, 0, status);
}

// Delivers in every case, so a listener waiting for the shop gets an answer. A readable copy goes
// out with OK, the same status as a fresh list; with no copy, or a broken one, listeners get an
// empty list and InternetProblem.
void ServerConnection::AnswerFromStoredCopy() {
  engine::SaveRead<std::string> stored = engine::Storage::Save().GetString(kShopKey);
  if (stored.ok()) {
    if (std::optional<Catalogue> bundles = ReadCatalogue(stored.value)) {
      DeliverCatalogue(*bundles, TranslatedStatusCode::OK);
      return;
    }
    engine::Log::Warning("ServerConnection: the stored catalogue does not read; treated as absent");
  }
  DeliverCatalogue({}, TranslatedStatusCode::InternetProblem);
}

void ServerConnection::GetOnlineShop() {
  engine::SaveRead<engine::DateTime> lastReset = engine::Storage::Save().GetDate(kShopLastResetKey);
  // The stored copy is used when a fetch date is known, no fetch is being forced by the flag, and
  // more than a minute is left. With 30 minutes left it is served; with 40 seconds left, about
  // 0.67 minutes, a new fetch starts.
  if (lastReset.ok() && !GetShopFlag()) {
    engine::DateTime due = lastReset.value.AddHours(shopRefreshTime);
    float minutesLeft = static_cast<float>(due.SecondsSince(engine::Clock::Get().UtcNow()) / 60.0);
    if (minutesLeft > 1.0f) {
      AnswerFromStoredCopy();
      return;
    }
  }
  GetShopPackages();
}

void ServerConnection::GetShopPackages() {
  StartRoutine([this]() -> engine::Routine {
    std::optional<std::string> token = Credential(kAccessKey);
    if (!token) {
      if (MenuIsActive() && sceneFlow_.showNoInternet) sceneFlow_.showNoInternet(kNoInternetShopMessage, kNoInternetShopSeconds);
      // A missing access token makes IsSignedUp false, so this goes on to a sign-up, whose success
      // calls GetShopPackages again while the menu is active. No catalogue is delivered from here.
      DoSignUp();
      co_return;
    }
    const std::string url = urlDictionary[OpCode::ShopPackages];
    if (!MayCarryCredentials(url, "catalogue fetch") || !http_) {
      if (!http_) engine::Log::Warning("ServerConnection: catalogue not fetched: there is no HTTP client");
      // Not being able to send is treated like a failed fetch, so the shop still gets the stored
      // list if there is one.
      AnswerFromStoredCopy();
      co_return;
    }

    auto transfer = std::make_shared<ShopTransfer>();
    // In place before the request is sent, so that a routine stopped during the wait cancels it on
    // the way out.
    ShopTransfer::Guard guard(transfer);
    transfer->client = http_;
    // The callback owns a share of the transfer, so an answer that arrives after the routine has
    // ended still writes into live memory.
    transfer->id = http_->Send(engine::HttpRequest::Get(url).WithHeader("Authorization", "Token " + *token),
                               [transfer](const engine::HttpResponse& response) {
                                 transfer->response = response;
                                 transfer->done = true;
                               });
    // The request has its own copy, so the token need not stay in the routine's frame during the
    // wait.
    token.reset();
    // (The wait's condition refers to the transfer without owning it: the routine owns it.)
    const ShopTransfer* pending = transfer.get();
    co_await engine::WaitUntil([pending] { return pending->done; });

    const engine::HttpResponse& response = transfer->response;
    // Any status below 400 gets through, including redirects and empty answers. Whether the body
    // reads as a catalogue decides what follows, and one that does not leads to the stored copy.
    if (!response.transportFailed && response.statusCode > 0 && response.statusCode < 400) {
      engine::Log::Info("ServerConnection: catalogue answer {}, {} bytes", RestHandler::StatusName(response.statusCode),
                        response.body.size());
      std::optional<std::string> value = CatalogueValueText(response.body);
      std::optional<Catalogue> bundles = value ? ReadCatalogue(*value) : std::nullopt;
      if (bundles) {
        engine::SaveFile& save = engine::Storage::Save();
        // The date is written after the answer has been read successfully, so an unusable one does
        // not postpone the next fetch.
        bool saved = save.SetDate(kShopLastResetKey, engine::Clock::Get().UtcNow());
        // From here on GetOnlineShop goes by the stored date again, until the flag is set once
        // more.
        SetGetShopFlag(false);
        // Keeps the text as received; unknown fields and entries out of range are filtered again
        // on each read. A failed save is logged, and the fresh list is still delivered below.
        saved = save.SetString(kShopKey, *value) && saved;
        if (!saved) engine::Log::Error("data save/load error");
        DeliverCatalogue(*bundles, TranslatedStatusCode::OK);
      } else {
        engine::Log::Warning("ServerConnection: the catalogue answer does not read; serving the stored copy");
        AnswerFromStoredCopy();
      }
      co_return;
    }

    if (response.transportFailed || response.statusCode == 0)
      engine::Log::Warning("ServerConnection: catalogue fetch failed: {}", response.error);
    else
      engine::Log::Warning("ServerConnection: catalogue fetch failed: {}", RestHandler::StatusName(response.statusCode));
    AnswerFromStoredCopy();
    // The stored list has already been delivered, so the shop does not wait for the renewal. A
    // successful renewal does not repeat the fetch; the new token serves the next one.
    if (response.statusCode == 403) RefreshAccessToken();
  });
}
