#pragma once
// The sound service. Nothing is heard: clips are registered by name with their length, voices
// play them in the engine's stepped real time (unscaled by the game's time scale), and every start
// is written to a list that tests read.
//
// Voices: each AudioSource component is one voice, and Play(name) uses one voice per clip name,
// so a sound never overlaps itself: playing a name that is still playing does not restart it.
// A voice stops by itself after its clip's length (divided by its pitch) unless it loops.
//
// Mixer groups ("Music" and "SFX" exist from the start; others are made when named) have a volume
// and a mute; a voice's loudness is its own volume × its group's × the master volume, 0 when the
// group is muted. A muted voice still plays (and ends) silently.
//
// Voices() shows what every voice is doing, for an output that makes them heard; reading it
// changes nothing.


#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Engine;

struct SoundSettings {
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  std::string group = "SFX";
};

// One start of a sound, as the service heard it.
struct PlayRecord {
  std::string name;
  double time = 0;  // the engine's unscaled time
  float volume = 1;
  float pitch = 1;
  std::string group;
  bool loop = false;
  float effectiveVolume = 1;  // with the group's and the master volume, 0 when muted
};

// What one voice is doing now.
struct VoiceState {
  int voice = 0;
  std::string clip;  // the clip of its last start
  SoundSettings settings;
  bool playing = false;
  double position = 0;  // seconds into the clip
  unsigned starts = 0;  // how many times it was started: a new count is a new start from the beginning
};

class Audio {
 public:
  static constexpr const char* kMusic = "Music";
  static constexpr const char* kSfx = "SFX";

  explicit Audio(Engine& engine);
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // The live engine's audio (made on first use).
  static Audio& Get();

  // ---- clips
  void RegisterClip(const std::string& name, double lengthSeconds);
  bool HasClip(const std::string& name) const { return clips_.count(name) > 0; }
  double ClipLength(const std::string& name) const;

  // ---- one voice per name
  // Starts the clip `name` on its own voice; false (and nothing changes) when it is already
  // playing or there is no such clip (logged once per name).
  bool Play(const std::string& name, const SoundSettings& settings = {});
  void Stop(const std::string& name);
  bool IsPlaying(const std::string& name) const;
  void StopAll();

  // ---- mixer
  void SetGroupVolume(const std::string& group, float volume);
  float GroupVolume(const std::string& group) const;
  void SetGroupMute(const std::string& group, bool muted);
  bool GroupMuted(const std::string& group) const;
  float masterVolume() const { return master_; }
  void SetMasterVolume(float v);
  // How loud a voice with this volume in this group is now.
  float EffectiveVolume(const std::string& group, float volume) const;

  // ---- what played
  const std::vector<PlayRecord>& played() const { return played_; }
  // How many times `name` was started.
  int PlayCount(const std::string& name) const;
  void ClearRecord() { played_.clear(); }

  // ---- voices (AudioSource uses these; an id names one voice)
  int CreateVoice();
  void DestroyVoice(int voice);
  // Starts (or restarts) the voice with `clip`; false when there is no such clip.
  bool PlayVoice(int voice, const std::string& clip, const SoundSettings& settings);
  void StopVoice(int voice);
  bool VoicePlaying(int voice) const;
  // Seconds into the clip (0 when stopped).
  double VoiceTime(int voice) const;
  void SetVoicePitch(int voice, float pitch);
  void SetVoiceVolume(int voice, float volume);
  void SetVoiceLoop(int voice, bool loop);
  // Every voice, in the order they were made.
  std::vector<VoiceState> Voices() const;

 private:
  struct Voice {
    std::string clip;
    SoundSettings settings;
    bool playing = false;
    double position = 0;    // seconds into the clip
    double updatedAt = 0;   // unscaled time of the last position update
    unsigned starts = 0;
  };
  struct Group {
    float volume = 1;
    bool muted = false;
  };

  double Now() const;
  // Moves a voice's position up to now and stops it when its clip has run out.
  void Advance(Voice& v) const;
  Voice* FindVoice(int id);
  const Voice* FindVoice(int id) const;

  Engine& engine_;
  std::map<std::string, double> clips_;
  mutable std::map<int, Voice> voices_;
  std::map<std::string, int> namedVoices_;
  std::map<std::string, Group> groups_;
  float master_ = 1;
  int lastVoice_ = 0;
  std::vector<PlayRecord> played_;
  std::set<std::string> warned_;
};

}  // namespace engine
