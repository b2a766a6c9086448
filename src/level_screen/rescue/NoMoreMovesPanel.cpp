/*
 * Offers a pair of rescue options after a loss and carries out the one taken, paid in coins or by
 * watching an ad. offerPackIndex picks the pair from playerChoices; showing the panel fills both
 * sides and preselects the right one, and selectedBtn holds the chosen option's index in the list.
 * playBtnFunction then either buys at once or stores the offer in pending_ and listens for the
 * ad's answer. Both paths add moves and special cars, then return the level to play through
 * Resume. Repeat losers see a larger move count, which an animation reveals but which is written
 * to the option beforehand.
 */
#include "level_screen/rescue/NoMoreMovesPanel.h"

#include "level_screen/controller/GameUiManager.h"

#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "online/AdCounter.h"
#include "online/AdManager.h"
#include "online/AnalyticsEventManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "engine/scene/Assets.h"
#include "engine/ui/TextFormat.h"

#include <fmt/format.h>

#include <exception>
#include <memory>

using Ulvren::SpecialCarType;

namespace {

constexpr const char* kPlacement = "move-after-lose";
constexpr const char* kItemType = "AddMove";
constexpr int kBaseExtraMoves = 5;  // the extra-move option's moves without a bonus

// The analytics kind of each special car.
struct CarRow {
  SpecialCarType type;
  // A pointer to member, because the table is shared while the sprite keys belong to each panel;
  // chosePowerUp reads the key through it.
  std::string NoMoreMovesPanel::*sprite;
  AnalyticsEventManager::ResourceType resource;
};

const CarRow kCars[] = {
    {SpecialCarType::Joker, &NoMoreMovesPanel::jokerSprite, AnalyticsEventManager::ResourceType::joker},
    {SpecialCarType::Clown, &NoMoreMovesPanel::clownCarSprite, AnalyticsEventManager::ResourceType::clown},
    {SpecialCarType::Police, &NoMoreMovesPanel::policeCarSprite, AnalyticsEventManager::ResourceType::police},
    {SpecialCarType::TowTruck, &NoMoreMovesPanel::towTruckSprite, AnalyticsEventManager::ResourceType::towTruck},
};

// Null for a type without a row. Callers then show no picture and report nothing, but the cars are
// still granted.
const CarRow* CarOf(SpecialCarType type) {
  for (const CarRow& row : kCars)
    if (row.type == type) return &row;
  return nullptr;
}

void Show(const engine::ObjectHandle& object, bool shown) {
  if (engine::Object* o = object.Get()) o->SetActive(shown);
}

void SetText(const engine::Handle<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.Get()) t->SetText(text);
}

std::string Number(long long value) { return engine::TextFormat::Number(static_cast<std::int64_t>(value), true); }

}  // namespace

// ---------------------------------------------------------------- rules

int NoMoreMovesPanel::RightIndex(int count, int k) { return 2 * k + 1 < count ? 2 * k : count - 2; }

// Pairs run through the list two at a time, the right side taking the first of each. Once no full
// pair is left, the last two options stay on offer: with five options, index 1 gives right 2 and
// left 3, and index 2 or more gives right 3 and left 4. Both functions need a count of at least
// two, or the right index falls below zero.
int NoMoreMovesPanel::LeftIndex(int count, int k) { return 2 * k + 1 < count ? 2 * k + 1 : count - 1; }

// The bonus on top of the base moves: 5 at a count of 4, 10 at 5, and so on up to 30 at 9, where
// it stays.
int NoMoreMovesPanel::ExtraMoveOn5thLose(int loseCount) {
  if (loseCount <= 3) return 0;
  if (loseCount >= 9) return 30;
  return (loseCount - 3) * 5;
}

// The scene manager's level counts from zero and the broker is asked by number, hence the + 1.
// Without a manager the count of level 1 is read.
int NoMoreMovesPanel::LoseCount() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  const int number = (scenes != nullptr ? scenes->currentLevel : 0) + 1;
  return EventBroker::CallGetLevelLoseWithOutHelpCount(number);
}

