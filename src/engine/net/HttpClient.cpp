/*
 * Runs the game's HTTP requests on one curl multi handle and hands back their outcomes. Send wraps
 * a request in a Transfer, stores it in transfers_ and gives its easy handle to curl; Poll drives
 * curl, lets Finish turn each result into a response, and puts the id in ready_. A request refused
 * inside Send skips curl but joins the same queue, so both kinds are answered by the second half
 * of Poll. An id in ready_ counts only while transfers_ still holds it, which is how Cancel
 * withdraws an answer already queued. Curl keeps raw pointers into a Transfer, so Release must run
 * before one is destroyed.
 */
#include "engine/net/HttpClient.h"

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <utility>

namespace engine {

namespace {

// The header keeps the handle as void* so that its users need no curl include; this cast restores
// the type.
CURLM* Multi(void* p) { return static_cast<CURLM*>(p); }

// However many clients are made, curl's process-wide setup runs once, and it has to come before
// the first curl_multi_init.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long Milliseconds(double seconds) {
  // Written as a negated test so that NaN, like zero and negative values, ends up here.
  if (!(seconds > 0)) return 0;  // 0 = curl's own default (none for the request, 300 s to connect)
  // Capped at a day, 86,400,000 ms, which fits even a 32-bit long; 15 seconds gives 15000.
  return static_cast<long>(std::min(seconds * 1000.0, 24.0 * 3600.0 * 1000.0));
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Accepts only visible ASCII other than the colon, because a space, control character or colon in
// a name would change how the header line is split. The unsigned cast makes bytes from 128 up
// compare as large values on platforms where char is signed.
bool IsToken(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127 || c == ':') return false;
  }
  return true;
}

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has. The casts matter too: std::tolower is undefined for negative values.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Maps curl's result to the reason callers see. Connect and whole-request time-outs share one curl
// code, so both become TimedOut. The write error caused by OnBody's size limit would land in
// Other, which is why Finish checks tooLarge before asking here.
HttpFailure FailureOf(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_CONNECT: return HttpFailure::Refused;
    case CURLE_OPERATION_TIMEDOUT: return HttpFailure::TimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return HttpFailure::NameNotFound;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED: return HttpFailure::Tls;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return HttpFailure::BadRequest;
    case CURLE_FILESIZE_EXCEEDED: return HttpFailure::TooLarge;
    default: return HttpFailure::Other;
  }
}

}  // namespace

// Everything one request needs from Send to its callback. Curl is given the addresses of this
// object, its error buffer and its request body, so it lives on the heap and stays put while the
// map around it changes. It has no destructor that frees the curl handles; HttpClient::Release
// does that.
struct HttpClient::Transfer {
  HttpRequestId id = 0;
  HttpRequest request;
  std::string path;  // for the log
  HttpCallback callback;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  HttpResponse response;
  size_t maxBytes = 0;
  // Set by OnBody, since curl itself would report only a failed write.
  bool tooLarge = false;
  // Starts empty, so Finish can tell whether curl left a detailed message.
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // Curl calls this for each piece of the body. The sum is checked before appending, so the stored
  // body never exceeds maxBytes: with a limit of 100 and 90 bytes held, 10 more are taken and 11
  // end the transfer. This also covers answers that declare no length.
  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t n = size * count;
    if (t->response.body.size() + n > t->maxBytes) {
      t->tooLarge = true;
      return 0;  // ends the transfer with a write error
    }
    t->response.body.append(data, n);
    return n;
  }

  // Curl calls this once per header line, line ending included and without a terminating zero.
  // "Server: \tabc \r\n" is stored as name "Server" and value "abc"; the blank line that closes
  // the headers has no colon and is passed over.
  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      t->response.headers.clear();  // a new answer begins (after an interim one, such as 100)
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      // Copied into strings because curl's buffer is valid only during this call.
      t->response.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
    }
    // Skipped lines are reported as consumed too; any other count would make curl abort the
    // transfer.
    return n;
  }
};

// Each default of the struct is passed as the fallback, so the defaults are written down in one
// place, the header.
HttpClientOptions HttpClientOptions::FromSettings(const Settings& settings) {
  HttpClientOptions o;
  o.requestTimeoutSeconds = settings.GetDouble("http.requestTimeoutSeconds", o.requestTimeoutSeconds);
  o.connectTimeoutSeconds = settings.GetDouble("http.connectTimeoutSeconds", o.connectTimeoutSeconds);
  o.allowPlainHttp = settings.GetBool("http.allowPlainHttp", o.allowPlainHttp);
  int maxBytes = settings.GetInt("http.maxResponseBytes", static_cast<int>(o.maxResponseBytes));
  // Zero or a negative number keeps the default; cast to size_t, -1 would become an enormous
  // limit.
  if (maxBytes > 0) o.maxResponseBytes = static_cast<size_t>(maxBytes);
  o.caFile = settings.GetString("http.caFile", "");
  return o;
}

