#pragma once
// One handler of the event bus: an owner object and one of its operations.
//
// Two handlers are equal when they name the same owner and the same operation. The owner is
// reached in the way its kind allows:
//   - a scene entity (component or object): through a weak reference; once the engine has
//     destroyed it, the handler counts as gone and is skipped;
//   - an object held by a shared pointer (a service): through a weak reference as well;
//   - any other object: through a plain pointer; such an owner unsubscribes before it goes;
//   - no owner at all: a free or static function.
// The operation is called on the owner with its own dispatch, so an override runs.

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeinfo>

namespace bus {

// Identity of an operation: the type and bytes of a member-function or function pointer.
class OperationKey {
 public:
  OperationKey() = default;

  template <class P>
  static OperationKey Of(P pointer) {
    static_assert(std::is_trivially_copyable_v<P>, "operations are function or member-function pointers");
    static_assert(sizeof(P) <= kSize, "operation pointer larger than expected");
    OperationKey key;
    key.type_ = &typeid(P);
    std::memcpy(key.bytes_.data(), &pointer, sizeof(P));
    return key;
  }

  template <class P>
  P As() const {
    P pointer;
    std::memcpy(&pointer, bytes_.data(), sizeof(P));
    return pointer;
  }

  friend bool operator==(const OperationKey& a, const OperationKey& b) {
    if (a.type_ == nullptr || b.type_ == nullptr) return a.type_ == b.type_;
    return *a.type_ == *b.type_ && a.bytes_ == b.bytes_;
  }

 private:
  static constexpr size_t kSize = 2 * sizeof(void*);
  const std::type_info* type_ = nullptr;
  std::array<unsigned char, kSize> bytes_{};
};

// Who a handler belongs to, and whether it is still there.
class HandlerOwner {
 public:
  HandlerOwner() = default;

  template <class O>
  static HandlerOwner From(O* owner) {
    HandlerOwner h;
    h.address_ = Identity(owner);
    if constexpr (std::is_base_of_v<engine::SceneEntity, O>) {
      auto* entity = const_cast<engine::SceneEntity*>(static_cast<const engine::SceneEntity*>(owner));
      h.instanceId_ = entity->GetInstanceID();
      // An entity the engine does not own cannot be followed; it is treated as a plain owner.
      if (!entity->weak_from_this().expired()) {
        h.entity_ = engine::MakeHandle(entity);
        h.kind_ = Kind::Entity;
        h.component_ = std::is_base_of_v<engine::Component, O>;
      } else {
        h.kind_ = Kind::Plain;
      }
    } else {
      h.kind_ = Kind::Plain;
    }
    return h;
  }

  template <class O>
  static HandlerOwner From(const std::shared_ptr<O>& owner) {
    if constexpr (std::is_base_of_v<engine::SceneEntity, O>) {
      return From(owner.get());
    } else {
      HandlerOwner h;
      h.address_ = Identity(owner.get());
      h.shared_ = std::shared_ptr<const void>(owner, owner.get());
      h.kind_ = Kind::Shared;
      return h;
    }
  }

  static HandlerOwner None() { return {}; }

  // False once a tracked owner is gone.
  bool alive() const {
    switch (kind_) {
      case Kind::Entity: return entity_.IsValid();
      case Kind::Shared: return !shared_.expired();
      default: return true;
    }
  }

  // Keeps a tracked owner alive while its operation runs; empty when it is gone. A scene entity
  // is kept by an engine release hold (its memory cannot go while the hold is taken, and taking
  // it costs no reference count), anything else by a reference.
  struct Keep {
    bool alive = false;
    std::shared_ptr<const void> hold;
    bool entity = false;
    Keep() = default;
    Keep(bool alive, std::shared_ptr<const void> hold, bool entity = false)
        : alive(alive), hold(std::move(hold)), entity(entity) {
      if (entity) engine::Engine::TakeReleaseHold();
    }
    Keep(const Keep&) = delete;
    Keep& operator=(const Keep&) = delete;
    ~Keep() {
      if (entity) engine::Engine::DropReleaseHold();
    }
  };
  Keep Lock() const {
    switch (kind_) {
      case Kind::Entity:
        if (!entity_.IsValid()) return {};
        return {true, nullptr, true};
      case Kind::Shared: {
        auto sp = shared_.lock();
        if (!sp) return {};
        return {true, std::move(sp)};
      }
      default: return {true, nullptr};
    }
  }

