/*
 * Runs ServerConnection against a fake back end on this machine, and once against a scripted
 * client, covering sign-up, token renewal, sign-in, the shop catalogue, the configuration and the
 * server time. A request is started on the component, Settle steps the engine until its answer and
 * whatever that starts are done, and the test then compares the back end's journal, the secure
 * store, the save file and the log. Catalogue answers reach the test through shopDataRecived and
 * are gathered in deliveries. SignUp empties the journal, so later counts begin at zero.
 */
#include "online/ServerConnection.h"

#include "OnlineTestSupport.h"
#include "support/FakeBackend.h"
#include "support/ScriptedHttpClient.h"

#include "foundation/data/GameData.h"

#include "engine/time/Clock.h"

#include <fstream>
#include <optional>
#include <sstream>

namespace {

using engine::LogLevel;
using testsupport::FakeBackend;
using testsupport::RouteOverride;

struct Delivery {
  size_t bundles = 0;
  int64_t number = -1;
  TranslatedStatusCode status = TranslatedStatusCode::None;
};

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A stored catalogue of `n` bundles.
std::string StoredCatalogue(int n) {
  nlohmann::json list = nlohmann::json::array();
  // For n = 2 this gives coin-1 and coin-2 at 1000 each; n also serves as a mark, because the fake
  // back end's own catalogue has one bundle.
  for (int i = 0; i < n; ++i) list.push_back({{"productId", "com.kavonel.zurazor.coin-" + std::to_string(i + 1)}, {"price", 1000}});
  return list.dump();
}

class ServerConnectionTest : public onlinetest::OnlineTest {
 protected:
  ServerConnectionTest() {
    // The host ends in a slash here and has none in the time-out test, so both spellings must lead
    // to the same paths. The 41 is sent as client_version on sign-in.
    Install(onlinetest::MakePlatform({{"backend", {{"host", backend.baseUrl() + "/"}}}, {"app", {{"versionCode", 41}}}}));
    gameData.market = Ulvren::Market::Myket;
    // Two hooks are null, so the component has to work without them; menuActive is read at each
    // call, so a test can change it after Connect.
    ServerConnection::SetSceneFlow({[this] { return menuActive; }, nullptr, nullptr,
                                    [this](const std::string& message, float seconds) {
                                      notices.push_back(message + "|" + std::to_string(seconds));
                                    },
                                    [this] { return &gameData; }});
  }

  // Every call adds another component to the same engine, and all of them report into the same
  // deliveries. The listener is connected before a request is sent, so an early answer is not
  // lost.
  ServerConnection& Connect() {
    ServerConnection& sc = engine.CreateObject("ServerConnection").AddComponent<ServerConnection>();
    sc.shopDataRecived.Connect([this](const ServerConnection::Catalogue& list, int64_t number, TranslatedStatusCode status) {
      deliveries.push_back({list.size(), number, status});
    });
    return sc;
  }
  void Settle() { onlinetest::Settle(engine, *platform->http); }
  size_t Sent(const char* path) const { return backend.RequestsTo(path).size(); }
  engine::SecureStore& store() { return *platform->secureStore; }
  // The credentials stored, by key.
  std::map<std::string, std::string> Credentials() {
    // Keys that are not stored are left out of the map, so an empty map means no credential at
    // all.
    std::map<std::string, std::string> found;
    for (const char* key : {"username", "password", "kavonel_id", "access", "refresh"})
      if (auto v = store().Get(key)) found[key] = *v;
    return found;
  }
  void ForgetEverything() {
    for (const char* key : {"username", "password", "kavonel_id", "access", "refresh"}) store().Remove(key);
    save().DeleteKey("signed");
  }
  // Signs up through the back end and forgets what that sent.
  void SignUp(ServerConnection& sc) {
    sc.DoSignUp();
    Settle();
    ASSERT_TRUE(sc.IsSignedUp());
    // Only the journal is emptied; the account on the back end stays, and tests still read it
    // through Accounts().
    backend.ClearJournal();
  }

