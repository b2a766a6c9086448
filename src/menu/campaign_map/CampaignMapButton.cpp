/*
 * Keeps one level button in step with the player's progress and answers the map's broadcasts about
 * it. Every button hears each request on the bus, and index, counted from 0, decides which one
 * acts. CheckStatus redraws body, stars and icon from the saved boss index and the open level, so
 * it can run again after either changes. The key has its own path: ShowKey creates it and keeps
 * its handle, CollectKey passes the handle on and forgets it.
 */
#include "menu/campaign_map/CampaignMapButton.h"

#include "menu/campaign_map/CampaignMapManager.h"

#include "foundation/common/DebuggingFunctions.h"
#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/storage/Storage.h"
#include "engine/time/Tweens.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

#include <array>
#include <exception>

namespace {

// Local key offsets by place, from None to DownLeft.
constexpr std::array<engine::Vec2, 9> kKeyOffsets{{{0, 0}, {0, 60}, {0, -60}, {-60, 0}, {60, 0}, {60, 60}, {-60, 60}, {60, -60}, {-60, -60}}};

}  // namespace

// The table follows the order of KeyPlace, so a new place needs its offset at the matching
// position; a value past the end gets a default Vec2.
engine::Vec2 CampaignMapButton::KeyOffset(KeyPlace place) {
  const auto i = static_cast<size_t>(place);
  return i < kKeyOffsets.size() ? kKeyOffsets[i] : engine::Vec2{};
}

void CampaignMapButton::Awake() {
  if (engine::Text* number = indexNumber.Get()) number->SetText(std::to_string(index + 1));
  EventBroker::CheckCampaignButtons.Subscribe(this, &CampaignMapButton::CheckStatus);
  EventBroker::GetButtonRectAtIndex.Subscribe(this, &CampaignMapButton::ReturnButtonRectAtIndex);
  EventBroker::GetButtonRectAtIndexForUnlockCheck.Subscribe(this, &CampaignMapButton::GetButtonRectAtIndexForUnlockCheck);
  EventBroker::GetButtonRectAtIndexForSetCloud.Subscribe(this, &CampaignMapButton::GetButtonRectAtIndexForSetCloud);
  EventBroker::ShowKeyAtButtonWithIndex.Subscribe(this, &CampaignMapButton::ShowKey);
  EventBroker::CollectKeyAtButtonWithIndex.Subscribe(this, &CampaignMapButton::CollectKey);
}

// Mirrors Awake; a subscription left behind would let the bus call a destroyed button.
void CampaignMapButton::OnDestroy() {
  EventBroker::CheckCampaignButtons.Unsubscribe(this, &CampaignMapButton::CheckStatus);
  EventBroker::GetButtonRectAtIndex.Unsubscribe(this, &CampaignMapButton::ReturnButtonRectAtIndex);
  EventBroker::GetButtonRectAtIndexForUnlockCheck.Unsubscribe(this, &CampaignMapButton::GetButtonRectAtIndexForUnlockCheck);
  EventBroker::GetButtonRectAtIndexForSetCloud.Unsubscribe(this, &CampaignMapButton::GetButtonRectAtIndexForSetCloud);
  EventBroker::ShowKeyAtButtonWithIndex.Unsubscribe(this, &CampaignMapButton::ShowKey);
  EventBroker::CollectKeyAtButtonWithIndex.Unsubscribe(this, &CampaignMapButton::CollectKey);
}

// ---------------------------------------------------------------- look

void CampaignMapButton::Pulse(bool on) {
  UiAnimation* pulse = animationComponent.Get();
  // CheckStatus may ask for the same state repeatedly; leaving early keeps a running pulse from
  // being restarted.
  if (pulse == nullptr || on == pulsing_) return;
  pulsing_ = on;
  // A stopped pulse leaves the button at its own size.
  engine::Object& object = pulse->gameObject();
  // The tweens are ended before the scale is reset, or a running one could overwrite it on its
  // next step.
  engine::Tweens::KillTweensOf(object);
  object.transform().SetLocalScale({1, 1, 1});
  pulse->SetEnabled(on);
}

