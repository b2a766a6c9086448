#pragma once
// Every sound of the game, in one table (SoundTable.cpp), and the clips behind them.
//
// A row is a named sound (music or an effect, played by name), or one member of a group: a random
// group that has a voice of its own, or one of the four announcer tables (objective, cheering,
// praise and frustration lines) that share the announcer's voice. Music goes to the mixer group
// "Music", everything else to "SFX".
//
// Which clip a row plays and how long that clip runs is content: "sounds.json" maps every row's
// name to {"clip": <clip name>, "length": <seconds>}. A group member that stands in two tables
// (the wrecked-car lines are both objective and frustration lines) has one entry.

#include "foundation/audio/Sound.h"

#include "engine/scene/Content.h"

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class SoundKind {
  Music,        // a named sound on the music mixer group
  Effect,       // a named sound on the effects mixer group
  RandomGroup,  // a member of a random group
  Objective,    // announcer: a member of an objective group
  Cheering,     // announcer: a member of a cheering group
  Positive,     // announcer: a member of a praise group
  Frustration,  // announcer: a member of a frustration group
};

struct SoundTableRow {
  SoundKind kind;
  std::string_view group;  // the group a member belongs to; empty for named sounds
  std::string_view name;
  float volume;
  bool loop;
};

// The table, in the order the sound owner builds its voices.
std::span<const SoundTableRow> SoundTableRows();

// The clip of one row, from the content.
struct SoundClip {
  std::string clip;
  double length = 0;  // seconds
};

struct SoundClips {
  std::map<std::string, SoundClip> byName;
  std::vector<std::string> errors;  // each names the file and the field
  bool ok() const { return errors.empty(); }
};

// Reads the clips of every row of the table. A row without an entry, an entry whose clip is not a
// plain name or whose length is not above 0, and an entry that no row has are errors; the other
// entries are still read.
SoundClips LoadSoundClips(std::string_view relativeName = "sounds.json");
SoundClips ReadSoundClips(const engine::ContentReader& reader);

// The tables the sound owner plays from, built from the rows and their clips (a row without a
// clip keeps an empty clip and stays silent). Groups keep the order of their first row.
struct SoundTables {
  std::vector<Sound> sounds;
  std::vector<SoundGroup> rngSounds;
  std::vector<SoundGroup> objectiveSoundGroup;
  std::vector<SoundGroup> cheeringSoundGroup;
  std::vector<SoundGroup> positiveSoundGroup;
  std::vector<SoundGroup> frustrationSoundGroup;
};

SoundTables BuildSoundTables(const SoundClips& clips);