  FakeBackend backend;
  engine::ScopedLogCapture log;
  GameData gameData;
  bool menuActive = false;
  std::vector<std::string> notices;
  std::vector<Delivery> deliveries;
};

TEST_F(ServerConnectionTest, ANewPlayerSignsUpOnceAndAReturningOneRenewsItsTokens) {
  ServerConnection& first = Connect();
  first.DoSignUp();
  Settle();
  ASSERT_EQ(Sent(FakeBackend::kSignUp), 1u);
  EXPECT_EQ(backend.RequestsTo(FakeBackend::kSignUp)[0].body,
            R"({"device_id":")" + platform->device->uniqueIdentifier() + R"("})");
  ASSERT_EQ(backend.Accounts().size(), 1u);
  // A copy, so after the renewal below it still holds the first tokens to compare with.
  testsupport::FakeAccount account = backend.Accounts()[0];
  std::map<std::string, std::string> expected = {{"username", account.username}, {"password", account.password},
                                                 {"kavonel_id", account.kavonelId}, {"access", account.access},
                                                 {"refresh", account.refresh}};
  EXPECT_EQ(Credentials(), expected);
  EXPECT_EQ(save().GetBool("signed").valueOr(false), true);

  first.DoSignUp();  // signed up: nothing more
  Settle();
  EXPECT_EQ(Sent(FakeBackend::kSignUp), 1u);

  // The next start renews instead.
  ServerConnection& second = Connect();
  second.RefreshAccessToken();
  Settle();
  EXPECT_EQ(Sent(FakeBackend::kSignUp), 1u);
  auto renewals = backend.RequestsTo(FakeBackend::kRefresh);
  ASSERT_EQ(renewals.size(), 1u);
  EXPECT_EQ(renewals[0].body, R"({"refresh":")" + account.refresh + R"(","device_id":")" +
                                  platform->device->uniqueIdentifier() + R"("})");
  EXPECT_TRUE(backend.IsValidAccessToken(store().GetOr("access")));
  // Renewal replaces the refresh token as well as the access token, so the old one must not stay
  // stored.
  EXPECT_NE(store().GetOr("refresh"), account.refresh);

  // No credential, token or device id reaches the log or the save file.
  std::string saveText = FileText(save().path());
  // Both generations of tokens are looked for: the copies in account and the ones stored now.
  for (const std::string& secret : {account.password, account.access, account.refresh, store().GetOr("access"),
                                    store().GetOr("refresh"), platform->device->uniqueIdentifier()}) {
    EXPECT_FALSE(log->Contains(secret));
    EXPECT_EQ(saveText.find(secret), std::string::npos);
  }
}

TEST_F(ServerConnectionTest, ARefusedRenewalSignsInExactlyOnce) {
  ServerConnection& sc = Connect();
  SignUp(sc);
  backend.Override("POST", FakeBackend::kRefresh, RouteOverride{403, R"({"detail":"expired"})"});
  sc.RefreshAccessToken();
  Settle();
  EXPECT_EQ(Sent(FakeBackend::kRefresh), 1u);
  auto signIns = backend.RequestsTo(FakeBackend::kSignIn);
  ASSERT_EQ(signIns.size(), 1u);
  testsupport::FakeAccount account = backend.Accounts()[0];
  // ordered_json keeps the order written here, which the text comparison needs; a plain json would
  // sort the keys and put client_version first. The version is a string although the setting is a
  // number.
  EXPECT_EQ(signIns[0].body, nlohmann::ordered_json({{"username", account.username},
                                                     {"password", account.password},
                                                     {"kavonel_id", account.kavonelId},
                                                     {"market", "Myket"},
                                                     {"client_version", "41"}})
                                 .dump());
  EXPECT_EQ(store().GetOr("access"), backend.Accounts()[0].access);

  // A refused sign-in logs two warnings and ends there.
  backend.ClearJournal();
  backend.Override("POST", FakeBackend::kSignIn, RouteOverride{403, R"({"detail":"invalid"})"});
  log.sink().Clear();
  auto before = Credentials();
  sc.RefreshAccessToken();
  Settle();
  EXPECT_EQ(Sent(FakeBackend::kRefresh), 1u);
  EXPECT_EQ(Sent(FakeBackend::kSignIn), 1u);
  // Two requests in all, one renewal and one sign-in: a refused sign-in must not start another
  // renewal, or the two would call each other without end.
  EXPECT_EQ(backend.Journal().size(), 2u);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "sign-in refused: Forbidden (403)"));
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "sign-in error answer of"));
  EXPECT_FALSE(log->Contains("invalid"));
  EXPECT_EQ(Credentials(), before);
}

