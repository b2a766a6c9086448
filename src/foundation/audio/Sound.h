#pragma once
// The records of the sound owner: one named sound with its own voice, and a group of sounds of
// which one is picked at random per request.

#include "engine/audio/AudioSource.h"
#include "engine/core/Handle.h"

#include <string>
#include <vector>

struct Sound {
  std::string name;
  std::string Clip;           // the clip it plays (the engine's clip name)
  std::string group;          // the mixer group it is routed to
  float volume = 1;
  float pitch = 1;
  float SpatialBlend = 1;     // kept for the record; the game's sounds are not placed in space
  bool loop = false;
  bool music = false;         // music rather than an effect
  bool playOnAwake = false;
  engine::Handle<engine::AudioSource> source;  // its voice, made when the sound owner is created
};

struct SoundGroup {
  std::string groupName;
  std::vector<Sound> sounds;
  engine::Handle<engine::AudioSource> source;  // the group's voice (random groups only)
};
