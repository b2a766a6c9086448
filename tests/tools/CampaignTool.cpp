// The campaign's designer tool, run by hand (not a test):
//
//   campaign_tool play INDEX SEED x,y x,y ...   plays the taps, printing the board after each turn
//   campaign_tool search INDEX SEED [WIDTH]     searches tap sequences for a win within the moves
//   campaign_tool report                        replays every recorded win and prints the table:
//                                               board size, piece kinds, moves, taps and stars
//
// The search is bounded and deterministic: breadth first over the start points, keeping the WIDTH
// positions that went furthest (objectives done, then score) at each depth, and never a position
// twice.

#include "puzzle/CampaignPlayer.h"
#include "puzzle/CampaignWins.h"

#include "engine/scene/Content.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::Vec2Int;
using Taps = std::vector<Vec2Int>;

// The same "x,y x,y" form that the play mode reads, so a sequence printed by the search can be
// pasted back as arguments.
std::string TapsText(const Taps& taps) {
  std::string text;
  for (Vec2Int t : taps) text += fmt::format("{}{},{}", text.empty() ? "" : " ", t.x, t.y);
  return text;
}

// What is left after playing a tap list from a fresh start. The start points are those before the
// first tap, and stars stay 0 unless the result is Won.
struct Replay {
  CampaignPlayer::TurnResult result = CampaignPlayer::TurnResult::Waiting;
  int progress = 0;
  int stars = 0;
  int moves = 0;
  std::string signature;
  Taps startPoints;
};

// Begins the level anew on every call, so a position is fully described by index, seed and tap
// list, and no player state has to be copied. A level that cannot begin comes back as Stuck with
// the other fields at their defaults; an empty tap list leaves the result at Waiting.
Replay Run(int index, uint64_t seed, const Taps& taps) {
  CampaignPlayer player;
  Replay out;
  if (!player.Begin(index, seed)) {
    out.result = CampaignPlayer::TurnResult::Stuck;
    return out;
  }
  out.startPoints = player.StartPoints();
  if (!taps.empty()) out.result = player.PlayAll(taps);
  out.moves = player.MovesLeft();
  out.progress = player.Progress();
  out.signature = player.Signature();
  if (out.result == CampaignPlayer::TurnResult::Won) out.stars = player.Stars();
  return out;
}

// Returns 0 only for a win. Taps after the winning one are not played, and running out of taps
// while the level is still waiting returns 1.
int Play(int index, uint64_t seed, const Taps& taps) {
  CampaignPlayer player;
  if (!player.Begin(index, seed)) {
    fmt::print("cannot start: {}\n", player.failure);
    return 1;
  }
  fmt::print("variant {}  start points {}\n{}\n", player.Variant(), TapsText(player.StartPoints()), player.Board());
  for (Vec2Int tap : taps) {
    const CampaignPlayer::TurnResult result = player.Turn(tap);
    fmt::print("tap {},{} -> {}\n{}\n", tap.x, tap.y, static_cast<int>(result), player.Board());
    if (result == CampaignPlayer::TurnResult::Won) {
      fmt::print("WON, stars {} (score {} of {})\n", player.Stars(), player.Score(), player.MaxScore());
      return 0;
    }
    if (result != CampaignPlayer::TurnResult::Waiting) {
      fmt::print("stopped: {}\n", result == CampaignPlayer::TurnResult::Lost ? "lost" : "tap not taken or stuck");
      return 1;
    }
  }
  return 1;
}

// Extends each kept sequence by each start point and replays it from the beginning. With width 8
// and 5 start points, one depth costs at most 40 replays, each as long as the depth. The first win
// found ends the search, so its star count is not compared with that of other wins.
int Search(int index, uint64_t seed, int width) {
  const Replay first = Run(index, seed, {});
  if (first.result != CampaignPlayer::TurnResult::Waiting) {
    fmt::print("cannot start\n");
    return 1;
  }
  std::vector<std::pair<Taps, Replay>> beam{{{}, first}};
  // Shared by all depths: a position reached again by a longer sequence is dropped. Positions
  // later cut by the width stay in here too.
  std::set<std::string> seen{first.signature};
  // The moves available before the first tap cap the length of a sequence.
  for (int depth = 1; depth <= first.moves; ++depth) {
    std::vector<std::pair<Taps, Replay>> next;
    for (const auto& [taps, at] : beam)
      for (Vec2Int start : first.startPoints) {
        Taps longer = taps;
        longer.push_back(start);
        Replay r = Run(index, seed, longer);
        if (r.result == CampaignPlayer::TurnResult::Won) {
          fmt::print("WIN in {}: {}  stars {}\n", longer.size(), TapsText(longer), r.stars);
          return 0;
        }
        // The order of the two tests matters: only positions still waiting for a tap are entered
        // in the set. The insert's second value is false when the signature was already there.
        if (r.result != CampaignPlayer::TurnResult::Waiting || !seen.insert(r.signature).second) continue;
        next.emplace_back(longer, r);
      }
    // Being stable, the sort leaves positions of equal progress in the order they were found, so
    // the cut below picks the same ones on every run.
    std::stable_sort(next.begin(), next.end(), [](const auto& a, const auto& b) { return a.second.progress > b.second.progress; });
    if (next.size() > static_cast<size_t>(width)) next.resize(static_cast<size_t>(width));
    // Nothing new can be reached from the kept positions, so going deeper is pointless.
    if (next.empty()) break;
    fmt::print("depth {}: {} positions, best {} ({})\n", depth, next.size(), TapsText(next.front().first), next.front().second.progress);
    std::fflush(stdout);
    beam = std::move(next);
  }
  fmt::print("no win found\n");
  return 1;
}