// hook_ is the last member declared, so the others exist before Poll can be registered. If curl
// gives no multi handle the client still works as an object: Send answers each request with a
// failure, delivered by Poll as usual.
HttpClient::HttpClient(HttpClientOptions options)
    : options_(std::move(options)), hook_(FramePhase::Input, [this] { Poll(); }) {
  GlobalInit();
  multi_ = curl_multi_init();
  if (multi_ == nullptr) Log::Error("http: could not start the transfer engine; every request will fail");
}

// Clearing the shared flag tells a Poll further up the call stack, whose callback is destroying
// this client, to stop. Every easy handle is released before the multi handle, the order curl
// requires.
HttpClient::~HttpClient() {
  *alive_ = false;
  hook_.Detach();
  for (auto& [id, transfer] : transfers_) Release(*transfer);
  transfers_.clear();
  if (multi_ != nullptr) curl_multi_cleanup(Multi(multi_));
}

// Detaches the easy handle from the multi handle before freeing it, and frees the header list last
// because curl uses that list without copying it. The pointers are nulled, so a second call does
// nothing.
void HttpClient::Release(Transfer& t) {
  if (t.easy != nullptr) {
    if (multi_ != nullptr) curl_multi_remove_handle(Multi(multi_), t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
  }
  if (t.headers != nullptr) {
    curl_slist_free_all(t.headers);
    t.headers = nullptr;
  }
}

// The transfer stays in transfers_, so it still counts as pending and can be cancelled until the
// next delivery. Release also frees a header list that Send had only partly built.
void HttpClient::FailEarly(Transfer& t, HttpFailure failure, std::string error) {
  t.response = HttpResponse{};
  t.response.transportFailed = true;
  t.response.failure = failure;
  t.response.error = std::move(error);
  Release(t);
  ready_.push_back(t.id);
}

// The transfer is registered before anything is checked, so each refusal below can go through
// FailEarly and still return an id that works with Cancel. The reference t stays valid after the
// move into the map, since only the pointer moves.
HttpRequestId HttpClient::Send(HttpRequest request, HttpCallback callback) {
  auto owned = std::make_unique<Transfer>();
  Transfer& t = *owned;
  // Incremented before use: the first id is 1, which keeps 0 free.
  t.id = ++lastId_;
  // Must be read before the request is moved from on the next line.
  t.path = LoggablePath(request.url);
  t.request = std::move(request);
  t.callback = std::move(callback);
  t.maxBytes = options_.maxResponseBytes;
  transfers_.emplace(t.id, std::move(owned));
  const HttpRequest& r = t.request;

  if (multi_ == nullptr) {
    FailEarly(t, HttpFailure::Other, "the transfer engine is not running");
    return t.id;
  }

  // The scheme and host decide whether the request may go out at all.
  CURLU* url = curl_url();
  // Curl's own parser is used, so the checks below judge the same host that the transfer will
  // contact. With no flags it guesses no scheme: "example.com/x" is rejected.
  if (url == nullptr || curl_url_set(url, CURLUPART_URL, r.url.c_str(), 0) != CURLUE_OK) {
    if (url != nullptr) curl_url_cleanup(url);
    FailEarly(t, HttpFailure::BadRequest, "the address is not a valid URL");
    return t.id;
  }
  char* schemePart = nullptr;
  char* hostPart = nullptr;
  curl_url_get(url, CURLUPART_SCHEME, &schemePart, 0);
  curl_url_get(url, CURLUPART_HOST, &hostPart, 0);
  std::string scheme = schemePart != nullptr ? schemePart : "";
  std::string host = hostPart != nullptr ? hostPart : "";
  curl_free(schemePart);
  curl_free(hostPart);
  curl_url_cleanup(url);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme != "https" && scheme != "http") {
    FailEarly(t, HttpFailure::BadRequest, "only http and https addresses are allowed");
    return t.id;
  }
  // An IPv6 host comes back from curl in brackets, as "[::1]", a form IsLoopbackHost knows.
  if (scheme == "http" && !options_.allowPlainHttp && !IsLoopbackHost(host)) {
    FailEarly(t, HttpFailure::BadRequest, fmt::format("plain http to {} is refused; the address must use https", host));
    return t.id;
  }

  // Headers: one "Name: value" line each; a line break would let a value add headers of its own.
  bool hasContentType = false;
  for (const HttpHeader& h : r.headers) {
    if (!IsToken(h.name) || HasLineBreak(h.value)) {
      FailEarly(t, HttpFailure::BadRequest, "a header name or value is malformed");
      return t.id;
    }
    if (SameName(h.name, "Content-Type")) hasContentType = true;
    // To curl, "Name:" with nothing after it means "remove this header"; "Name;" is its way to
    // send one with an empty value.
    std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
    t.headers = curl_slist_append(t.headers, line.c_str());
  }
  // No "Expect: 100-continue" round trip for larger bodies, and no form content type made up by curl.
  t.headers = curl_slist_append(t.headers, "Expect:");
  if (!hasContentType) t.headers = curl_slist_append(t.headers, "Content-Type:");

  t.easy = curl_easy_init();
  if (t.easy == nullptr) {
    FailEarly(t, HttpFailure::Other, "could not prepare the transfer");
    return t.id;
  }
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps curl from using signals for time-outs, which would affect the whole process.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options_.caFile.c_str());
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Milliseconds(options_.requestTimeoutSeconds));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(options_.connectTimeoutSeconds));
  // Turns away an answer whose declared length is already too large; OnBody counts the bytes of
  // the rest.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxResponseBytes));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
  // Lets Poll find the Transfer again from a finished easy handle.
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  // PUT and DELETE reuse curl's GET and POST handling with the method name replaced. Bodies are
  // not copied by curl, which reads them from r.body during the transfer, and the explicit size
  // lets them contain zero bytes.
  switch (r.method) {
    case HttpMethod::Get:
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
      break;
    case HttpMethod::Post:
    case HttpMethod::Put:
      if (r.method == HttpMethod::Put) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
      break;
    case HttpMethod::Delete:
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
      // Without this test an empty DELETE would be set up as a request that carries a body.
      if (!r.body.empty()) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
      }
      break;
  }

  // This only registers the transfer; Poll moves it on.
  if (CURLMcode added = curl_multi_add_handle(Multi(multi_), e); added != CURLM_OK) {
    FailEarly(t, HttpFailure::Other, curl_multi_strerror(added));
  }
  return t.id;
}

