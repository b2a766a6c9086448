/*
 * Requests wait in a queue from Send until a later Poll answers them out of in-memory scripts; a
 * frame hook in the input phase runs Poll. For each request, in sending order, Poll has Take look
 * up the response and then hands it to the callback. Both Answer overloads and Fail append to one
 * script list, so a failure is just another scripted response.
 */
#include "support/ScriptedHttpClient.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace testsupport {

using engine::HttpFailure;
using engine::HttpMethod;
using engine::HttpRequest;
using engine::HttpResponse;

ScriptedHttpClient::ScriptedHttpClient() : hook_(engine::FramePhase::Input, [this] { Poll(); }) {}

void ScriptedHttpClient::Answer(HttpMethod method, std::string path, HttpResponse response, int times) {
  scripts_.push_back({method, std::move(path), std::move(response), times});
}

void ScriptedHttpClient::Answer(HttpMethod method, std::string path, int status, std::string body, int times) {
  HttpResponse r;
  r.statusCode = status;
  r.body = std::move(body);
  Answer(method, std::move(path), std::move(r), times);
}

void ScriptedHttpClient::Fail(HttpMethod method, std::string path, HttpFailure failure, std::string error,
                              int times) {
  HttpResponse r;
  r.transportFailed = true;
  r.failure = failure;
  r.error = std::move(error);
  Answer(method, std::move(path), std::move(r), times);
}

engine::HttpRequestId ScriptedHttpClient::Send(HttpRequest request, engine::HttpCallback callback) {
  requests_.push_back(request);
  // The id is raised before use, so ids start at 1 and grow along the queue; Poll's stopping test
  // relies on that order.
  pending_.push_back({++lastId_, std::move(request), std::move(callback)});
  return lastId_;
}

// False also for a request whose callback is already running, since Poll takes it off the queue
// first.
bool ScriptedHttpClient::Cancel(engine::HttpRequestId id) {
  auto it = std::find_if(pending_.begin(), pending_.end(), [id](const Pending& p) { return p.id == id; });
  if (it == pending_.end()) return false;
  pending_.erase(it);
  return true;
}

HttpResponse ScriptedHttpClient::Take(const HttpRequest& request) {
  const std::string path = engine::LoggablePath(request.url);
  // Newest first, passing over used-up scripts. With one script for every request and a later one
  // with times 1, the first request gets the later script and the second falls back to the
  // earlier.
  for (auto it = scripts_.rbegin(); it != scripts_.rend(); ++it) {
    if (it->method != request.method || it->path != path || it->times == 0) continue;
    HttpResponse r = it->response;
    if (it->times > 0) --it->times;
    return r;
  }
  HttpResponse none;
  none.transportFailed = true;
  none.failure = HttpFailure::Refused;
  none.error = "no scripted answer for " + std::string(engine::ToString(request.method)) + " " + path;
  return none;
}

void ScriptedHttpClient::Poll() {
  if (holding_) return;
  // Only what was sent before now; a callback may send (answered next time) or cancel.
  const engine::HttpRequestId last = lastId_;
  while (!pending_.empty() && pending_.front().id <= last) {
    // Taken off the queue before the callback runs, because the callback may itself change the
    // queue.
    Pending p = std::move(pending_.front());
    pending_.pop_front();
    HttpResponse r = Take(p.request);
    if (p.callback) engine::Engine::Guard("scripted http answer", [&] { p.callback(r); });
  }
}

std::vector<HttpRequest> ScriptedHttpClient::RequestsTo(std::string_view path) const {
  std::vector<HttpRequest> out;
  for (const HttpRequest& r : requests_)
    if (engine::LoggablePath(r.url) == path) out.push_back(r);
  return out;
}

}  // namespace testsupport
