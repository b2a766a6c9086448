/*
 * Runs the scene world: owns objects, calls their components in a fixed order each frame, and
 * carries out destruction and scene changes at points where no list is being walked. Step is the
 * heart of it, going from input hooks through fixed steps, starts, updates, routines, delayed
 * calls and late updates to destruction, scene changes and presentation hooks. Destroy and
 * LoadScene mostly just record a request that Step or the end of an outermost step scope carries
 * out. Dead entries stay in the lists, flagged, until ClearDestroyedSlots removes them. Only one
 * engine may be live at a time.
 */
#include "engine/core/Engine.h"

#include "engine/scene/Assets.h"
#include "engine/time/Clock.h"
#include "engine/core/Log.h"
#include "engine/storage/BackgroundWriter.h"
#include "engine/time/Tween.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {
Engine* g_current = nullptr;
// Absorbs rounding in summed times: ten additions of 0.1 give slightly less than 1, and without
// this slack something due at 1 would wait one more frame.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

// A callback added after completion runs at once; earlier ones are kept until Step finishes the
// load.
void AsyncOperation::OnCompleted(std::function<void()> callback) {
  if (done_) {
    Engine::Guard("scene load completion", callback);
  } else {
    completed_.push_back(std::move(callback));
  }
}

Engine::Engine(EngineOptions options) : options_(options), serial_(++lastSerial_) {
  if (g_current) throw std::logic_error("only one engine may be live at a time");
  g_current = this;
  time_.fixedDeltaTime = options_.fixedDeltaTime;
  routines_ = std::make_unique<RoutineScheduler>();
  tweens_ = std::make_unique<TweenManager>();
  assets_ = std::make_unique<Assets>(*this);
}

// inFrame_ is set so that step scopes closed by the callbacks below don't begin a pending scene
// change in the middle of teardown.
Engine::~Engine() {
  // Everything goes, persistent objects too, with OnDisable and OnDestroy as on quitting.
  inFrame_ = true;
  // Iterates over a copy, since callbacks may add objects. Only roots are picked, because
  // DestroyNow takes their children along.
  for (auto& o : std::vector<std::shared_ptr<Object>>(objects_))
    if (o && !o->destroyed_ && !o->parent_) DestroyNow(*o);
  RunDestruction();
  routines_->StopAll();
  tweens_->Clear();
  assets_->Clear();
  objects_.clear();
  components_.clear();
  for (auto& callers : frameCallers_) callers.clear();
  trackedTypes_.clear();
  while (!services_.empty()) services_.pop_back();
  g_current = nullptr;
}

Engine& Engine::Get() {
  if (!g_current) throw std::logic_error("no engine is live");
  return *g_current;
}

bool Engine::Exists() { return g_current != nullptr; }



void Engine::LogCallbackError(const Component& c, const char* what, const char* error) {
  Log::Error("{} of '{}': {}", what, c.name(), error);
}

// Keeps an exception in game code from ending the frame: it is logged under `where` and reported
// as false.
bool Engine::Guard(const std::string& where, const std::function<void()>& call) {
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    Log::Error("{}: {}", where, e.what());
  } catch (...) {
    Log::Error("{}: unknown error", where);
  }
  return false;
}

// ---------------------------------------------------------------- objects

namespace {

// Objects are made in the order of their instance ids, and so are the components of one object.
bool CreatedBefore(const Component* a, const Component* b) {
  const int objectA = a->gameObject().GetInstanceID(), objectB = b->gameObject().GetInstanceID();
  return objectA != objectB ? objectA < objectB : a->GetInstanceID() < b->GetInstanceID();
}

// upper_bound finds the place after everything created earlier, so lists stay sorted without a
// full sort.
void InsertInCreationOrder(std::vector<Component*>& list, Component* c) {
  list.insert(std::upper_bound(list.begin(), list.end(), c, CreatedBefore), c);
}

}  // namespace

// The first query for a type scans all objects and keeps the list; from then on OnAttached adds to
// it and ClearDestroyedSlots prunes it, so later queries cost only the search for the type.
const std::vector<Component*>& Engine::TrackedComponents(std::type_index type,
                                                         bool (*isOfType)(const Component*)) const {
  for (const TrackedType& tracked : trackedTypes_)
    if (tracked.type == type) return tracked.members;
  TrackedType tracked{type, isOfType, {}};
  for (const auto& o : objects_)
    if (o)
      for (const auto& c : o->components_)
        if (!c->destroyed_ && isOfType(c.get())) tracked.members.push_back(c.get());
  trackedTypes_.push_back(std::move(tracked));
  return trackedTypes_.back().members;
}