  const void* address() const { return address_; }
  int instanceId() const { return instanceId_; }
  // The owner when it is a component of the engine's and still there: its handlers run as its code.
  engine::Component* component() const {
    return component_ ? static_cast<engine::Component*>(entity_.Get()) : nullptr;
  }

  friend bool operator==(const HandlerOwner& a, const HandlerOwner& b) {
    return a.address_ == b.address_ && a.instanceId_ == b.instanceId_;
  }

 private:
  enum class Kind { None, Plain, Entity, Shared };

  template <class O>
  static const void* Identity(O* owner) {
    if constexpr (std::is_polymorphic_v<O>) return dynamic_cast<const void*>(owner);
    else return owner;
  }

  Kind kind_ = Kind::None;
  const void* address_ = nullptr;
  int instanceId_ = 0;  // run-unique for scene entities, so a reused address never matches
  bool component_ = false;
  engine::Handle<engine::SceneEntity> entity_;
  std::weak_ptr<const void> shared_;
};

template <class Signature>
class BusHandler;

// A handler for a member of signature R(Args...).
template <class R, class... Args>
class BusHandler<R(Args...)> {
 public:
  BusHandler() = default;

  // `method` of `owner`; the owner's class may derive from the class that declares it.
  template <class O, class C, class M>
  static BusHandler Member(O* owner, M C::*method) {
    static_assert(std::is_member_function_pointer_v<M C::*>, "a handler is an operation of its owner");
    static_assert(std::is_base_of_v<C, O>, "the operation must belong to the owner's class");
    static_assert(std::is_invocable_r_v<R, M C::*, C*, Args...>, "the operation does not fit this member's signature");
    BusHandler h;
    h.owner_ = HandlerOwner::From(owner);
    h.target_ = static_cast<void*>(const_cast<std::remove_const_t<C>*>(static_cast<const C*>(owner)));
    h.op_ = OperationKey::Of(method);
    h.call_ = &CallMember<C, M C::*>;
    return h;
  }

  template <class O, class C, class M>
  static BusHandler Member(const std::shared_ptr<O>& owner, M C::*method) {
    BusHandler h = Member(owner.get(), method);
    h.owner_ = HandlerOwner::From(owner);
    return h;
  }

  // A free or static function.
  template <class F>
  static BusHandler Function(F* function) {
    static_assert(std::is_function_v<F>, "a handler without owner is a function");
    static_assert(std::is_invocable_r_v<R, F*, Args...>, "the function does not fit this member's signature");
    BusHandler h;
    h.op_ = OperationKey::Of(function);
    h.call_ = &CallFunction<F*>;
    return h;
  }

  bool alive() const { return call_ != nullptr && owner_.alive(); }
  const HandlerOwner& owner() const { return owner_; }

  // Runs the operation when its owner is still there; false when the owner is gone.
  bool TryRun(Args... args) const {
    auto keep = owner_.Lock();
    if (!keep.alive || call_ == nullptr) return false;
    engine::Engine::RunningScope running(RunsAs());
    call_(target_, op_, args...);
    return true;
  }

  // The operation's answer when its owner is still there; nothing when the owner is gone.
  template <class Q = R>
    requires(!std::is_void_v<Q>)
  std::optional<Q> TryAsk(Args... args) const {
    auto keep = owner_.Lock();
    if (!keep.alive || call_ == nullptr) return std::nullopt;
    engine::Engine::RunningScope running(RunsAs());
    return call_(target_, op_, args...);
  }

  friend bool operator==(const BusHandler& a, const BusHandler& b) { return a.owner_ == b.owner_ && a.op_ == b.op_; }

 private:
  using Call = R (*)(void* target, const OperationKey& op, Args... args);

  // A component owner's handler runs as that component's code; any other runs as its raiser's.
  engine::Component* RunsAs() const {
    engine::Component* c = owner_.component();
    return c != nullptr ? c : engine::Engine::runningComponent();
  }

  template <class C, class P>
  static R CallMember(void* target, const OperationKey& op, Args... args) {
    if constexpr (std::is_void_v<R>) std::invoke(op.As<P>(), static_cast<C*>(target), args...);
    else return std::invoke(op.As<P>(), static_cast<C*>(target), args...);
  }
  template <class P>
  static R CallFunction(void*, const OperationKey& op, Args... args) {
    if constexpr (std::is_void_v<R>) std::invoke(op.As<P>(), args...);
    else return std::invoke(op.As<P>(), args...);
  }

  HandlerOwner owner_;
  void* target_ = nullptr;
  OperationKey op_;
  Call call_ = nullptr;
};

}  // namespace bus
