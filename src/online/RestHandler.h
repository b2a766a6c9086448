#pragma once
// The game's HTTP layer for its JSON calls: each operation sends one request and answers a
// RestResult, so callers never handle transport errors themselves. The back-end client and the
// purchase verification use it.
//
// Every call is asynchronous: it returns at once and `onDone` runs on a later frame, on the main
// thread, exactly once (unless the client goes away first). POST bodies go as UTF-8 text with the
// content type "application/json"; the authorised POST adds "Authorization: <scheme> <token>". No
// other header is set. There is no time-out, retry or redirect handling of the layer's own: the
// HTTP client's apply.
//
// The log gets the status's name and the answer's length, and after an answered POST its method
// and path: never a body (answers may carry credentials), a header or a query.
//
// The requests go through the installed platform's HTTP client (OnlinePlatform); without one a
// call fails at once, with status 0.

#include "online/RestResult.h"

#include "engine/net/IHttpClient.h"

#include <functional>
#include <memory>
#include <string>

class RestHandler {
 public:
  using Callback = std::function<void(const RestResult&)>;

  static void PostRest(const std::string& URL, const std::string& RequsetBody, Callback onDone);
  static void PostRest(const std::string& URL, const std::string& RequsetBody, const std::string& AuthToken,
                       const std::string& ToeknName, Callback onDone);
  static void GetRest(const std::string& URL, Callback onDone);

  // Turns what the client answered into a result, logging its status.
  static RestResult GetResult(const engine::HttpResponse& response);

  // The name of an HTTP status for the log ("Forbidden (403)").
  static std::string StatusName(int status);

  // The client the most recent call went through.
  static inline std::weak_ptr<engine::IHttpClient> httpClient;

 private:
  static void Send(engine::HttpRequest request, Callback onDone);
};
