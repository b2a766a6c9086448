// The scripted client stands in for the network in the game's online tests: it must answer like
// the real one does, on a later frame and once per request.
#include "support/ScriptedHttpClient.h"

#include "engine/core/Engine.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using testsupport::ScriptedHttpClient;

TEST(ScriptedHttpClientTest, AnswersScriptsOnALaterFrameAndKeepsEveryRequest) {
  Engine engine;
  ScriptedHttpClient http;
  http.Answer(HttpMethod::Get, "/v0/api/common/time/", 200, R"({"server_timestamp": 5})");
  // The limited script is newer and goes first: the first request gets 500 and uses it up, and the
  // second falls back to the lasting 200 script.
  http.Answer(HttpMethod::Get, "/v0/api/common/time/", 500, "down", 1);  // the next one only
  http.Fail(HttpMethod::Post, "/v0/api/player/signup/", HttpFailure::TimedOut, "timed out");

  std::vector<HttpResponse> answers;
  auto keep = [&](const HttpResponse& r) { answers.push_back(r); };
  http.Send(HttpRequest::Get("https://h/v0/api/common/time/"), keep);
  http.Send(HttpRequest::Get("https://h/v0/api/common/time/"), keep);
  http.Send(HttpRequest::PostJson("https://h/v0/api/player/signup/", R"({"device_id":"d"})"), keep);
  const HttpRequestId dropped = http.Send(HttpRequest::Get("https://h/unscripted"), keep);
  http.Send(HttpRequest::Get("https://h/unscripted?x=1"), keep);
  // Five requests were sent and one is cancelled, which leaves the four counted as pending below.
  EXPECT_TRUE(http.Cancel(dropped));
  EXPECT_TRUE(answers.empty());

  // While holding, frames pass but nothing is answered.
  http.SetHolding(true);
  engine.StepFrames(3);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(http.pendingCount(), 4u);
  http.SetHolding(false);
  // One frame after the release hands over all four answers, in the order the requests were sent.
  engine.Step(1.0f / 60.0f);

  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0].statusCode, 500);
  EXPECT_EQ(answers[1].statusCode, 200);
  EXPECT_EQ(answers[1].body, R"({"server_timestamp": 5})");
  EXPECT_TRUE(answers[2].transportFailed);
  EXPECT_EQ(answers[2].failure, HttpFailure::TimedOut);
  // An address with no script fails like a refused connection.
  EXPECT_EQ(answers[3].failure, HttpFailure::Refused);
  EXPECT_EQ(answers[3].statusCode, 0);
  // The cancelled request is still in the record, although it never called back.
  EXPECT_EQ(http.requests().size(), 5u);
  ASSERT_EQ(http.RequestsTo("/v0/api/player/signup/").size(), 1u);
  EXPECT_EQ(http.RequestsTo("/v0/api/player/signup/")[0].body, R"({"device_id":"d"})");
  EXPECT_EQ(http.pendingCount(), 0u);
}

}  // namespace
}  // namespace engine
