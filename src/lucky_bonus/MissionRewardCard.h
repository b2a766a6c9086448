#pragma once
// One card of the Lucky Bonus reward strip: the reward of one mission at the chosen gain, a tick
// once it is done, a lock while it lies ahead; the current mission's card is drawn larger. A
// chest card lists its rewards in slots of their own (coins, the four special cars, infinite
// hearts); slots the chest does not fill are hidden.

#include "foundation/data/ConfigRecords.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

#include <vector>

class ChangeScale;

struct ChestDetails {
  engine::ObjectHandle _ChestRewardObjects;
  engine::Handle<engine::Text> _ChestRewardTexts;
};

class MissionRewardCard : public engine::Component {
 public:
  // The chest's slots, one per kind of reward.
  enum Slot { CoinSlot = 0, JokerSlot = 1, ClownSlot = 2, PoliceSlot = 3, TowTruckSlot = 4, HeartSlot = 5, slotCount = 6 };
  static int SlotOf(Ulvren::BundleRewardType type);

  engine::ObjectHandle _tikIcon, _lockIcon, _rewardIconTr, _chestDetails, _coinIcon, _chestIcon;
  engine::Handle<engine::Text> _rewardText;
  engine::Handle<ChangeScale> _changeScale;
  std::vector<ChestDetails> chestDetails;  // indexed by Slot
  static constexpr float _bigScale = 1.25f, _smallScale = 0.75f;

  engine::Vec3 rewardIconPos() const;
  void SetInfo(const MissionRewardDetails& details);
  void ChangeWinningGain(int gain);
  void SetState(bool isLocked, bool isDone);
  engine::Routine ChangeLocalScale(float targetScale);
  void ShowTik();
  void ChestRewardIcoinAndText();
  void ShowChestDetails();

  const MissionRewardDetails& details() const { return _rewardDetails; }
  int currentGain() const { return _currentGain; }

  std::string Describe() const override;

 private:
  static int CoinModifier();
  MissionRewardDetails _rewardDetails;
  int _currentGain = 1;
  engine::RoutineHandle resize_;
};
