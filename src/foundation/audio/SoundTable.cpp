/*
 * Turns one constant table of sounds, plus the clip names and lengths from content, into the lists
 * the sound owner plays from. ReadSoundClips checks the content against the table in both
 * directions and returns the good entries by name with the errors beside them. BuildSoundTables
 * then walks the rows in order, makes a Sound of each and files it by kind, either in the flat
 * list of named sounds or in a group. Clips must be read first, since MakeSound looks each name up
 * in them. Nothing here creates a voice, so the source handles are still empty on return.
 */
#include "foundation/audio/SoundTable.h"

#include "engine/audio/Audio.h"

#include <cmath>
#include <set>

namespace {

using enum SoundKind;

// clang-format off
constexpr SoundTableRow kRows[] = {
  // kind          group                  name                          volume  loop
  // ---- music
  {Music,        "",                    "menu",                       0.6f,  true},
  {Music,        "",                    "game",                       0.6f,  true},
  {Music,        "",                    "CITY-BACKGROUND",            0.5f,  true},
  {Music,        "",                    "GARAGE-BACKGROUND",          0.5f,  true},
  {Music,        "",                    "GARAGE-MUSIC",               0.6f,  true},
  // ---- interface
  {Effect,       "",                    "CLICK-1",                    1.0f,  false},
  {Effect,       "",                    "CLICK-2",                    1.0f,  false},
  {Effect,       "",                    "TAP",                        1.0f,  false},
  {Effect,       "",                    "POP",                        1.0f,  false},
  {Effect,       "",                    "UNLOCK",                     1.0f,  false},
  {Effect,       "",                    "EPISODE-UNLUCK",             1.0f,  false},
  {Effect,       "",                    "CHEST-OPEN",                 1.0f,  false},
  {Effect,       "",                    "GENERATE",                   1.0f,  false},
  {Effect,       "",                    "coin-appear-points",         1.0f,  false},
  {Effect,       "",                    "coin-appear-stars",          1.0f,  false},
  {Effect,       "",                    "coin-spend",                 1.0f,  false},
  {Effect,       "",                    "piggie-Coin-Sound",          1.0f,  false},
  {Effect,       "",                    "WRENCH-SPENT",               1.0f,  false},
  {Effect,       "",                    "DAILY-SPIN-OPEN",            1.0f,  false},
  {Effect,       "",                    "DAILY-SPIN-SPIN",            1.0f,  false},
  {Effect,       "",                    "DAILY-SPIN-RESULT",          1.0f,  false},
  {Effect,       "",                    "GARAGE-OPEN",                1.0f,  false},
  {Effect,       "",                    "ENTER-THE-CHARACTER",        1.0f,  false},
  {Effect,       "",                    "EXIT-THE-CHARACTER",         1.0f,  false},
  // ---- the garage story's voices: three short figures for each of the cast
  {Effect,       "",                    "VOICE-MASHTI-1",              1.0f,  false},
  {Effect,       "",                    "VOICE-MASHTI-2",              1.0f,  false},
  {Effect,       "",                    "VOICE-MASHTI-3",              1.0f,  false},
  {Effect,       "",                    "VOICE-PARMIDA-1",             1.0f,  false},
  {Effect,       "",                    "VOICE-PARMIDA-2",             1.0f,  false},
  {Effect,       "",                    "VOICE-PARMIDA-3",             1.0f,  false},
  {Effect,       "",                    "VOICE-AMIR-1",                1.0f,  false},
  {Effect,       "",                    "VOICE-AMIR-2",                1.0f,  false},
  {Effect,       "",                    "VOICE-AMIR-3",                1.0f,  false},
  {Effect,       "",                    "VOICE-GHASEM-1",              1.0f,  false},
  {Effect,       "",                    "VOICE-GHASEM-2",              1.0f,  false},
  {Effect,       "",                    "VOICE-GHASEM-3",              1.0f,  false},
  {Effect,       "",                    "VOICE-JAFAR-1",               1.0f,  false},
  {Effect,       "",                    "VOICE-JAFAR-2",               1.0f,  false},
  {Effect,       "",                    "VOICE-JAFAR-3",               1.0f,  false},
  {Effect,       "",                    "VOICE-AZITA-1",               1.0f,  false},
  {Effect,       "",                    "VOICE-AZITA-2",               1.0f,  false},
  {Effect,       "",                    "VOICE-AZITA-3",               1.0f,  false},
  {Effect,       "",                    "VOICE-PEJMAN-1",              1.0f,  false},
  {Effect,       "",                    "VOICE-PEJMAN-2",              1.0f,  false},
  {Effect,       "",                    "VOICE-PEJMAN-3",              1.0f,  false},
  {Effect,       "",                    "VOICE-FERIFOOZOOL-1",         1.0f,  false},
  {Effect,       "",                    "VOICE-FERIFOOZOOL-2",         1.0f,  false},
  {Effect,       "",                    "VOICE-FERIFOOZOOL-3",         1.0f,  false},
  // ---- level screen
  {Effect,       "",                    "ADD-TO-MOVES",               1.0f,  false},
  {Effect,       "",                    "Extra-Move-Start-Sound",     1.0f,  false},
  {Effect,       "",                    "BANNER-GAME-NEXTLEVEL",      1.0f,  false},
  {Effect,       "",                    "BANNER-GAME-WON",            1.0f,  false},
  {Effect,       "",                    "NO-MORE-MOVES-BANNER",       1.0f,  false},
  {Effect,       "",                    "Win_Panel",                  1.0f,  false},
  {Effect,       "",                    "Lose_Panel",                 1.0f,  false},
  {Effect,       "",                    "POINTS",                     0.8f,  false},
  {Effect,       "",                    "POINTS-SPECIAL",             1.0f,  false},
  {Effect,       "",                    "Point-Counter",              0.8f,  false},
  {Effect,       "",                    "CAR-TO-SCORE-16",            1.0f,  false},
  {Effect,       "",                    "CAR-TO-SCORE-BACKGROUND",    0.7f,  true},
  // ---- board
  {Effect,       "",                    "CAR-IN",                     1.0f,  false},
  {Effect,       "",                    "CAR-CLICK",                  1.0f,  false},
  {Effect,       "",                    "CAR-FALL-DOWN",              1.0f,  false},
  {Effect,       "",                    "MATCH4",                     1.0f,  false},
  {Effect,       "",                    "MATCH5",                     1.0f,  false},
  {Effect,       "",                    "Line-Clear",                 1.0f,  false},
  {Effect,       "",                    "SMOG-ON",                    1.0f,  false},
  {Effect,       "",                    "Snow-Create",                1.0f,  false},
  {Effect,       "",                    "HELICOPTER-LANDING-SOUND",   1.0f,  false},
  {Effect,       "",                    "SNOW-OBJECTIVE-START-SOUND", 1.0f,  false},
  {Effect,       "",                    "GRASS-OBJECTIVE-START-SOUND",1.0f,  false},
  {Effect,       "",                    "SHEEP-OBJECTIVE-START-SOUND",1.0f,  false},
  {Effect,       "",                    "METRO-OBJECTIVE-START-SOUND",1.0f,  false},
  {Effect,       "",                    "DEFAULT-OBJECTIVE-START-SOUND",1.0f, false},
  // ---- special cars
  {Effect,       "",                    "LGBTQA+-START-SPECIAL",      1.0f,  false},
  {Effect,       "",                    "LGBTQA+-WORK-SPECIAL",       1.0f,  false},
  {Effect,       "",                    "MULLAH-START-SPECIAL",       1.0f,  false},
  {Effect,       "",                    "MULLAH-WORK-SPECIAL",        1.0f,  false},
  {Effect,       "",                    "POLICE-START-SPECIAL",       1.0f,  false},
  {Effect,       "",                    "TOW-TRUCK-START-SPECIAL",    1.0f,  false},
  {Effect,       "",                    "TOW-TRUCK-WORK-SPECIAL",     1.0f,  false},
  {Effect,       "",                    "joker_cancel",               1.0f,  false},
  {Effect,       "",                    "clown_cancel",               1.0f,  false},
  {Effect,       "",                    "police_cancel",              1.0f,  false},
  {Effect,       "",                    "towtruck_cancel",            1.0f,  false},
  // ---- random groups
  {RandomGroup,  "CAR-OUT-GROUP",       "CAR-OUT-1",                  0.9f,  false},
  {RandomGroup,  "CAR-OUT-GROUP",       "CAR-OUT-2",                  0.9f,  false},
  {RandomGroup,  "CAR-OUT-GROUP",       "CAR-OUT-3",                  0.9f,  false},
  {RandomGroup,  "MATCH3-GROUP",        "MATCH3-1",                   1.0f,  false},
  {RandomGroup,  "MATCH3-GROUP",        "MATCH3-2",                   1.0f,  false},
  {RandomGroup,  "MATCH3-GROUP",        "MATCH3-3",                   1.0f,  false},
  {RandomGroup,  "KOOBBOOD-GROUP",      "KOOBBOOD-1",                 1.0f,  false},
  {RandomGroup,  "KOOBBOOD-GROUP",      "KOOBBOOD-2",                 1.0f,  false},
  {RandomGroup,  "AFFARIN-GROUP",       "AFFARIN-1",                  1.0f,  false},
  {RandomGroup,  "AFFARIN-GROUP",       "AFFARIN-2",                  1.0f,  false},
  {RandomGroup,  "DAMETGARM-GROUP",     "DAMETGARM-1",                1.0f,  false},
  {RandomGroup,  "DAMETGARM-GROUP",     "DAMETGARM-2",                1.0f,  false},
  // ---- announcer: objective lines
  {Objective,    "AMBULANCE-GROUP",     "AMBULANCE-1",                1.0f,  false},
  {Objective,    "AMBULANCE-GROUP",     "AMBULANCE-2",                1.0f,  false},
  {Objective,    "SNOW-GROUP",          "SNOW-1",                     1.0f,  false},
  {Objective,    "SNOW-GROUP",          "SNOW-2",                     1.0f,  false},
  {Objective,    "GRASS-GROUP",         "GRASS-1",                    1.0f,  false},
  {Objective,    "GRASS-GROUP",         "GRASS-2",                    1.0f,  false},
  {Objective,    "WRECKED-GROUP",       "WRECKED-1",                  1.0f,  false},
  {Objective,    "WRECKED-GROUP",       "WRECKED-2",                  1.0f,  false},
  {Objective,    "GOSFAND-GROUP",       "GOSFAND-1",                  1.0f,  false},
  {Objective,    "GOSFAND-GROUP",       "GOSFAND-2",                  1.0f,  false},
  {Objective,    "HELICOPTER-GROUP",    "HELICOPTER-1",               1.0f,  false},
  {Objective,    "HELICOPTER-GROUP",    "HELICOPTER-2",               1.0f,  false},
  // ---- announcer: cheering and praise lines
  {Cheering,     "CHEERING-GROUP",      "CHEERING-1",                 1.0f,  false},
  {Cheering,     "CHEERING-GROUP",      "CHEERING-2",                 1.0f,  false},
  {Cheering,     "CHEERING-GROUP",      "CHEERING-3",                 1.0f,  false},
  {Positive,     "POSITIVE-GROUP",      "POSITIVE-1",                 1.0f,  false},
  {Positive,     "POSITIVE-GROUP",      "POSITIVE-2",                 1.0f,  false},
  {Positive,     "POSITIVE-GROUP",      "POSITIVE-3",                 1.0f,  false},
  // ---- announcer: frustration lines
  {Frustration,  "TRAFFIC-FRUSTRATION", "TRAFFIC-FRUSTRATION-1",      1.0f,  false},
  {Frustration,  "TRAFFIC-FRUSTRATION", "TRAFFIC-FRUSTRATION-2",      1.0f,  false},
  {Frustration,  "SNOW-FRUSTRATION",    "SNOW-FRUSTRATION-1",         1.0f,  false},
  {Frustration,  "SNOW-FRUSTRATION",    "SNOW-FRUSTRATION-2",         1.0f,  false},
  {Frustration,  "WRECKED-GROUP",       "WRECKED-1",                  1.0f,  false},
  {Frustration,  "WRECKED-GROUP",       "WRECKED-2",                  1.0f,  false},
  {Frustration,  "GOSFAND-FRUSTRATION", "GOSFAND-FRUSTRATION-1",      1.0f,  false},
  {Frustration,  "GOSFAND-FRUSTRATION", "GOSFAND-FRUSTRATION-2",      1.0f,  false},
};
// clang-format on

std::set<std::string_view> RowNames() {
  // A set, because a name may stand in more than one row: "WRECKED-1" and "WRECKED-2" are both
  // objective and frustration lines. Each counts once here, so one content entry serves both rows
  // and a missing one is asked for once. The views point at the table's string literals, which
  // last for the whole run.
  std::set<std::string_view> names;
  for (const SoundTableRow& row : kRows) names.insert(row.name);
  return names;
}

// Joins a table row with its clip. Fields the table has no column for, such as pitch and
// playOnAwake, keep the defaults of Sound, and source stays empty until the sound owner makes the
// voice.
Sound MakeSound(const SoundTableRow& row, const SoundClips& clips) {
  Sound s;
  s.name = std::string(row.name);
  // A name without a good content entry still becomes a sound, only with an empty Clip. The tables
  // therefore keep the same sounds and group sizes whatever the content holds, and requests by
  // name still find their record.
  if (auto it = clips.byName.find(s.name); it != clips.byName.end()) s.Clip = it->second.clip;
  s.music = row.kind == Music;
  // The mixer group follows from the kind alone: Music rows go to the music group, and everything
  // else, announcer lines and random groups included, goes to the effects group. This is not the
  // row's group column, which names the SoundGroup used by AddToGroup.
  s.group = s.music ? engine::Audio::kMusic : engine::Audio::kSfx;
  s.volume = row.volume;
  s.loop = row.loop;
  return s;
}

// Files a row under its group, making the group at its first row. The three "CAR-OUT-GROUP" rows
// show it: the first creates the group with one sound, the next two find it and bring it to three.
// Groups stand in the order of their first rows, and a group's rows need not be adjacent.
void AddToGroup(std::vector<SoundGroup>& groups, const SoundTableRow& row, const SoundClips& clips) {
  for (SoundGroup& g : groups)
    if (g.groupName == row.group) {
      g.sounds.push_back(MakeSound(row, clips));
      // Leaving here keeps the code below for names not seen yet; without it each row would also
      // start a second group of the same name.
      return;
    }
  // The search covers only the list passed in, so the "WRECKED-GROUP" of the frustration lines
  // becomes a group of its own beside the objective one, with separate copies of its sounds.
  SoundGroup g;
  g.groupName = std::string(row.group);
  g.sounds.push_back(MakeSound(row, clips));
  groups.push_back(std::move(g));
}

}  // namespace