TEST_F(ServerConnectionTest, AnIncompleteOrRefusedSignUpStoresNothing) {
  struct Case {
    const char* name;
    int status;
    std::string body;
  };
  // Each answer spoils one thing: the status, the JSON as a whole, or a single value that is
  // missing, of the wrong type or empty. Status alone is not enough, as five of the rows arrive
  // with 200 or 201.
  const Case cases[] = {
      {"no content", 204, ""},
      {"server error", 500, "oops"},
      {"not JSON", 201, "<html>"},
      {"no refresh token", 201, R"({"login_info":{"username":"u","password":"p"},"kavonel_id":"7","credentials":{"access":"a"}})"},
      {"login_info not an object", 201, R"({"login_info":"u","kavonel_id":"7","credentials":{"access":"a","refresh":"r"}})"},
      {"account id a number", 201, R"({"login_info":{"username":"u","password":"p"},"kavonel_id":7,"credentials":{"access":"a","refresh":"r"}})"},
      {"empty password", 200, R"({"login_info":{"username":"u","password":""},"kavonel_id":"7","credentials":{"access":"a","refresh":"r"}})"},
  };
  ServerConnection& sc = Connect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.Override("POST", FakeBackend::kSignUp, RouteOverride{c.status, c.body});
    sc.DoSignUp();
    Settle();
    // One bad value keeps the other four out as well, so a login is not stored in part.
    EXPECT_TRUE(Credentials().empty());
    EXPECT_FALSE(save().HasKey("signed"));
    EXPECT_FALSE(sc.IsSignedUp());
  }
  // One request for each row: a failed sign-up leaves the player unsigned, so the next DoSignUp
  // sends again.
  EXPECT_EQ(Sent(FakeBackend::kSignUp), std::size(cases));
}

TEST_F(ServerConnectionTest, SignedButWithoutCredentialsSignsUpAgainAndTheShopGetsItsCatalogue) {
  ServerConnection& sc = Connect();
  SignUp(sc);
  // The signed flag and the refresh token stay, so neither may be taken as proof that the
  // credentials are complete.
  store().Remove("password");
  store().Remove("access");

  // Start-up renews a returning player: with credentials gone that is a sign-up.
  sc.RefreshAccessToken();
  Settle();
  EXPECT_EQ(Sent(FakeBackend::kRefresh), 0u);
  EXPECT_EQ(Sent(FakeBackend::kSignUp), 1u);
  EXPECT_TRUE(sc.IsSignedUp());

  // The shop without a token: the notice, a sign-up, then the catalogue.
  store().Remove("access");
  backend.ClearJournal();
  menuActive = true;
  sc.GetOnlineShop();
  Settle();
  EXPECT_EQ(notices, std::vector<std::string>{std::string(ServerConnection::kNoInternetShopMessage) + "|4.000000"});
  EXPECT_EQ(Sent(FakeBackend::kSignUp), 1u);
  EXPECT_EQ(Sent(FakeBackend::kCatalogue), 1u);
  // One delivery, though the request had to wait for a sign-up: the attempt without a token
  // reports nothing by itself.
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].status, TranslatedStatusCode::OK);
  EXPECT_EQ(deliveries[0].bundles, 1u);
  EXPECT_EQ(deliveries[0].number, 0);
}

