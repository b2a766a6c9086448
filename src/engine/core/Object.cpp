/*
 * Keeps the tree of scene objects. A Transform stores values relative to its parent and works out
 * world ones by walking up parent_ on each call, so moving an ancestor needs no update below it.
 * The active state is cached instead: SetParent and SetActive first refresh activeInHierarchy_ for
 * the subtree, then PropagateActive tells the components. While doom_ is set on an object,
 * PropagateActive enables nothing there.
 */
#include "engine/core/Object.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

namespace {
// Starts at 1 because a Handle with id 0 counts as one that never named anything.
std::atomic<int> g_nextInstanceId{1};

// Positive angles turn x towards y: (1, 0) by 90 degrees becomes (0, 1), up to rounding. Zero
// returns the point untouched, free of rounding.
Vec3 RotateZ(Vec3 p, float degrees) {
  if (degrees == 0.0f) return p;
  float r = degrees * kDeg2Rad;
  float c = std::cos(r), s = std::sin(r);
  return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}
}  // namespace

SceneEntity::SceneEntity() : instanceId_(g_nextInstanceId++) {}

// ---------------------------------------------------------------- Transform

Vec3 Transform::TransformPoint(Vec3 local) const {
  // Scale, then rotation, then translation; InverseTransformPoint undoes these in the opposite
  // order, so the two must change together.
  Vec3 scaled = Vec3::Scale(local, lossyScale());
  return position() + RotateZ(scaled, eulerAngles().z);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 d = RotateZ(world - position(), -eulerAngles().z);
  Vec3 s = lossyScale();
  // An axis scaled to 0 can't be inverted, so it gives 0 rather than infinity or NaN.
  auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
  return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

Vec3 Transform::position() const {
  Object* p = owner_.parent_;
  return p ? p->transform_.TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 worldPosition) {
  Object* p = owner_.parent_;
  localPosition_ = p ? p->transform_.InverseTransformPoint(worldPosition) : worldPosition;
}

// Adds the angles axis by axis up the chain. Points are turned by the z sum alone.
Vec3 Transform::eulerAngles() const {
  Object* p = owner_.parent_;
  return p ? p->transform_.eulerAngles() + localEuler_ : localEuler_;
}

void Transform::SetEulerAngles(Vec3 worldEuler) {
  Object* p = owner_.parent_;
  localEuler_ = p ? worldEuler - p->transform_.eulerAngles() : worldEuler;
}

Vec3 Transform::lossyScale() const {
  Object* p = owner_.parent_;
  return p ? Vec3::Scale(p->transform_.lossyScale(), localScale_) : localScale_;
}

Transform* Transform::parent() const { return owner_.parent_ ? &owner_.parent_->transform_ : nullptr; }

// Relinks the object, then restores its world placement if asked, then reports a changed active
// state. The refusals come first, so a refused move leaves everything as it was.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  Object* np = newParent ? &newParent->owner_ : nullptr;
  if (np == owner_.parent_) return;
  for (Object* a = np; a; a = a->parent_)
    if (a == &owner_) return;  // never under itself or its own child
  if (owner_.doom_ == Object::Doom::Destroying || owner_.destroyed_) {
    Log::Warning("'{}' is being destroyed and can't be moved", owner_.name());
    return;
  }
  if (np && np->closed()) {
    Log::Warning("'{}' can't be moved under '{}', which is being destroyed", owner_.name(), np->name());
    return;
  }
  // Moved out of a hierarchy that is being destroyed: it escapes.
  const bool rescued = owner_.doom_ == Object::Doom::Dying;
  // Clears the whole subtree before the activation below, since PropagateActive(true) returns at
  // once for an object whose doom_ is set.
  if (rescued) owner_.SetDoom(Object::Doom::None);
  bool wasActive = owner_.activeInHierarchy();
  // Read before relinking, because these are computed through the current parent.
  Vec3 pos = position(), euler = eulerAngles(), scale = lossyScale();
  if (owner_.parent_) std::erase(owner_.parent_->children_, &owner_);
  owner_.parent_ = np;
  if (np) np->children_.push_back(&owner_);
  owner_.RefreshActiveInHierarchy();
  if (worldPositionStays) {
    SetPosition(pos);
    SetEulerAngles(euler);
    Vec3 ps = np ? np->transform_.lossyScale() : Vec3::one();
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    // World scale 2 under a parent scaled by 4 gives a local 0.5; a parent axis of 0 gives 0, and
    // the world scale on that axis is then lost.
    localScale_ = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
  }
  bool nowActive = owner_.activeInHierarchy();
  if (rescued) {
    // Its components were told OnDisable when the destruction began.
    if (nowActive) owner_.PropagateActive(true);
  } else if (wasActive != nowActive) {
    owner_.PropagateActive(nowActive);
  }
}

