#pragma once
// A voice on a scene object: a clip by name, a mixer group, volume, pitch and loop. Play starts
// the clip from its beginning (restarting it when it plays); with playOnAwake it starts when the
// component is enabled. It falls silent when disabled or destroyed.

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"

#include <string>

namespace engine {

class AudioSource : public Component {
 public:
  const std::string& clip() const { return clip_; }
  void SetClip(std::string name) { clip_ = std::move(name); }
  const std::string& group() const { return settings_.group; }
  void SetGroup(std::string group) { settings_.group = std::move(group); }
  float volume() const { return settings_.volume; }
  void SetVolume(float v);
  float pitch() const { return settings_.pitch; }
  void SetPitch(float p);
  bool loop() const { return settings_.loop; }
  void SetLoop(bool on);
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

  // Starts the clip from the beginning; false when there is no such clip.
  bool Play();
  void Stop();
  bool isPlaying() const;
  // Seconds into the clip.
  double time() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Audio* audio() const;

  std::string clip_;
  SoundSettings settings_;
  bool playOnAwake_ = false;
  int voice_ = 0;
};

}  // namespace engine
