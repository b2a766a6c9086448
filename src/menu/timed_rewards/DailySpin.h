#pragma once
// The daily wheel: eight weighted prize slots on a 12-hour cycle. The first spin of a cycle is
// free, the second needs the "daily-spin" rewarded ad, every further one costs coins; when the
// cycle is over the next spin is free again. The prizes are special cars, a bundle of three cars,
// minutes of unlimited hearts and coins.
//
// Save keys: "DialySpinUnlocked" (the wheel has been spun once), "DialySpinTime" ("READY": a
// free spin waits; "": a cycle starts at the next check; otherwise the cycle's end, a UTC ISO 8601
// text) and "WATCHED-AD" (the ad spin of this cycle was used). The wheel's clock is the device's,
// in UTC. On each enabling the state and the countdown are rebuilt from those keys.
//
// A spin is paid, drawn, granted and saved at once; the 4.5 seconds of the wheel turning only
// show it, so leaving the menu meanwhile loses nothing. The draw goes over the slots the wheel
// holds (fewer than eight when the configuration offers fewer at the open level); with none, no
// spin happens and nothing is charged.
//
// One per menu scene (Instance()); a second one removes itself. While it lives it answers the
// ad service's "daily-spin" reward and the menu's wheel link (its pickup's arrival).

#include "foundation/data/ConfigRecords.h"
#include "foundation/time/MinutesTimer.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <optional>
#include <string>
#include <vector>

class DailySpin : public engine::Component {
 public:
  enum class SpinState { None = 0, WithAd = 1, WithCoin = 2, Free = 3 };

  static constexpr const char* unlockedKey = "DialySpinUnlocked";
  static constexpr const char* timeKey = "DialySpinTime";
  static constexpr const char* watchedAdKey = "WATCHED-AD";
  static constexpr const char* ready = "READY";
  static constexpr int slotCount = 8;
  static constexpr double cycleMinutes = 720;
  static constexpr float spinSeconds = 4.5f;
  static constexpr float firstSpinJokerBoost = 10000;

  static DailySpin* Instance() { return instance_.Get(); }

  std::vector<Ulvren::DailySpinData> bundleData;
  std::vector<Ulvren::DailySpinData> currntBundles;
  // Prize pictures by kind: Joker, Clown, Police, TowTruck, the bundle, unlimited hearts, coins.
  std::vector<std::string> iconSprites;
  std::vector<engine::Handle<engine::Image>> icons;
  std::vector<engine::Handle<engine::Text>> texts;
  // The wheel's light that runs round the slots and stops on the winner (stands for the wheel's
  // animation with its "SlotNumber" stops).
  engine::ObjectHandle highlight;
  std::vector<engine::ObjectHandle> slotBoxes;  // where the light stops, one per slot
  engine::ObjectHandle spinPanel, spinResultPanel;
  engine::Handle<engine::Text> rewardAmountText;
  engine::Handle<engine::Image> rewardIcon;
  engine::ObjectHandle spinFreeButton, spinWithAdButton, spinWithCoinButton, closeButton;
  engine::Handle<engine::Text> spinWithCoinPriceText;
  engine::ObjectHandle readyText;
  engine::Handle<engine::Text> hourText, minuteText, secondText;
  MinutesTimer timer;
  SpinState currentState = SpinState::None;

  // The slot the last spin stopped on (the wheel's "SlotNumber"), -1 before any.
  int slotNumber = -1;

  void SetBundles();
  void UpdateUi();
  // The state decides how the spin is paid; the argument is not used.
  void StartSpin(bool usingCoin);
  void ShowAd();
  void AdWasShown();
  void OpenPanel();
  void RequestOpenLevel();
  void GotoState(SpinState state);

  // The winning position among `slots` for draws r[0..n) (0 to 100 each): the highest
  // chanceModifier × r, a Joker of amount 1 boosted on the first spin; ties keep the earlier slot.
  static int PickWinner(const std::vector<Ulvren::DailySpinData>& slots, const std::vector<int>& draws, bool first);
  // The label of a slot or prize ("" for a single car, "{0} تا", "{0} دقیقه").
  static std::string LabelOf(const Ulvren::DailySpinData& slot, int coinModifier);
  // The slot's prize, through the data owners (inside the spin's change set); false when an owner
  // refused it. ReportPrize tells analytics and the coin display once the spin has landed.
  static bool Grant(const Ulvren::DailySpinData& slot);
  static void ReportPrize(const Ulvren::DailySpinData& slot);

  std::string Describe() const override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void CheckTime();
  void OnTimerEnd();
  void ShowPrize(const Ulvren::DailySpinData& slot);
  void Animate(int slot);
  std::optional<std::string> SpriteOf(Ulvren::DailySpinType type) const;
  static void SetActive(const engine::ObjectHandle& object, bool on);

  static inline engine::Handle<DailySpin> instance_;
  bool isInstance_ = false;
  bool timerConnected_ = false;
};
