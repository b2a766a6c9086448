#pragma once
// The asset service: object templates (prefabs, screens) and sprites registered under reference
// keys, loaded asynchronously through handles, instantiated into the scene and released again.
//
//   assets.RegisterTemplate("Car", [](Object& o) { o.AddComponent<Car>(); });
//   auto h = assets.LoadAsync<ObjectTemplate>("Car", [](const AssetHandle<ObjectTemplate>& h) {...});
//   auto i = assets.InstantiateAsync("Car", &board, [](const AssetHandle<Object>& h) {...});
//   ...
//   assets.Release(h);           // every load handle is released by whoever keeps it
//   assets.ReleaseInstance(obj);  // destroys an object the service made
//
// A load never completes inside the call that starts it: its completion runs in the engine's
// asset phase (after delayed calls, before tweens) of a later frame, `loadFrames()` frames on,
// unless WaitForCompletion() completes it earlier. Completion callbacks run once, in the order
// the loads were started. Everything runs on the main thread.

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include "engine/rendering/Sprite.h"

#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Engine;
class Assets;

// A registered object template: the code that builds the object (its components and children).
// The builder reads the template's tunable values from the content files itself.
struct ObjectTemplate {
  std::string key;
  ObjectBuilder builder;
};

enum class AssetStatus { None, Succeeded, Failed };

const char* ToString(AssetStatus status);

namespace detail {

enum class AssetKind { Template, Sprite, Instance };

// The shared state of one load or instantiation, owned by the service while it is live and by
// every handle copy.
struct AssetOperation {
  int id = 0;
  std::string key;
  AssetKind kind = AssetKind::Template;
  AssetStatus status = AssetStatus::None;
  bool done = false;
  bool released = false;
  bool releasedWithInstance = false;  // released because its instance was destroyed elsewhere
  long dueFrame = 0;
  Assets* owner = nullptr;  // cleared when the service goes

  std::shared_ptr<const ObjectTemplate> prefab;
  std::shared_ptr<const Sprite> sprite;
  ObjectHandle instance;

  // Instantiation requests.
  ObjectHandle parent;
  bool hasParent = false;
  bool keepLocalLayout = true;

  std::vector<std::function<void()>> completed;
};

// Runs one completion callback, logging anything it throws.
void RunCompletion(const AssetOperation& op, const std::function<void()>& call);

}  // namespace detail

// An untyped handle of a load or instantiation: what lists of mixed handles keep and what
// Assets::Release takes. Copies name the same operation.
class AsyncLoad {
 public:
  AsyncLoad() = default;

  // True while it names an operation that has not been released.
  bool IsValid() const { return op_ && !op_->released; }
  bool isDone() const { return op_ && op_->done; }
  AssetStatus status() const { return op_ ? op_->status : AssetStatus::None; }
  const std::string& key() const;
  // Run-unique id of the operation (0 for an empty handle).
  int id() const { return op_ ? op_->id : 0; }
  // Completes a pending operation at once (its completion callbacks run before this returns).
  // Harmless when it is already done or released.
  void WaitForCompletion() const;

  friend bool operator==(const AsyncLoad& a, const AsyncLoad& b) { return a.op_ == b.op_; }

 protected:
  friend class Assets;
  explicit AsyncLoad(std::shared_ptr<detail::AssetOperation> op) : op_(std::move(op)) {}
  std::shared_ptr<detail::AssetOperation> op_;
};

// What a succeeded operation gives: the template or sprite record, or the new object.
template <class T>
struct AssetResult {
  using type = const T*;
};
template <>
struct AssetResult<Object> {
  using type = Object*;
};

// A typed handle: AssetHandle<ObjectTemplate> and AssetHandle<Sprite> for loads,
// AssetHandle<Object> for instantiations.
template <class T>
class AssetHandle : public AsyncLoad {
  static_assert(std::is_same_v<T, ObjectTemplate> || std::is_same_v<T, Sprite> || std::is_same_v<T, Object>,
                "assets load object templates and sprites, and instantiate objects");

 public:
  using Result_t = typename AssetResult<T>::type;
  using Callback = std::function<void(const AssetHandle<T>&)>;

  AssetHandle() = default;

  // The result once succeeded; nullptr while pending, after a failure or a release, and for an
  // instance that has been destroyed.
  Result_t Result() const {
    if (!IsValid() || op_->status != AssetStatus::Succeeded) return nullptr;
    if constexpr (std::is_same_v<T, ObjectTemplate>) return op_->prefab.get();
    else if constexpr (std::is_same_v<T, Sprite>) return op_->sprite.get();
    else return op_->instance.Get();
  }

  // The new object of an instantiation (empty until it succeeded).
  ObjectHandle instance() const
    requires std::is_same_v<T, Object>
  {
    return op_ ? op_->instance : ObjectHandle();
  }

  // Completes at once and answers the result.
  Result_t WaitForCompletion() const {
    AsyncLoad::WaitForCompletion();
    return Result();
  }