// Even a refused object is fully registered before it is queued for destruction, so the reference
// the caller receives is to a real object. A refused child becomes a root, since its intended
// parent is going away.
void Engine::Register(std::shared_ptr<Object> object, Object* parent) {
  Object& o = *object;
  bool refused = false;
  if (parent && parent->closed()) {
    Log::Warning("'{}' can't be made under '{}', which is being destroyed; it goes too", o.name(), parent->name());
    parent = nullptr;
    refused = true;
  } else if (!parent && unloadingScene_) {
    Log::Warning("'{}' was made while the scene '{}' unloads; it goes with the scene", o.name(), activeScene_);
    refused = true;
  }
  // A child belongs to its parent's scene, so something made under a persistent object carries the
  // same id 0.
  o.sceneId_ = parent ? parent->sceneId_ : sceneId_;
  objects_.push_back(std::move(object));
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
    o.RefreshActiveInHierarchy();
  }
  if (refused) Destroy(&o);
}

Object& Engine::CreateObject(const std::string& name, Object* parent) {
  auto o = std::make_shared<Object>(*this, name);
  Object& ref = *o;
  Register(std::move(o), parent);
  return ref;
}

// Builds the object as a root first and attaches it afterwards, so the builder works without the
// parent. Awake and OnEnable wait until the outermost BuildScope closes, when the hierarchy is
// complete. The hold is declared before the scope and so is released after it, once those
// callbacks have run.
Object& Engine::Instantiate(const ObjectBuilder& builder, Object* parent, bool keepLocalLayout) {
  // The answer stays readable even when a scene change at the end of the build destroys it.
  ReleaseHold hold;
  BuildScope scope(*this);
  Object& o = CreateObject("Object", nullptr);
  if (builder) Guard("building object", [&] { builder(o); });
  if (parent && parent->closed()) {
    // The parent may have been closed by the builder itself, which is why this is checked only
    // after the build.
    Log::Warning("'{}' can't be made under '{}', which is being destroyed; it goes too", o.name(), parent->name());
    Destroy(&o);
  } else if (parent) {
    o.transform().SetParent(&parent->transform(), !keepLocalLayout);
  }
  return o;
}

Engine::BuildScope::BuildScope(Engine& e) : engine_(e), step_(e) { ++engine_.buildDepth_; }

// Only the outermost scope wakes objects. The depth is already 0 here, so AwakeAndEnable acts
// instead of deferring again. Each batch is moved out first, because an Awake may build more
// objects and refill the list; the loop goes on until nothing is left.
Engine::BuildScope::~BuildScope() {
  if (--engine_.buildDepth_ > 0) return;
  while (!engine_.deferredAwake_.empty()) {
    auto batch = std::move(engine_.deferredAwake_);
    engine_.deferredAwake_.clear();
    for (Object* o : batch)
      if (!o->destroyed_ && o->activeInHierarchy()) engine_.AwakeAndEnable(*o);
  }
}

// Enters the component in each list that could call or find it, then wakes it at once, unless a
// build is under way or its object is inactive. An object is deferred once however many components
// it gains.
void Engine::OnAttached(Component& c) {
  components_.push_back(&c);
  for (auto& callers : frameCallers_) callers.push_back(&c);
  for (TrackedType& tracked : trackedTypes_)
    if (tracked.isOfType(&c)) InsertInCreationOrder(tracked.members, &c);
  Object& o = c.gameObject();
  if (buildDepth_ > 0) {
    if (std::find(deferredAwake_.begin(), deferredAwake_.end(), &o) == deferredAwake_.end())
      deferredAwake_.push_back(&o);
    return;
  }
  if (o.activeInHierarchy()) {
    StepScope step(*this);
    CallAwake(c);
    CallEnable(c);
  }
}

void Engine::AwakeAndEnable(Object& o) {
  if (buildDepth_ > 0) {
    if (std::find(deferredAwake_.begin(), deferredAwake_.end(), &o) == deferredAwake_.end())
      deferredAwake_.push_back(&o);
    return;
  }
  // By index: an Awake may add components.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.destroyed_ || c.pendingDestroy_) continue;
    if (!c.awoken_) CallAwake(c);
    // Asked anew for each component, since an Awake may have deactivated the object.
    if (o.activeInHierarchy()) CallEnable(c);
  }
}