int NoMoreMovesPanel::CoinModifier() const {
  GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr ? scenes->gameData.coinModifier : 1;
}

// Points into playerChoices, so it holds only while that list is not resized. Null means the
// configured index lies outside the list, and callers then fall back on the base moves.
NoMoreMovesPanel::Option* NoMoreMovesPanel::Extra() {
  if (extraMoveElementIndex < 0 || extraMoveElementIndex >= static_cast<int>(playerChoices.size())) return nullptr;
  return &playerChoices[static_cast<size_t>(extraMoveElementIndex)];
}

const std::string& NoMoreMovesPanel::chosePowerUp(SpecialCarType type) const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string none;
  const CarRow* row = CarOf(type);
  return row != nullptr ? this->*row->sprite : none;
}

std::string NoMoreMovesPanel::Describe() const {
  return fmt::format("pair {}, option {} chosen{}", offerPackIndex, selectedBtn, pending_ ? ", an ad rescue pending" : "");
}

// ---------------------------------------------------------------- life

void NoMoreMovesPanel::Awake() {
  // A copy: the bonus written into the extra-move option stays with this panel.
  if (GameSceneManager* scenes = GameSceneManager::Instance()) playerChoices = scenes->gameData.loseAlternativeOptions;
  // The allowance of the placement is looked at once; ad-paid options are offered whatever it says.
  if (LoseLevelAd* counter = LoseLevelAd::Instance()) (void)counter->CheckAdTime();
}

// Each showing starts afresh. The old count-up is stopped first, then the bonus left in the
// extra-move option by an earlier showing is taken out, and only then are the sides filled from
// the options.
void NoMoreMovesPanel::OnEnable() {
  StopBonusAnimation();
  if (Option* extra = Extra()) extra->numberOfMOVES = kBaseExtraMoves;
  ShowAlternateOptions();
  rightBtnFunction();
}

void NoMoreMovesPanel::OnDisable() {
  // A pending ad rescue keeps its button held and its listening: the ad's answer settles it.
  if (!pending_) buttonSelected = false;
  // With the flag down, the next StopBonusAnimation leaves the move text alone instead of writing
  // the bonus of this showing.
  awaitingNumberChange_ = false;
  EventBroker::CallResetSpecialCarBtn();
}

// Drops the subscriptions so that a late ad answer does not call a destroyed panel. It does
// nothing when the panel is not listening.
void NoMoreMovesPanel::OnDestroy() { ListenForAd(false); }

// ---------------------------------------------------------------- showing

void NoMoreMovesPanel::ShowAlternateOptions() {
  const int count = static_cast<int>(playerChoices.size());
  if (count < 2) {
    engine::Log::Warning("the rescue panel needs two options, the configuration has {}", count);
    return;
  }
  const int r = RightIndex(count, offerPackIndex);
  const int l = LeftIndex(count, offerPackIndex);
  const int loses = LoseCount();
  // Four is the first count with a bonus. The count-up belongs to the right side only, so an
  // extra-move option standing on the left keeps the base moves. The routine writes the right text
  // itself, which is why only the other branch sets it here.
  if (loses >= 4 && r == extraMoveElementIndex) {
    StartRoutine([this, r] { return AnimatedMovesText(r); });
  } else {
    if (Option* extra = Extra()) extra->numberOfMOVES = kBaseExtraMoves;
    SetText(right.numberOfMoves, Number(playerChoices[static_cast<size_t>(r)].numberOfMOVES));
  }
  FillSide(right, playerChoices[static_cast<size_t>(r)]);
  FillSide(left, playerChoices[static_cast<size_t>(l)]);
  SetText(left.numberOfMoves, Number(playerChoices[static_cast<size_t>(l)].numberOfMOVES));
}

