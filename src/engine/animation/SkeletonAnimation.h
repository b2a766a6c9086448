#pragma once
// A skeletal character on a scene object: its skeleton data, the skin it wears, its animation
// tracks (SkeletonAnimationState), a tint for the whole character, mirroring, and the sorting and
// mask settings of its mesh (it is its own renderer). The tracks advance in LateUpdate by the
// frame's scaled time (unscaled when useUnscaledTime) times timeScale.
//
// On an interface object (one with a graphic, a story character in a dialogue box) the character
// is drawn as that graphic: when its skeleton poses the figure, each LateUpdate the animation on
// track 0 poses the object (SkeletonData's curves) and the tint becomes the graphic's tint.

#include "engine/rendering/Renderer.h"
#include "engine/animation/SkeletonAnimationState.h"
#include "engine/animation/SkeletonData.h"

#include <memory>
#include <string>

namespace engine {

class SkeletonAnimation : public Renderer {
 public:
  SkeletonAnimation();

  // Sets the skeleton (the tracks empty; the skin becomes the initial skin, else "default").
  void SetSkeletonData(std::shared_ptr<const SkeletonData> data);
  // The skeleton of content/skeletons/<name>.json; false (logged) when it cannot be read.
  bool SetSkeletonData(const std::string& name);
  const std::shared_ptr<const SkeletonData>& skeletonData() const { return state_.data(); }

  const std::string& initialSkinName() const { return initialSkin_; }
  void SetInitialSkinName(std::string skin) { initialSkin_ = std::move(skin); }
  const std::string& skinName() const { return skin_; }
  // False (logged) for a skin the skeleton does not have; the skin stays as it was.
  bool SetSkin(const std::string& skin);

  // Puts bones and slots back to the pose of the set-up (counted, for tests).
  void SetToSetupPose() { ++setupPoseResets_; }
  void SetSlotsToSetupPose() { ++setupPoseResets_; }
  int setupPoseResets() const { return setupPoseResets_; }

  // Played on track 0 when the component starts, unless something plays there already.
  void SetStartingAnimation(std::string animation, bool loop) {
    startingAnimation_ = std::move(animation);
    startingLoop_ = loop;
  }

  SkeletonAnimationState& state() { return state_; }
  const SkeletonAnimationState& state() const { return state_; }
  TrackEntryRef SetAnimation(int track, const std::string& animation, bool loop) {
    return state_.SetAnimation(track, animation, loop);
  }
  TrackEntryRef AddAnimation(int track, const std::string& animation, bool loop, float delay) {
    return state_.AddAnimation(track, animation, loop, delay);
  }
  bool HasAnimation(const std::string& animation) const;
  // Seconds of one pass of the named animation; 0 when unknown.
  float AnimationDuration(const std::string& animation) const;

  float timeScale() const { return state_.timeScale(); }
  void SetTimeScale(float scale) { state_.SetTimeScale(scale); }
  bool useUnscaledTime() const { return unscaled_; }
  void SetUseUnscaledTime(bool unscaled) { unscaled_ = unscaled; }

  Color color() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  bool flipX() const { return flipX_; }
  void SetFlipX(bool flip) { flipX_ = flip; }
  bool flipY() const { return flipY_; }
  void SetFlipY(bool flip) { flipY_ = flip; }

  std::string Describe() const override;

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  void Pose();

  SkeletonAnimationState state_;
  std::string initialSkin_;
  std::string skin_ = "default";
  std::string startingAnimation_;
  bool startingLoop_ = false;
  bool unscaled_ = false;
  Color color_ = Color::white();
  bool flipX_ = false;
  bool flipY_ = false;
  int setupPoseResets_ = 0;
};

}  // namespace engine
