// Fuzz harness: an answer body of the back end as a broken or hostile server might send it, read
// by every parser of the back-end client (login, tokens, configuration, server time, catalogue).
// Whatever the bytes, each parser answers a value or nothing; none crashes or hangs.

#include "online/ServerConnection.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  (void)ServerConnection::ReadLoginAnswer(body);
  (void)ServerConnection::ReadTokens(body);
  (void)ServerConnection::ReadConfiguration(body);
  (void)ServerConnection::ReadServerTimestamp(body);
  (void)ServerConnection::ReadCatalogueAnswer(body);
  (void)ServerConnection::ReadCatalogue(body);
  return 0;
}