TEST_F(ServerConnectionTest, TheCatalogueIsServedFromTheStoredCopyWhileItIsFresh) {
  ServerConnection& sc = Connect();
  SignUp(sc);
  // One hour, as the rows show: a copy 58 minutes old has 2 minutes left.
  sc.shopRefreshTime = 1;
  bool getShop = false;
  ServerConnection::SceneFlow flow;
  flow.getShop = [&] { return getShop; };
  flow.setGetShop = [&](bool v) { getShop = v; };
  ServerConnection::SetSceneFlow(flow);

  struct Case {
    const char* name;
    double ageMinutes;
    bool getShop;
    bool fetches;
  };
  // The copy is served while more than one minute is left: 60 - 58 = 2 serves it, 60 - 59 = 1
  // already fetches. A set getShop fetches whatever the age.
  const Case cases[] = {
      {"58 minutes old: 2 minutes left", 58, false, false},
      {"59.5 minutes old: half a minute left", 59.5, false, true},
      {"59 minutes old: exactly 1 minute left", 59, false, true},
      {"an hour and more", 75, false, true},
      {"fresh, but the run's first opening", 5, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::ScopedManualClock clock(engine::DateTime::Utc(2026, 3, 1, 12));
    save().SetDate("ShopLastReset", clock->UtcNow().AddMinutes(-c.ageMinutes));
    save().SetString("Shop", StoredCatalogue(3));
    getShop = c.getShop;
    backend.ClearJournal();
    deliveries.clear();
    sc.GetOnlineShop();
    Settle();
    EXPECT_EQ(Sent(FakeBackend::kCatalogue), c.fetches ? 1u : 0u);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].status, TranslatedStatusCode::OK);
    // The bundle count tells the source: three from the stored copy, one from the back end.
    EXPECT_EQ(deliveries[0].bundles, c.fetches ? 1u : 3u);
    if (c.fetches) {
      // The fetch has to switch the flag off, or every later opening would fetch again.
      EXPECT_FALSE(getShop);
      // The youngest stamp set above is five minutes old, so a stamp less than 60 seconds old must
      // be new.
      engine::DateTime fetched = save().GetDate("ShopLastReset").value;
      EXPECT_GT(fetched, clock->UtcNow().AddSeconds(-60)) << "stamped when it arrived";
      EXPECT_LE(fetched, clock->UtcNow());
    }
  }

  // Fresh, but nothing stored: an empty list and no request.
  save().DeleteKey("Shop");
  // The loop's manual clock is gone, so the stamp comes from the clock now in force; getShop is
  // false since the last row's fetch.
  save().SetDate("ShopLastReset", engine::Clock::Get().UtcNow());
  backend.ClearJournal();
  deliveries.clear();
  sc.GetOnlineShop();
  Settle();
  EXPECT_EQ(backend.Journal().size(), 0u);
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].bundles, 0u);
  EXPECT_EQ(deliveries[0].status, TranslatedStatusCode::InternetProblem);
}

TEST_F(ServerConnectionTest, ARefusedCatalogueServesTheStoredCopyAndRenewsOnce) {
  ServerConnection& sc = Connect();
  SignUp(sc);
  backend.Override("GET", FakeBackend::kCatalogue, RouteOverride{403, R"({"detail":"no"})"});
  // The second pass fetches again because the refused first one left no stamp.
  for (bool stored : {true, false}) {
    SCOPED_TRACE(stored ? "with a stored copy" : "without one");
    if (stored) save().SetString("Shop", StoredCatalogue(2));
    else save().DeleteKey("Shop");
    backend.ClearJournal();
    deliveries.clear();
    sc.GetOnlineShop();
    Settle();
    // One catalogue request only: the renewal that follows a refusal does not repeat the fetch.
    EXPECT_EQ(Sent(FakeBackend::kCatalogue), 1u);
    EXPECT_EQ(Sent(FakeBackend::kRefresh), 1u);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].bundles, stored ? 2u : 0u);
    EXPECT_EQ(deliveries[0].status, stored ? TranslatedStatusCode::OK : TranslatedStatusCode::InternetProblem);
    EXPECT_FALSE(save().HasKey("ShopLastReset"));
  }
}