// False also for a request whose callback is running, because Poll takes it out of the map first.
// A callback can cancel another request of the same batch, whose callback then does not run.
bool HttpClient::Cancel(HttpRequestId id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return false;
  Release(*it->second);
  transfers_.erase(it);  // an id still in ready_ is skipped at delivery
  return true;
}

// Only a clean curl result with a real status counts as an answer. Otherwise a fresh response
// replaces the old one, so no partial body or headers reach the callback. Release comes last
// because the status and error text are read from the handle and its buffer.
void HttpClient::Finish(Transfer& t, int curlResult) {
  const auto code = static_cast<CURLcode>(curlResult);
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  if (code == CURLE_OK && status > 0) {
    t.response.statusCode = static_cast<int>(status);
  } else {
    HttpResponse failed;
    failed.transportFailed = true;
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      failed.failure = HttpFailure::TooLarge;
      failed.error = fmt::format("the answer is larger than {} bytes", t.maxBytes);
    } else if (code == CURLE_OK) {
      failed.failure = HttpFailure::Other;
      failed.error = "no HTTP answer";
    } else {
      failed.failure = FailureOf(code);
      failed.error = t.errorBuffer[0] != '\0' ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(code));
    }
    t.response = std::move(failed);
  }
  Release(t);
}

void HttpClient::Poll() {
  if (multi_ != nullptr && !transfers_.empty()) {
    int running = 0;
    curl_multi_perform(Multi(multi_), &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
      if (t == nullptr) continue;
      // The result is passed by value because Finish removes the handle from curl, after which the
      // message may no longer be read.
      Finish(*t, static_cast<int>(message->data.result));
      ready_.push_back(t->id);
    }
  }

  // Only what finished before now: requests sent by the callbacks below are answered later.
  std::deque<HttpRequestId> batch;
  batch.swap(ready_);
  // This copy of the pointer keeps the flag readable after the client is gone.
  std::shared_ptr<bool> alive = alive_;
  for (HttpRequestId id : batch) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) continue;  // cancelled
    // Ownership moves to this local before the callback runs, so the response outlives even a
    // callback that destroys the client.
    std::unique_ptr<Transfer> t = std::move(it->second);
    transfers_.erase(it);
    const HttpResponse& response = t->response;
    if (response.transportFailed) {
      Log::Warning("http: {} {} failed: {}", ToString(t->request.method), t->path, response.error);
    } else {
      Log::Info("http: {} {} answered {} ({} bytes)", ToString(t->request.method), t->path, response.statusCode,
                response.body.size());
    }
    if (t->callback) {
      // An exception from one handler is logged here so that the rest of the batch is still
      // delivered.
      try {
        t->callback(response);
      } catch (const std::exception& e) {
        Log::Error("http: the handler of {} {} failed: {}", ToString(t->request.method), t->path, e.what());
      } catch (...) {
        Log::Error("http: the handler of {} {} failed", ToString(t->request.method), t->path);
      }
    }
    // Must come before the loop touches transfers_ again.
    if (!*alive) return;  // a callback destroyed this client
  }
}

}  // namespace engine
