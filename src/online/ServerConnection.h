#pragma once
// The game's only client of its own back end: signs the device up as a player, renews the
// player's tokens (signing in again when a renewal is refused), fetches the back end's
// configuration for the version check, the server clock for the time keeper and the timed
// rewards, and the shop catalogue, served from a stored copy while that copy is fresh.
//
// A component of the start-up scene's object, kept for the whole run and registered as a
// service. Every network operation returns at once; its answer is handled on a later frame, on
// the main thread, and nobody waits for it. The back end's address is the setting "backend.host"
// (no default: without one, or without an answer, the game plays offline).
//
// Credentials: the user name, password, account id and the two tokens live only in the protected
// credential store ("username", "password", "kavonel_id", "access", "refresh"), read on every use
// and never kept in memory, never written to the save file or the log. They travel only over
// https, or to this machine (tests). A login answer is checked whole before anything of it is
// stored. The save file holds "signed" (the sign-up went through), "Shop" (the catalogue's JSON
// text) and "ShopLastReset" (when it was fetched, UTC).
//
// The player counts as signed up only while "signed" is saved and all five credentials are
// stored; with "signed" saved but credentials gone, the client signs up again.

#include "foundation/data/ConfigRecords.h"
#include "foundation/services/IService.h"

#include "engine/core/Component.h"
#include "engine/net/IHttpClient.h"
#include "engine/core/Signal.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct GameData;

namespace engine {
class SecureStore;
class Settings;
class Device;
}  // namespace engine

enum class OpCode { None = 0, SignUp = 1, SignIn = 2, RefreshToken = 3, ShopPackages = 4, ServerTime = 5, Configuration = 6 };

// The status handed to catalogue listeners.
enum class TranslatedStatusCode { None = 0, OK = 1, InternetProblem = 2 };

class ServerConnection : public engine::Component, public IService {
 public:
  static constexpr std::string_view ServiceName = "ServerConnection";

  // Save keys.
  static constexpr const char* kSignedKey = "signed";
  static constexpr const char* kShopKey = "Shop";
  static constexpr const char* kShopLastResetKey = "ShopLastReset";
  // Credential store keys.
  static constexpr const char* kUsernameKey = "username";
  static constexpr const char* kPasswordKey = "password";
  static constexpr const char* kKavonelIdKey = "kavonel_id";
  static constexpr const char* kAccessKey = "access";
  static constexpr const char* kRefreshKey = "refresh";

  // The text of the no-internet notice the shop shows while there is no token.
  static constexpr const char* kNoInternetShopMessage =
      "برای استفاده از فروشگاه، اینترنت خود را روشن کنید و مجدد روی دکمه فروشگاه بزنید";
  static constexpr float kNoInternetShopSeconds = 4.0f;

  // What the scene flow tells the client; start-up installs it. Unset parts: the menu is not
  // active, the "fetch the catalogue first" flag is the client's own run flag, no notice is shown
  // and the market is the configuration default.
  struct SceneFlow {
    std::function<bool()> menuIsActive;  // GameSceneManager::activeScene is the menu
    std::function<bool()> getShop;       // GameSceneManager::getShop
    std::function<void(bool)> setGetShop;
    // Opens the no-internet modal with a message for some seconds.
    std::function<void(const std::string& message, float seconds)> showNoInternet;
    std::function<const GameData*()> gameData;  // the build's market
  };
  static void SetSceneFlow(SceneFlow flow);
  // The client's own "fetch first" flag, used while the scene flow gives none (true at start).
  static void ResetRunFlags();

  using TimeReceived = std::function<void(const std::string&)>;
  using Failed = std::function<void()>;
  using Catalogue = std::vector<Ulvren::BundleData>;