TEST_F(ServerConnectionTest, AnEmptyOrMalformedCatalogueAnswerIsAHandledFailure) {
  ServerConnection& sc = Connect();
  SignUp(sc);
  const std::string stored = StoredCatalogue(2);
  // 100000 nested brackets could exhaust the stack of a parser that recurses once per level.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // All come with status 200, so the content alone has to be judged: a wrong type at some level, a
  // value that is not a list, an unknown reward type, or no JSON.
  const std::string bodies[] = {
      R"({"results":[{"value":)" + deep + "}]}",
      R"({"results":[{"value":")" + deep + "\"}]}",
      R"({"results":[{"value":[{"productId":"x","price":1e400}]}]})",
      R"({"results":[]})",
      R"({"results":{}})",
      R"({})",
      R"([1,2])",
      R"({"results":[42]})",
      R"({"results":[{"tag":3}]})",
      R"({"results":[{"value":"not json"}]})",
      R"({"results":[{"value":{"productId":"x"}}]})",
      R"({"results":[{"value":[{"productId":7}]}]})",
      R"({"results":[{"value":[{"productId":"x","rewards":[{"type":"Gold","amount":1}]}]}]})",
      "<html>",
      "",
  };
  for (const std::string& body : bodies) {
    // Cut to 80 characters, since the nested bodies are over 200000 long.
    SCOPED_TRACE(body.substr(0, 80));
    save().SetString("Shop", stored);
    backend.Override("GET", FakeBackend::kCatalogue, RouteOverride{200, body});
    deliveries.clear();
    sc.GetOnlineShop();
    Settle();
    ASSERT_EQ(deliveries.size(), 1u);
    // OK describes what the shop can show, not the request: the two stored bundles are served.
    EXPECT_EQ(deliveries[0].status, TranslatedStatusCode::OK);
    EXPECT_EQ(deliveries[0].bundles, 2u);
    EXPECT_EQ(save().GetString("Shop").value, stored);
    EXPECT_FALSE(save().HasKey("ShopLastReset"));
  }
  // A 200 with a useless body is no sign of an expired token, so it starts no renewal, unlike the
  // 403 above.
  EXPECT_EQ(Sent(FakeBackend::kRefresh), 0u);

  // A value given as the list's JSON text reads like the list; fields the game does not know are
  // left aside.
  nlohmann::json list = nlohmann::json::parse(StoredCatalogue(4));
  list[0]["newField"] = "later";
  list[0]["rewards"] = {{{"type", "Coin"}, {"amount", 100}, {"bonus", true}}};
  backend.Override("GET", FakeBackend::kCatalogue,
                   RouteOverride{200, nlohmann::json({{"results", {{{"value", list.dump()}}}}}).dump()});
  deliveries.clear();
  sc.GetOnlineShop();
  Settle();
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].bundles, 4u);
  // The whole list is stored, with newField and bonus still in it; leaving a field aside concerns
  // reading only.
  EXPECT_EQ(nlohmann::json::parse(save().GetString("Shop").value), list);
}

// A number its field cannot hold leaves that entry out with the reason; the others are sold.
TEST_F(ServerConnectionTest, CatalogueEntriesWithNumbersOutOfTheirRangeAreLeftOutNotWrapped) {
  ServerConnection& sc = Connect();
  SignUp(sc);
  nlohmann::json list = nlohmann::json::parse(StoredCatalogue(5));
  // Cut down to 32 bits this would become a price of 100.
  list[1]["price"] = 4294967396u;                // 2^32 + 100
  list[2]["iconId"] = 18446744073709551615u;     // 2^64 - 1
  // Larger than the greatest float, about 3.4e38, though a double holds it.
  list[3]["rewards"] = {{{"type", "Coin"}, {"amount", 1e39}}};
  // The largest signed 32-bit number, 2^31 - 1, which is still sold.
  list[4]["price"] = 2147483647;
  backend.Override("GET", FakeBackend::kCatalogue, RouteOverride{200, nlohmann::json({{"results", {{{"value", list}}}}}).dump()});
  std::vector<Ulvren::BundleData> received;
  sc.shopDataRecived.Connect([&](const ServerConnection::Catalogue& bundles, int64_t, TranslatedStatusCode) {
    received = bundles;
  });
  engine::ScopedLogCapture log;
  sc.GetOnlineShop();
  Settle();
  // Entries 0 and 4 remain; the numbers in the log count from zero in the list as sent.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].productId, "com.kavonel.zurazor.coin-1");
  EXPECT_EQ(received[1].productId, "com.kavonel.zurazor.coin-5");
  EXPECT_EQ(received[1].price, 2147483647);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "catalogue entry 1 is left out: [1].price 4294967396 is out of range"));
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "catalogue entry 2 is left out: [2].iconId 18446744073709551615"));
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "catalogue entry 3 is left out: [3].rewards[0].amount 1e+39 is out of range"));
  EXPECT_TRUE(save().HasKey("ShopLastReset"));
}