void Engine::CallAwake(Component& c) {
  if (c.awoken_) return;
  // Set before the call, so that an Awake which leads back here doesn't run twice.
  c.awoken_ = true;
  Call(c, "Awake", [&] { c.Awake(); });
}

// Acts only on an awoken, enabled component whose last OnEnable has been matched by OnDisable,
// which keeps the two strictly paired. One switched off and on before its Start is queued twice;
// the started_ check in Step drops the second entry.
void Engine::CallEnable(Component& c) {
  if (c.enabledCalled_ || !c.enabled_ || !c.awoken_ || c.destroyed_) return;
  c.enabledCalled_ = true;
  // Only what is enabled waits for its Start: an inactive one costs no frame anything.
  if (!c.started_) startQueue_.push_back(&c);
  Call(c, "OnEnable", [&] { c.OnEnable(); });
}

void Engine::CallDisable(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  Call(c, "OnDisable", [&] { c.OnDisable(); });
}

// Only queues the object; it stays usable until RunDestruction. The pending flag makes repeated
// requests harmless.
void Engine::Destroy(Object* object) {
  if (!object || object->destroyed_ || object->pendingDestroy_) return;
  object->pendingDestroy_ = true;
  pendingDestroyObjects_.push_back(object);
}

void Engine::Destroy(Component* component) {
  if (!component || component->destroyed_ || component->pendingDestroy_) return;
  component->pendingDestroy_ = true;
  pendingDestroyComponents_.push_back(component);
}

void Engine::DontDestroyOnLoad(Object& object) {
  Object* root = &object;
  while (root->parent_) root = root->parent_;
  // Id 0 marks a root that ChangeScene passes over. The mark goes on the root because scene
  // changes look at roots only, so the whole hierarchy is kept.
  root->sceneId_ = 0;
}

// A linear search in creation order: of several active objects with the name, the oldest wins.
// Inactive objects are not found.
Object* Engine::Find(const std::string& name) const {
  for (auto& o : objects_)
    if (o && !o->destroyed_ && o->activeInHierarchy() && o->name() == name) return o.get();
  return nullptr;
}

Object* Engine::FindWithTag(const std::string& tag) const {
  for (auto& o : objects_)
    if (o && !o->destroyed_ && o->activeInHierarchy() && o->tag() == tag) return o.get();
  return nullptr;
}

std::vector<Object*> Engine::FindObjectsWithTag(const std::string& tag) const {
  std::vector<Object*> out;
  for (auto& o : objects_)
    if (o && !o->destroyed_ && o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
  return out;
}

size_t Engine::objectCount() const {
  return static_cast<size_t>(std::count_if(objects_.begin(), objects_.end(), [](auto& o) { return o && !o->destroyed_; }));
}

std::vector<Object*> Engine::rootObjects() const {
  std::vector<Object*> out;
  for (auto& o : objects_)
    if (o && !o->destroyed_ && !o->parent_) out.push_back(o.get());
  return out;
}

// Destroys a hierarchy in two passes, so each OnDisable in it comes before the first OnDestroy and
// callbacks can still reach their neighbours. Memory isn't released here; the objects are only
// flagged.
void Engine::DestroyNow(Object& root) {
  // The hierarchy is walked parents first as it stands at each step: a child that a callback
  // moves under a live object meanwhile is no longer Dying and escapes; one that nothing moved
  // goes with the root.
  root.SetDoom(Object::Doom::Dying);
  root.doom_ = Object::Doom::Destroying;
  // Children are added after the visit, so those a callback has just attached or moved are seen as
  // they now stand.
  auto walk = [&root](auto&& visit) {
    std::vector<Object*> queue{&root};
    for (size_t next = 0; next < queue.size(); ++next) {
      Object* o = queue[next];
      if (o->doom_ == Object::Doom::None || o->destroyed_) continue;
      visit(*o);
      queue.insert(queue.end(), o->children_.begin(), o->children_.end());
    }
  };
  walk([&](Object& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      // Routines and delayed calls end before OnDisable, so whatever that callback starts is not
      // cut off by this line.
      routines_->StopAllOwnedBy(&c);
      CancelDelayed(c, nullptr);
      CallDisable(c);
    }
  });
  walk([&](Object& o) {
    o.doom_ = Object::Doom::Destroying;
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (c.destroyed_) continue;
      // A component that never woke gets no OnDestroy, keeping the two calls paired.
      if (c.awoken_) Call(c, "OnDestroy", [&] { c.OnDestroy(); });
      c.destroyed_ = true;
    }
    o.destroyed_ = true;
    ++destroyedObjects_;
  });
  // Only the root leaves its parent's list; the descendants go together with it.
  if (root.parent_) std::erase(root.parent_->children_, &root);
  root.parent_ = nullptr;
  root.RefreshActiveInHierarchy();
  hasNullSlots_ = true;
}