void NoMoreMovesPanel::FillSide(Side& side, const Option& option) {
  const int modifier = CoinModifier();
  const bool free = option.orignalPrice < 1;
  Show(side.freeIcon, free);
  Show(side.price, !free);
  if (!free) {
    // Both prices are shown multiplied by the coin modifier: an original price of 100 with an
    // offer of 60 and a modifier of 2 reads 200 struck through and 120. The product is made in
    // long long so that it cannot overflow an int.
    SetText(side.priceText, Number(static_cast<long long>(option.orignalPrice) * modifier));
    const bool discounted = option.offPrice >= 1;
    Show(side.lineOnOriginalPrice, discounted);
    if (engine::Text* off = side.offPriceText.Get()) off->gameObject().SetActive(discounted);
    if (discounted) SetText(side.offPriceText, Number(static_cast<long long>(option.offPrice) * modifier));
  }
  // There is one layout per number of cars, one to four, and all are hidden first because the side
  // may still show another option's. Three cars use index 2; no cars, or more than four, leave
  // every layout hidden.
  for (const engine::ObjectHandle& pack : side.packs) Show(pack, false);
  const size_t cars = option.extraRewards.size();
  if (cars < 1 || cars > 4) return;
  const size_t group = cars - 1;
  Show(side.packs[group], true);
  LevelStateManager* level = LevelStateManager::Instance();
  for (size_t i = 0; i < cars; ++i) {
    if (i < side.packImages[group].size())
      if (engine::Image* image = side.packImages[group][i].Get()) {
        const std::string& key = chosePowerUp(option.extraRewards[i]);
        if (!key.empty()) {
          engine::AssetHandle<engine::Sprite> load = engine().assets().LoadAsync<engine::Sprite>(key);
          if (const engine::Sprite* sprite = load.WaitForCompletion()) image->SetSprite(sprite->name, sprite->size);
          // The level keeps the load with its other assets. Without a level nobody would release
          // it later, so it is released here.
          if (level != nullptr) level->loadedAssets.push_back(load);
          else engine().assets().Release(load);
        }
      }
    if (i < side.packTexts[group].size()) {
      // A car without a matching amount counts as zero. GrantCars and ReportCars follow the same
      // rule, so what is shown, given and reported agree.
      const int amount = i < option.numberOfRewards.size() ? option.numberOfRewards[i] : 0;
      SetText(side.packTexts[group][i], fmt::format("X{}", amount));
    }
  }
}

