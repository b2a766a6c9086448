/*
 * Decides, for the level index it is asked about, whether a zone's boss is beaten and runs the
 * unlock that follows. CheckZoneUnlock has three ways into Unlock, which raises requests on the
 * bus; the buttons answer with their rectangles, and the two rectangle handlers place the clouds
 * there. ButtonClaim then pays the chest, and StartCameraScroll, reached through the bus, moves
 * the camera target. What must last between these steps, the boss to beat and the pending chest,
 * sits in the save file, so the sequence can be taken up again on a later visit.
 */
#include "menu/campaign_map/CampaignMapManager.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "online/AnalyticsEventManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "engine/time/Tweens.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

#include <array>
#include <utility>

namespace {

// The zones by the level index of their boss.
constexpr std::array<std::pair<int, std::string_view>, 34> kZoneNames{{
    {14, "توپخونه"},
    {29, "شهر قشنگ"},
    {44, "بلوار کامیون داران"},
    {59, "نوشهر"},
    {74, "سبزه حصار"},
    {89, "سبزه باشی"},
    {104, "کوهدشت"},
    {119, "مزرعه کدو"},
    {134, "میدان آزادی"},
    {149, "دماوند"},
    {164, "کوه سنگی"},
    {179, "پیست توچال"},
    {194, "دریا کنار"},
    {209, "بندر قو"},
    {224, "شهرک اداری"},
    {239, "شادآباد"},
    {254, "میان جاده"},
    {269, "صفادشت"},
    {284, "خاکسار"},
    {299, "منطقه 51"},
    {314, "حافظیه"},
    {329, "چهارباغ"},
    {344, "طوس"},
    {359, "مشهد"},
    {374, "سی و سه پل"},
    {389, "نصف جهان"},
    {404, "زاینده رود"},
    {419, "جنگل سرخ"},
    {434, "همدان"},
    {449, "کوه\u200cهای آلپ"},
    {464, "قطب جنوب"},
    {479, "پردیس"},
    {494, "اراک"},
    {509, "دشت لوت"},
}};

// Turns a missing name into an empty text, so the labels can be joined and set without a check.
std::string Name(int bossIndex) { return std::string(CampaignMapManager::ZoneName(bossIndex).value_or("")); }

}  // namespace

// Walks the table and returns a view of a literal, which stays valid for the whole run. The last
// entry, 509, lies one zone beyond lastBossLevelIndex: it names the cloud above boss 494 and is a
// valid boss to beat once 494 is won.
std::optional<std::string_view> CampaignMapManager::ZoneName(int bossIndex) {
  for (const auto& [boss, name] : kZoneNames)
    if (boss == bossIndex) return name;
  return std::nullopt;
}

int CampaignMapManager::NormalisedBoss(int index) {
  // A boss index must leave here unchanged: the formula below would move 14 on to 29, since (14 +
  // 1) / 15 * 15 + 14 is 29.
  if (ZoneName(index)) return index;
  // Integer division finds the zone the level lies in: 20 gives 21 / 15 = 1, then 15 + 14 = 29;
  // level 3 gives 0 + 14 = 14.
  return (index + 1) / zoneLength * zoneLength + firstBossIndex;
}

int CampaignMapManager::SavedBossIndex() {
  // A save without the key starts at the first boss, 14.
  return NormalisedBoss(engine::Storage::Save().GetInt(bossIndexKey).valueOr(firstBossIndex));
}

// ---------------------------------------------------------------- life

void CampaignMapManager::Awake() {
  EventBroker::CheckUnlockZone.Subscribe(this, &CampaignMapManager::CheckZoneUnlock);
  EventBroker::ReturnButtonRectForUnlockCheck.Subscribe(this, &CampaignMapManager::GetButtonUnlocked);
  EventBroker::ReturnButtonRectForSetCloud.Subscribe(this, &CampaignMapManager::GetNextUnlockableButton);
  EventBroker::StartCameraScroll.Subscribe(this, &CampaignMapManager::StartCameraScroll);
}

void CampaignMapManager::OnDestroy() {
  // Mirrors Awake pair by pair; a handler added there needs its line here, so that the bus keeps
  // no handler of a destroyed component.
  EventBroker::CheckUnlockZone.Unsubscribe(this, &CampaignMapManager::CheckZoneUnlock);
  EventBroker::ReturnButtonRectForUnlockCheck.Unsubscribe(this, &CampaignMapManager::GetButtonUnlocked);
  EventBroker::ReturnButtonRectForSetCloud.Unsubscribe(this, &CampaignMapManager::GetNextUnlockableButton);
  EventBroker::StartCameraScroll.Unsubscribe(this, &CampaignMapManager::StartCameraScroll);
}

void CampaignMapManager::Start() {
  const GameSceneManager* scenes = GameSceneManager::Instance();
  // Without a scene manager both labels read "x0"; a reward of 100 with a modifier of 2 reads
  // "x200".
  const long long coins =
      scenes != nullptr ? static_cast<long long>(scenes->gameData.zoneUnlockCoinReward) * scenes->gameData.coinModifier : 0;
  const std::string text = fmt::format("x{0}", coins);
  SetText(getKeyToUnlockPaneCoinCount, text);
  SetText(chestUnlockPanelCoinCount, text);
}