int Transform::childCount() const { return static_cast<int>(owner_.children_.size()); }

Transform& Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount())
    throw std::out_of_range("child index " + std::to_string(index) + " of '" + owner_.name() + "'");
  return owner_.children_[static_cast<size_t>(index)]->transform_;
}

// Looks at direct children for the first name and recurses for the rest of the path, so "a/b"
// means child b of child a.
Transform* Transform::Find(const std::string& path) const {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (Object* c : owner_.children_) {
    if (c->name() != head) continue;
    if (slash == std::string::npos) return &c->transform_;
    // On failure the loop goes on, so a later sibling with the same name gets its turn.
    if (Transform* t = c->transform_.Find(path.substr(slash + 1))) return t;
  }
  return nullptr;
}

// An object without a parent answers 0.
int Transform::GetSiblingIndex() const {
  if (!owner_.parent_) return 0;
  auto& sib = owner_.parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), &owner_) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!owner_.parent_) return;
  auto& sib = owner_.parent_->children_;
  std::erase(sib, &owner_);
  // The index counts positions after the object was taken out: in A, B, C, moving A to 1 gives B,
  // A, C. Too large an index means last.
  index = Clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, &owner_);
}

void Transform::SetAsLastSibling() {
  if (owner_.parent_) SetSiblingIndex(static_cast<int>(owner_.parent_->children_.size()));
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Object* o = &owner_; o; o = o->parent_)
    if (o == &other.owner_) return true;
  return false;
}

// ---------------------------------------------------------------- Object

Object::Object(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)), transform_(*this) {}

Object::~Object() = default;

// Relies on the parent's cached flag being current, so it sets its own before descending.
void Object::RefreshActiveInHierarchy() {
  const bool now = activeSelf_ && (parent_ == nullptr || parent_->activeInHierarchy_);
  if (now == activeInHierarchy_) return;  // then nothing below changes either
  activeInHierarchy_ = now;
  for (Object* child : children_) child->RefreshActiveInHierarchy();
}

// Only the root's sceneId_ decides; those of the objects below it are not consulted.
bool Object::persistent() const {
  const Object* root = this;
  while (root->parent_) root = root->parent_;
  return root->sceneId_ == 0;
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  Engine::StepScope step(engine_);
  bool was = activeInHierarchy();
  activeSelf_ = active;
  RefreshActiveInHierarchy();
  bool now = activeInHierarchy();
  // Under an inactive parent only activeSelf_ changes, and the components hear nothing until the
  // parent becomes active.
  if (was != now) PropagateActive(now);
}

void Object::PropagateActive(bool nowActive) {
  if (destroyed_ || (nowActive && doom_ != Doom::None)) return;
  if (nowActive) {
    engine_.AwakeAndEnable(*this);
  } else {
    // Indexed with size() read anew each time, because a callback that attaches a component grows
    // components_ and could invalidate iterators.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      engine_.routines().StopAllOwnedBy(&c);
      engine_.CallDisable(c);
    }
  }
  // Children whose own flag is on follow their parent.
  auto kids = children_;
  // Walks a copy, since a callback may move a child and alter children_ during the loop.
  for (Object* child : kids)
    if (child->activeSelf_) child->PropagateActive(nowActive);
}

bool Object::IsGone(const Component& c) { return c.destroyed_; }

// Marks the object and its descendants using its own stack, so depth costs no recursion. An object
// already destroyed is skipped together with what hangs below it.
void Object::SetDoom(Doom doom) {
  std::vector<Object*> open{this};
  while (!open.empty()) {
    Object* o = open.back();
    open.pop_back();
    if (o->destroyed_) continue;
    o->doom_ = doom;
    open.insert(open.end(), o->children_.begin(), o->children_.end());
  }
}

void Object::Attach(std::shared_ptr<Component> component) {
  component->object_ = this;
  components_.push_back(component);
  if (closed()) {
    // Kept by the object only so that the caller's reference stays good until the object goes.
    component->destroyed_ = true;
    Log::Warning("'{}' is being destroyed and takes no new component", name_);
    return;
  }
  // The caller's reference stays readable even when a scene change its Awake asked for
  // destroys the object.
  Engine::ReleaseHold hold;
  engine_.OnAttached(*component);
}

}  // namespace engine