// The span refers to the constant table itself, which has static storage, so it stays valid for
// the whole run.
std::span<const SoundTableRow> SoundTableRows() { return kRows; }

SoundClips LoadSoundClips(std::string_view relativeName) {
  // The reader is a temporary that lives until ReadSoundClips returns, which is why the errors are
  // put into the result rather than left in the reader.
  return ReadSoundClips(engine::ContentReader::Open(relativeName));
}

// Collects every problem instead of stopping at the first, so one run reports all the bad entries.
// The caller gets a usable result even then: byName holds the entries that passed, errors the
// complaints about the rest.
SoundClips ReadSoundClips(const engine::ContentReader& reader) {
  SoundClips out;
  engine::JsonField root = reader.root();
  // When the root is not an object both passes are skipped: byName stays empty, and whatever the
  // reader recorded is still handed back at the end.
  if (root.ExpectObject()) {
    const std::set<std::string_view> names = RowNames();
    // Called for the error it records; the returned field is not used. This pass finds rows
    // without an entry, and the loop below finds entries without a row, so a misspelt name shows
    // up twice: once as missing and once as unknown.
    for (std::string_view name : names) root.Field(name);  // "missing" for a row without an entry
    for (auto& [name, entry] : root.Members()) {
      // An unknown entry is left before its clip and length are read, so it gets this one error
      // and never reaches byName, from which the sound owner registers clips.
      if (!names.count(name)) {
        entry.Error("no sound of the game has this name");
        continue;
      }
      // Taken before the entry is read, so that only its own errors count against it. With 2
      // errors so far, a length of 0 makes it 3, and 3 differs from 2, so this entry is dropped;
      // the next one starts from 3 and can still pass.
      size_t errorsBefore = reader.errors().size();
      SoundClip clip;
      clip.clip = entry.Required<std::string>("clip");
      clip.length = entry.Required<double>("length");
      // The Has test limits the format check to a key that is there, so an absent clip is not
      // reported a second time for its empty value. The length check below is guarded in the same
      // way.
      if (entry.Has("clip") && !engine::Content::IsPlainName(clip.clip))
        entry.Field("clip").Error("expected a plain clip name (letters, digits, '_' and '-')");
      // Both halves are needed: infinity is above 0 and only isfinite turns it away, while 0 and
      // negative lengths are finite and fail the comparison.
      if (entry.Has("length") && !(std::isfinite(clip.length) && clip.length > 0))
        entry.Field("length").Error("expected a length above 0 seconds");
      bool good = reader.errors().size() == errorsBefore;
      // The name and the clip go in together or not at all: a valid clip name with a bad length is
      // left out too, and MakeSound then finds no clip for that sound.
      if (good) out.byName.emplace(name, std::move(clip));
    }
  }
  // Copied after both passes, so it holds the missing names as well as the errors of single
  // entries.
  out.errors = reader.errors();
  return out;
}

// Keeps the order of the rows within each list. A named sound listed twice would appear twice
// here; the sound owner sorts that out when it indexes the list and keeps the first.
SoundTables BuildSoundTables(const SoundClips& clips) {
  SoundTables t;
  for (const SoundTableRow& row : kRows) {
    // There is no default case, so a kind added to SoundKind needs a case here, or its rows would
    // end up in no list.
    switch (row.kind) {
      case Music:
      // Music and effects share one list, since both are asked for by their own name; the music
      // flag set in MakeSound tells them apart later.
      case Effect: t.sounds.push_back(MakeSound(row, clips)); break;
      case RandomGroup: AddToGroup(t.rngSounds, row, clips); break;
      case Objective: AddToGroup(t.objectiveSoundGroup, row, clips); break;
      case Cheering: AddToGroup(t.cheeringSoundGroup, row, clips); break;
      case Positive: AddToGroup(t.positiveSoundGroup, row, clips); break;
      // Each announcer kind fills its own list, so a request for one kind can never pick a line of
      // another, even where the group names are equal.
      case Frustration: AddToGroup(t.frustrationSoundGroup, row, clips); break;
    }
  }
  return t;
}
