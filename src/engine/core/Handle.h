#pragma once
// Handles: references to scene objects and components whose validity can be tested after the
// thing they name is gone. Board cells, handler lists and queues hold handles, never raw
// pointers; a destroyed object reads as absent.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

// What every scene object and component has: a run-unique instance id and a destroyed mark.
class SceneEntity : public std::enable_shared_from_this<SceneEntity> {
 public:
  SceneEntity();
  virtual ~SceneEntity() = default;
  SceneEntity(const SceneEntity&) = delete;
  SceneEntity& operator=(const SceneEntity&) = delete;

  int GetInstanceID() const { return instanceId_; }
  // True once the engine has destroyed it (not merely asked to).
  bool isDestroyed() const { return destroyed_; }

 protected:
  friend class Engine;
  friend class Object;
  bool destroyed_ = false;

 private:
  int instanceId_;
};

// Thrown when code dereferences a handle whose target is gone; the engine catches it at the
// callback boundary, logs it and goes on.
class MissingReferenceError : public std::runtime_error {
 public:
  explicit MissingReferenceError(const std::string& what) : std::runtime_error(what) {}
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}  // NOLINT: an empty handle from nullptr
  explicit Handle(const std::shared_ptr<T>& p) : ptr_(p), target_(p.get()), id_(p ? p->GetInstanceID() : 0) {}

  // Accepts a handle of a derived type.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : ptr_(other.weak()), target_(other.target_), id_(other.instanceId()) {}  // NOLINT

  // The target, or nullptr when it is gone. Scene objects live and die on the main thread only,
  // so a target whose owner has not expired is still there: no reference count is taken.
  T* Get() const {
    if (target_ == nullptr || ptr_.expired() || target_->isDestroyed()) return nullptr;
    return target_;
  }
  bool IsValid() const { return Get() != nullptr; }
  explicit operator bool() const { return IsValid(); }

  T* operator->() const { return &Deref(); }
  T& operator*() const { return Deref(); }

  // The instance id of the target it was made for (kept after the target is gone).
  int instanceId() const { return id_; }
  // True for a handle that never named anything.
  bool empty() const { return id_ == 0; }
  void Reset() {
    ptr_.reset();
    target_ = nullptr;
    id_ = 0;
  }

  const std::weak_ptr<T>& weak() const { return ptr_; }

  // The same target viewed as another type, or an empty handle when it is not of that type.
  template <class U>
  Handle<U> As() const {
    auto sp = ptr_.lock();
    auto cast = std::dynamic_pointer_cast<U>(sp);
    return cast ? Handle<U>(cast) : Handle<U>();
  }

  // Equality is identity, whether the target is alive or not: two handles are equal when they
  // were made for the same target, and `h == nullptr` is `h == Handle()`, true only for a handle
  // that never named anything (see empty()). Whether the target is still there is asked with
  // IsValid() or `if (h)`.
  friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }
  friend bool operator==(const Handle& a, std::nullptr_t) { return a.empty(); }

 private:
  T& Deref() const {
    T* p = Get();
    if (!p) throw MissingReferenceError("the object of type behind this handle has been destroyed");
    return *p;
  }

  template <class U>
  friend class Handle;

  std::weak_ptr<T> ptr_;
  T* target_ = nullptr;
  int id_ = 0;
};

// A handle to something the engine owns, made from a pointer to it (nullptr gives an empty handle).
template <class T>
Handle<T> MakeHandle(T* p) {
  if (!p) return {};
  std::shared_ptr<SceneEntity> owner = static_cast<SceneEntity*>(p)->shared_from_this();
  return Handle<T>(std::shared_ptr<T>(owner, p));
}

}  // namespace engine

template <class T>
struct std::hash<engine::Handle<T>> {
  size_t operator()(const engine::Handle<T>& h) const noexcept { return std::hash<int>()(h.instanceId()); }
};
