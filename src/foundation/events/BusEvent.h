#pragma once
// Handler lists of the event bus.
//
// A list is an immutable sequence of handlers, oldest first; every change builds a new sequence
// and puts it in place of the old one, so a raise walks the sequence it read and never sees a
// change made meanwhile: a handler added during a raise first runs on the next raise, and one
// removed during it still runs in it. Duplicates are allowed. Handlers whose owner has been
// destroyed are skipped and dropped at the next change.
//
//   Event<Sig>         a member with subscribe and unsubscribe; only the bus raises it.
//   HandlerField<Sig>  a plain public list that its users add to and remove from directly.

#include "foundation/events/BusHandler.h"

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class EventBroker;

namespace bus {

template <class Signature>
class HandlerList;

template <class R, class... Args>
class HandlerList<R(Args...)> {
 public:
  using Handler = BusHandler<R(Args...)>;
  using Result = R;

  constexpr HandlerList() = default;

  // True when the list holds at least one handler whose owner is still there.
  bool HasSubscribers() const {
    auto snapshot = list_;
    if (!snapshot) return false;
    for (const Handler& h : *snapshot)
      if (h.alive()) return true;
    return false;
  }

  // Entries of the list, gone owners included until the next change.
  size_t size() const { return list_ ? list_->size() : 0; }

 protected:
  // Runs every handler of the list as it stands now, in order; true when the list held a live
  // handler when the raise began.
  bool Raise(Args... args) const {
    auto snapshot = list_;  // keeps the sequence walked alive, whatever the handlers change
    if (!snapshot || snapshot->empty()) return false;
    bool anyLive = false;
    for (const Handler& h : *snapshot)
      if (h.alive()) {
        anyLive = true;
        break;
      }
    for (const Handler& h : *snapshot) h.TryRun(args...);
    return anyLive;
  }

  // As Raise; answers what the last handler run answered, or the result type's default.
  template <class Q = R>
    requires(!std::is_void_v<Q>)
  Q Request(Args... args) const {
    auto snapshot = list_;
    std::optional<Q> answer;
    if (snapshot)
      for (const Handler& h : *snapshot)
        if (auto a = h.TryAsk(args...)) answer = std::move(*a);
    return answer ? std::move(*answer) : Q{};
  }

  void Append(const Handler& handler) {
    auto next = std::make_shared<std::vector<Handler>>();
    if (list_) {
      next->reserve(list_->size() + 1);
      for (const Handler& h : *list_)
        if (h.alive()) next->push_back(h);
    }
    next->push_back(handler);
    list_ = std::move(next);
  }

  // Removes the most recently added entry equal to `handler`; nothing when there is none.
  void RemoveNewest(const Handler& handler) {
    if (!list_) return;
    const auto& current = *list_;
    size_t found = current.size();
    for (size_t i = current.size(); i-- > 0;)
      if (current[i] == handler) {
        found = i;
        break;
      }
    if (found == current.size()) return;
    auto next = std::make_shared<std::vector<Handler>>();
    next->reserve(current.size() - 1);
    for (size_t i = 0; i < current.size(); ++i)
      if (i != found && current[i].alive()) next->push_back(current[i]);
    if (next->empty()) list_.reset();
    else list_ = std::move(next);
  }

  void Clear() { list_.reset(); }

 private:
  std::shared_ptr<const std::vector<Handler>> list_;
};

// A member of the bus: code subscribes and unsubscribes; the bus's raisers run it.
//   EventBroker::PlaySound.Subscribe(this, &AudioPlayer::Play);     // a component
//   EventBroker::PlaySound.Subscribe(service, &SoundLog::OnSound);  // a shared service
//   EventBroker::PlaySound.Unsubscribe(this, &AudioPlayer::Play);   // the same pair again
template <class Signature>
class Event;

template <class R, class... Args>
class Event<R(Args...)> : public HandlerList<R(Args...)> {
  using Base = HandlerList<R(Args...)>;

 public:
  using Handler = typename Base::Handler;

  constexpr Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // An owner and one of its operations. A scene entity owner is followed by its handle; any
  // other plain owner must unsubscribe before it goes.
  template <class O, class C, class M>
  void Subscribe(O* owner, M C::*method) { this->Append(Handler::Member(owner, method)); }
  // An owner held by a shared pointer is followed by a weak reference.
  template <class O, class C, class M>
  void Subscribe(const std::shared_ptr<O>& owner, M C::*method) { this->Append(Handler::Member(owner, method)); }
  // A free or static function.
  template <class F>
    requires std::is_function_v<F>
  void Subscribe(F* function) { this->Append(Handler::Function(function)); }
  void Subscribe(const Handler& handler) { this->Append(handler); }

  template <class O, class C, class M>
  void Unsubscribe(O* owner, M C::*method) { this->RemoveNewest(Handler::Member(owner, method)); }
  template <class O, class C, class M>
  void Unsubscribe(const std::shared_ptr<O>& owner, M C::*method) { this->RemoveNewest(Handler::Member(owner, method)); }
  template <class F>
    requires std::is_function_v<F>
  void Unsubscribe(F* function) { this->RemoveNewest(Handler::Function(function)); }
  void Unsubscribe(const Handler& handler) { this->RemoveNewest(handler); }

 private:
  friend class ::EventBroker;
};

// A plain handler list: its users add and remove handlers directly, by the same rules.
template <class Signature>
class HandlerField;

template <class R, class... Args>
class HandlerField<R(Args...)> : public HandlerList<R(Args...)> {
  using Base = HandlerList<R(Args...)>;

 public:
  using Handler = typename Base::Handler;

  constexpr HandlerField() = default;
  HandlerField(const HandlerField&) = delete;
  HandlerField& operator=(const HandlerField&) = delete;

  template <class O, class C, class M>
  void Add(O* owner, M C::*method) { this->Append(Handler::Member(owner, method)); }
  template <class F>
    requires std::is_function_v<F>
  void Add(F* function) { this->Append(Handler::Function(function)); }
  void Add(const Handler& handler) { this->Append(handler); }

  template <class O, class C, class M>
  void Remove(O* owner, M C::*method) { this->RemoveNewest(Handler::Member(owner, method)); }
  template <class F>
    requires std::is_function_v<F>
  void Remove(F* function) { this->RemoveNewest(Handler::Function(function)); }
  void Remove(const Handler& handler) { this->RemoveNewest(handler); }

  // Anyone holding the field may run it.
  using Base::Raise;
  using Base::Clear;
};

}  // namespace bus