// The kinds a level file places, boss variants together, with the first objective's and the
// second objective's kinds in brackets.
std::string KindsOf(const nlohmann::json& level) {
  // Keyed by name, so each kind is listed once and in alphabetical order, however often it is
  // placed.
  std::map<std::string, int> kinds;
  auto count = [&](const nlohmann::json& objects) {
    for (const auto& o : objects) {
      std::string kind = o.value("kindOfGameObject", std::string("Objective"));
      // An objective without an "x" takes the kind named by the level's "levelObjective", or
      // "Ambulance" if that is absent; one with an "x" stays "Objective". An object with no kind
      // at all is treated as an objective as well.
      if (kind == "Objective") kind = o.contains("x") ? kind : level.value("levelObjective", std::string("Ambulance"));
      else if (kind == "SecondObjective") kind = level.value("secondObjective", std::string("Ambulance"));
      if (kind != "StartPoint") ++kinds[kind];
      auto state = o.find("carState");
      if (state != o.end())
        for (const auto& s : state->is_array() ? *state : nlohmann::json::array({*state})) ++kinds[s.get<std::string>()];
    }
  };
  if (level.contains("gridGameObjects")) count(level["gridGameObjects"]);
  if (level.contains("levelSettings"))
    for (const auto& v : level["levelSettings"]) count(v["gridGameObjects"]);
  std::string text;
  for (const auto& [kind, n] : kinds) text += (text.empty() ? "" : ", ") + kind;
  return text;
}

// Returns 1 if at least one recorded win no longer replays as a win, so a script can check the
// exit code.
int Report() {
  int failures = 0;
  fmt::print("| level | board | piece kinds | moves | variant | winning taps | stars |\n|---|---|---|---|---|---|---|\n");
  for (const CampaignWin& win : kCampaignWins) {
    const auto file = engine::Content::ReadText(LevelRecordLoader::FileNameOf(win.index));
    const nlohmann::json level = nlohmann::json::parse(file.text, nullptr, false);
    CampaignPlayer player;
    int stars = 0;
    int variant = 0;
    if (player.Begin(win.index, win.seed)) {
      variant = player.Variant();
      if (player.PlayAll(win.taps) == CampaignPlayer::TurnResult::Won) stars = player.Stars();
    }
    // Zero stars marks a row as not won, whether the level failed to begin or the taps ended in
    // another result.
    if (stars == 0) ++failures;
    // Indices count from 0 but the table from 1: index 0 is printed as level 1. The variant is
    // shown for boss levels only, with a dash for others.
    fmt::print("| {} | {}×{} | {} | {} | {} | {} | {} |\n", win.index + 1, level.value("numberOfColumns", 0),
               level.value("numberOfRows", 0), KindsOf(level), level.value("carLimit", 0),
               level.value("type", std::string()) == "BossLevelSettings" ? std::to_string(variant) : std::string("–"),
               TapsText(win.taps), stars == 0 ? std::string("NOT WON") : std::string(static_cast<size_t>(stars), '*'));
    std::fflush(stdout);
  }
  return failures == 0 ? 0 : 1;
}

// Arguments that do not start with two integers joined by a comma are skipped: "3,4" gives the tap
// {3, 4}, while "3" gives none.
Taps ParseTaps(int argc, char** argv, int from) {
  Taps taps;
  for (int i = from; i < argc; ++i) {
    int x = 0, y = 0;
    if (std::sscanf(argv[i], "%d,%d", &x, &y) == 2) taps.push_back({x, y});
  }
  return taps;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "report") return Report();
  // Four arguments are the program, the mode, the index and the seed, so taps or the width begin
  // at argv[4].
  if ((mode == "play" || mode == "search") && argc >= 4) {
    const int index = std::atoi(argv[2]);
    const uint64_t seed = std::strtoull(argv[3], nullptr, 10);
    if (mode == "play") return Play(index, seed, ParseTaps(argc, argv, 4));
    return Search(index, seed, argc > 4 ? std::atoi(argv[4]) : 8);
  }
  fmt::print("campaign_tool play INDEX SEED x,y ... | search INDEX SEED [WIDTH] | report\n");
  // Differs from the 1 of a failed run, so a caller can tell wrong usage from a level that was not
  // won.
  return 2;
}
