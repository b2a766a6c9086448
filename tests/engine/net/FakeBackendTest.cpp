// The fake back end is what the game's online tests stand on: its account and token rules are
// checked here through the real HTTP client.
#include "support/FakeBackend.h"

#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace engine {
namespace {

using testsupport::FakeBackend;
using testsupport::RouteOverride;

// Members are destroyed in reverse order, so the client goes first, while the back end and the
// engine it works with still exist.
class FakeBackendTest : public ::testing::Test {
 protected:
  // Makes the asynchronous Send look like a plain call. Answers are handed over during frames, so
  // it steps the engine until the callback has filled `answer`; the 1 ms sleep gives the real
  // network time to work. After 3000 rounds, at least three seconds, it gives up.
  HttpResponse Call(HttpRequest request) {
    std::optional<HttpResponse> answer;
    client.Send(std::move(request), [&](const HttpResponse& r) { answer = r; });
    for (int i = 0; i < 3000 && !answer; ++i) {
      engine.Step(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(answer.has_value()) << "no answer in time";
    // A missing answer has already failed the test; the empty response lets the caller's checks go
    // on instead of reading an empty optional.
    return answer.value_or(HttpResponse{});
  }
  HttpResponse Post(const char* path, const nlohmann::json& body) {
    return Call(HttpRequest::PostJson(backend.baseUrl() + path, body.dump()));
  }
  HttpResponse Catalogue(const std::string& access) {
    return Call(HttpRequest::Get(backend.baseUrl() + FakeBackend::kCatalogue + "?tag=3")
                    .WithHeader("Authorization", "Token " + access));
  }
  // With exceptions turned off in the parser, a body that is not JSON gives a discarded value
  // instead of a throw.
  static nlohmann::json Json(const HttpResponse& r) { return nlohmann::json::parse(r.body, nullptr, false); }

  Engine engine;
  FakeBackend backend;
  HttpClient client;
};

TEST_F(FakeBackendTest, AccountsTokensAndTheCatalogueFollowTheBackEndsRules) {
  HttpResponse signup = Post(FakeBackend::kSignUp, {{"device_id", "dev-1"}});
  ASSERT_EQ(signup.statusCode, 201);
  nlohmann::json login = Json(signup);
  // Turning a JSON value into a std::string throws if the field is missing or is not a string, so
  // a sign-up answer of the wrong shape ends the test here.
  const std::string username = login["login_info"]["username"];
  const std::string password = login["login_info"]["password"];
  const std::string kavonelId = login["kavonel_id"];
  const std::string access = login["credentials"]["access"];
  const std::string refresh = login["credentials"]["refresh"];
  EXPECT_FALSE(username.empty() || password.empty() || kavonelId.empty() || access.empty() || refresh.empty());

  // The catalogue wants a valid token.
  EXPECT_EQ(Call(HttpRequest::Get(backend.baseUrl() + FakeBackend::kCatalogue + "?tag=3")).statusCode, 403);
  HttpResponse catalogue = Catalogue(access);
  ASSERT_EQ(catalogue.statusCode, 200);
  // The value must be a real JSON array, not a string with JSON text inside.
  EXPECT_TRUE(Json(catalogue)["results"][0]["value"].is_array());
  EXPECT_EQ(Json(catalogue)["results"][0]["value"][0]["productId"], "com.kavonel.zurazor.coin-1");

  // A renewal rotates both tokens: the old ones stop working.
  HttpResponse renewed = Post(FakeBackend::kRefresh, {{"refresh", refresh}, {"device_id", "dev-1"}});
  // The steps below need the new tokens, so the test stops here if the renewal failed.
  ASSERT_EQ(renewed.statusCode, 200);
  const std::string access2 = Json(renewed)["credentials"]["access"];
  const std::string refresh2 = Json(renewed)["credentials"]["refresh"];
  EXPECT_NE(access2, access);
  EXPECT_NE(refresh2, refresh);
  EXPECT_EQ(Catalogue(access).statusCode, 403);
  EXPECT_EQ(Catalogue(access2).statusCode, 200);
  // A refresh token works once: the same body that just gave 200 is now refused.
  EXPECT_EQ(Post(FakeBackend::kRefresh, {{"refresh", refresh}, {"device_id", "dev-1"}}).statusCode, 403);

  // Expired tokens: renewal refused, sign-in with the stored credentials works.
  backend.RevokeTokens();
  // refresh2 had not been used yet, so this refusal comes from RevokeTokens and not from the
  // rotation checked above.
  EXPECT_EQ(Post(FakeBackend::kRefresh, {{"refresh", refresh2}, {"device_id", "dev-1"}}).statusCode, 403);
  nlohmann::json signin = {{"username", username}, {"password", password}, {"kavonel_id", kavonelId},
                           {"market", "Bazaar"}, {"client_version", "40"}};
  HttpResponse signedIn = Post(FakeBackend::kSignIn, signin);
  ASSERT_EQ(signedIn.statusCode, 200);
  EXPECT_EQ(Json(signedIn)["kavonel_id"], kavonelId);
  EXPECT_TRUE(backend.IsValidAccessToken(Json(signedIn)["credentials"]["access"].get<std::string>()));
  // Only the password changes from the sign-in that worked, so the 403 can be put down to it.
  signin["password"] = "wrong";
  EXPECT_EQ(Post(FakeBackend::kSignIn, signin).statusCode, 403);

  // Malformed bodies are refused.
  EXPECT_EQ(Post(FakeBackend::kSignUp, {{"device_id", 5}}).statusCode, 400);
  // Signing in created no second account, and the sign-up refused for its numeric device id left
  // none behind.
  EXPECT_EQ(backend.Accounts().size(), 1u);
}

TEST_F(FakeBackendTest, TimeConfigurationVerificationAndOverrides) {
  // The quarter second has an exact binary form, so a fraction lost on the way through JSON would
  // show.
  backend.SetServerTimestamp(1767268800.25);
  backend.SetConfiguration(41, 40);
  EXPECT_DOUBLE_EQ(Json(Call(HttpRequest::Get(backend.baseUrl() + FakeBackend::kTime)))["server_timestamp"].get<double>(),
                   1767268800.25);
  nlohmann::json config = Json(Call(HttpRequest::Get(backend.baseUrl() + FakeBackend::kConfiguration)));
  EXPECT_EQ(config["results"][0]["last_version"], 41);
  EXPECT_EQ(config["results"][0]["support_version"], 40);

  backend.SetVerificationToken("0123456789abcdef0123456789abcdef01234567");
  const nlohmann::json purchase = {{"market_name", "QOR-GOLP"}, {"package_name", "com.kavonel.zurazor"},
                                   {"transaction_id", "tx-1"}, {"sku", "com.kavonel.zurazor.coin-1"}};
  // Sends the same purchase each time and varies only the header, so a different status for the
  // same token must come from a change in the back end's state.
  auto verify = [&](const std::string& auth) {
    return Call(HttpRequest::PostJson(backend.baseUrl() + FakeBackend::kVerify, purchase.dump())
                    .WithHeader("Authorization", auth))
        .statusCode;
  };
  // Only a purchase the store issued verifies, and only once.
  EXPECT_EQ(verify("Token 0123456789abcdef0123456789abcdef01234567"), 400);
  // The purchase was refused with 400 until now; once the store knows it, the same request
  // succeeds.
  backend.AddStorePurchase("com.kavonel.zurazor.coin-1", "tx-1");
  EXPECT_EQ(verify("Token 0123456789abcdef0123456789abcdef01234567"), 200);
  EXPECT_EQ(verify("Token 0123456789abcdef0123456789abcdef01234567"), 409);
  // By now the purchase is used up, yet the answer is 401 and not 409: the token is checked before
  // the purchase.
  EXPECT_EQ(verify("Token wrong"), 401);
  EXPECT_EQ(backend.VerifiedTokens(), std::vector<std::string>{"tx-1"});
  auto verifies = backend.RequestsTo(FakeBackend::kVerify);
  // The journal counts requests, not successes: 400, 200, 409 and 401 make four, while only one
  // purchase was verified.
  ASSERT_EQ(verifies.size(), 4u);
  // Compares parsed JSON, so key order and spacing do not matter.
  EXPECT_EQ(verifies[0].Json(), purchase);
  EXPECT_EQ(verifies[0].Header("Content-Type"), "application/json");

  // An override for two requests, then the route's own answer again.
  backend.Override("GET", FakeBackend::kTime, RouteOverride{500, "down", std::chrono::milliseconds(0), 2});
  // The last field of the override is its count of 2: these two calls use it up, and the third
  // reaches the route's normal answer.
  EXPECT_EQ(Call(HttpRequest::Get(backend.baseUrl() + FakeBackend::kTime)).statusCode, 500);
  EXPECT_EQ(Call(HttpRequest::Get(backend.baseUrl() + FakeBackend::kTime)).statusCode, 500);
  EXPECT_EQ(Call(HttpRequest::Get(backend.baseUrl() + FakeBackend::kTime)).statusCode, 200);
}

}  // namespace
}  // namespace engine