void CampaignMapButton::CheckStatus() {
  const int boss = CampaignMapManager::SavedBossIndex();
  engine::Object* shown = body.Get();
  // With 14 saved, index 14 (level 15) shows and index 15 stays hidden, whatever level is open.
  // Stars and icon wait for the check that shows the button.
  if (index > boss) {
    if (shown != nullptr) shown->SetActive(false);
    Pulse(false);
    return;
  }
  if (shown != nullptr) shown->SetActive(true);
  // All stars are emptied first because the loop further down only fills them, and stars from an
  // earlier check would remain.
  for (const auto& star : starImage)
    if (engine::Image* s = star.Get()) s->SetSprite(bossLevel ? EmptySkull : EmptyStar);
  const GameSceneManager* scenes = GameSceneManager::Instance();
  const int open = scenes != nullptr ? scenes->currentOpenLevel : 0;
  engine::Button* button = btn.Get();
  engine::Image* icon = btnIcon.Get();
  // With 3 open, indexes 0 to 2 are playable and show their stars, 3 is playable and pulses, and 4
  // up to the boss are locked.
  if (index <= open) {
    Pulse(index == open);
    if (button != nullptr) button->SetInteractable(true);
    if (icon != nullptr) icon->SetSprite(bossLevel ? BossLevelBtn : openLevelBtn);
    if (index < open) {
      const int stars = static_cast<int>(EventBroker::CallReturnLevelCompilation(index));
      // Bounded by the images present, so a larger count cannot read past the vector.
      for (int i = 0; i < stars && static_cast<size_t>(i) < starImage.size(); ++i)
        if (engine::Image* s = starImage[static_cast<size_t>(i)].Get()) s->SetSprite(bossLevel ? Skull : Star);
    }
    return;
  }
  Pulse(false);
  if (button != nullptr) button->SetInteractable(false);
  if (icon != nullptr) icon->SetSprite(bossLevel ? closedBossLevelBtn : closedLevelBtn);
}

// ---------------------------------------------------------------- questions of the map

void CampaignMapButton::ReturnButtonRectAtIndex(int i) {
  // The three queries differ only in the reply they send, so each kind of question has its own
  // answer. An index that no button has gets no reply.
  if (i == index) EventBroker::CallReturnButtonRect(gameObject().handle());
}

void CampaignMapButton::GetButtonRectAtIndexForUnlockCheck(int i) {
  if (i == index) EventBroker::CallReturnButtonRectForUnlockCheck(gameObject().handle());
}

void CampaignMapButton::GetButtonRectAtIndexForSetCloud(int i) {
  if (i == index) EventBroker::CallReturnButtonRectForSetCloud(gameObject().handle());
}

// ---------------------------------------------------------------- key

void CampaignMapButton::ShowKey(int i) {
  if (i != index) return;
  try {
    engine::SaveFile& save = engine::Storage::Save();
    // A missing flag reads as true, so the glow plays only after false has been stored.
    const bool animated = save.GetBool(keyAnimatedKey).valueOr(true);
    if (keyObjectAfterCreated.Get() != nullptr) return;
    engine::Object* parent = keyPlaceTransform.Get();
    if (parent == nullptr) parent = &gameObject();
    if (!keyTemplate) throw std::runtime_error("the button has no key picture");
    engine::Object* key = keyTemplate(*parent);
    if (key == nullptr) throw std::runtime_error("the key picture could not be made");
    const engine::Vec2 offset = KeyOffset(keyPlace);
    engine::RectTransform::Of(*key).SetAnchoredPosition(offset);
    keyObjectAfterCreated = key->handle();
    if (!animated) {
      if (engine::Animator* animator = key->GetComponent<engine::Animator>()) animator->SetTrigger("Glow");
      // Written even when the key has no Animator, so one stored false allows one glow at most.
      save.SetBool(keyAnimatedKey, true);
    }
  } catch (const std::exception& error) {
    // A failure to make the key ends as a report here and does not travel on into the bus.
    Ulvren::DebuggingFunctions::TempSendAnalyticsInfo(error.what());
  }
}

void CampaignMapButton::CollectKey(int i) {
  if (i != index) return;
  // Sent even when no key was shown, so the handle can be empty. The reset comes after the call,
  // which still needs the handle, and lets a later ShowKey create a new key.
  EventBroker::CallCollectKeyObj(keyObjectAfterCreated);
  keyObjectAfterCreated.Reset();
}

void CampaignMapButton::SetMissionData() { EventBroker::CallRequestLevelData(index); }

std::string CampaignMapButton::Describe() const {
  const engine::Image* icon = btnIcon.Get();
  int stars = 0;
  // Counts the filled sprites actually set on the images, not the level's stored result.
  for (const auto& s : starImage)
    if (const engine::Image* image = s.Get(); image != nullptr && (image->sprite() == Star || image->sprite() == Skull)) ++stars;
  const engine::Object* shown = body.Get();
  return fmt::format("level {} {} {} stars={}{}{}", index + 1, shown != nullptr && !shown->activeSelf() ? "hidden" : "shown",
                     icon != nullptr ? icon->sprite() : "-", stars, pulsing_ ? " pulsing" : "",
                     keyObjectAfterCreated.Get() != nullptr ? " key" : "");
}