  // Hours a fetched catalogue is used before the back end is asked again (editor value).
  float shopRefreshTime = 6.0f;
  // The address of each operation: the back end's base address followed by the endpoint's path.
  std::map<OpCode, std::string> urlDictionary;
  // The body of the request being built: filled, serialised and emptied in one step.
  std::vector<std::pair<std::string, std::optional<std::string>>> serverDataFormat;
  // Raised with the catalogue: (bundles, 0, status).
  engine::Signal<const Catalogue&, int64_t, TranslatedStatusCode> shopDataRecived;

  ServerConnection();

  // Signs up unless the player is signed up.
  virtual void DoSignUp();
  virtual void SignUpRequest();
  // Signs in with the stored user name, password and account id; `onDone` runs when it ended.
  virtual void SignInRequest(std::function<void()> onDone = {});
  // Renews both tokens with the stored refresh token; a refusal (403) signs in again once. Signs
  // up instead when the player is not signed up.
  virtual void RefreshAccessToken();
  // Fetches the configuration and raises the bus's version check with it.
  virtual void GetConfiguration();
  // Fetches the server clock: `onTimeRecieved` gets the text of "server_timestamp" (Unix
  // seconds); any other outcome, no answer included, calls `onFaill`. Either may be empty.
  virtual void GetTime(TimeReceived onTimeRecieved, Failed onFaill);
  void GetServerTime(TimeReceived onTimeRecieved, Failed onFail);
  // Delivers the catalogue through shopDataRecived, from the stored copy while it is fresh,
  // otherwise from the back end.
  virtual void GetOnlineShop();
  // The routine that fetches the catalogue.
  void GetShopPackages();

  // True while "signed" is saved and every credential is stored.
  bool IsSignedUp() const;

  // ---- helpers
  // A login answer's five values, only when all of them are there as non-empty texts.
  struct LoginData {
    std::string username;
    std::string password;
    std::string kavonelId;
    std::string access;
    std::string refresh;
  };
  static std::optional<LoginData> ReadLoginAnswer(const std::string& body);
  // The two tokens of a renewal answer, only when both are non-empty texts.
  static std::optional<std::pair<std::string, std::string>> ReadTokens(const std::string& body);
  // The JSON text of a catalogue answer's "results"[0]."value" (a list, or a list's text).
  static std::optional<std::string> CatalogueValueText(const std::string& body);
  // The bundles of a catalogue answer.
  static std::optional<Catalogue> ReadCatalogueAnswer(const std::string& body);
  // A list of bundles from its JSON text.
  static std::optional<Catalogue> ReadCatalogue(const std::string& jsonText);
  // "last_version" and "support_version" of a configuration answer.
  static std::optional<std::pair<int, int>> ReadConfiguration(const std::string& body);
  // The text of "server_timestamp" of a time answer.
  static std::optional<std::string> ReadServerTimestamp(const std::string& body);

 private:
  struct ShopTransfer;

  static bool MenuIsActive();
  static bool GetShopFlag();
  static void SetGetShopFlag(bool value);
  static const GameData* CurrentGameData();

  // Credentials, read from and written to the protected store on every access.
  std::optional<std::string> Credential(const char* key) const;
  bool StoreLogin(const LoginData& login);
  bool StoreTokens(const std::string& access, const std::string& refresh);

  // Serialises serverDataFormat to compact JSON and empties it.
  std::string TakeBody();
  // False (and logged) when credentials may not go to `url`.
  bool MayCarryCredentials(const std::string& url, const char* operation) const;
  void LogRefusal(const char* operation, int status, const std::string& errorMessage) const;
  void AnswerFromStoredCopy();
  void DeliverCatalogue(const Catalogue& bundles, TranslatedStatusCode status);

  engine::Handle<ServerConnection> self() { return engine::MakeHandle(this); }

  std::shared_ptr<engine::Settings> settings_;
  std::shared_ptr<engine::SecureStore> store_;
  std::shared_ptr<engine::Device> device_;
  std::shared_ptr<engine::IHttpClient> http_;

  static inline SceneFlow sceneFlow_;
  static inline bool ownGetShop_ = true;
};