void CampaignMapManager::SetText(const engine::Handle<engine::Text>& label, std::string_view text) {
  if (engine::Text* t = label.Get()) t->SetText(std::string(text));
}

void CampaignMapManager::SetActive(const engine::ObjectHandle& object, bool active) {
  if (engine::Object* o = object.Get()) o->SetActive(active);
}

// ---------------------------------------------------------------- the zone check

void CampaignMapManager::CheckZoneUnlock(int index) {
  engine::SaveFile& save = engine::Storage::Save();
  // A chest whose key flew but which was never claimed comes back first.
  if (save.HasKey(pendingChestKey)) {
    // An unreadable value becomes -1, which names no zone and so falls through to the clean-up
    // below. The upper bound also drops 509, which has a name but cannot be unlocked.
    const int pending = save.GetInt(pendingChestKey).valueOr(-1);
    if (ZoneName(pending) && pending <= lastBossLevelIndex) {
      Unlock(pending, false);
      return;
    }
    engine::Log::Warning("map: the pending zone chest {} is not a zone; it is dropped", pending);
    save.DeleteKey(pendingChestKey);
  }
  const int boss = SavedBossIndex();
  // Once 494 is won the boss to beat is 509, so there is no further zone to cover and no key to
  // show.
  if (index > lastBossLevelIndex || boss > lastBossLevelIndex) {
    SetActive(massiveCloud, false);
    return;
  }
  // A level without stars counts as not won. Only the current boss opens a zone here; replaying an
  // older boss that has stars must not unlock it twice.
  const bool bossWon = EventBroker::CallReturnLevelCompilation(index) != bus::Compilation::None;
  if (bossWon && index == boss) {
    Unlock(index, true);
    return;
  }
  // The boss was won but the menu was not reached after it: its stars are stored and the player
  // is past it, so its zone opens now.
  if (boss < EventBroker::CallReturnOpenLevel() && EventBroker::CallReturnLevelCompilation(boss) != bus::Compilation::None) {
    engine::Log::Info("map: boss {} was won before; its zone opens now", boss);
    Unlock(boss, true);
    return;
  }
  // Nothing opens, so the map is just set up: with boss 14 to beat, the cloud on its button
  // carries the name of zone 29 and the key shows on button 14.
  SetText(massiveCloudText, Name(boss + zoneLength));
  EventBroker::CallGetButtonRectAtIndexForSetCloud(boss);
  EventBroker::CallShowKeyAtButtonWithIndex(boss);
}

// `advance` is true for a newly beaten boss and false when a kept chest is shown again, where the
// pending key is already saved.
void CampaignMapManager::Unlock(int index, bool advance) {
  if (advance) {
    // Saved before the boss moves on: the chest is kept until it is claimed.
    engine::Storage::Save().SetInt(pendingChestKey, index);
  }
  EventBroker::CallShowKeyAtButtonWithIndex(index);
  EventBroker::CallCollectKeyAtButtonWithIndex(index);
  SetText(zoneNameText, zoneDoneBefore + Name(index) + zoneDoneAfter);
  // On a repeated showing the boss has normally moved on already. It is still at or below `index`
  // if the game stopped between saving the pending chest and this line, and then the move is made
  // up for here.
  if (advance || SavedBossIndex() <= index) EventBroker::CallSetBossLevelToBeat(index + zoneLength);
  // The two clouds name different zones: after boss 14 the clearing cloud names 29, the zone being
  // opened, and the big cloud names 44, the one after it.
  SetText(animatedCloudText, Name(index + zoneLength));
  if (index == lastBossLevelIndex) {
    // Beyond the last boss no big cloud is needed; only the clearing cloud is placed, on button
    // 494.
    SetActive(massiveCloud, false);
    EventBroker::CallGetButtonRectAtIndexForUnlockCheck(lastBossLevelIndex);
    return;
  }
  SetText(massiveCloudText, Name(index + 2 * zoneLength));
  EventBroker::CallGetButtonRectAtIndexForSetCloud(index + zoneLength);
  EventBroker::CallGetButtonRectAtIndexForUnlockCheck(index);
}

// ---------------------------------------------------------------- clouds

void CampaignMapManager::PlaceOnButton(const engine::ObjectHandle& cloud, const bus::InterfaceRect& rect) {
  engine::Object* c = cloud.Get();
  const engine::Object* button = rect.Get();
  const CMScroll* view = scroll.Get();
  if (c == nullptr || button == nullptr || view == nullptr) return;
  // Layout has to be current before the button is measured, or the cloud would land where the
  // button was before.
  engine::Canvas::ForceUpdateCanvases(engine());
  const float y = view->MapPointOf(*button).y + massiveCloudOffset;
  engine::RectTransform& placement = engine::RectTransform::Of(*c);
  // Only the height follows the button; the cloud keeps its own x. The height is in map units
  // until the multiplication turns it into canvas pixels.
  placement.SetAnchoredPosition({placement.anchoredPosition().x, y * CMScroll::pixelsPerUnit});
}

