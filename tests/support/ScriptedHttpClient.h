#pragma once
// An HTTP client for tests of the game's online services that needs no server: answers are
// scripted per method and path, every request is kept, and answers arrive on a later frame, as
// they would from the network (with a live engine through a frame hook; otherwise call Poll()).
//
//   testsupport::ScriptedHttpClient http;
//   http.Answer(engine::HttpMethod::Post, "/v0/api/player/signup/", 201, R"({"kavonel_id": "7", ...})");
//   http.Fail(engine::HttpMethod::Get, "/v0/api/common/time/");       // no answer: status 0
//   ... engine.Step(...);
//   EXPECT_EQ(http.requests()[0].body, R"({"device_id":"..."})");
//
// A request without a script fails like one to a server that is not there (Refused).

#include "engine/core/FrameHook.h"
#include "engine/net/IHttpClient.h"

#include <deque>
#include <string>
#include <vector>

namespace testsupport {

class ScriptedHttpClient : public engine::IHttpClient {
 public:
  ScriptedHttpClient();

  // Scripts the answer to requests of `method` to `path` (the address's path, without query). The
  // latest script for a route wins; `times` -1: every request, else that many, then the one before.
  void Answer(engine::HttpMethod method, std::string path, engine::HttpResponse response, int times = -1);
  void Answer(engine::HttpMethod method, std::string path, int status, std::string body = {}, int times = -1);
  void Fail(engine::HttpMethod method, std::string path, engine::HttpFailure failure = engine::HttpFailure::Refused,
            std::string error = "Could not connect to server", int times = -1);

  // While holding, requests stay pending and nothing is answered.
  void SetHolding(bool holding) { holding_ = holding; }

  engine::HttpRequestId Send(engine::HttpRequest request, engine::HttpCallback callback) override;
  bool Cancel(engine::HttpRequestId id) override;
  size_t pendingCount() const override { return pending_.size(); }

  // Answers every request sent before this call (unless holding).
  void Poll();

  // Every request sent, in order.
  const std::vector<engine::HttpRequest>& requests() const { return requests_; }
  std::vector<engine::HttpRequest> RequestsTo(std::string_view path) const;

 private:
  struct Script {
    engine::HttpMethod method;
    std::string path;
    engine::HttpResponse response;
    int times;
  };
  struct Pending {
    engine::HttpRequestId id;
    engine::HttpRequest request;
    engine::HttpCallback callback;
  };
  engine::HttpResponse Take(const engine::HttpRequest& request);

  std::vector<Script> scripts_;
  std::deque<Pending> pending_;
  std::vector<engine::HttpRequest> requests_;
  engine::HttpRequestId lastId_ = 0;
  bool holding_ = false;
  engine::FrameHook hook_;
};

}  // namespace testsupport