void Engine::DestroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  routines_->StopAllOwnedBy(&c);
  CancelDelayed(c, nullptr);
  CallDisable(c);
  if (c.awoken_) Call(c, "OnDestroy", [&] { c.OnDestroy(); });
  c.destroyed_ = true;
  hasNullSlots_ = true;
}

void Engine::RunDestruction() {
  // OnDestroy may destroy more: keep going until nothing is pending.
  while (!pendingDestroyObjects_.empty() || !pendingDestroyComponents_.empty()) {
    // The lists are moved out before they are walked, since callbacks may queue more; those go
    // into the emptied lists and are taken in the next round.
    auto comps = std::move(pendingDestroyComponents_);
    pendingDestroyComponents_.clear();
    for (Component* c : comps) DestroyComponentNow(*c);
    auto objs = std::move(pendingDestroyObjects_);
    pendingDestroyObjects_.clear();
    for (Object* o : objs)
      if (!o->destroyed_) DestroyNow(*o);
  }
  ClearDestroyedSlots();
}

void Engine::ClearDestroyedSlots() {
  // While a hold is in force the flag stays set, so a later call does the removal.
  if (!hasNullSlots_ || releaseHolds_ > 0) return;
  hasNullSlots_ = false;
  auto gone = [](Component* c) { return c->destroyed_; };
  // These lists hold raw pointers and must be pruned before the objects at the end release the
  // components they point to.
  std::erase_if(components_, gone);
  for (auto& callers : frameCallers_) std::erase_if(callers, gone);
  for (TrackedType& tracked : trackedTypes_) std::erase_if(tracked.members, gone);
  std::erase_if(startQueue_, gone);
  for (auto& o : objects_)
    if (!o->destroyed_)
      std::erase_if(o->components_, [](const std::shared_ptr<Component>& c) { return c->destroyed_; });
  // Releasing the objects releases their components; handles to them now read as absent.
  std::erase_if(objects_, [](const std::shared_ptr<Object>& o) { return o->destroyed_; });
}

// ---------------------------------------------------------------- routines and delayed calls


void Engine::AddDelayed(Component& owner, const std::string& name, float delay, float repeat,
                        std::function<void()> call) {
  delayed_.push_back(Delayed{MakeHandle(&owner), name, time_.time + delay, repeat, std::move(call)});
}

void Engine::CancelDelayed(const Component& owner, const std::string* name) {
  // Only marks the entry. This may be called from inside a running delayed call, and erasing would
  // shift the indices RunDelayedCalls is using.
  for (auto& d : delayed_)
    if (d.owner.instanceId() == owner.GetInstanceID() && (!name || d.name == *name)) d.cancelled = true;
}

bool Engine::HasDelayed(const Component& owner, const std::string& name) const {
  return std::any_of(delayed_.begin(), delayed_.end(), [&](const Delayed& d) {
    return !d.cancelled && d.owner.instanceId() == owner.GetInstanceID() && d.name == name;
  });
}