  // Runs once the operation completes (at once when it already has); never after a release.
  void OnCompleted(Callback callback) const {
    if (!op_ || op_->released || !callback) return;
    std::weak_ptr<detail::AssetOperation> weak = op_;
    auto run = [weak, callback = std::move(callback)] {
      if (auto op = weak.lock()) callback(AssetHandle<T>(op));
    };
    if (op_->done) {
      detail::RunCompletion(*op_, run);
    } else {
      op_->completed.push_back(std::move(run));
    }
  }

 private:
  friend class Assets;
  explicit AssetHandle(std::shared_ptr<detail::AssetOperation> op) : AsyncLoad(std::move(op)) {}
};

class Assets {
 public:
  explicit Assets(Engine& engine);
  ~Assets();
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;

  // ---- registry
  // A template under `key`; registering a key again replaces its template (with a warning).
  bool RegisterTemplate(const std::string& key, ObjectBuilder builder);
  bool RegisterSprite(const std::string& key, Sprite sprite);
  bool HasTemplate(const std::string& key) const { return templates_.count(key) > 0; }
  bool HasSprite(const std::string& key) const { return sprites_.count(key) > 0; }
  // The registered keys, in key order.
  std::vector<std::string> templateKeys() const;
  std::vector<std::string> spriteKeys() const;

  // ---- settings
  // Frames from the start of a load to its completion (at least 1; 1 by default).
  void SetLoadFrames(int frames) { loadFrames_ = frames < 1 ? 1 : frames; }
  int loadFrames() const { return loadFrames_; }

  // ---- loading
  // Loads the template or sprite under `key`. An unknown key completes as Failed, with an error
  // log naming the key.
  template <class T>
  AssetHandle<T> LoadAsync(const std::string& key, typename AssetHandle<T>::Callback onCompleted = {}) {
    static_assert(std::is_same_v<T, ObjectTemplate> || std::is_same_v<T, Sprite>,
                  "LoadAsync loads object templates and sprites");
    AssetHandle<T> handle(
        Start(key, std::is_same_v<T, Sprite> ? detail::AssetKind::Sprite : detail::AssetKind::Template));
    handle.OnCompleted(std::move(onCompleted));
    return handle;
  }

  // ---- instances
  // Builds the template under `key` now, under `parent` when given (keeping the template's local
  // layout unless told otherwise): Awake and OnEnable of its components run before this returns.
  // nullptr (with an error log) for an unknown key.
  Object* Instantiate(const std::string& key, Object* parent = nullptr, bool keepLocalLayout = true);
  // The same from a template loaded through `loaded` (which must have succeeded).
  Object* Instantiate(const AssetHandle<ObjectTemplate>& loaded, Object* parent = nullptr,
                      bool keepLocalLayout = true);
  // Builds the template on a later frame; the completion gives the new object. Fails when the key
  // is unknown or the parent is gone by then. Releasing the handle destroys the instance.
  AssetHandle<Object> InstantiateAsync(const std::string& key, Object* parent = nullptr,
                                       AssetHandle<Object>::Callback onCompleted = {},
                                       bool keepLocalLayout = true);

  // Destroys (at the end of the frame) an object the service made, and releases its
  // instantiation handle. False, with a warning, for anything else or a second release.
  bool ReleaseInstance(Object* object);
  bool ReleaseInstance(const ObjectHandle& object);

  // Releases a handle: a pending load is cancelled (its callbacks never run) and an
  // instantiation's object is destroyed. False, with a warning, for an empty handle or one
  // released before.
  bool Release(const AsyncLoad& handle);

  // ---- counts (instances destroyed by other means are not counted)
  size_t liveHandleCount() const;
  size_t liveHandleCount(const std::string& key) const;
  size_t liveInstanceCount() const;
  size_t liveInstanceCount(const std::string& key) const;
  size_t pendingCount() const;

  // ---- engine phases
  // Completes the loads that are due and forgets instances destroyed elsewhere.
  void Update();
  // Releases everything and empties the registry (engine teardown).
  void Clear();

 private:
  friend class AsyncLoad;

  struct InstanceRecord {
    std::string key;
    ObjectHandle object;
    std::shared_ptr<detail::AssetOperation> op;  // the instantiation that made it, if any
  };

  std::shared_ptr<detail::AssetOperation> Start(const std::string& key, detail::AssetKind kind);
  void Complete(const std::shared_ptr<detail::AssetOperation>& op);
  Object* Build(const std::shared_ptr<const ObjectTemplate>& prefab, Object* parent, bool keepLocalLayout,
                const std::shared_ptr<detail::AssetOperation>& op);
  void Forget(detail::AssetOperation& op);
  void ForgetGoneInstances();
  static bool Live(const detail::AssetOperation& op);

  Engine& engine_;
  unsigned long destroyedSeen_ = 0;  // the engine's count of destroyed objects at the last look
  int loadFrames_ = 1;
  int lastId_ = 0;
  std::map<std::string, std::shared_ptr<const ObjectTemplate>> templates_;
  std::map<std::string, std::shared_ptr<const Sprite>> sprites_;
  std::vector<std::shared_ptr<detail::AssetOperation>> operations_;  // live, in start order
  std::vector<InstanceRecord> instances_;                            // in creation order
};

}  // namespace engine
