#pragma once
// The daily login reward, offered once a calendar day from open level 5 on. Two tracks: a streak
// of consecutive days, 1 to 7, whose day pays the matching entry of GameData::dailyRewards; and a
// count of reward days, 1 to 30, whose 8th, 15th, 22nd and 30th day also pay the bundles of
// GameData::daysReward. The next consecutive day after the 7th starts the week again at 1; a gap of
// two days or more starts it at 1; the day after the 30th reward day starts the count at 1.
//
// The popup shows what the claim will give; the claim alone advances and saves both tracks
// ("Daily_Counter_DailyRewards", "Days_Counter_DailyRewards") and the day ("LastDayilyRewardTime"),
// pays, plans the next day's reminder and closes the popup when the boxes have opened. A popup
// closed without a claim, or never shown, uses up nothing: the reward is offered again at the
// next menu entry. Days are whole calendar days, so a 23-hour daylight-saving day is one day.
//
// The screen's lists: elements 0 to 6 are streak days 1 to 7; 7, 8, 9 and 10 the bundles of
// reward days 8, 15, 22 and 30.

#include "foundation/data/ConfigRecords.h"
#include "foundation/navigation/Popup.h"
#include "online/AnalyticsEventManager.h"

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/time/DateTime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <vector>

class Popup_DailyRewards : public Popup {
 public:
  static constexpr const char* dailySteakCounterKey = "Daily_Counter_DailyRewards";
  static constexpr const char* daysCounterKey = "Days_Counter_DailyRewards";
  static constexpr int streakDays = 7;
  static constexpr int cycleDays = 30;
  static constexpr int elements = 11;
  static constexpr float closeDelay = 0.5f;

  // The tracks after a claim `dayGap` calendar days after the last one, from the saved values.
  struct Tracks {
    int streak = 0;
    int days = 0;
    bool newWeek = false;   // the saved streak was past its 7th day
    bool newCycle = false;  // the saved count was at its 30th day
  };
  static Tracks Advance(int savedStreak, int savedDays, int64_t dayGap);
  // The bundle of a reward day (0 to 3), or -1.
  static int BundleOfDay(int days);
  // The streak reward paid for streak day `streak`: 0 to 6.
  static int StreakReward(int streak);

  std::vector<Ulvren::BundleReward> dailyRewards;
  std::vector<Ulvren::BundleDaysReward> bundleDaysRewards;
  engine::DateTime LastClaimTime;
  engine::DateTime today;
  int dailyStreakCounter = 0;
  int daysCounter = 0;
  engine::Handle<engine::Button> claimButton;
  engine::Handle<engine::Slider> daysSlider;
  std::vector<engine::ObjectHandle> ticks, boxes, rewardsImage;
  std::vector<engine::Handle<engine::Text>> daysText;
  AnalyticsEventManager::ResourceType resourceType = AnalyticsEventManager::ResourceType::coin;

  void SetUp(engine::DateTime lastClaimTime, engine::DateTime now);
  void PreesClaimRewardButton();
  void ClaimDayReward();
  void Close() override;

  // Grants one reward (a locked car gets one more) and reports it.
  void RewardList(const Ulvren::BundleReward& reward);
  void ActiveRewardsList(const std::vector<Ulvren::BundleReward>& rewards);

  bool claimed() const { return claimed_; }
  std::string Describe() const override;

 private:
  void DaysReward();
  void GreenTickActive();
  void ClaimDailyReward();
  void AnimationForDailyRewad(int daysNumber);
  void AnimationForDayRewad(int daysNumber);
  void OpenBox(int element, std::function<void()> then);
  void Mark(int element);

  bool setUp_ = false;
  bool claimable_ = false;
  bool claimed_ = false;
  bool closed_ = false;
  bool daysPaid_ = false;
  bool refused_ = false;  // an owner refused a reward of the claim under way
};
