#pragma once
// The engine: owns the scene objects, steps frames and runs routines, delayed calls and tweens.
//
// One frame, in order:
//   input hooks, fixed steps (FixedUpdate and fixed-step hooks, at the fixed interval),
//   Start of new components, Update, routine resumptions, delayed calls, tweens, LateUpdate,
//   end-of-frame routines, destruction of what was destroyed this frame, scene changes,
//   presentation hooks.
//
// Headless and deterministic: every frame is stepped with a given frame time. One engine is
// live at a time and reachable through Engine::Get().

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/time/Routine.h"
#include "engine/core/Signal.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class TweenManager;
class Assets;

struct Time {
  float deltaTime = 0;          // scaled frame time (the fixed interval inside fixed steps)
  float unscaledDeltaTime = 0;
  float smoothDeltaTime = 0;    // frame time smoothed over recent frames
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;  // a longer frame is cut to this for scaled time
  double time = 0;              // scaled seconds since start
  double unscaledTime = 0;
  double fixedTime = 0;
  double realtimeSinceStartup = 0;
  long frameCount = 0;
  int targetFrameRate = -1;
  bool inFixedStep = false;
};

// A scene's content is built by registered code.
using SceneBuilder = std::function<void(Engine&)>;

// An asynchronous scene load: progress from 0 to 1, then done.
class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  // Runs once the new scene's objects exist (at once if already done).
  void OnCompleted(std::function<void()> callback);

 private:
  friend class Engine;
  float progress_ = 0;
  bool done_ = false;
  std::vector<std::function<void()>> completed_;
};

struct EngineOptions {
  float fixedDeltaTime = 0.02f;
  // Frames an asynchronous scene load takes before its scene is built.
  int asyncLoadFrames = 3;
  // When a ManualClock is installed, move it forward by every stepped frame's time.
  bool advanceManualClock = true;
};

