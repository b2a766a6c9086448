#pragma once
// The save keys the game's own data owners and screens keep their values under, in one table.
//
// Names that come from outside (a bundle's persistentDataKey in the back end's catalogue) are
// checked against it before they become save keys, so that a catalogue entry can never overwrite
// a balance, the progress or a flag of the game. One-time bundle keys ("SpecialDeal") are not in
// it: bundles are meant to write those.
//
// A row is an exact key, or the start of a family of keys ("STAT-" followed by a stat's name).

#include <span>
#include <string_view>

namespace Ulvren {

enum class SaveKeyMatch { Exact, Prefix };

struct GameSaveKey {
  std::string_view key;
  SaveKeyMatch match = SaveKeyMatch::Exact;
  std::string_view owner;  // who writes it, for readers of the table
};

std::span<const GameSaveKey> GameSaveKeys();

// True when `key` is one of the game's own save keys (or of their families).
bool IsGameSaveKey(std::string_view key);

}  // namespace Ulvren