TEST_F(ServerConnectionTest, TheConfigurationRaisesTheVersionCheckOnlyWhenItReads) {
  std::vector<std::pair<int, int>> checks;
  struct Recorder {
    std::vector<std::pair<int, int>>* checks;
    void Check(int last, int supported) { checks->emplace_back(last, supported); }
  };
  auto recorder = std::make_shared<Recorder>(Recorder{&checks});
  EventBroker::OnVersionCheck.Subscribe(recorder, &Recorder::Check);

  ServerConnection& sc = Connect();
  backend.SetConfiguration(45, 41);
  sc.GetConfiguration();
  Settle();
  EXPECT_EQ(checks, (std::vector<std::pair<int, int>>{{45, 41}}));

  struct Case {
    int status;
    const char* body;
  };
  // Status 201 with a number above the 32-bit range tests the number, and status 500 with good
  // content tests the status; neither may raise the event.
  for (const Case& c : {Case{200, R"({"results":[{"last_version":"45","support_version":41}]})"},
                        Case{200, R"({"results":[{"last_version":45.5,"support_version":41}]})"},
                        Case{200, R"({"results":[{"last_version":45}]})"}, Case{200, R"({"results":[]})"},
                        Case{200, R"({"results":["x"]})"}, Case{200, R"({"other":1})"}, Case{200, "nope"},
                        Case{201, R"({"results":[{"last_version":99999999999,"support_version":1}]})"},
                        Case{500, R"({"results":[{"last_version":45,"support_version":41}]})"}}) {
    SCOPED_TRACE(c.body);
    backend.Override("GET", FakeBackend::kConfiguration, RouteOverride{c.status, c.body});
    sc.GetConfiguration();
    Settle();
  }
  backend.Stop();
  sc.GetConfiguration();
  Settle();
  // Still the one check from the valid answer; silence is also the outcome when the server is
  // gone.
  EXPECT_EQ(checks.size(), 1u);
}

TEST_F(ServerConnectionTest, TheServerTimeAnswersEitherCallbackAlways) {
  ServerConnection& sc = Connect();
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::optional<std::string> received;  // nothing: the failure callback
  };
  // The number is passed on as text, with its fraction kept; the same digits sent as a JSON string
  // are refused.
  const Case cases[] = {
      {"201", 201, R"({"server_timestamp":1767225600})", "1767225600"},
      {"a fraction", 200, R"({"server_timestamp":1767225600.5})", "1767225600.5"},
      {"500", 500, R"({"server_timestamp":1767225600})", std::nullopt},
      {"204", 204, "", std::nullopt},
      {"a text, not a number", 200, R"({"server_timestamp":"1767225600"})", std::nullopt},
      {"not JSON", 200, "soon", std::nullopt},
  };
  auto ask = [&] {
    int calls = 0;
    std::optional<std::string> received;
    bool failed = false;
    sc.GetTime([&](const std::string& t) { received = t; ++calls; }, [&] { failed = true; ++calls; });
    EXPECT_TRUE(onlinetest::StepUntil(engine, [&] { return calls > 0; }));
    // Some frames more, so that a second callback after the first would be counted.
    engine.StepFrames(3);
    EXPECT_EQ(calls, 1);
    return std::pair{received, failed};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.Override("GET", FakeBackend::kTime, RouteOverride{c.status, c.body});
    auto [received, failed] = ask();
    EXPECT_EQ(received, c.received);
    EXPECT_EQ(failed, !c.received.has_value());
  }
  // No answer at all (nothing listens) is a failure too, not silence.
  backend.Stop();
  auto [received, failed] = ask();
  EXPECT_FALSE(received.has_value());
  EXPECT_TRUE(failed);
}

