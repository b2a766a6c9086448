// Fuzz harness: a store's state file (store-<name>.json: the purchases owned and not consumed) as
// a crash or a hand edit might leave it.

#include "FuzzInput.h"

#include "engine/store/StoreBilling.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::StoreBilling store("fuzz", fuzz::WriteFile("store-fuzz.json", fuzz::Text(data, size)));
  store.Initialize("key");
  (void)store.OwnedPurchases().size();
  return 0;
}
