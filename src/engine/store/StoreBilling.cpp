/*
 * Answers purchases and consumes from an in-memory list of owned products, which is written to the
 * state file after each change when there is one. Purchase and Consume settle the outcome at once,
 * from the script or the default, and queue only the event; Update then raises it. Initialize has
 * to come first, or both requests end in a failure event.
 */
#include "engine/store/StoreBilling.h"

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/scene/Content.h"
#include "engine/storage/Paths.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

constexpr const char* kFormat = "zurazor-store";
constexpr int kVersion = 1;

}  // namespace

// name_ is declared before file_, so the label built here already reads the moved-in name.
// stateFile is copied, not moved, because persistent_ still tests it afterwards.
StoreBilling::StoreBilling(std::string name, std::filesystem::path stateFile)
    : name_(std::move(name)),
      file_(stateFile, "store " + name_),
      persistent_(!stateFile.empty()),
      hook_(FramePhase::Input, [this] { Update(); }) {
  if (persistent_) Load();
}

// The hook's callback uses this object, so it is detached before any member goes.
StoreBilling::~StoreBilling() { hook_.Detach(); }

std::filesystem::path StoreBilling::DefaultPath(std::string_view name) {
  return Paths::StateFolder() / ("store-" + std::string(name) + ".json");
}

void StoreBilling::Load() {
  AtomicFile::JsonLoad load = file_.LoadValues(kFormat);
  if (load.status != AtomicFile::LoadStatus::Loaded) return;
  // Each record is read on its own: one that is not readable (a hand edit, an older build) is
  // dropped with the reason, and the others still load.
  ContentReader reader = ContentReader::FromJson(file_.path().string(), std::move(load.document));
  for (const JsonField& entry : reader.root().OptionalField("owned").Elements()) {
    // The reader gathers errors over the whole list, so only growth during this entry counts
    // against it. After one bad record with one error, a good one starts and ends at 1 and is
    // kept.
    const size_t errors = reader.errors().size();
    StorePurchase p{entry.Required<std::string>("productId"), entry.Required<std::string>("purchaseToken")};
    if (reader.errors().size() != errors || p.productId.empty() || p.purchaseToken.empty()) {
      Log::Warning("store {}: an owned purchase on file is not readable ({}); it is dropped", name_,
                   reader.errors().size() != errors ? reader.errors().back() : "an empty product or token");
      continue;
    }
    owned_.push_back(std::move(p));
  }
}

void StoreBilling::Save() {
  if (!persistent_) return;
  nlohmann::json list = nlohmann::json::array();
  for (const StorePurchase& p : owned_) list.push_back({{"productId", p.productId}, {"purchaseToken", p.purchaseToken}});
  nlohmann::json values = {{"owned", list}};
  FileWriteResult written = file_.WriteValues(kFormat, kVersion, values);
  // A failed write is only logged: the list in memory stays as changed and the caller goes on to
  // queue its event.
  if (!written.ok) Log::Error("store {}: could not save the owned purchases: {}", name_, written.error);
}

void StoreBilling::Initialize(const std::string& publicKey) {
  ++initializeCount_;
  if (publicKey.empty()) Log::Warning("store {}: initialised without the application's public key", name_);
  initialized_ = true;
}

bool StoreBilling::Owns(std::string_view productId) const {
  return std::any_of(owned_.begin(), owned_.end(), [&](const StorePurchase& p) { return p.productId == productId; });
}

std::string StoreBilling::NewToken() { return Device::MakeIdentifier() + Device::MakeIdentifier(); }

void StoreBilling::Later(std::function<void()> deliver) { due_.Add(std::move(deliver)); }

void StoreBilling::Purchase(const std::string& productId) {
  purchaseRequests_.push_back(productId);
  // Takes the error by value and moves it into the queued call, which runs after Purchase has
  // returned.
  auto fail = [this](std::string error) {
    Later([this, error = std::move(error)] { purchaseFailed_(error); });
  };
  if (!initialized_) return fail("billing service is not initialised");
  if (productId.empty()) return fail("no product id");
  if (Owns(productId)) return fail("item already owned");

  Scripted next{defaultAnswer_, "payment cancelled by the user"};
  // The refusals above return before this point, so a refused purchase uses up no scripted answer.
  if (!purchaseScript_.empty()) {
    next = std::move(purchaseScript_.front());
    purchaseScript_.pop_front();
  }
  if (next.answer == StorePurchaseAnswer::Failure) return fail(next.error);

  StorePurchase bought{productId, NewToken()};
  // The purchase is owned and saved before its success event is queued, so a restart in between
  // still finds it in OwnedPurchases().
  owned_.push_back(bought);
  Save();
  Log::Info("store {}: bought {}", name_, productId);
  tokenIssued_(bought);
  const int deliveries = next.answer == StorePurchaseAnswer::SuccessTwice ? 2 : 1;
  // Both deliveries of SuccessTwice carry the same token, while owned_ holds the purchase once;
  // listeners have to cope with the repeat.
  for (int i = 0; i < deliveries; ++i) Later([this, bought] { purchaseSucceeded_(bought); });
}

void StoreBilling::Consume(const std::string& productId) {
  consumeRequests_.push_back(productId);
  ScriptedConsume next{true, ""};
  // Taken before the checks below, so even a consume of a product that is not owned uses up one
  // scripted answer.
  if (!consumeScript_.empty()) {
    next = std::move(consumeScript_.front());
    consumeScript_.pop_front();
  }
  auto it = std::find_if(owned_.begin(), owned_.end(), [&](const StorePurchase& p) { return p.productId == productId; });
  if (it == owned_.end()) {
    Later([this] { consumeFailed_("item not owned"); });
    return;
  }
  // A failure here leaves the purchase in owned_, so it can be consumed again later and cannot be
  // bought until then.
  if (!initialized_ || !next.consumed) {
    std::string error = initialized_ ? next.error : "billing service is not initialised";
    Later([this, error = std::move(error)] { consumeFailed_(error); });
    return;
  }
  // Copied first, because erase invalidates the iterator and the event still needs the token.
  StorePurchase consumed = *it;
  owned_.erase(it);
  Save();
  Later([this, consumed] { consumeSucceeded_(consumed); });
}

void StoreBilling::ScriptPurchase(StorePurchaseAnswer answer, std::string error) {
  purchaseScript_.push_back({answer, std::move(error)});
}

void StoreBilling::ScriptConsume(bool consumed, std::string error) {
  consumeScript_.push_back({consumed, std::move(error)});
}

void StoreBilling::Update() { due_.RunDue(); }

}  // namespace engine
