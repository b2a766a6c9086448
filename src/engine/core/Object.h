#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a place in the hierarchy and a transform,
// with components added and found by type.

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Component;
class Engine;
class Object;

using ObjectHandle = Handle<Object>;

// Placement of an object: local position, rotation (Euler degrees, z is the 2D turn) and scale
// relative to its parent. World values are composed for the 2D plane.
class Transform {
 public:
  explicit Transform(Object& owner) : owner_(owner) {}

  Object& gameObject() const { return owner_; }

  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  Vec3 localEulerAngles() const { return localEuler_; }
  void SetLocalEulerAngles(Vec3 e) { localEuler_ = e; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }

  Vec3 position() const;
  void SetPosition(Vec3 worldPosition);
  Vec3 eulerAngles() const;
  void SetEulerAngles(Vec3 worldEuler);
  // Product of the scales from the root down to this object.
  Vec3 lossyScale() const;

  // A point from this object's local space to world space, and back.
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  void Translate(Vec3 delta) { SetPosition(position() + delta); }
  void Rotate(float degreesZ) { localEuler_.z += degreesZ; }

  Transform* parent() const;
  // Keeps the world placement when worldPositionStays, else keeps the local values. Refused (and
  // logged) under an object that is being destroyed, and for an object whose own destruction has
  // begun. A child moved out of a hierarchy that is being destroyed escapes the destruction: its
  // components are enabled again (their routines stopped, as on a deactivation).
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform& GetChild(int index) const;
  // The first child with this name, or a path "a/b/c" of names below this one.
  Transform* Find(const std::string& path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform& other) const;

 private:
  Object& owner_;
  Vec3 localPosition_{};
  Vec3 localEuler_{};
  Vec3 localScale_{1, 1, 1};
};

class Object final : public SceneEntity {
 public:
  Object(Engine& engine, std::string name);
  ~Object() override;

  Engine& engine() const { return engine_; }
  ObjectHandle handle() { return MakeHandle(this); }

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  // Kept up to date by every change of an active flag or a parent, not walked.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // True for objects kept across scene changes.
  bool persistent() const;
  // The scene generation the object was created in (objects of a scene go when it unloads).
  int sceneId() const { return sceneId_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }

  // Adds a component; its Awake and OnEnable run before this returns (unless the object is being
  // built from a template or a scene, or is inactive: then they run when that ends or it activates).
  // An object that is being destroyed takes no new component: it is made already destroyed (it
  // never wakes, and reads as absent), and the refusal is logged.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsGone(*c)) return t;
    return nullptr;
  }
  template <class T>
  bool TryGetComponent(T*& out) const {
    out = GetComponent<T>();
    return out != nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsGone(*c)) out.push_back(t);
    return out;
  }
  // This object first, then its children depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (includeInactive || activeInHierarchy())
      if (T* t = GetComponent<T>()) return t;
    for (Object* child : children_)
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // This object first, then its parents upwards.
  template <class T>
  T* GetComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }

  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (includeInactive || activeInHierarchy())
      for (T* t : GetComponents<T>()) out.push_back(t);
    for (Object* child : children_) child->CollectInChildren<T>(out, includeInactive);
  }
  static bool IsGone(const Component& c);
  void Attach(std::shared_ptr<Component> component);
  void PropagateActive(bool nowActive);
  // Recomputes activeInHierarchy from the parent's, here and below where it changed.
  void RefreshActiveInHierarchy();

  Engine& engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool pendingDestroy_ = false;
  // Where the object stands in a destruction under way: Dying while a hierarchy above it is being
  // destroyed (moving it under a live parent still rescues it), Destroying once its own
  // destruction has begun (it can no longer move, nor take children or components).
  enum class Doom : unsigned char { None, Dying, Destroying };
  Doom doom_ = Doom::None;
  // Dying, Destroying or destroyed: nothing may join it.
  bool closed() const { return doom_ != Doom::None || destroyed_; }
  void SetDoom(Doom doom);  // on the whole hierarchy below, this object included
  int sceneId_ = 0;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::shared_ptr<Component>> components_;
  Transform transform_;
};

// How an object template builds its object: sets the name and adds and configures components.
using ObjectBuilder = std::function<void(Object&)>;

}  // namespace engine
