/*
 * Registers templates and sprites by key, and runs loads and instantiations as operation records
 * shared with the handles given out. Start queues an operation; Update completes it when its frame
 * comes, or WaitForCompletion does so at once, both through Complete, which looks the key up,
 * stores the result and runs the callbacks. Each built object is recorded with the operation
 * behind it, if there is one, so releasing the object or the handle ends both. Objects destroyed
 * elsewhere are noticed through the engine's destruction count and their operations released with
 * them.
 */
#include "engine/scene/Assets.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

namespace {

const char* KindName(detail::AssetKind kind) {
  switch (kind) {
    case detail::AssetKind::Template: return "template";
    case detail::AssetKind::Sprite: return "sprite";
    case detail::AssetKind::Instance: return "instance";
  }
  return "asset";
}

}  // namespace

const char* ToString(AssetStatus status) {
  switch (status) {
    case AssetStatus::None: return "None";
    case AssetStatus::Succeeded: return "Succeeded";
    case AssetStatus::Failed: return "Failed";
  }
  return "None";
}

void detail::RunCompletion(const AssetOperation& op, const std::function<void()>& call) {
  Engine::Guard("completion of " + std::string(KindName(op.kind)) + " '" + op.key + "'", call);
}

// ---------------------------------------------------------------- handles

const std::string& AsyncLoad::key() const {
  // The function returns a reference, so an empty handle needs a string that outlives the call.
  static const std::string empty;
  return op_ ? op_->key : empty;
}

void AsyncLoad::WaitForCompletion() const {
  // Callbacks run inside this call, before it returns. A handle whose service has been cleared has
  // no owner and is left as it is.
  if (op_ && !op_->done && !op_->released && op_->owner) op_->owner->Complete(op_);
}

// ---------------------------------------------------------------- registry

Assets::Assets(Engine& engine) : engine_(engine) {}

Assets::~Assets() { Clear(); }

bool Assets::RegisterTemplate(const std::string& key, ObjectBuilder builder) {
  if (key.empty()) {
    Log::Error("An object template needs a key");
    return false;
  }
  if (HasTemplate(key)) Log::Warning("Object template '{}' registered again; the new one replaces it", key);
  // Replaces the shared template instead of editing it, so loads that already completed keep the
  // one they were given.
  templates_[key] = std::make_shared<const ObjectTemplate>(ObjectTemplate{key, std::move(builder)});
  return true;
}

std::vector<std::string> Assets::templateKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, prefab] : templates_) keys.push_back(key);
  return keys;
}

std::vector<std::string> Assets::spriteKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, sprite] : sprites_) keys.push_back(key);
  return keys;
}

bool Assets::RegisterSprite(const std::string& key, Sprite sprite) {
  if (key.empty()) {
    Log::Error("A sprite needs a key");
    return false;
  }
  // Written as a negation so that NaN is refused too; a plain test for zero or less would let it
  // through.
  if (!(sprite.pixelsPerUnit > 0)) {
    Log::Error("Sprite '{}' needs a positive pixels-per-unit", key);
    return false;
  }
  if (HasSprite(key)) Log::Warning("Sprite '{}' registered again; the new one replaces it", key);
  if (sprite.name.empty()) sprite.name = key;
  sprites_[key] = std::make_shared<const Sprite>(std::move(sprite));
  return true;
}

// ---------------------------------------------------------------- loading

std::shared_ptr<detail::AssetOperation> Assets::Start(const std::string& key, detail::AssetKind kind) {
  auto op = std::make_shared<detail::AssetOperation>();
  op->id = ++lastId_;
  op->key = key;
  op->kind = kind;
  op->owner = this;
  // Inside a frame the count is this frame's, outside it the last stepped one: either way the
  // completion comes on a later frame.
  op->dueFrame = engine_.time().frameCount + loadFrames_;
  // The list shares ownership, so the operation still completes when the caller drops its handle.
  operations_.push_back(op);
  return op;
}

