#pragma once
// The billing service of an Android store, as this build has it: there is no store app on this
// machine, so purchases are answered by the service itself.
//
// The game initialises it with the application's public key, asks it to buy a product id and,
// once the purchase has been verified and paid, to consume it. Every answer comes later, on a
// later frame (frame hook; without a live engine, call Update), through one of four events:
// purchase succeeded (product id and a purchase token the service made), purchase failed (an
// error text), consume succeeded (the purchase), consume failed (an error text).
//
// Like a real store it keeps what was bought and not consumed yet: such a product cannot be bought
// again ("already owned") until it is consumed, and OwnedPurchases() lists it, also after a
// restart (the list is kept in a file in the state folder). Without a file everything lives in
// memory (tests).
//
// What a purchase or a consume answers is scripted (tests); with nothing scripted the default
// answer is used, success unless set otherwise, so the desktop game can go through the whole
// flow. A success can be scripted to be delivered twice, as some stores do.
//
// Purchase tokens are never written to the log; the public key neither.

#include "engine/core/FrameHook.h"
#include "engine/core/LaterCalls.h"
#include "engine/core/Signal.h"
#include "engine/storage/AtomicFile.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct StorePurchase {
  std::string productId;
  std::string purchaseToken;
  bool operator==(const StorePurchase&) const = default;
};

// What the store answers a purchase.
enum class StorePurchaseAnswer {
  Success,
  Failure,       // the store reports an error (the player cancelled, the payment failed)
  SuccessTwice,  // the same success is delivered twice
};

class StoreBilling {
 public:
  // `name` names the store in log lines and its state file; `stateFile` empty: nothing is kept.
  explicit StoreBilling(std::string name, std::filesystem::path stateFile = {});
  ~StoreBilling();
  StoreBilling(const StoreBilling&) = delete;
  StoreBilling& operator=(const StoreBilling&) = delete;

  // "store-<name>.json" in the state folder.
  static std::filesystem::path DefaultPath(std::string_view name);

  const std::string& name() const { return name_; }

  // Connects (or reconnects) the service for the application with its public key.
  void Initialize(const std::string& publicKey);
  bool initialized() const { return initialized_; }
  int initializeCount() const { return initializeCount_; }

  // Buys a product; one purchase event follows on a later frame. Refused (a failure event) before
  // Initialize, for an empty product id and for a product owned and not consumed.
  void Purchase(const std::string& productId);
  // Consumes the owned purchase of a product; one consume event follows on a later frame.
  void Consume(const std::string& productId);
  // What was bought and not consumed, oldest first.
  const std::vector<StorePurchase>& OwnedPurchases() const { return owned_; }
  bool Owns(std::string_view productId) const;

  Signal<const StorePurchase&>& purchaseSucceeded() { return purchaseSucceeded_; }
  Signal<const std::string&>& purchaseFailed() { return purchaseFailed_; }
  Signal<const StorePurchase&>& consumeSucceeded() { return consumeSucceeded_; }
  Signal<const std::string&>& consumeFailed() { return consumeFailed_; }
  // Raised at once for every purchase token the service makes (tests hand it to a fake
  // verification service).
  Signal<const StorePurchase&>& tokenIssued() { return tokenIssued_; }

  // ---- scripting
  // The answers of the next purchases, in order; after them the default answer.
  void ScriptPurchase(StorePurchaseAnswer answer, std::string error = "payment cancelled by the user");
  // The answers of the next consumes (true: consumed), in order; after them: consumed.
  void ScriptConsume(bool consumed, std::string error = "consume failed");
  void SetDefaultPurchaseAnswer(StorePurchaseAnswer answer) { defaultAnswer_ = answer; }

  // Delivers what is due. Called by the frame hook; by hand only when no engine is live.
  void Update();
  // Answers not yet delivered.
  size_t pendingCount() const { return due_.size(); }

  // ---- records, for tests
  const std::vector<std::string>& purchaseRequests() const { return purchaseRequests_; }
  const std::vector<std::string>& consumeRequests() const { return consumeRequests_; }

 private:
  struct Scripted {
    StorePurchaseAnswer answer;
    std::string error;
  };
  struct ScriptedConsume {
    bool consumed;
    std::string error;
  };

  void Load();
  void Save();
  void Later(std::function<void()> deliver);
  static std::string NewToken();

  std::string name_;
  AtomicFile file_;
  bool persistent_ = false;
  bool initialized_ = false;
  int initializeCount_ = 0;
  std::vector<StorePurchase> owned_;
  std::deque<Scripted> purchaseScript_;
  std::deque<ScriptedConsume> consumeScript_;
  StorePurchaseAnswer defaultAnswer_ = StorePurchaseAnswer::Success;
  LaterCalls due_;
  std::vector<std::string> purchaseRequests_;
  std::vector<std::string> consumeRequests_;

  Signal<const StorePurchase&> purchaseSucceeded_;
  Signal<const std::string&> purchaseFailed_;
  Signal<const StorePurchase&> consumeSucceeded_;
  Signal<const std::string&> consumeFailed_;
  Signal<const StorePurchase&> tokenIssued_;
  FrameHook hook_;
};

}  // namespace engine