void Engine::RunDelayedCalls() {
  // The count is taken up front, so calls added by a running call wait for the next frame even
  // when their delay is 0.
  const size_t count = delayed_.size();
  for (size_t i = 0; i < count; ++i) {
    if (delayed_[i].cancelled || delayed_[i].due > time_.time + kTimeEpsilon) continue;
    Component* owner = delayed_[i].owner.Get();
    if (!owner) {
      delayed_[i].cancelled = true;
      continue;
    }
    auto call = delayed_[i].call;  // the call may add delayed calls, moving the list
    // A negative repeat marks a single call, as Invoke passes -1.
    if (delayed_[i].repeat < 0) {
      delayed_[i].cancelled = true;
    } else {
      // Counts on from the due time, not from now, so lateness doesn't add up: due at 1.0 with a
      // repeat of 0.5 gives 1.5 even if it ran at 1.1. Each entry runs at most once a frame, and
      // the minimum makes a repeat of 0 still move forward.
      delayed_[i].due += std::max(delayed_[i].repeat, 1e-4);
    }
    RunningScope running(owner);
    Guard("delayed call '" + delayed_[i].name + "' of '" + owner->name() + "'", call);
  }
  std::erase_if(delayed_, [](const Delayed& d) { return d.cancelled; });
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { scenes_[name] = std::move(builder); }

bool Engine::HasScene(const std::string& name) const { return scenes_.count(name) > 0; }

// True means the request was accepted. Inside a frame or step it waits, and a second request
// before then replaces the first, as there is one slot. Outside both, the change happens before
// this returns.
bool Engine::LoadScene(const std::string& name) {
  if (!HasScene(name)) {
    Log::Error("Scene '{}' couldn't be loaded because it has not been added to the build", name);
    return false;
  }
  pendingScene_ = name;
  if (!inFrame_ && stepDepth_ == 0) RunPendingSceneChanges();
  return true;
}

// Leaving the outermost step outside a frame is the moment when scene changes asked for by its
// callbacks are carried out; inside a frame, Step does that itself.
void Engine::LeaveStep() {
  if (--stepDepth_ == 0 && !inFrame_) RunPendingSceneChanges();
}

void Engine::RunPendingSceneChanges() {
  // One at a time: a change asked for while one is carried out follows it.
  if (runningSceneChanges_) return;
  runningSceneChanges_ = true;
  while (!pendingScene_.empty()) {
    // The slot is emptied before the change, so a LoadScene made by the scene's own callbacks
    // fills it anew and the loop follows it.
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    ChangeScene(name);
  }
  runningSceneChanges_ = false;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  if (!HasScene(name)) {
    Log::Error("Scene '{}' couldn't be loaded because it has not been added to the build", name);
    // The operation for an unknown scene is returned but not queued, so Step doesn't complete it.
    return op;
  }
  asyncLoads_.push_back(AsyncLoad{name, op, std::max(1, options_.asyncLoadFrames)});
  return op;
}

// Unloads, builds and announces, in that order. The new scene id is taken only after the old
// objects are gone, so new roots can't be mistaken for old ones.
void Engine::ChangeScene(const std::string& name) {
  // The old scene's objects go first, with OnDisable and OnDestroy; what their callbacks make
  // meanwhile goes with them.
  unloadingScene_ = true;
  for (auto& o : std::vector<std::shared_ptr<Object>>(objects_))
    if (!o->destroyed_ && !o->parent_ && o->sceneId_ != 0) DestroyNow(*o);
  RunDestruction();
  unloadingScene_ = false;
  ++sceneId_;
  activeScene_ = name;
  {
    BuildScope scope(*this);
    // A copy, so the builder survives even if it registers a scene under its own name again.
    auto builder = scenes_.at(name);
    Guard("building scene '" + name + "'", [&] { builder(*this); });
  }
  // Comes after the build scope has closed, so listeners find the new scene's active objects
  // already awake.
  sceneLoaded_(name);
}

// ---------------------------------------------------------------- application

void Engine::SendApplicationPause(bool paused) {
  StepScope step(*this);
  // By index with the size read each time, because a callback may add components and move the
  // list. The step scope holds back scene changes until all have been told.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c->destroyed_ && c->isActiveAndEnabled())
      Call(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
  }
  applicationPause_(paused);
  // A game sent away may be ended without another word: what it saved goes to the disk now.
  if (paused) BackgroundWriter::Get().Flush();
}

void Engine::Quit() {
  if (quitRequested_) return;
  // Set before the callbacks, so a Quit made by one of them returns at once.
  quitRequested_ = true;
  StepScope step(*this);
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c->destroyed_ && c->isActiveAndEnabled())
      Call(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
  }
  applicationQuit_();
  BackgroundWriter::Get().Flush();
}

// ---------------------------------------------------------------- hooks

int Engine::AddHook(FramePhase phase, std::function<void()> hook) {
  hooks_.push_back(Hook{++lastHookId_, phase, std::make_shared<std::function<void()>>(std::move(hook))});
  return lastHookId_;
}