engine::Routine NoMoreMovesPanel::AnimatedMovesText(int rightIndex) {
  SetText(right.numberOfMoves, Number(kBaseExtraMoves));
  const int bonus = ExtraMoveOn5thLose(LoseCount());
  // The full amount goes into the option before the animation begins, so a press during the
  // count-up still gives all the moves. At a loss count of 6 the bonus is 15: the text starts at
  // 5, the option gives 20 and the skin is named "15".
  playerChoices[static_cast<size_t>(rightIndex)].numberOfMOVES = kBaseExtraMoves + bonus;
  bonusShown_ = kBaseExtraMoves + bonus;
  engine::SkeletonAnimation* animation = extraMoveAnimation.Get();
  EventBroker::CallPlaySound("Extra-Move-Start-Sound");
  // Without an animation, or below without a track entry, no event would ever change the text, so
  // the final number is shown at once.
  if (animation == nullptr) {
    SetText(right.numberOfMoves, Number(bonusShown_));
    co_return;
  }
  animation->SetSkin(std::to_string(bonus));
  animation->SetSlotsToSetupPose();
  animation->SetEnabled(true);
  awaitingNumberChange_ = true;
  engine::TrackEntryRef entry = animation->SetAnimation(1, "+5", false);
  if (entry == nullptr) {
    awaitingNumberChange_ = false;
    SetText(right.numberOfMoves, Number(bonusShown_));
    co_return;
  }
  // The entry's listeners reach the panel by handle and count only for this run of the count-up.
  const int run = ++bonusRun_;
  // Cleared before the listeners are connected, or marks left by an earlier run would end the
  // waits below immediately.
  numberChanged_ = false;
  bonusCompleted_ = false;
  engine::Handle<NoMoreMovesPanel> self = engine::MakeHandle(this);
  entry->event.Connect([self, run](engine::TrackEntry&, const engine::SkeletonEvent& e) {
    NoMoreMovesPanel* panel = self.Get();
    if (panel != nullptr && panel->bonusRun_ == run && e.name == "number_change") panel->numberChanged_ = true;
  });
  entry->complete.Connect([self, run](engine::TrackEntry&) {
    NoMoreMovesPanel* panel = self.Get();
    if (panel != nullptr && panel->bonusRun_ == run) panel->bonusCompleted_ = true;
  });
  // Ends when the animation reaches its number change, or when the flag is taken down from
  // outside. In the second case the text is not touched here, since StopBonusAnimation has already
  // written the final number or the panel was hidden.
  co_await engine::WaitUntil([this] { return numberChanged_ || !awaitingNumberChange_; });
  if (awaitingNumberChange_) SetText(right.numberOfMoves, Number(bonusShown_));
  awaitingNumberChange_ = false;
  // The animation plays on after the number has changed. Disabling or losing it also ends this
  // wait, so a count-up cut short does not leave the routine waiting for a completion.
  co_await engine::WaitUntil([this] {
    engine::SkeletonAnimation* a = extraMoveAnimation.Get();
    return bonusCompleted_ || a == nullptr || !a->enabled();
  });
  if (engine::SkeletonAnimation* a = extraMoveAnimation.Get()) a->SetEnabled(false);
}

// The count-up is cut short (a press, the panel shown again): the text shows the moves the
// option really gives.
void NoMoreMovesPanel::StopBonusAnimation() {
  // Only while the number is still due. At other times bonusShown_ may belong to an earlier
  // count-up and would overwrite the move text of a different option.
  if (awaitingNumberChange_) SetText(right.numberOfMoves, Number(bonusShown_));
  awaitingNumberChange_ = false;
  if (engine::SkeletonAnimation* animation = extraMoveAnimation.Get()) animation->SetEnabled(false);
}

// ---------------------------------------------------------------- choosing

void NoMoreMovesPanel::rightBtnFunction() { Choose(true); }
void NoMoreMovesPanel::leftBtnFunction() { Choose(false); }

void NoMoreMovesPanel::Choose(bool rightSide) {
  Show(right.check, rightSide);
  Show(right.glow, rightSide);
  Show(left.check, !rightSide);
  Show(left.glow, !rightSide);
  const int count = static_cast<int>(playerChoices.size());
  if (count < 2) return;
  // Uses the same index rules as ShowAlternateOptions, so the choice matches what the side
  // displays as long as offerPackIndex has not changed in between.
  selectedBtn = rightSide ? RightIndex(count, offerPackIndex) : LeftIndex(count, offerPackIndex);
  const bool coins = playerChoices[static_cast<size_t>(selectedBtn)].orignalPrice != 0;
  Show(buyBTN, coins);
  Show(adBTN, !coins);
}

// ---------------------------------------------------------------- play

