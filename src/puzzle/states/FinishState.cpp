/*
 * Ends a level. finishState must be set before StateEnter, which either starts a delay that leads
 * to Lose or plays the outro and waits for the score animation to call Win. Win sends the
 * analytics, has GrantWin work out and store the payout inside one save batch, reports the coins
 * after the commit and then opens the panel. Lose shows its panel and updates the loss counters,
 * also in one batch. payout_ and reported_ carry the result from GrantWin to the later steps.
 */
#include "puzzle/states/FinishState.h"

#include "puzzle/states/LevelStateManager.h"

#include "foundation/currency/GoldenReserveManager.h"
#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"
#include "menu/StatManager.h"
#include "menu/WinStreakManager.h"
#include "online/AnalyticsEventManager.h"

#include "level_screen/controller/EndOfLevelCoins.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// The index counts from 0 and is 0 too when there is no scene manager; level numbers shown in
// events and loss counters are this plus 1.
int CurrentLevelIndex() {
  const GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr ? scenes->currentLevel : 0;
}

}  // namespace

// The win subscription can still be open if the level is torn down before the score animation
// ends.
FinishState::~FinishState() { EventBroker::OnCarToScoreAnimationEnd.Unsubscribe(this, &FinishState::Win); }

std::string FinishState::LevelKeyText(int levelNumber) { return AnalyticsEventManager::LevelKey("", levelNumber); }

void FinishState::StateEnter(LevelStateManager&) {
  if (finishState == FinishStates::Lose) {
    // A new timer for each loss, so no earlier countdown or connection carries over. It moves only
    // through StateUpdate, so Lose runs from inside UpdateTimer.
    timer = std::make_unique<SecondsTimer>();
    timer->TimerFinished.Connect([this] { Lose(); });
    timer->StartTimer(kLoseDelay);
    return;
  }
  // Subscribed once however often a win is entered.
  EventBroker::OnCarToScoreAnimationEnd.Unsubscribe(this, &FinishState::Win);
  EventBroker::OnCarToScoreAnimationEnd.Subscribe(this, &FinishState::Win);
  EventBroker::CallShowLevelIntroAndOutro("Win");
}

void FinishState::StateUpdate(LevelStateManager&) {
  if (finishState == FinishStates::Lose && timer) timer->UpdateTimer();
}

void FinishState::StateExit(LevelStateManager&) {}

void FinishState::Win() {
  // Once per win, even when the conversion's end is raised again while this runs.
  EventBroker::OnCarToScoreAnimationEnd.Unsubscribe(this, &FinishState::Win);

  const LevelStateManager* level = LevelStateManager::Instance();
  const int index = CurrentLevelIndex();
  const int number = index + 1;
  const std::string key = LevelKeyText(number);
  AnalyticsEventManager* analytics = AnalyticsEventManager::Instance();

  if (analytics != nullptr) {
    analytics->SendProgressionFinish(true, number);
    const std::string doneEvent =
        level != nullptr && level->currentLevelSetting ? level->currentLevelSetting->levelDoneEvent : std::string();
    if (!doneEvent.empty()) {
      analytics->SendDesignEvent("newonboarding", "puzzle", doneEvent, "", "");
      analytics->TrackEvent(doneEvent);
    }
    analytics->TrackEvent("win_match_" + key);
    analytics->TrackEvent("tutorial_match_" + key);
  }

  // The win, what it pays and the level's loss counters back to 0: one write.
  {
    engine::SaveFile::Batch win(engine::Storage::Save());
    // Stars are held to 0 to 3 before they are compared with the stored ones or written as the
    // level's result.
    payout_ = GrantWin(index, std::clamp(EventBroker::CallGetScoreStars(), 0, 3));
    EventBroker::CallSetLevelLoseCount(number, 0);
    EventBroker::CallSetLevelLoseWithHelpCount(number, 0);
    // GrantWin may have succeeded in memory while the commit fails. The payout is then rebuilt
    // with nothing paid, keeping only the values read beforehand, and the pending reports are
    // dropped so analytics never count coins that were not saved.
    if (!win.Commit() && payout_.saved) {
      engine::Log::Error("level: the win could not be saved; it pays nothing and records nothing");
      payout_ = WinPayout{payout_.openLevelBefore, payout_.storedStars, payout_.stars, false, false, false, payout_.coinsBefore};
      reported_.clear();
    }
  }
  ReportWin();

  const Ulvren::LevelDoneAction doneAction =
      level != nullptr && level->currentLevelSetting ? level->currentLevelSetting->doneAction : Ulvren::LevelDoneAction::None;
  // Raised last, when payout_ holds its final figures for whoever reads them.
  EventBroker::CallWinOrLosePanels(true, doneAction);
}