TEST_F(ServerConnectionTest, AHungServerEndsAtTheTimeOut) {
  engine::HttpClientOptions options;
  options.requestTimeoutSeconds = 0.3;
  Install(onlinetest::MakePlatform({{"backend", {{"host", backend.baseUrl()}}}},
                                   std::make_shared<engine::HttpClient>(options)));
  backend.Override("GET", FakeBackend::kTime, RouteOverride{200, R"({"server_timestamp":1})", std::chrono::seconds(10)});
  ServerConnection& sc = Connect();
  bool failed = false;
  bool received = false;
  auto start = std::chrono::steady_clock::now();
  sc.GetTime([&](const std::string&) { received = true; }, [&] { failed = true; });
  EXPECT_TRUE(onlinetest::StepUntil(engine, [&] { return failed || received; }));
  EXPECT_TRUE(failed);
  EXPECT_FALSE(received);
  // Five seconds lies between the 0.3 second limit and the server's 10 second delay, so only the
  // limit can have ended the request.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "RestHandler: no answer"));
}

TEST_F(ServerConnectionTest, WithoutABackEndTheGamePlaysOffline) {
  Install(onlinetest::MakePlatform(nlohmann::json::object()));
  ServerConnection& sc = Connect();
  bool failed = false;
  sc.DoSignUp();
  sc.GetConfiguration();
  sc.GetTime([](const std::string&) {}, [&] { failed = true; });
  Settle();
  EXPECT_TRUE(failed);
  EXPECT_FALSE(sc.IsSignedUp());
  EXPECT_TRUE(Credentials().empty());
  // The fake back end is still running, so a stray request to it would show up in its journal.
  EXPECT_EQ(backend.Journal().size(), 0u);
}

TEST(PrivateTransport, CredentialsGoOnlyOverHttpsOrToThisMachine) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // The host decides, not the look of the text: after user:pw@ comes this machine, while in
  // localhost@ the word is only a user name. A name that merely begins with the loopback address
  // is an ordinary host, the scheme may be in capitals, and a missing or other scheme is refused.
  for (const Case& c : {Case{"https://api.example.org/v0/api/player/signup/", true}, Case{"HTTPS://API.example.org", true},
                        Case{"http://127.0.0.1:8080/x", true}, Case{"http://localhost:9/x", true},
                        Case{"http://[::1]:9/x", true}, Case{"http://user:pw@127.0.0.1/x", true},
                        Case{"http://api.example.org/x", false}, Case{"http://192.0.2.10/x", false},
                        Case{"http://127.0.0.1.example.org/x", false}, Case{"http://localhost@evil.example/x", false},
                        Case{"ftp://127.0.0.1/x", false}, Case{"api.example.org/x", false}}) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(engine::IsPrivateTransport(c.url), c.allowed);
  }
}

TEST_F(ServerConnectionTest, CredentialsNeverGoOverPlainHttp) {
  auto http = std::make_shared<testsupport::ScriptedHttpClient>();
  http->Answer(engine::HttpMethod::Get, "/v0/api/common/time/", 200, R"({"server_timestamp":5})");
  Install(onlinetest::MakePlatform({{"backend", {{"host", "http://192.0.2.10"}}}}, http));
  // All five are present but the signed flag is not, so a refusal below comes from the transport,
  // not from missing values.
  store().Set("username", "u");
  store().Set("password", "p");
  store().Set("kavonel_id", "7");
  store().Set("access", "a");
  store().Set("refresh", "r");
  ServerConnection& sc = Connect();
  save().SetString("Shop", StoredCatalogue(1));

  sc.SignUpRequest();
  sc.SignInRequest();
  sc.RefreshAccessToken();  // not signed: a sign-up, refused too
  sc.GetShopPackages();
  bool timed = false;
  sc.GetTime([&](const std::string&) { timed = true; }, {});
  engine.StepFrames(5);
  // Only the time request, which carries no credentials, was sent; the sign-ups, the sign-in and
  // the catalogue never reached the client.
  ASSERT_EQ(http->requests().size(), 1u);
  EXPECT_EQ(engine::LoggablePath(http->requests()[0].url), "/v0/api/common/time/");
  EXPECT_TRUE(timed);
  // The refused catalogue request still answers the shop, from the stored copy.
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].bundles, 1u);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "credentials go only over https"));
}

}  // namespace
