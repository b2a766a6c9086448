#pragma once
// The game's HTTP client, over libcurl's multi interface.
//
// Transfers run without blocking: the kernel moves the bytes and curl's resolver looks names up in
// the background; once a frame the client drives curl and hands every finished transfer to its
// callback, on the main thread, in the frame's input phase. So no lock is ever needed and a
// callback may send or cancel requests, load scenes or destroy objects like any frame code. With
// a live engine the client registers its own frame hook; without one, call Poll() each frame.
//
// Settings ("http." in the settings file):
//   requestTimeoutSeconds  the whole call, connect to last byte (15)
//   connectTimeoutSeconds  the connection, TLS handshake included (10)
//   allowPlainHttp         plain http to other machines than this one (false: https only, so
//                          tokens and passwords never travel in the clear; loopback is allowed)
//   maxResponseBytes       larger answers fail with TooLarge (8 MiB)
//   caFile                 a file of trusted certificates in place of the system's (empty)
// Certificates are always checked: peer and host name; there is no way to turn that off.
// Redirects are not followed.
//
// The log gets the method, the address's path, the status and the body's length, never a body, a
// header (tokens travel in them) or a query.

#include "engine/core/FrameHook.h"
#include "engine/net/IHttpClient.h"

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>

namespace engine {

class Settings;

struct HttpClientOptions {
  double requestTimeoutSeconds = 15;
  double connectTimeoutSeconds = 10;
  bool allowPlainHttp = false;
  size_t maxResponseBytes = 8 * 1024 * 1024;
  std::string caFile;

  static HttpClientOptions FromSettings(const Settings& settings);
};

class HttpClient : public IHttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  // Pending requests are dropped without their callbacks.
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  HttpRequestId Send(HttpRequest request, HttpCallback callback) override;
  bool Cancel(HttpRequestId id) override;
  size_t pendingCount() const override { return transfers_.size(); }

  // Moves every transfer on and runs the callbacks of those that finished before this call.
  // Called by the frame hook; by hand only when no engine is live.
  void Poll();

  const HttpClientOptions& options() const { return options_; }

 private:
  struct Transfer;
  // Queues an answer for a request that never reached the network.
  void FailEarly(Transfer& transfer, HttpFailure failure, std::string error);
  void Finish(Transfer& transfer, int curlResult);
  void Release(Transfer& transfer);

  HttpClientOptions options_;
  void* multi_ = nullptr;  // CURLM*
  std::map<HttpRequestId, std::unique_ptr<Transfer>> transfers_;
  std::deque<HttpRequestId> ready_;
  HttpRequestId lastId_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  FrameHook hook_;
};

}  // namespace engine
