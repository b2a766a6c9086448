/*
 * Runs the real HTTP client against local servers and checks both what goes over the wire and what
 * comes back. A test sends a request, then steps engine frames with short real pauses until the
 * callback has run, since answers are handed over only inside a frame. The fake back end supplies
 * scripted routes and a journal of what it received. An answer with an HTTP status, even 500,
 * counts as an answer; a request that got none arrives with status 0, transportFailed set and a
 * failure kind.
 */
#include "engine/net/HttpClient.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "support/FakeBackend.h"
#include "support/SelfSignedHttpsServer.h"
#include "engine/storage/Paths.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

namespace engine {
namespace {

using testsupport::FakeBackend;
using testsupport::RouteOverride;

// Steps frames (with a short real pause, since the network runs in real time) until `done` holds;
// false when the frames ran out first.
bool StepUntil(Engine& engine, const std::function<bool()>& done, int maxFrames = 3000) {
  // The condition is tested before each step, so one that already holds costs no frame. The check
  // after the loop sees what the last frame did.
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    engine.Step(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// The client is left to each test because the options differ. Being a local there, it is destroyed
// before the back end and the engine.
class HttpClientTest : public ::testing::Test {
 protected:
  // Sends one request and steps frames until it is answered.
  HttpResponse Call(HttpClient& client, HttpRequest request) {
    std::optional<HttpResponse> answer;
    client.Send(std::move(request), [&](const HttpResponse& r) { answer = r; });
    EXPECT_TRUE(StepUntil(engine, [&] { return answer.has_value(); })) << "no answer in time";
    return answer.value_or(HttpResponse{});
  }

  Engine engine;
  FakeBackend backend;
};

TEST_F(HttpClientTest, AnswersOfEveryStatusArriveAsAnswers) {
  HttpClient client;
  struct Case {
    int status;
    std::string body;
  };
  // The 403, 404 and 500 cases matter most: an error status from the server must not be reported
  // as a transport failure, and its body must still arrive.
  for (const Case& c : {Case{200, R"({"ok":1})"}, Case{201, R"({"id":7})"}, Case{204, ""}, Case{202, "later"},
                        Case{403, R"({"detail":"no"})"}, Case{404, "missing"}, Case{500, "boom"}}) {
    SCOPED_TRACE(c.status);
    // Every round overrides the same route again, so the newest override has to win.
    backend.Override("GET", "/status", RouteOverride{c.status, c.body});
    HttpResponse r = Call(client, HttpRequest::Get(backend.baseUrl() + "/status"));
    EXPECT_FALSE(r.transportFailed);
    EXPECT_EQ(r.failure, HttpFailure::None);
    EXPECT_EQ(r.statusCode, c.status);
    EXPECT_EQ(r.body, c.body);
    EXPECT_TRUE(r.error.empty());
  }
  // Each answered request has left the pending list.
  EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(HttpClientTest, SendsExactlyTheGivenMethodBodyAndHeaders) {
  HttpClient client;
  const std::string body = R"({"refresh":"r-1","device_id":"d-1"})";
  HttpResponse posted = Call(client, HttpRequest::PostJson(backend.baseUrl() + "/echo?tag=3", body)
                                         .WithHeader("Authorization", "Token abc123"));
  // The back end has no /echo route, but it still records the request, and the journal is what
  // this test is after.
  EXPECT_EQ(posted.statusCode, 404);
  EXPECT_EQ(posted.Header("content-type"), "application/json");

  Call(client, HttpRequest{HttpMethod::Put, backend.baseUrl() + "/put", {}, "plain"});
  Call(client, HttpRequest{HttpMethod::Delete, backend.baseUrl() + "/gone", {}, {}});

  auto journal = backend.Journal();
  ASSERT_EQ(journal.size(), 3u);
  EXPECT_EQ(journal[0].method, "POST");
  // The path stops at the question mark; the target on the next line keeps the query.
  EXPECT_EQ(journal[0].path, "/echo");
  EXPECT_EQ(journal[0].target, "/echo?tag=3");
  EXPECT_EQ(journal[0].body, body);
  EXPECT_EQ(journal[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(journal[0].Header("Authorization"), "Token abc123");
  // In HTTP, this header can make a client wait for the server's go-ahead before it sends the
  // body. The client must not add it on its own.
  EXPECT_EQ(journal[0].Header("Expect"), std::nullopt);
  EXPECT_EQ(journal[1].method, "PUT");
  EXPECT_EQ(journal[1].body, "plain");
  // No content type made up for a body that was given none.
  EXPECT_EQ(journal[1].Header("Content-Type"), std::nullopt);
  EXPECT_EQ(journal[2].method, "DELETE");
  EXPECT_EQ(journal[2].path, "/gone");
}

TEST_F(HttpClientTest, AnswersArriveOnlyWhileFramesAreSteppedOnTheMainThread) {
  HttpClient client;
  const auto mainThread = std::this_thread::get_id();
  int calls = 0;
  std::thread::id calledOn;
  client.Send(HttpRequest::Get(backend.baseUrl() + FakeBackend::kTime), [&](const HttpResponse& r) {
    ++calls;
    calledOn = std::this_thread::get_id();
    EXPECT_EQ(r.statusCode, 200);
    // The callback runs inside a frame, so game code can treat it like any other work of that
    // frame.
    EXPECT_TRUE(engine.inFrame());
  });
  // The server answers at once, but nobody steps a frame: nothing is handed over.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(calls, 0);
  // The request still counts as pending although the server has had 200 ms to answer it.
  EXPECT_EQ(client.pendingCount(), 1u);
  EXPECT_TRUE(StepUntil(engine, [&] { return calls > 0; }));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(calledOn, mainThread);
  // More frames would reveal a second delivery of the same answer.
  engine.StepFrames(5);
  EXPECT_EQ(calls, 1);
}

// A port on 127.0.0.1 that is held but never listened on: connections to it are refused, and no
// other test can take it meanwhile.
class RefusingPort {
 public:
  RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    // The zeroed struct leaves the port at 0, which asks the system to pick a free one.
    // getsockname then writes the chosen port into the same struct.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The order matters: each call needs the one before it to have worked, and || skips the rest
    // after a failure.
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      // ASSERT macros cannot be used in a constructor, so a failure is only recorded here.
      ADD_FAILURE() << "could not hold a port";
    }
    // The struct holds the port in network byte order.
    port_ = ntohs(address.sin_port);
  }
  // Closing the socket gives the port back, so the object has to outlive the requests sent to it.
  ~RefusingPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

TEST_F(HttpClientTest, RefusedConnectionAnswersStatusZeroWithTheReason) {
  RefusingPort refusing;
  const std::string url = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/v0/api/common/time/?secret=1";
  HttpClient client;
  // Capturing starts before the request so that its warning is caught.
  ScopedLogCapture log;
  HttpResponse r = Call(client, HttpRequest::Get(url));
  EXPECT_TRUE(r.transportFailed);
  EXPECT_EQ(r.statusCode, 0);
  EXPECT_EQ(r.failure, HttpFailure::Refused);
  EXPECT_FALSE(r.error.empty());
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "http: GET /v0/api/common/time/ failed:"));
  // The warning names the path but leaves out the query, where the word stands.
  EXPECT_FALSE(log->Contains("secret"));
}

TEST_F(HttpClientTest, HungRouteEndsAtTheRequestTimeout) {
  // The answer would take 10 seconds and the client waits 0.3, so only the timeout can end this
  // request early.
  backend.Override("GET", "/hung", RouteOverride{200, "late", std::chrono::milliseconds(10000)});
  HttpClientOptions options;
  options.requestTimeoutSeconds = 0.3;
  HttpClient client(options);
  const auto start = std::chrono::steady_clock::now();
  HttpResponse r = Call(client, HttpRequest::Get(backend.baseUrl() + "/hung"));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(r.transportFailed);
  EXPECT_EQ(r.statusCode, 0);
  EXPECT_EQ(r.failure, HttpFailure::TimedOut);
  EXPECT_TRUE(r.body.empty());
  // The bound lies well above 0.3 seconds to allow for a slow machine, and well below the 10
  // seconds of the late answer.
  EXPECT_LT(seconds, 5.0);
}

TEST_F(HttpClientTest, RequestsThatMustNotGoOutFailWithoutReachingTheNetwork) {
  HttpClient client;
  struct Case {
    const char* what;
    HttpRequest request;
  };
  std::vector<Case> cases = {
      // Tokens never travel in the clear to another machine.
      {"plain http elsewhere", HttpRequest::Get("http://example.invalid/v0/api/common/time/")},
      {"another scheme", HttpRequest::Get("file:///etc/passwd")},
      {"not an address", HttpRequest::Get("::not a url::")},
      {"a header that adds headers",
       HttpRequest::Get(backend.baseUrl() + "/x").WithHeader("Authorization", "Token a\r\nX-Injected: 1")},
      {"a header value with a bare carriage return",
       HttpRequest::Get(backend.baseUrl() + "/x").WithHeader("Authorization", "Token a\rX-Injected: 1")},
      {"a header value with a bare line feed",
       HttpRequest::Get(backend.baseUrl() + "/x").WithHeader("Authorization", "Token a\nX-Injected: 1")},
      {"a header name with a colon", HttpRequest::Get(backend.baseUrl() + "/x").WithHeader("Bad:Name", "v")},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    int calls = 0;
    // This request is counted and the one sent through Call is waited for. By the time the second
    // is answered, the first must have called back exactly once, which shows that a refusal also
    // arrives in a later frame.
    client.Send(c.request, [&](const HttpResponse&) { ++calls; });
    EXPECT_EQ(calls, 0) << "never called back from inside Send";
    HttpResponse r = Call(client, c.request);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(r.transportFailed);
    EXPECT_EQ(r.statusCode, 0);
    EXPECT_EQ(r.failure, HttpFailure::BadRequest);
  }
  // The header cases point at the running back end, so they could have reached it; the empty
  // journal shows that they did not.
  EXPECT_TRUE(backend.Journal().empty());
}

TEST_F(HttpClientTest, TheLogNamesMethodPathStatusAndLengthButNoSecret) {
  backend.Override("POST", "/v0/api/player/signin/", RouteOverride{201, R"({"credentials":{"access":"tok-9"}})"});
  HttpClient client;
  ScopedLogCapture log;
  HttpResponse r =
      Call(client, HttpRequest::PostJson(backend.baseUrl() + "/v0/api/player/signin/?k=query-secret",
                                         R"({"password":"body-secret"})")
                       .WithHeader("Authorization", "Token header-secret"));
  EXPECT_EQ(r.statusCode, 201);
  // The length logged is that of the answer's body, here 34 bytes.
  EXPECT_TRUE(log->Contains(LogLevel::Info, fmt::format("http: POST /v0/api/player/signin/ answered 201 ({} bytes)",
                                                        r.body.size())));
  // The first three words were sent, in the query, the body and a header; the last one came back
  // in the answer's body.
  for (const char* secret : {"query-secret", "body-secret", "header-secret", "tok-9"}) {
    EXPECT_FALSE(log->Contains(secret)) << secret;
  }
}

TEST_F(HttpClientTest, CancelledRequestsNeverCallBackAndCallbacksMaySendMore) {
  HttpClient client;
  bool cancelledCalled = false;
  HttpRequestId id = client.Send(HttpRequest::Get(backend.baseUrl() + "/a"), [&](const HttpResponse&) {
    cancelledCalled = true;
  });
  EXPECT_TRUE(client.Cancel(id));
  // The first Cancel removed the request, so the id no longer names anything pending.
  EXPECT_FALSE(client.Cancel(id));

  // A chain: each answer sends the next request from inside its callback.
  std::vector<int> statuses;
  // The function captures itself by reference, so it must stay alive until the chain ends. After
  // the first and second answers the list holds 1 and 2 entries and another request goes out; at 3
  // it stops.
  std::function<void(const HttpResponse&)> next = [&](const HttpResponse& r) {
    statuses.push_back(r.statusCode);
    if (statuses.size() < 3) client.Send(HttpRequest::Get(backend.baseUrl() + FakeBackend::kTime), next);
  };
  client.Send(HttpRequest::Get(backend.baseUrl() + FakeBackend::kTime), next);
  EXPECT_TRUE(StepUntil(engine, [&] { return statuses.size() == 3; }));
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200}));
  // Extra frames give the cancelled request a chance to call back wrongly.
  engine.StepFrames(10);
  EXPECT_FALSE(cancelledCalled);
}

TEST_F(HttpClientTest, AnswersLargerThanTheLimitFail) {
  // 5000 bytes against a limit of 1000.
  backend.Override("GET", "/big", RouteOverride{200, std::string(5000, 'x')});
  HttpClientOptions options;
  options.maxResponseBytes = 1000;
  HttpClient client(options);
  HttpResponse r = Call(client, HttpRequest::Get(backend.baseUrl() + "/big"));
  EXPECT_TRUE(r.transportFailed);
  EXPECT_EQ(r.failure, HttpFailure::TooLarge);
  // The server did send 200, but an answer that was cut off is reported as no answer at all.
  EXPECT_EQ(r.statusCode, 0);
}

TEST_F(HttpClientTest, DestroyingTheClientDropsPendingRequests) {
  // The 300 ms delay is there so that the request is still open when the client's scope ends after
  // two frames without a pause.
  backend.Override("GET", "/slow", RouteOverride{200, "x", std::chrono::milliseconds(300)});
  // Declared outside the inner block, so it outlives the client and can still be checked
  // afterwards.
  bool called = false;
  {
    HttpClient client;
    client.Send(HttpRequest::Get(backend.baseUrl() + "/slow"), [&](const HttpResponse&) { called = true; });
    engine.StepFrames(2);
  }
  engine.StepFrames(2);
  EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, CertificatesAreAlwaysChecked) {
  // Declared before the server that is given its path, so the folder is removed only after the
  // server is gone.
  ScopedTemporaryFolder dir;
  testsupport::SelfSignedHttpsServer secure(dir.path());
  const std::string url = "https://127.0.0.1:" + std::to_string(secure.port()) + "/x";

  // The system's authorities do not know this certificate.
  HttpClient systemTrust;
  HttpResponse refused = Call(systemTrust, HttpRequest::Get(url));
  EXPECT_TRUE(refused.transportFailed);
  EXPECT_EQ(refused.statusCode, 0);
  EXPECT_EQ(refused.failure, HttpFailure::Tls);

  HttpClientOptions options;
  // Naming the server's own certificate as an authority is the only change from the client above,
  // and it turns the refusal into an answer.
  options.caFile = secure.certificateFile().string();
  HttpClient trusting(options);
  HttpResponse accepted = Call(trusting, HttpRequest::Get(url));
  EXPECT_EQ(accepted.statusCode, 200);
  EXPECT_EQ(accepted.body, "secure");

  // A trusted certificate for another name is still refused.
  HttpResponse otherName =
      Call(trusting, HttpRequest::Get("https://localhost:" + std::to_string(secure.port()) + "/x"));
  // Same server, same client and same trusted certificate: only the host name differs from the
  // accepted request, so trust alone is not enough.
  EXPECT_TRUE(otherName.transportFailed);
  EXPECT_EQ(otherName.failure, HttpFailure::Tls);
}

TEST(HttpClientOptionsTest, TimeoutsAndLimitsComeFromSettings) {
  // The connect timeout is written as an integer on purpose: it must still be read as 1.0.
  Settings settings = Settings::FromJson(
      {{"http", {{"requestTimeoutSeconds", 2.5}, {"connectTimeoutSeconds", 1}, {"allowPlainHttp", true}}}});
  HttpClientOptions o = HttpClientOptions::FromSettings(settings);
  EXPECT_DOUBLE_EQ(o.requestTimeoutSeconds, 2.5);
  EXPECT_DOUBLE_EQ(o.connectTimeoutSeconds, 1.0);
  EXPECT_TRUE(o.allowPlainHttp);
  // A limit that the settings do not mention keeps its default.
  EXPECT_EQ(o.maxResponseBytes, HttpClientOptions{}.maxResponseBytes);
}

TEST(LoggablePathTest, KeepsOnlyThePath) {
  // User, password, host, port, query and fragment are all dropped, since they may hold secrets or
  // add nothing to a log line.
  EXPECT_EQ(LoggablePath("https://user:pw@api.example.org:8443/v0/api/common/config/?tag=3#x"), "/v0/api/common/config/");
  // An address without a path gives a slash and not an empty string, also when a query follows the
  // host directly.
  EXPECT_EQ(LoggablePath("https://api.example.org"), "/");
  EXPECT_EQ(LoggablePath("http://h?token=1"), "/");
  // Text without a scheme and host is taken as a path, and still loses its query.
  EXPECT_EQ(LoggablePath("/v1/api/verify/?a=b"), "/v1/api/verify/");
}

}  // namespace
}  // namespace engine