void Engine::RemoveHook(int id) {
  std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

// Runs one phase's hooks in the order they were added. Ids only grow, so the list is sorted by id,
// and hooks added during the run lie above `last` and wait for the next one.
void Engine::RunHooks(FramePhase phase) {
  // By id, since a hook may add or remove hooks: the list is looked at anew after each one.
  const int last = lastHookId_;
  auto after = [this](int id) {
    return std::upper_bound(hooks_.begin(), hooks_.end(), id, [](int v, const Hook& h) { return v < h.id; });
  };
  for (auto it = hooks_.begin(); it != hooks_.end() && it->id <= last;) {
    if (it->phase != phase) {
      ++it;
      continue;
    }
    const int id = it->id;
    // Copying the shared pointer keeps the function alive if the hook removes itself while
    // running.
    auto call = it->call;
    Guard("frame hook", *call);
    it = after(id);
  }
}

// ---------------------------------------------------------------- the frame

void Engine::Step(float frameSeconds) {
  if (inFrame_) throw std::logic_error("Engine::Step called from inside a frame");
  inFrame_ = true;
  frameSeconds = std::max(0.0f, frameSeconds);

  time_.frameCount++;
  time_.unscaledDeltaTime = frameSeconds;
  time_.unscaledTime += frameSeconds;
  time_.realtimeSinceStartup += frameSeconds;
  // The cap applies before the time scale: with a maximum of 0.1 and a scale of 2, a frame of 0.5
  // seconds gives 0.2. Unscaled times take the full 0.5.
  time_.deltaTime = std::min(frameSeconds, time_.maximumDeltaTime) * time_.timeScale;
  time_.time += time_.deltaTime;
  // A running average that leans on the past: from 0.016, a frame of 0.036 gives 0.0128 + 0.0072 =
  // 0.020. The first frame has no past and is taken as it is.
  time_.smoothDeltaTime =
      time_.frameCount == 1 ? frameSeconds : time_.smoothDeltaTime * 0.8f + frameSeconds * 0.2f;
  if (options_.advanceManualClock)
    if (auto* manual = dynamic_cast<ManualClock*>(&Clock::Get())) manual->Advance(frameSeconds);

  RunHooks(FramePhase::Input);
  // What waited for the disk (a consume after its grant's write) runs once that write has landed.
  BackgroundWriter::Get().Pump();

  // Fixed steps.
  fixedAccumulator_ += time_.deltaTime;
  const float frameDelta = time_.deltaTime;
  // With a fixed step of 0.02, a delta of 0.05 runs two steps and carries 0.01 into the next
  // frame. A fixed step of 0 turns this off, which also keeps the loop finite.
  while (time_.fixedDeltaTime > 0 && fixedAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    time_.inFixedStep = true;
    // Code in a fixed step reads the fixed interval as its delta; the frame's own value is put
    // back after each step.
    time_.deltaTime = time_.fixedDeltaTime;
    RunFrameCalls(FrameCall::FixedUpdate);
    RunHooks(FramePhase::FixedStep);
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
  }

  // Starts: components enabled since the last frame, in the order they were added. One switched
  // off again meanwhile waits until it is enabled again; those enabled by a Start start next frame.
  if (!startQueue_.empty()) {
    std::vector<Component*> queue = std::move(startQueue_);
    startQueue_.clear();
    auto added = [](const Component* a, const Component* b) { return a->GetInstanceID() < b->GetInstanceID(); };
    if (!std::is_sorted(queue.begin(), queue.end(), added)) std::stable_sort(queue.begin(), queue.end(), added);
    for (Component* c : queue) {
      if (c->destroyed_ || c->started_ || !c->isActiveAndEnabled()) continue;
      c->started_ = true;
      Call(*c, "Start", [&] { c->Start(); });
    }
  }

  // Updates (components added during the loop start next frame).
  RunFrameCalls(FrameCall::Update);

  routines_->ResumeFrameWaits();
  RunDelayedCalls();
  assets_->Update();
  tweens_->Update();

  RunFrameCalls(FrameCall::LateUpdate);

  routines_->ResumeEndOfFrameWaits();
  // Comes after all game callbacks of the frame, so objects destroyed during it stayed valid until
  // here.
  RunDestruction();

  // Scene changes.
  RunPendingSceneChanges();
  if (!asyncLoads_.empty()) {
    // Moved out first: unfinished loads go back into the fresh list, as do loads begun by
    // callbacks, and both continue next frame.
    auto loads = std::move(asyncLoads_);
    asyncLoads_.clear();
    for (auto& load : loads) {
      --load.framesLeft;
      float total = static_cast<float>(std::max(1, options_.asyncLoadFrames));
      // Waiting covers the first 0.9: with three frames the progress goes 0.3, 0.6, 0.9, and the
      // last of these becomes 1 in the same frame once the scene is built.
      load.op->progress_ = 0.9f * (total - static_cast<float>(load.framesLeft)) / total;
      if (load.framesLeft > 0) {
        asyncLoads_.push_back(std::move(load));
        continue;
      }
      ChangeScene(load.name);
      load.op->progress_ = 1.0f;
      load.op->done_ = true;
      for (auto& cb : load.op->completed_) Guard("scene load completion", cb);
      load.op->completed_.clear();
    }
    // A loaded scene or a completion callback may have asked for another scene; inside the frame
    // that was only recorded.
    RunPendingSceneChanges();
  }

  RunHooks(FramePhase::Presentation);
  inFrame_ = false;
}

// Calls one kind of method on each started, active component. A base method that wasn't overridden
// marks its component during the first call, and the marked ones are then dropped from this kind's
// list only.
void Engine::RunFrameCalls(FrameCall call) {
  struct Kind {
    const char* name;
    void (Component::*method)();
    unsigned char lacking;
  };
  static constexpr Kind kKinds[] = {{"Update", &Component::Update, Component::kLacksUpdate},
                                    {"LateUpdate", &Component::LateUpdate, Component::kLacksLateUpdate},
                                    {"FixedUpdate", &Component::FixedUpdate, Component::kLacksFixedUpdate}};
  const Kind& kind = kKinds[static_cast<size_t>(call)];
  std::vector<Component*>& callers = frameCallers_[static_cast<size_t>(call)];
  // By index, up to the count at the start: components added meanwhile are called from next frame.
  const size_t count = callers.size();
  bool dropped = false;
  for (size_t i = 0; i < count; ++i) {
    Component* c = callers[i];
    if (c->destroyed_ || !c->started_ || !c->isActiveAndEnabled()) continue;
    Call(*c, kind.name, [&] { (c->*kind.method)(); });
    dropped = dropped || (c->frameCallsLacking_ & kind.lacking) != 0;
  }
  // Dropping waits until the loop is over, since erasing inside it would shift the indices.
  if (dropped)
    std::erase_if(callers, [&](Component* c) { return (c->frameCallsLacking_ & kind.lacking) != 0; });
}

void Engine::StepFrames(int frames, float frameSeconds) {
  for (int i = 0; i < frames; ++i) Step(frameSeconds);
}

void Engine::StepSeconds(double seconds, float frameSeconds) {
  if (frameSeconds <= 0) return;
  // Rounds to the nearest whole frame: 1 second in frames of 0.3 is 3.33, so 3 frames run.
  long frames = static_cast<long>(seconds / frameSeconds + 0.5);
  for (long i = 0; i < frames; ++i) Step(frameSeconds);
}

// The condition is tested before each frame and once after the last, so a limit of 0 only tests
// it.
bool Engine::RunUntil(const std::function<bool()>& done, int maxFrames, float frameSeconds) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Step(frameSeconds);
  }
  return done();
}

