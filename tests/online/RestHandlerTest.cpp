/*
 * Sends requests through RestHandler to a fake back end on this machine and checks the RestResult
 * that comes back, along with what is logged. Await starts a call and steps the engine until the
 * callback has run; the last test has no engine, so there the callback must run during the call
 * itself. A result carries either Result or Error.
 */
#include "online/RestHandler.h"

#include "OnlineTestSupport.h"
#include "support/FakeBackend.h"

#include <optional>

namespace {

using onlinetest::StepUntil;
using testsupport::FakeBackend;
using testsupport::RouteOverride;

class RestHandlerTest : public onlinetest::OnlineTest {
 protected:
  RestHandlerTest() { Install(onlinetest::MakePlatform(nlohmann::json::object())); }

  // Turns the callback into a return value; when the frames run out first, the test is marked as
  // failed and an empty result is returned, so the later checks still have something to read.
  RestResult Await(const std::function<void(RestHandler::Callback)>& call) {
    std::optional<RestResult> result;
    call([&](const RestResult& r) { result = r; });
    EXPECT_TRUE(StepUntil(engine, [&] { return result.has_value(); })) << "no result in time";
    return result.value_or(RestResult{});
  }

  FakeBackend backend;
  engine::ScopedLogCapture log;
};

TEST_F(RestHandlerTest, EveryStatusBecomesItsResult) {
  struct Case {
    int status;
    std::string body;
    bool success;
  };
  // Success is not every 2xx: 200, 201 and 204 count, while 202 fails like 403 and 500.
  for (const Case& c : {Case{200, R"({"ok":1})", true}, Case{201, R"({"id":7})", true}, Case{204, "", true},
                        Case{202, "later", false}, Case{403, R"({"detail":"secret-echo"})", false},
                        Case{404, "missing", false}, Case{500, "boom", false}}) {
    SCOPED_TRACE(c.status);
    backend.Override("POST", "/any", RouteOverride{c.status, c.body});
    RestResult r = Await([&](RestHandler::Callback done) { RestHandler::PostRest(backend.baseUrl() + "/any", "{}", done); });
    EXPECT_EQ(r.StatusCode, c.status);
    if (c.success) {
      // For 204 this means a Result that is present and empty, not a missing one.
      EXPECT_EQ(r.Result, c.body);
      EXPECT_FALSE(r.Error.has_value());
    } else {
      EXPECT_FALSE(r.Result.has_value());
      ASSERT_TRUE(r.Error.has_value());
      EXPECT_EQ(r.Error->Status, "Failed");
      EXPECT_EQ(r.Error->ErrorMessage, c.body);
    }
  }
  // Status and length are logged; no answer body ever is.
  EXPECT_TRUE(log->Contains("Operation Status: Forbidden (403)"));
  EXPECT_TRUE(log->Contains("Operation Status: NoContent (204), 0 bytes"));
  EXPECT_FALSE(log->Contains("secret-echo"));
  EXPECT_FALSE(log->Contains("boom"));
  EXPECT_TRUE(log->Contains("RestHandler: POST /any"));
}

TEST_F(RestHandlerTest, NoAnswerIsAFailedResultWithStatusZero) {
  std::string url = backend.baseUrl() + "/v0/api/common/time/";
  // The address is taken first, so the request goes to a real port where nothing listens any more.
  backend.Stop();
  RestResult r = Await([&](RestHandler::Callback done) { RestHandler::GetRest(url, done); });
  EXPECT_EQ(r.StatusCode, 0);
  EXPECT_FALSE(r.Result.has_value());
  ASSERT_TRUE(r.Error.has_value());
  EXPECT_EQ(r.Error->Status, "Failed");
  EXPECT_FALSE(r.Error->ErrorMessage.empty());
  EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "RestHandler: no answer: " + r.Error->ErrorMessage));
}

TEST_F(RestHandlerTest, PostsJsonAndTheAuthorisationHeaderOnly) {
  const std::string body = R"({"sku":"com.kavonel.zurazor.coin-1"})";
  backend.Override("POST", "/v1/api/verify/", RouteOverride{200, "{}"});
  Await([&](RestHandler::Callback done) {
    RestHandler::PostRest(backend.baseUrl() + "/v1/api/verify/", body, "t0ken-value", "Token", done);
  });
  auto requests = backend.RequestsTo("/v1/api/verify/");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, body);
  // The header is the scheme, a space and the token.
  EXPECT_EQ(requests[0].Header("Authorization"), "Token t0ken-value");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
  // The token and the posted product id are searched for apart, since header and body could each
  // reach the log.
  EXPECT_FALSE(log->Contains("t0ken-value"));
  EXPECT_FALSE(log->Contains("coin-1"));
}

TEST(RestHandlerWithoutPlatform, FailsAtOnceWithoutAClient) {
  OnlinePlatform::Install(nullptr);
  std::optional<RestResult> result;
  RestHandler::GetRest("https://example.invalid/", [&](const RestResult& r) { result = r; });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->StatusCode, 0);
  EXPECT_TRUE(result->Error.has_value());
}

}  // namespace
