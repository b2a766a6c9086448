// Fuzz harness: the credential store (credentials.json) as a crash or a hand edit might leave it.

#include "FuzzInput.h"

#include "engine/storage/SecureStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::SecureStore store(fuzz::WriteFile("credentials.json", fuzz::Text(data, size)));
  for (const std::string& key : store.Keys()) (void)store.Get(key);
  return 0;
}