void NoMoreMovesPanel::playBtnFunction() {
  // Holds off a second press while an ad is awaited, which would otherwise replace the pending
  // offer.
  if (buttonSelected || pending_) return;
  if (selectedBtn < 0 || selectedBtn >= static_cast<int>(playerChoices.size())) return;
  // A copy, so the offer stays as it was at the press even if playerChoices is changed later.
  const Option option = playerChoices[static_cast<size_t>(selectedBtn)];
  const int moves = option.numberOfMOVES;
  const Option* extra = Extra();
  const int extraMoves = extra != nullptr ? extra->numberOfMOVES : kBaseExtraMoves;
  if (option.orignalPrice != 0) {
    const int price = option.offPrice != 0 ? option.offPrice : option.orignalPrice;
    // The offer price wins when there is one. With a price of 60 and a modifier of 2 the player
    // needs 120 coins, and exactly 120 is enough. With fewer, the shop opens and the panel stays
    // as it is.
    if (EventBroker::CallGetCoinRequest() < static_cast<long long>(price) * CoinModifier()) {
      EventBroker::CallOnOpenShopPanel();
    } else {
      StopBonusAnimation();
      SendBonusDesignEvent(extraMoves);
      BuyWithCoins(option, moves, price);
      ++offerPackIndex;
      return;
    }
  } else {
    buttonSelected = true;
    // The moves are stored with the offer because showing the panel again during the ad resets the
    // extra-move option to its base. The offer is pending and the listeners are in place before
    // the ad is requested, so an answer given from inside ShowAd is not missed.
    pending_ = PendingRescue{moves, extraMoves, option};
    ListenForAd(true);
    if (AdManager* ads = AdManager::Instance()) {
      ads->ShowAd(kPlacement);
    } else {
      engine::Log::Warning("the rescue ad cannot be shown: there is no ad manager");
      // Treated like an ad that failed to load, since no answer will ever come and the button
      // would otherwise stay held.
      MovesAdNotLoaded();
    }
  }
  StopBonusAnimation();
}

// Sent once for each rescue taken with the repeat-loser bonus.
void NoMoreMovesPanel::SendBonusDesignEvent(int extraMoves) {
  // extraMoves is the extra-move option's amount at the press, whichever option is taken. The
  // event needs more than four losses: a count of 5 reports 15 moves.
  const int loses = LoseCount();
  if (extraMoves <= kBaseExtraMoves || loses <= 4) return;
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance())
    analytics->SendDesignEvent("extra-move  ", fmt::format("{}-extra-move-on_lose", extraMoves),
                               fmt::format("{}attempts-{}", EventBroker::CallReturnOpenLevel(), loses));
}

void NoMoreMovesPanel::BuyWithCoins(const Option& option, int moves, int price) {
  EventBroker::CallPlaySound("CLICK-2");
  // The charge and the cars it buys land in one write; a refused charge buys nothing and the offer
  // stays.
  bool paid = false;
  {
    // The inner block ends the batch before anything is reported or any moves are added. paid
    // turns true only when the charge succeeded and the commit did too.
    engine::SaveFile::Batch buy(engine::Storage::Save());
    if (EventBroker::CallSubtractCoinRequest(static_cast<float>(price)).success) {
      GrantCars(option);
      paid = buy.Commit();
    }
  }
  if (!paid) {
    engine::Log::Error("rescue: the charge of {} coins was refused; no moves were bought", price);
    return;
  }
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance()) {
    // The flag tells the direction: false for the coins that leave, true in ReportCars for the
    // cars that come in.
    analytics->SendResourceEvent(false, AnalyticsEventManager::ResourceType::coin, static_cast<float>(price), kItemType);
    ReportCars(option);
  }
  EventBroker::CallAddCarToCarListWithAnimation(moves);
  Resume();
}

void NoMoreMovesPanel::ReportCars(const Option& option) {
  AnalyticsEventManager* analytics = AnalyticsEventManager::Instance();
  if (analytics == nullptr) return;
  for (size_t i = 0; i < option.extraRewards.size(); ++i) {
    const int count = i < option.numberOfRewards.size() ? option.numberOfRewards[i] : 0;
    if (const CarRow* row = CarOf(option.extraRewards[i])) analytics->SendResourceEvent(true, row->resource, static_cast<float>(count), kItemType);
  }
}