void Assets::Complete(const std::shared_ptr<detail::AssetOperation>& opPtr) {
  detail::AssetOperation& op = *opPtr;
  if (op.done || op.released) return;
  op.done = true;  // first: whatever runs below cannot complete it again

  auto unknown = [&] {
    if (op.kind == detail::AssetKind::Instance)
      Log::Error("Couldn't instantiate '{}': nothing is registered under that key", op.key);
    else
      Log::Error("Couldn't load {} '{}': nothing is registered under that key", KindName(op.kind), op.key);
    op.status = AssetStatus::Failed;
  };
  // The key is looked up now and not in Start, so something registered while the load was pending
  // is found, and a replacement made meanwhile is the one used.
  switch (op.kind) {
    case detail::AssetKind::Template: {
      auto it = templates_.find(op.key);
      if (it == templates_.end()) {
        unknown();
        break;
      }
      op.prefab = it->second;
      op.status = AssetStatus::Succeeded;
      break;
    }
    case detail::AssetKind::Sprite: {
      auto it = sprites_.find(op.key);
      if (it == sprites_.end()) {
        unknown();
        break;
      }
      op.sprite = it->second;
      op.status = AssetStatus::Succeeded;
      break;
    }
    case detail::AssetKind::Instance: {
      auto it = templates_.find(op.key);
      if (it == templates_.end()) {
        unknown();
      } else if (op.hasParent && !op.parent.IsValid()) {
        // Building it at the root instead would leave an object nobody placed.
        Log::Error("Couldn't instantiate '{}': its parent was destroyed before the load completed", op.key);
        op.status = AssetStatus::Failed;
      } else {
        Object* o = Build(it->second, op.parent.Get(), op.keepLocalLayout, opPtr);
        op.instance = o->handle();
        op.status = AssetStatus::Succeeded;
      }
      op.parent.Reset();
      break;
    }
  }

  // Status and result are set by now, so callbacks can read them, and failed operations run them
  // as well. Moving the list out lets a callback release the operation, which clears op.completed,
  // without disturbing this loop.
  auto callbacks = std::move(op.completed);
  op.completed.clear();
  for (auto& cb : callbacks) {
    if (op.released) break;  // a callback released it: the rest never hear of it
    detail::RunCompletion(op, cb);
  }
}

// ---------------------------------------------------------------- instances

Object* Assets::Build(const std::shared_ptr<const ObjectTemplate>& prefab, Object* parent, bool keepLocalLayout,
                      const std::shared_ptr<detail::AssetOperation>& op) {
  // The object is named after its key unless the builder names it.
  Object& o = engine_.Instantiate(
      [prefab](Object& obj) {
        obj.SetName(prefab->key);
        // The captured pointer keeps the template alive while its builder runs, even if the
        // builder registers the same key again. An empty builder is allowed.
        if (prefab->builder) prefab->builder(obj);
      },
      parent, keepLocalLayout);
  // For a direct Instantiate the operation is null, and releasing the object then has no handle to
  // end.
  instances_.push_back(InstanceRecord{prefab->key, o.handle(), op});
  return &o;
}

Object* Assets::Instantiate(const std::string& key, Object* parent, bool keepLocalLayout) {
  auto it = templates_.find(key);
  if (it == templates_.end()) {
    Log::Error("Couldn't instantiate '{}': nothing is registered under that key", key);
    return nullptr;
  }
  return Build(it->second, parent, keepLocalLayout, nullptr);
}

Object* Assets::Instantiate(const AssetHandle<ObjectTemplate>& loaded, Object* parent, bool keepLocalLayout) {
  // Result() is tested before op_ is read. A template loaded through another service is refused
  // even when its result is there.
  if (!loaded.Result() || loaded.op_->owner != this) {
    Log::Error("Couldn't instantiate '{}': its template has not been loaded", loaded.key());
    return nullptr;
  }
  return Build(loaded.op_->prefab, parent, keepLocalLayout, nullptr);
}

AssetHandle<Object> Assets::InstantiateAsync(const std::string& key, Object* parent,
                                             AssetHandle<Object>::Callback onCompleted, bool keepLocalLayout) {
  auto op = Start(key, detail::AssetKind::Instance);
  if (parent) {
    op->parent = parent->handle();
    // Remembers that a parent was asked for. Complete could not otherwise tell a parent destroyed
    // in the meantime from a request for none.
    op->hasParent = true;
  }
  op->keepLocalLayout = keepLocalLayout;
  AssetHandle<Object> handle(op);
  handle.OnCompleted(std::move(onCompleted));
  return handle;
}

bool Assets::ReleaseInstance(Object* object) {
  if (!object) {
    Log::Warning("ReleaseInstance called without an object");
    return false;
  }
  ForgetGoneInstances();
  // Compared by address only: the object is not touched unless the service knows it as live.
  auto it = std::find_if(instances_.begin(), instances_.end(),
                         [object](const InstanceRecord& r) { return r.object.Get() == object; });
  if (it == instances_.end()) {
    Log::Warning("ReleaseInstance: the object was not made by the asset service, or was released before");
    return false;
  }
  // The record leaves the list before Destroy is called, so anything the destruction sets off
  // finds nothing to release a second time. The moved copy keeps the operation alive for Forget.
  InstanceRecord record = std::move(*it);
  instances_.erase(it);
  engine_.Destroy(object);
  if (record.op && !record.op->released) Forget(*record.op);
  return true;
}

bool Assets::ReleaseInstance(const ObjectHandle& object) {
  if (!object.IsValid()) {
    Log::Warning("ReleaseInstance: the object is already destroyed");
    return false;
  }
  return ReleaseInstance(object.Get());
}