// ---------------------------------------------------------------- Component

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (destroyed_ || !object_) return;
  Engine::StepScope step(engine());
  if (enabled) {
    if (object_->activeInHierarchy()) engine().CallEnable(*this);
  } else {
    engine().CallDisable(*this);
  }
}

RoutineHandle Component::StartMadeRoutine(Routine routine, std::shared_ptr<void> maker) {
  return engine().routines().Start(this, std::move(routine), std::move(maker));
}
void Component::StopRoutine(const RoutineHandle& routine) { engine().routines().Stop(routine); }
void Component::StopAllRoutines() { engine().routines().StopAllOwnedBy(this); }

void Component::Invoke(const std::string& name, float delaySeconds, std::function<void()> call) {
  // The negative repeat makes this a single call.
  engine().AddDelayed(*this, name, delaySeconds, -1.0f, std::move(call));
}
void Component::InvokeRepeating(const std::string& name, float delaySeconds, float repeatSeconds,
                                std::function<void()> call) {
  engine().AddDelayed(*this, name, delaySeconds, repeatSeconds, std::move(call));
}
void Component::CancelInvoke(const std::string& name) { engine().CancelDelayed(*this, &name); }
void Component::CancelInvoke() { engine().CancelDelayed(*this, nullptr); }
bool Component::IsInvoking(const std::string& name) const { return engine().HasDelayed(*this, name); }

}  // namespace engine
