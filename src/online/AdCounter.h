#pragma once
// The counters of the four rationed rewarded-ad placements. Each counts the rewarded views of its
// placement in the save file and, once the allowance of the configuration is used up, locks the
// placement for 24 hours; screens ask the counter's check before they offer the ad.
//
//   counter            placement            count key (int)       lock key (text)     allowance
//   EnergyAdManager    "energy"             "AdCounterHeart"      "HeartAdTime"       energyAdAmount
//   PoliceAdManager    "police"             "AdCounterPolice"     "PoliceAdTime"      policeAdAmount
//   LoseLevelAd        "move-after-lose"    "AdCounterLoseLevel"  "LoselevelAdTime"   loseLevelAdAmount
//   LoadLevelAd        "move-before-start"  "AdCounterLoadLevel"  "LoadLevelAdTime"   loadLevelAdAmount
//
// The count key holds the views of the current cycle. A view that reaches the allowance stores 0
// and the lock: the end of the lock as a UTC date-time text ("" or missing: no lock). So every
// cycle, the first one too, allows exactly the allowance. The check answers false while the lock
// runs and always with an allowance of 0; otherwise it clears the lock key ("") and answers true.
// A lock text that does not read as a date counts as no lock.
//
// Each counter is a component with one live instance (Instance()); a later duplicate removes
// itself. The counting itself belongs to the placement, not to the instance, so the ad manager
// counts a view also when no counter object is around.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <span>
#include <string_view>

struct GameData;

class AdCounter : public engine::Component {
 public:
  struct Placement {
    std::string_view name;
    const char* countKey;
    const char* lockKey;
    int GameData::*allowance;
  };
  static constexpr double kLockHours = 24.0;

  static std::span<const Placement> Placements();
  // The row of a placement name, or nullptr for a placement without a counter.
  static const Placement* Of(std::string_view name);

  // The configuration's allowance of the placement (0 without a configuration).
  static int Allowance(const Placement& placement);
  // One rewarded view.
  static void CountAd(const Placement& placement);
  // May the placement be offered now?
  static bool Check(const Placement& placement);
  // Locks the placement for 24 hours from now.
  static void Lock(const Placement& placement);

  const Placement& placement() const { return placement_; }
  void CountAd() { CountAd(placement_); }

 protected:
  explicit AdCounter(std::string_view placementName);
  // A duplicate takes its own component off.
  void RemoveSelf();

 private:
  const Placement& placement_;
};

// A counter with its own single instance.
template <class Self>
class SingleAdCounter : public AdCounter {
 public:
  static Self* Instance() { return instance_.Get(); }

 protected:
  using AdCounter::AdCounter;
  void Awake() override {
    if (Self* live = Instance(); live && live != this) {
      RemoveSelf();
      return;
    }
    instance_ = engine::MakeHandle(static_cast<Self*>(this));
    isInstance_ = true;
  }
  void OnDestroy() override {
    if (isInstance_ && instance_.Get() == this) instance_.Reset();
  }

 private:
  static inline engine::Handle<Self> instance_;
  bool isInstance_ = false;
};

class EnergyAdManager : public SingleAdCounter<EnergyAdManager> {
 public:
  EnergyAdManager() : SingleAdCounter("energy") {}
  bool CheckHeartAdTime() { return Check(placement()); }
  void SetHeartAdTime() { Lock(placement()); }
};

class PoliceAdManager : public SingleAdCounter<PoliceAdManager> {
 public:
  PoliceAdManager() : SingleAdCounter("police") {}
  bool CheckPoliceAdTime() { return Check(placement()); }
  void SetPoliceAdTime() { Lock(placement()); }
};

class LoseLevelAd : public SingleAdCounter<LoseLevelAd> {
 public:
  LoseLevelAd() : SingleAdCounter("move-after-lose") {}
  bool CheckAdTime() { return Check(placement()); }
  void SetAdTime() { Lock(placement()); }
};

class LoadLevelAd : public SingleAdCounter<LoadLevelAd> {
 public:
  LoadLevelAd() : SingleAdCounter("move-before-start") {}
  bool CheckLoadLevelAdTime() { return Check(placement()); }
  void SetLoadLevelAdTime() { Lock(placement()); }
};
