/*
 * Sends JSON requests through the installed platform's HTTP client and turns what comes back into
 * a RestResult. The public calls build a request and pass it to Send, which looks the client up
 * anew each time, so a newly installed platform is used from the next call on. The answer goes
 * through GetResult, which also logs it, before the caller's callback runs.
 */
#include "online/RestHandler.h"

#include "online/OnlinePlatform.h"

#include "engine/core/Log.h"

#include <utility>

namespace {

// Other codes count as errors even in the 2xx range: a 202 gives a result with an Error and
// StatusCode 202.
bool IsSuccess(int status) { return status == 200 || status == 201 || status == 204; }

// Status 0 makes answered() false, which is how callers tell a missing answer from a refusal.
RestResult Failure(std::string message) {
  RestResult r;
  r.Error = RestError{"Failed", std::move(message)};
  r.StatusCode = 0;
  return r;
}

}  // namespace

void RestHandler::PostRest(const std::string& URL, const std::string& RequsetBody, Callback onDone) {
  Send(engine::HttpRequest::PostJson(URL, RequsetBody), std::move(onDone));
}

void RestHandler::PostRest(const std::string& URL, const std::string& RequsetBody, const std::string& AuthToken,
                           const std::string& ToeknName, Callback onDone) {
  // The scheme goes before the token although the parameters come the other way round: token "abc"
  // with name "Token" gives "Token abc".
  Send(engine::HttpRequest::PostJson(URL, RequsetBody).WithHeader("Authorization", ToeknName + " " + AuthToken),
       std::move(onDone));
}

void RestHandler::GetRest(const std::string& URL, Callback onDone) {
  Send(engine::HttpRequest::Get(URL), std::move(onDone));
}

void RestHandler::Send(engine::HttpRequest request, Callback onDone) {
  std::shared_ptr<OnlinePlatform> platform = OnlinePlatform::Current();
  std::shared_ptr<engine::IHttpClient> client = platform ? platform->http : nullptr;
  // The path and the method are copied out first because the request is moved into the client
  // below.
  const std::string path = engine::LoggablePath(request.url);
  if (!client) {
    engine::Log::Warning("RestHandler: {} {} not sent: there is no HTTP client", engine::ToString(request.method), path);
    // Here the callback runs before Send returns, so a caller must have its own state ready before
    // it makes the call.
    if (onDone) onDone(Failure("there is no HTTP client"));
    return;
  }
  httpClient = client;
  const engine::HttpMethod method = request.method;
  client->Send(std::move(request), [method, path, onDone = std::move(onDone)](const engine::HttpResponse& response) {
    RestResult result = GetResult(response);
    if (method == engine::HttpMethod::Post && result.answered()) engine::Log::Info("RestHandler: POST {}", path);
    if (onDone) onDone(result);
  });
}

RestResult RestHandler::GetResult(const engine::HttpResponse& response) {
  if (response.transportFailed || response.statusCode == 0) {
    // The client's own error text is preferred; when it is empty, the name of the failure kind
    // stands in.
    std::string message = response.error.empty() ? std::string(engine::ToString(response.failure)) : response.error;
    engine::Log::Warning("RestHandler: no answer: {}", message);
    return Failure(std::move(message));
  }
  engine::Log::Info("Operation Status: {}, {} bytes", StatusName(response.statusCode), response.body.size());
  RestResult r;
  r.StatusCode = response.statusCode;
  if (IsSuccess(response.statusCode)) {
    r.Result = response.body;
  } else {
    r.Error = RestError{"Failed", response.body};
  }
  return r;
}

std::string RestHandler::StatusName(int status) {
  const char* name = nullptr;
  switch (status) {
    case 200: name = "OK"; break;
    case 201: name = "Created"; break;
    case 202: name = "Accepted"; break;
    case 204: name = "NoContent"; break;
    case 301: name = "MovedPermanently"; break;
    case 302: name = "Found"; break;
    case 304: name = "NotModified"; break;
    case 400: name = "BadRequest"; break;
    case 401: name = "Unauthorized"; break;
    case 403: name = "Forbidden"; break;
    case 404: name = "NotFound"; break;
    case 405: name = "MethodNotAllowed"; break;
    case 408: name = "RequestTimeout"; break;
    case 409: name = "Conflict"; break;
    case 429: name = "TooManyRequests"; break;
    case 500: name = "InternalServerError"; break;
    case 502: name = "BadGateway"; break;
    case 503: name = "ServiceUnavailable"; break;
    case 504: name = "GatewayTimeout"; break;
    default: break;
  }
  // A code not listed above gives just its number: 418 becomes "418", while 404 becomes "NotFound
  // (404)".
  if (name == nullptr) return std::to_string(status);
  return std::string(name) + " (" + std::to_string(status) + ")";
}