enum class FramePhase { Input, FixedStep, Presentation };

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The live engine; throws when there is none.
  static Engine& Get();
  static bool Exists();
  // A number no other engine of this run has, so that something made for one engine can tell
  // a later engine built at the same address from its own.
  unsigned long serial() const { return serial_; }

  // Release holds. While one is taken, destroyed objects keep their memory (handles already read
  // them as absent); it is released at the first destruction point after the last hold ends. The
  // event bus takes one around each handler it runs, so that no owner is freed under its handler,
  // even when the handler loads a scene outside a frame.
  static void TakeReleaseHold() { ++releaseHolds_; }
  static void DropReleaseHold() {
    if (releaseHolds_ > 0) --releaseHolds_;
  }
  struct ReleaseHold {
    ReleaseHold() { TakeReleaseHold(); }
    ~ReleaseHold() { DropReleaseHold(); }
    ReleaseHold(const ReleaseHold&) = delete;
    ReleaseHold& operator=(const ReleaseHold&) = delete;
  };

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  RoutineScheduler& routines() { return *routines_; }
  TweenManager& tweens() { return *tweens_; }
  Assets& assets() { return *assets_; }

  // ---- objects
  // A new empty active object in the current scene (under `parent` when given).
  Object& CreateObject(const std::string& name, Object* parent = nullptr);
  // Builds an object from a template: Awake and OnEnable of its components (and its children's)
  // run after the builder finished and before this returns.
  Object& Instantiate(const ObjectBuilder& builder, Object* parent = nullptr, bool keepLocalLayout = true);
  // Destroys at the end of the frame (children with it); destroying twice is harmless.
  void Destroy(Object* object);
  void Destroy(Component* component);
  // Keeps a root object across scene changes.
  void DontDestroyOnLoad(Object& object);

  Object* Find(const std::string& name) const;
  Object* FindWithTag(const std::string& tag) const;
  std::vector<Object*> FindObjectsWithTag(const std::string& tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& o : objects_)
      if (o && !o->destroyed_ && (includeInactive || o->activeInHierarchy()))
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& o : objects_)
      if (o && !o->destroyed_ && (includeInactive || o->activeInHierarchy()))
        for (T* t : o->GetComponents<T>()) out.push_back(t);
    return out;
  }
  size_t objectCount() const;
  // Live objects without a parent, in creation order.
  std::vector<Object*> rootObjects() const;

  // One step of work outside a frame (waking new components, building a scene, switching an
  // object on): a scene change asked for inside it waits until the outermost step is over, so
  // nothing the step still walks is freed under it.
  class StepScope {
   public:
    explicit StepScope(Engine& e) : engine_(e) { ++engine_.stepDepth_; }
    ~StepScope() { engine_.LeaveStep(); }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

   private:
    Engine& engine_;
  };

  // Defers Awake and OnEnable of everything created until the outermost scope ends.
  class BuildScope {
   public:
    explicit BuildScope(Engine& e);
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    Engine& engine_;
    StepScope step_;
  };

  // ---- routines owned by nobody (the engine's own); started as Component::StartRoutine says
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<Routine, F&>>>
  RoutineHandle StartRoutine(F&& makeRoutine) {
    return routines_->StartLambda(nullptr, std::forward<F>(makeRoutine));
  }

  // ---- scenes
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const;
  // Replaces the current scene at one safe point: the end of this frame, or, outside a frame, as
  // soon as the outermost step under way (a scene build, waking new components) is over; at once
  // when nothing is under way. Of several asked for before that point, the last one wins.
  bool LoadScene(const std::string& name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  const std::string& activeSceneName() const { return activeScene_; }
  Signal<const std::string&>& sceneLoaded() { return sceneLoaded_; }

  // ---- application notices
  Signal<bool>& applicationPause() { return applicationPause_; }
  Signal<>& applicationQuit() { return applicationQuit_; }
  // Tells every active component (OnApplicationPause) and the pause notice's listeners.
  void SendApplicationPause(bool paused);
  // Raises the quit notice (components' OnApplicationQuit) and marks the run as ended.
  void Quit();
  bool quitRequested() const { return quitRequested_; }

  // ---- frame hooks for the layers above the core (input, physics, presentation)
  // A hook added during a pass of its phase waits for the next pass; one removed during a pass is
  // not run in it. Ids are unique across every engine of the run.
  int AddHook(FramePhase phase, std::function<void()> hook);
  void RemoveHook(int id);

  // ---- services of the layers above the core (input, interface events, audio): one of each type
  // per engine, made with T(Engine&) on first use, destroyed with the engine (after its objects,
  // newest first).
  template <class T>
  T& Service() {
    if (T* existing = FindService<T>()) return *existing;
    auto made = std::make_shared<T>(*this);
    T& ref = *made;
    services_.emplace_back(std::type_index(typeid(T)), std::move(made));
    return ref;
  }
  // The service of type T when it has been made, else nullptr.
  template <class T>
  T* FindService() const {
    for (auto& [type, service] : services_)
      if (type == std::type_index(typeid(T))) return static_cast<T*>(service.get());
    return nullptr;
  }

  // ---- stepping
  void Step(float frameSeconds);
  void StepFrames(int frames, float frameSeconds = 1.0f / 60.0f);
  void StepSeconds(double seconds, float frameSeconds = 1.0f / 60.0f);
  // Steps until `done` holds (checked before each frame); false when `maxFrames` ran out first.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 60 * 60, float frameSeconds = 1.0f / 60.0f);
  bool inFrame() const { return inFrame_; }

  // Runs `call`, catching and logging anything it throws, naming `where`.
  static bool Guard(const std::string& where, const std::function<void()>& call);

  // The component whose code runs now: set around each component callback, routine resumption,
  // delayed call, tween callback, bus handler and pointer handler, so that a tween made meanwhile
  // is started for that component and ends with it (Tweens.h). Null when no component's code runs.
  static Component* runningComponent() { return running_; }
  class RunningScope {
   public:
    explicit RunningScope(Component* c) : previous_(running_) { running_ = c; }
    ~RunningScope() { running_ = previous_; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

   private:
    Component* previous_;
  };

  // Runs one component callback; anything it throws is logged with the object's name.
  template <class F>
  static void Call(Component& c, const char* what, F&& f) {
    RunningScope running(&c);
    try {
      f();
    } catch (const std::exception& e) {
      LogCallbackError(c, what, e.what());
    } catch (...) {
      LogCallbackError(c, what, "unknown error");
    }
  }

 private:
  friend class Object;
  friend class Component;
  friend class Transform;

  struct Delayed {
    Handle<Component> owner;
    std::string name;
    double due;
    double repeat;  // < 0: once
    std::function<void()> call;
    bool cancelled = false;
  };

  static void LogCallbackError(const Component& c, const char* what, const char* error);
  void Register(std::shared_ptr<Object> object, Object* parent);
  void OnAttached(Component& c);
  void AwakeAndEnable(Object& o);
  void CallAwake(Component& c);
  void CallEnable(Component& c);
  void CallDisable(Component& c);
  void RunDestruction();
  void DestroyNow(Object& o);
  void DestroyComponentNow(Component& c);
  void ChangeScene(const std::string& name);
  void RunPendingSceneChanges();
  void LeaveStep();
  void RunHooks(FramePhase phase);
  void RunDelayedCalls();
  void AddDelayed(Component& owner, const std::string& name, float delay, float repeat, std::function<void()> call);
  void CancelDelayed(const Component& owner, const std::string* name);
  bool HasDelayed(const Component& owner, const std::string& name) const;
  void ClearDestroyedSlots();

  EngineOptions options_;
  Time time_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<Assets> assets_;

  std::vector<std::shared_ptr<Object>> objects_;  // creation order; null slots are compacted
  std::vector<Component*> components_;            // creation order; null slots are compacted
  std::vector<Component*> startQueue_;
  std::vector<Object*> pendingDestroyObjects_;
  std::vector<Component*> pendingDestroyComponents_;
  std::vector<Object*> deferredAwake_;
  int buildDepth_ = 0;
  bool hasNullSlots_ = false;

  std::vector<Delayed> delayed_;

  std::map<std::string, SceneBuilder> scenes_;
  std::string activeScene_;
  int sceneId_ = 1;
  std::string pendingScene_;
  int stepDepth_ = 0;
  bool runningSceneChanges_ = false;
  bool unloadingScene_ = false;
  struct AsyncLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> op;
    int framesLeft;
  };
  std::vector<AsyncLoad> asyncLoads_;
  Signal<const std::string&> sceneLoaded_;
  Signal<bool> applicationPause_;
  Signal<> applicationQuit_;
  bool quitRequested_ = false;

  struct Hook {
    int id;
    FramePhase phase;
    std::shared_ptr<std::function<void()>> call;  // shared: a hook may remove itself while it runs
  };
  std::vector<Hook> hooks_;  // ascending ids
  static inline int lastHookId_ = 0;
  static inline unsigned long lastSerial_ = 0;
  unsigned long serial_ = 0;

  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> services_;

  bool inFrame_ = false;
  static inline int releaseHolds_ = 0;  // main thread only, like the scene
  static inline Component* running_ = nullptr;  // main thread only
  float smoothAccumulator_ = 0;
  double fixedAccumulator_ = 0;
};


}  // namespace engine
