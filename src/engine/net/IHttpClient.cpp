/*
 * Holds the helpers shared by HTTP clients and their callers: names for logging, header lookup,
 * and the string checks that decide which part of an address may be logged and where secrets may
 * travel. None keeps state. IsPrivateTransport cuts an address down to its host and leaves the
 * verdict to IsLoopbackHost, which HttpClient also asks about hosts parsed by curl.
 */
#include "engine/net/IHttpClient.h"

#include <algorithm>
#include <cctype>

namespace engine {

const char* ToString(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get: return "GET";
    case HttpMethod::Post: return "POST";
    case HttpMethod::Put: return "PUT";
    case HttpMethod::Delete: return "DELETE";
  }
  // Reached only by a value outside the enum.
  return "?";
}

const char* ToString(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::None: return "none";
    case HttpFailure::Refused: return "refused";
    case HttpFailure::TimedOut: return "timed out";
    case HttpFailure::NameNotFound: return "name not found";
    case HttpFailure::Tls: return "secure connection failed";
    case HttpFailure::BadRequest: return "bad request";
    case HttpFailure::TooLarge: return "answer too large";
    case HttpFailure::Cancelled: return "cancelled";
    case HttpFailure::Other: return "transfer failed";
  }
  return "?";
}

// Returns a copy; a header present with no value gives an empty string, an absent one nullopt.
std::optional<std::string> HttpResponse::Header(std::string_view name) const {
  auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  };
  for (const HttpHeader& h : headers)
    if (same(h.name, name)) return h.value;
  return std::nullopt;
}

std::string LoggablePath(std::string_view url) {
  std::string_view rest = url;
  if (size_t scheme = rest.find("://"); scheme != std::string_view::npos) {
    rest.remove_prefix(scheme + 3);
    size_t authorityEnd = rest.find_first_of("/?#");
    rest = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
  }
  size_t end = rest.find_first_of("?#");
  if (end != std::string_view::npos) rest = rest.substr(0, end);
  std::string path;
  if (rest.empty() || rest.front() != '/') path += '/';
  path.append(rest);
  return path;
}

bool IsLoopbackHost(std::string_view host) {
  std::string h(host);
  std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return std::tolower(c); });
  if (h == "localhost" || h == "[::1]" || h == "::1") return true;
  if (!h.starts_with("127.")) return false;
  // The prefix alone is not enough, as "127.example.com" is an ordinary name.
  return std::all_of(h.begin(), h.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

bool IsPrivateTransport(std::string_view url) {
  size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return false;
  std::string scheme(url.substr(0, schemeEnd));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme == "https") return true;
  if (scheme != "http") return false;
  std::string_view authority = url.substr(schemeEnd + 3);
  // Cut before looking for '@', which may also occur in a path or query.
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host;
  // An IPv6 address contains colons, so its end is the bracket: "[::1]:8080" gives "[::1]".
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(0, close + 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  return IsLoopbackHost(host);
}

}  // namespace engine
