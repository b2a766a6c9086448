#pragma once
// The back-button stack: screens that close on the back key push a handler while they are open.
// A press runs only the most recently pushed handler. Pushing keeps duplicates; removing takes
// away the oldest equal entry. The stack is one list changed in place.

#include "foundation/events/BusHandler.h"

#include <vector>

class EventBroker;

namespace bus {

class BackButtonStack {
 public:
  using Handler = BusHandler<void()>;

  explicit constexpr BackButtonStack(std::vector<Handler>* list) : list_(list) {}
  BackButtonStack(const BackButtonStack&) = delete;
  BackButtonStack& operator=(const BackButtonStack&) = delete;

  template <class O, class C, class M>
  void Subscribe(O* owner, M C::*method) { list_->push_back(Handler::Member(owner, method)); }
  template <class O, class C, class M>
  void Subscribe(const std::shared_ptr<O>& owner, M C::*method) { list_->push_back(Handler::Member(owner, method)); }
  template <class F>
    requires std::is_function_v<F>
  void Subscribe(F* function) { list_->push_back(Handler::Function(function)); }
  void Subscribe(const Handler& handler) { list_->push_back(handler); }

  template <class O, class C, class M>
  void Unsubscribe(O* owner, M C::*method) { RemoveOldest(Handler::Member(owner, method)); }
  template <class O, class C, class M>
  void Unsubscribe(const std::shared_ptr<O>& owner, M C::*method) { RemoveOldest(Handler::Member(owner, method)); }
  template <class F>
    requires std::is_function_v<F>
  void Unsubscribe(F* function) { RemoveOldest(Handler::Function(function)); }
  void Unsubscribe(const Handler& handler) { RemoveOldest(handler); }

  size_t size() const { return list_->size(); }

 private:
  friend class ::EventBroker;

  void RemoveOldest(const Handler& handler) {
    for (auto it = list_->begin(); it != list_->end(); ++it)
      if (*it == handler) {
        list_->erase(it);
        return;
      }
  }

  // Runs the newest entry; false when the stack is empty. Entries of owners that are gone are
  // dropped from the top first, so they never take a press.
  bool Press() {
    while (!list_->empty() && !list_->back().alive()) list_->pop_back();
    if (list_->empty()) return false;
    Handler top = list_->back();  // a copy: the handler may remove itself
    top.TryRun();
    return true;
  }

  std::vector<Handler>* list_;
};

}  // namespace bus