void CampaignMapManager::GetButtonUnlocked(const bus::InterfaceRect& rect) {
  // Switched on before it is placed, so the forced canvas update in PlaceOnButton already includes
  // it.
  SetActive(cloudAnimation, true);
  PlaceOnButton(cloudAnimation, rect);
}

void CampaignMapManager::GetNextUnlockableButton(const bus::InterfaceRect& rect) { PlaceOnButton(massiveCloud, rect); }

// ---------------------------------------------------------------- the chest and the pan

void CampaignMapManager::ButtonClaim() {
  engine::SaveFile& save = engine::Storage::Save();
  // The pending key is what makes a claim payable, so a second press after a successful claim ends
  // here without coins.
  if (!save.HasKey(pendingChestKey)) {
    engine::Log::Info("map: the zone chest was claimed already");
    return;
  }
  const GameSceneManager* scenes = GameSceneManager::Instance();
  const int reward = scenes != nullptr ? scenes->gameData.zoneUnlockCoinReward : 0;
  // The coins and the chest's being claimed land in one write; a refused one leaves the chest to
  // claim again. A chest of no coins has nothing to pay and is claimed all the same (the coin
  // request refuses an amount of 0, and the map would wait behind the chest for ever).
  bool claimed = false;
  {
    engine::SaveFile::Batch claim(save);
    const bool paid = reward <= 0 || EventBroker::CallAddCoinRequest(static_cast<float>(reward)).success;
    // Each step runs only if the one before it succeeded, so Commit is reached with both changes
    // in the batch or not at all.
    if (paid && save.DeleteKey(pendingChestKey)) claimed = claim.Commit();
  }
  if (!claimed) {
    engine::Log::Error("map: the zone chest's {} coins could not be saved; the chest stays to be claimed", reward);
    return;
  }
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance())
    analytics->SendResourceEvent(true, AnalyticsEventManager::ResourceType::coin, static_cast<float>(reward), "ZoneUnlock");
  // The menu music stops here and starts again when the pan completes.
  EventBroker::CallPlaySound("EPISODE-UNLUCK");
  EventBroker::CallStopSound("menu");
  EventBroker::CallCheckCampaignButtons();
  EventBroker::CallDisplayCoin();
  // The clearing cloud plays its clip; the clip's event starts the pan.
  engine::Animator* clip = cloudAnimator.Get();
  // A trigger on an inactive animator would never reach the clip's event, so the pan is raised
  // directly and the cloud is hidden without its fade.
  if (clip == nullptr || !clip->isActiveAndEnabled()) {
    engine::Log::Warning("map: the clearing cloud is not playing; the pan starts at once");
    SetActive(cloudAnimation, false);
    EventBroker::CallStartCameraScroll();
    return;
  }
  clip->SetTrigger("Start");
}

void CampaignMapManager::StartCameraScroll() {
  // Unlock has already moved the boss on, so this is the next one; the delayed call below keeps
  // this value.
  const int boss = SavedBossIndex();
  engine::Storage::Save().SetBool(keyAnimatedKey, false);
  Invoke("NewKey", newKeyAfterSeconds, [boss] { EventBroker::CallShowKeyAtButtonWithIndex(boss); });
  engine::Canvas::ForceUpdateCanvases(engine());
  engine::Object* camera = cMVCamTransform.Get();
  const CMScroll* view = scroll.Get();
  // After boss 494 the saved boss is 509, so the view goes to the coming-soon cloud instead of the
  // big one.
  const engine::Object* goal = (boss > lastBossLevelIndex ? comingSoonCloud : massiveCloud).Get();
  if (camera == nullptr || view == nullptr || goal == nullptr) {
    engine::Log::Warning("map: the zone pan has no camera or no cloud to go to");
    return;
  }
  const float to = view->ClampY(view->MapPointOf(*goal).y);
  // Set before the tween starts and lifted in its completion, so the player's drag and the pan
  // never move the view together.
  EventBroker::CallAddToScrollBlockers(zoneCameraBlockerId);
  panning_ = true;
  // The pan may outlive this component, so the completion holds a handle. Lifting the blocker and
  // restarting the music do not depend on it; only the flag does.
  engine::Handle<CampaignMapManager> self = engine::MakeHandle(this);
  engine::Tweens::MoveY(*camera, to, panSeconds).SetEase(curveScroll).OnComplete([self] {
    EventBroker::CallRemoveFromScrollBlockers(zoneCameraBlockerId);
    EventBroker::CallPlaySound("menu");
    if (CampaignMapManager* me = self.Get()) me->panning_ = false;
  });
}

std::string CampaignMapManager::Describe() const {
  return fmt::format("boss={} pending chest={} panning={}", SavedBossIndex(),
                     engine::Storage::Save().HasKey(pendingChestKey) ? "yes" : "no", panning_);
}
