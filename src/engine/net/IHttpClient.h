#pragma once
// HTTP requests as the game's online services make them, answered later on the main thread.
//
// A request goes out with Send and returns at once; its callback runs on a later frame, on the
// main thread, with a response record. A call that got no answer at all (refused, timed out, name
// not resolved, TLS refused, broken transfer) is answered too, with status 0, transportFailed set
// and the reason in `error`: the callback always runs exactly once unless the request is
// cancelled. Answers with any HTTP status (204, 403, 500, ...) are answers, not failures; the
// caller decides what counts as success.
//
// HttpClient speaks to real servers; tests of the game inject a scripted client instead.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class HttpMethod { Get, Post, Put, Delete };
const char* ToString(HttpMethod method);

struct HttpHeader {
  std::string name;
  std::string value;
  friend bool operator==(const HttpHeader&, const HttpHeader&) = default;
};

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;

  static HttpRequest Get(std::string url) { return {HttpMethod::Get, std::move(url), {}, {}}; }
  // A POST of a JSON text, with the content type "application/json".
  static HttpRequest PostJson(std::string url, std::string body) {
    return {HttpMethod::Post, std::move(url), {{"Content-Type", "application/json"}}, std::move(body)};
  }
  HttpRequest& WithHeader(std::string name, std::string value) {
    headers.push_back({std::move(name), std::move(value)});
    return *this;
  }
};

// Why a call got no answer.
enum class HttpFailure {
  None,         // an answer arrived
  Refused,      // the connection was refused or could not be made
  TimedOut,     // the connect or request time-out ran out
  NameNotFound, // the host name could not be resolved
  Tls,          // the secure connection failed (certificate not trusted, handshake)
  BadRequest,   // the request could not be sent as asked (address, scheme)
  TooLarge,     // the answer was larger than the client accepts
  Cancelled,    // the client went away before the answer
  Other,        // anything else (a broken transfer, ...)
};
const char* ToString(HttpFailure failure);

struct HttpResponse {
  int statusCode = 0;  // 0 when no answer arrived
  std::vector<HttpHeader> headers;
  std::string body;
  bool transportFailed = false;
  HttpFailure failure = HttpFailure::None;
  std::string error;  // why no answer arrived

  // The first header of that name, compared without regard to case.
  std::optional<std::string> Header(std::string_view name) const;
};

using HttpCallback = std::function<void(const HttpResponse&)>;
using HttpRequestId = uint64_t;

class IHttpClient {
 public:
  virtual ~IHttpClient() = default;
  // Starts the request; `callback` runs on a later frame with the outcome. Never calls back from
  // inside Send. Answers an id for Cancel (never 0).
  virtual HttpRequestId Send(HttpRequest request, HttpCallback callback) = 0;
  // Drops a request not yet answered: its callback never runs. False when it was not pending.
  virtual bool Cancel(HttpRequestId id) = 0;
  // Requests sent and not yet answered (or answered and not yet handed to their callback).
  virtual size_t pendingCount() const = 0;
};

// The part of an address that may be logged: the path, without query, fragment or credentials
// ("https://u:p@host/v0/api/x/?tag=3" gives "/v0/api/x/").
std::string LoggablePath(std::string_view url);

// True for this machine's names: "localhost", 127.x.x.x and ::1 (any case, with or without brackets).
bool IsLoopbackHost(std::string_view host);
// True when what travels to `url` stays private: https, or plain http to this machine. Passwords
// and tokens go only to such addresses.
bool IsPrivateTransport(std::string_view url);

}  // namespace engine