bool Assets::Release(const AsyncLoad& handle) {
  // Has to come before the released test: this is where an operation whose object is gone gets
  // marked releasedWithInstance.
  ForgetGoneInstances();
  const auto& op = handle.op_;
  if (!op) {
    Log::Warning("Release of an empty asset handle");
    return false;
  }
  if (op->released) {
    // An instantiation whose object went with its scene was released with it: no news.
    if (!op->releasedWithInstance) Log::Warning("Asset handle of '{}' released twice", op->key);
    return false;
  }
  if (op->owner != this) {
    Log::Warning("Asset handle of '{}' belongs to another asset service", op->key);
    return false;
  }
  if (op->kind == detail::AssetKind::Instance) {
    auto it = std::find_if(instances_.begin(), instances_.end(),
                           [&](const InstanceRecord& r) { return r.op == op; });
    // A pending or failed instantiation has no record, so only Forget applies; once released, a
    // pending one is skipped by Update and builds nothing.
    if (it != instances_.end()) {
      // The pointer is read first because erasing the record invalidates the iterator.
      Object* object = it->object.Get();
      instances_.erase(it);
      engine_.Destroy(object);
    }
  }
  Forget(*op);
  return true;
}

// The caller must hold its own shared pointer to the operation, since the erase at the end may
// drop the only other one. Status and done are left unchanged.
void Assets::Forget(detail::AssetOperation& op) {
  op.released = true;
  op.completed.clear();
  op.prefab.reset();
  op.sprite.reset();
  op.parent.Reset();
  std::erase_if(operations_, [&](const std::shared_ptr<detail::AssetOperation>& o) { return o.get() == &op; });
}

void Assets::ForgetGoneInstances() {
  // Only a destruction makes a record go.
  if (engine_.destroyedObjectCount() == destroyedSeen_) return;
  destroyedSeen_ = engine_.destroyedObjectCount();
  // Operations are collected here and forgotten after the erase, so instances_ is not being
  // rearranged while Forget runs. The vector also keeps them alive until then.
  std::vector<std::shared_ptr<detail::AssetOperation>> gone;
  std::erase_if(instances_, [&](const InstanceRecord& r) {
    if (r.object.IsValid()) return false;
    if (r.op) gone.push_back(r.op);
    return true;
  });
  for (auto& op : gone)
    if (!op->released) {
      op->releasedWithInstance = true;
      Forget(*op);
    }
}

// ---------------------------------------------------------------- counts

bool Assets::Live(const detail::AssetOperation& op) {
  // Pending and failed operations count as live until they are released.
  if (op.released) return false;
  // An instantiation whose object was destroyed elsewhere is gone with it.
  return !(op.kind == detail::AssetKind::Instance && op.status == AssetStatus::Succeeded && !op.instance.IsValid());
}

size_t Assets::liveHandleCount() const {
  return static_cast<size_t>(std::count_if(operations_.begin(), operations_.end(), [](auto& op) { return Live(*op); }));
}

size_t Assets::liveHandleCount(const std::string& key) const {
  return static_cast<size_t>(std::count_if(operations_.begin(), operations_.end(),
                                           [&](auto& op) { return op->key == key && Live(*op); }));
}

size_t Assets::liveInstanceCount() const {
  // Validity is checked for each record because a const count cannot purge, and records of
  // destroyed objects stay until the next ForgetGoneInstances.
  return static_cast<size_t>(
      std::count_if(instances_.begin(), instances_.end(), [](const InstanceRecord& r) { return r.object.IsValid(); }));
}

size_t Assets::liveInstanceCount(const std::string& key) const {
  return static_cast<size_t>(std::count_if(instances_.begin(), instances_.end(), [&](const InstanceRecord& r) {
    return r.key == key && r.object.IsValid();
  }));
}

size_t Assets::pendingCount() const {
  // Complete sets done before anything else, so an operation whose callbacks are running is no
  // longer pending.
  return static_cast<size_t>(
      std::count_if(operations_.begin(), operations_.end(), [](auto& op) { return !op->done && !op->released; }));
}

// ---------------------------------------------------------------- engine phases

void Assets::Update() {
  ForgetGoneInstances();
  const long now = engine_.time().frameCount;
  auto isDue = [now](const std::shared_ptr<detail::AssetOperation>& op) {
    return !op->done && !op->released && op->dueFrame <= now;
  };
  // Avoids copying the whole list on frames when nothing is due.
  if (std::none_of(operations_.begin(), operations_.end(), isDue)) return;
  // Loads started by the completions below join the list but are due on a later frame.
  auto due = operations_;
  // The conditions are tested again because an earlier completion may have released a later
  // operation or completed it by waiting. The copy's shared pointers keep the loop valid while
  // Forget erases from operations_.
  for (auto& op : due)
    if (!op->done && !op->released && op->dueFrame <= now) Complete(op);
}

void Assets::Clear() {
  // Done by hand instead of through Forget, which would erase from the list being walked. Clearing
  // the owner keeps handles that outlive the service from calling into it.
  for (auto& op : operations_) {
    op->released = true;
    op->owner = nullptr;
    op->completed.clear();
    op->prefab.reset();
    op->sprite.reset();
    op->parent.Reset();
  }
  operations_.clear();
  // Only the records go; objects already built are not destroyed here.
  instances_.clear();
  templates_.clear();
  sprites_.clear();
}

}  // namespace engine
