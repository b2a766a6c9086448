/*
 * Ties a character's animation tracks to its scene object. Each LateUpdate advances the tracks
 * first and poses afterwards, so the object shows the time just reached. Setting a skeleton
 * empties the tracks and chooses the skin afresh, while Start plays the starting animation only if
 * track 0 is still empty.
 */
#include "engine/animation/SkeletonAnimation.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneDump.h"
#include "engine/ui/Graphic.h"

#include <fmt/format.h>

namespace engine {

SkeletonAnimation::SkeletonAnimation() = default;

void SkeletonAnimation::SetSkeletonData(std::shared_ptr<const SkeletonData> data) {
  state_.SetOwnerName(name());
  state_.SetData(std::move(data));
  // Reset first, so a skin worn with the earlier skeleton does not carry over. The initial skin is
  // looked up only here, so it has to be set before the skeleton.
  skin_ = "default";
  if (state_.data() && !initialSkin_.empty()) {
    if (state_.data()->HasSkin(initialSkin_)) {
      skin_ = initialSkin_;
    } else {
      Log::Error("Skeleton on '{}': skin not found: {}", name(), initialSkin_);
    }
  }
}

bool SkeletonAnimation::SetSkeletonData(const std::string& name) {
  auto result = SkeletonData::Load(name);
  // A failed load returns before anything changes: the present skeleton, tracks and skin stay.
  if (!result.ok()) return false;
  SetSkeletonData(result.data);
  return true;
}

bool SkeletonAnimation::SetSkin(const std::string& skin) {
  if (!state_.data() || !state_.data()->HasSkin(skin)) {
    Log::Error("Skeleton on '{}': skin not found: {}", name(), skin);
    return false;
  }
  skin_ = skin;
  return true;
}

bool SkeletonAnimation::HasAnimation(const std::string& animation) const {
  return state_.data() && state_.data()->FindAnimation(animation);
}

float SkeletonAnimation::AnimationDuration(const std::string& animation) const {
  const SkeletonAnimationData* a = state_.data() ? state_.data()->FindAnimation(animation) : nullptr;
  return a ? a->duration : 0.0f;
}

void SkeletonAnimation::Start() {
  if (!startingAnimation_.empty() && !state_.GetCurrent(0)) state_.SetAnimation(0, startingAnimation_, startingLoop_);
}

void SkeletonAnimation::LateUpdate() {
  state_.Update(unscaled_ ? engine().time().unscaledDeltaTime : engine().time().deltaTime);
  Pose();
}

void SkeletonAnimation::Pose() {
  const auto& data = state_.data();
  if (!data || !data->posed()) return;
  Graphic* graphic = gameObject().GetComponent<Graphic>();
  if (graphic == nullptr) return;
  graphic->SetTint(color_);
  // Only track 0 poses the object; other tracks still deliver their events and completions. The
  // local reference keeps the entry and its curves alive even if applying a curve leads to the
  // track being changed.
  if (TrackEntryRef entry = state_.GetCurrent(0)) {
    const float at = entry->animationTime();
    for (const ClipCurve& c : entry->animation().curves) c.Apply(transform(), at);
  }
}

std::string SkeletonAnimation::Describe() const {
  std::string s = fmt::format("skeleton={} skin={}", state_.data() ? state_.data()->name : "none", skin_);
  for (int t = 0; t < state_.trackCount(); ++t)
    if (auto e = state_.GetCurrent(t))
      s += fmt::format(" track{}={}{} ({:.2f}/{:.2f})", t, e->animationName(), e->loop() ? " loop" : "", e->animationTime(),
                       e->duration());
  s += fmt::format(" color={}", FormatColor(color_));
  if (flipX_) s += " flipX";
  if (flipY_) s += " flipY";
  return s + " " + DescribeSorting();
}

}  // namespace engine