void FinishState::ReportWin() {
  // Moving the list out first means each report is sent at most once, and a missing analytics
  // manager leaves nothing behind for the next win.
  std::vector<Report> reports = std::move(reported_);
  reported_.clear();
  AnalyticsEventManager* analytics = AnalyticsEventManager::Instance();
  if (analytics == nullptr) return;
  for (const Report& r : reports) analytics->SendResourceEvent(true, r.resource, r.amount, r.item);
}

// Works out what a win is worth and applies it as one grant: the changes run inside save.Grant,
// and a false from them refuses the whole win.
WinPayout FinishState::GrantWin(int index, int stars) {
  const LevelStateManager* level = LevelStateManager::Instance();
  GameSceneManager* scenes = GameSceneManager::Instance();
  engine::SaveFile& save = engine::Storage::Save();
  GoldenReserveManager* reserve = ServiceLocator::FindOrLog<GoldenReserveManager>();
  WinPayout p;
  p.openLevelBefore = EventBroker::CallReturnOpenLevel();
  p.storedStars = static_cast<int>(EventBroker::CallReturnLevelCompilation(index));
  p.stars = stars;
  // With index 4 open and a stored rewarded index of 3, this is a first win. The grant then stores
  // 4, so a replay fails the second test even if the open level has not moved on.
  p.firstWin = index == p.openLevelBefore && save.GetInt(rewardedLevelKey).valueOr(-1) < index;
  p.scoreCoinsDue = p.firstWin && p.storedStars == 0;
  p.coinsBefore = EventBroker::CallGetModifiedCoinRequest();
  // A replay pays only for better stars: with 2 stored, winning with 1 or 2 ends here and 3 goes
  // on. It counts as saved because nothing was left to write.
  if (!p.firstWin && p.storedStars >= stars) {
    p.saved = true;  // nothing to pay nor to record
    return p;
  }
  const int number = index + 1;
  const int wrenches = level != nullptr ? level->garageCurrencyGain : 0;
  const int reserveGain = level != nullptr ? level->goldReserverCoinGain : 3;
  const GameData* data = scenes != nullptr ? &scenes->gameData : nullptr;
  const auto refused = [](const char* what) {
    engine::Log::Error("level: the win's {} were refused; the win is not saved and pays nothing", what);
    return false;
  };
  const auto pay = [](double base, int& paid) { return EndOfLevelCoins::Pay(base, paid); };

  // Keeps the amounts asked for, which the analytics reports use, apart from the paid amounts that
  // Pay writes into p.
  struct {
    double streak = 0, score = 0, stars = 0;
  } bases;
  const auto changes = [&]() -> bool {
    if (p.firstWin) {
      // The newest level counts toward the win streak from the streak's first level on.
      if (WinStreakManager* streak = ServiceLocator::FindOrLog<WinStreakManager>();
          streak != nullptr && streak->unlockAtLevel() < number + 1) {
        if (StatManager* stats = ServiceLocator::FindOrLog<StatManager>()) stats->AddStat(WinStreakStats::WinsForWinStreak, 1);
      }
      if (wrenches > 0 && !EventBroker::CallAddGarageCurrencyRequest(wrenches).success) return refused("wrenches");
      p.wrenches = wrenches;
      if (reserve != nullptr) {
        // The payout shows the measured change in the reserve, which need not equal the amount
        // asked for.
        const int before = reserve->GetGoldenReserveValue();
        if (!reserve->AddCoin(reserveGain)) return refused("golden-reserve coins");
        p.reserveCoins = reserve->GetGoldenReserveValue() - before;
      }
      if (!save.SetInt(rewardedLevelKey, index)) return refused("records");
    }
    // Progress is written only when the stars improve; a win at 0 stars records no stars.
    if (p.storedStars < stars) {
      // Opens the next level only from the newest one, so better stars on an old level never move
      // progress back.
      if (scenes != nullptr && scenes->currentOpenLevel == index) EventBroker::CallSetOpenLevelAtIndex(index + 1);
      EventBroker::CallSetDoneLevelAtIndex(index, static_cast<bus::Compilation>(stars));
    }
    if (data != nullptr) {
      // The streak is looked up only for a first win; otherwise s is 0.
      WinStreakManager* streak = p.firstWin ? ServiceLocator::TryFind<WinStreakManager>() : nullptr;
      const int s = streak != nullptr ? streak->GetCurrentStreak() : 0;
      bases.streak = EndOfLevelCoins::Streak(s, p.firstWin, data->winStreakCoin);
      if (!pay(bases.streak, p.streakCoins)) return refused("streak coins");
    }
    bases.score = EndOfLevelCoins::Score(EventBroker::CallOnScoreValue(), p.scoreCoinsDue);
    if (!pay(bases.score, p.scoreCoins)) return refused("score coins");
    bases.stars = EndOfLevelCoins::Stars(p.storedStars, stars);
    if (!pay(bases.stars, p.starCoins)) return refused("star coins");
    return true;
  };
  // The key names the exact improvement: a first win of index 4 with 3 stars gives
  // "win:4:0:3:first", a later rise from 1 to 2 stars "win:4:1:2".
  const std::string key = fmt::format("win:{}:{}:{}{}", index, p.storedStars, stars, p.firstWin ? ":first" : "");
  const engine::SaveFile::GrantResult result = save.Grant(key, changes);
  p.saved = result != engine::SaveFile::GrantResult::Refused;
  // Only Applied pays. Any other result clears the amounts that changes may already have put into
  // p before it returned false; saved still tells a refusal from the rest.
  if (result != engine::SaveFile::GrantResult::Applied) {
    const int before = p.coinsBefore;
    p = WinPayout{p.openLevelBefore, p.storedStars, p.stars, false, false, p.saved, before};
    return p;
  }

  using Resource = AnalyticsEventManager::ResourceType;
  // Queued here and sent by ReportWin, since the surrounding batch has yet to commit.
  if (p.firstWin) reported_.push_back({Resource::garageCurrency, static_cast<float>(wrenches), "WinningReward"});
  if (bases.streak > 0) reported_.push_back({Resource::coin, static_cast<float>(bases.streak), "WinStreak"});
  if (bases.score > 0) reported_.push_back({Resource::coin, static_cast<float>(bases.score), "AddCoinForScore"});
  reported_.push_back({Resource::coin, static_cast<float>(bases.stars), "AddCoinForStar"});
  return p;
}

void FinishState::Lose() {
  const int number = CurrentLevelIndex() + 1;
  const std::string key = LevelKeyText(number);
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance()) {
    analytics->SendProgressionFinish(false, number);
    analytics->TrackEvent("lose_match_" + key);
  }

  EventBroker::CallShowNoMoreMovesPanel();

  // Both loss counters land in one write: a kill never leaves half a loss.
  {
    engine::SaveFile::Batch loss(engine::Storage::Save());
    int count = EventBroker::CallGetLevelLoseCount(number);
    const int helped = EventBroker::CallGetLevelLoseWithOutHelpCount(number);
    // The open level is an index, hence the plus 1: with index 6 open, only a loss on level 7
    // raises the counters. Losing an older level writes its count back unchanged.
    if (number == EventBroker::CallReturnOpenLevel() + 1) {
      EventBroker::CallSetLevelLoseWithHelpCount(number, helped + 1);
      ++count;
    }
    EventBroker::CallSetLevelLoseCount(number, count);
    if (!loss.Commit()) engine::Log::Error("level: the loss of level {} could not be saved", number);
  }

  EventBroker::CallPlaySound("NO-MORE-MOVES-BANNER");
}