void NoMoreMovesPanel::GrantCars(const Option& option) {
  for (size_t i = 0; i < option.extraRewards.size(); ++i) {
    const SpecialCarType type = option.extraRewards[i];
    const int count = i < option.numberOfRewards.size() ? option.numberOfRewards[i] : 0;
    const int stock = EventBroker::CallGetSpecialCar(type);
    // A stock of -1 is a marker, not an amount, so one more is added to make up for it: two cars
    // add 3 and bring the stock to 2. The car's button is then set to its normal state as well.
    if (stock == -1) {
      EventBroker::CallAddSpecialCar(count + 1, type);
      EventBroker::CallSetSpecialCarButtonState(type, Ulvren::SpecialCarState::Normal);
    } else {
      EventBroker::CallAddSpecialCar(count, type);
    }
    // The stock is read again after the grant, so the button shows the stored amount rather than
    // one worked out here.
    EventBroker::CallSetSpecialCarAmount(type, EventBroker::CallGetSpecialCar(type));
  }
}

// Shared end of both paid paths. It does not clear pending_, so the ad path does that before
// calling it.
void NoMoreMovesPanel::Resume() {
  if (LevelStateManager* level = LevelStateManager::Instance()) level->GoToState(&level->vfxState, nullptr);
  Hide();
}

void NoMoreMovesPanel::Hide() { gameObject().SetActive(false); }

void NoMoreMovesPanel::GiveUp() {
  if (buttonSelected || pending_) return;
  StopBonusAnimation();
  // Hidden before the loss is handed over: hiding afterwards would also hide a panel that the lose
  // flow had just brought back.
  Hide();
  // The lose flow asks first when a win streak is at stake, and may bring the offers back.
  if (GameUiManager* ui = levelScreen.Get()) ui->OnLoseAndCloseTheGame();
  else engine::Log::Error("rescue: no level screen to hand the loss to");
}

// ---------------------------------------------------------------- the ad's answer

void NoMoreMovesPanel::ListenForAd(bool on) {
  // Makes repeated calls harmless, so every exit can switch listening off without knowing whether
  // it was on, and a second switch-on cannot subscribe twice. The panel listens only while it
  // waits for its own ad.
  if (on == listeningForAd_) return;
  listeningForAd_ = on;
  if (on) {
    EventBroker::noMoreMoveAdEnd.Subscribe(this, &NoMoreMovesPanel::noMoreMoveAdFinish);
    EventBroker::MovesInGameAdCancel.Subscribe(this, &NoMoreMovesPanel::MovesAdCancel);
    EventBroker::AdWasntLoaded.Subscribe(this, &NoMoreMovesPanel::MovesAdNotLoaded);
  } else {
    EventBroker::noMoreMoveAdEnd.Unsubscribe(this, &NoMoreMovesPanel::noMoreMoveAdFinish);
    EventBroker::MovesInGameAdCancel.Unsubscribe(this, &NoMoreMovesPanel::MovesAdCancel);
    EventBroker::AdWasntLoaded.Unsubscribe(this, &NoMoreMovesPanel::MovesAdNotLoaded);
  }
}

void NoMoreMovesPanel::noMoreMoveAdFinish() {
  if (!pending_) return;
  // The offer is copied out and the waiting state cleared before anything is granted, so a second
  // answer arriving meanwhile finds nothing pending and cannot pay out twice.
  const PendingRescue rescue = *pending_;
  pending_.reset();
  buttonSelected = false;
  ListenForAd(false);
  try {
    EventBroker::CallAddCarToCarListWithAnimation(rescue.moves);
    GrantCars(rescue.option);
  } catch (const std::exception& e) {
    // A failed grant is logged and play still resumes, so that a player who has watched the ad is
    // not left on the panel.
    engine::Log::Error("the rescue's grants failed: {}", e.what());
  }
  SendBonusDesignEvent(rescue.extraMoves);
  Resume();
  // The next showing offers the following pair, or the last two options again once the list runs
  // out.
  ++offerPackIndex;
}

// Nothing is granted and offerPackIndex stays, so the same offer can be taken again at once.
void NoMoreMovesPanel::MovesAdCancel() {
  pending_.reset();
  buttonSelected = false;
  ListenForAd(false);
}

void NoMoreMovesPanel::MovesAdNotLoaded() { MovesAdCancel(); }
