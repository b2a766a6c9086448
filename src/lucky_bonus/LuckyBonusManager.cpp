/*
 * Keeps the Lucky Bonus progress in the save file: the mission number, the end of the current
 * window and the record of a board in play. Nothing is cached here, so each getter reads the save
 * afresh. When the window has ended, Renew settles an unfinished board, sets a new end date and
 * puts the mission back to 0. The stake must be returned before the board record goes, as that
 * record is what tells how much is owed.
 */
#include "lucky_bonus/LuckyBonusManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

LuckyBonusManager::LuckyBonusManager() : _maxLevel(18) {}

int LuckyBonusManager::MissionNumber() const { return engine::Storage::Save().GetInt(s_luckyBonusMission).valueOr(0); }

void LuckyBonusManager::SetMissionNumber(int value) {
  if (!engine::Storage::Save().SetInt(s_luckyBonusMission, value)) engine::Log::Error("data save/load error");
}

// Missions count from 0, so with a _maxLevel of 18 this turns true once the stored number is 18.
bool LuckyBonusManager::IsReachedLastLevel() const { return MissionNumber() >= _maxLevel; }

void LuckyBonusManager::ResetMission() { SetMissionNumber(0); }

engine::DateTime LuckyBonusManager::GetFinishDate() const {
  engine::SaveRead<engine::DateTime> end = engine::Storage::Save().GetDate(miniGameFinishDateKey());
  // Without a readable date the window counts as long ended, so the first RenewIfEnded opens one.
  return end.ok() ? end.value : MinimumDate();
}

void LuckyBonusManager::SetUpNewStreakEvent(engine::DateTime now) {
  // The value of miniGameEventDays() is added as hours: 24 would end the window one day after now.
  if (!engine::Storage::Save().SetDate(miniGameFinishDateKey(), now.AddHours(miniGameEventDays())))
    engine::Log::Error("data save/load error");
}

bool LuckyBonusManager::RenewIfEnded(engine::DateTime now) {
  // A window ending exactly at now is still open. False therefore means either that nothing was
  // due or that the renewal failed.
  if (GetFinishDate() >= now) return false;
  return Renew(now);
}

bool LuckyBonusManager::Renew(engine::DateTime now) {
  engine::SaveFile& save = engine::Storage::Save();
  // The board removal, new date and mission reset belong to one batch, and success is reported
  // only once Commit succeeds.
  engine::SaveFile::Batch renewal(save);
  // A board still in play when its window ends gives its stake back; a won one stays to be claimed.
  if (std::optional<Board> board = GetBoard(); board && !board->won) {
    // If the coins cannot be added, the method leaves before ClearBoard and before the new date,
    // so the stake stays on record and a later call can try again. A stake of 0 skips the refund
    // but the board is still cleared.
    if (board->stake > 0 && !EventBroker::CallAddCoinRequest(board->stake).success) {
      engine::Log::Error("lucky bonus: the stake of {} coins could not be given back; the window is not renewed", board->stake);
      return false;
    }
    if (board->stake > 0) engine::Log::Info("lucky bonus: the window ended under a board; its stake of {} coins goes back", board->stake);
    ClearBoard();
  }
  SetUpNewStreakEvent(now);
  SetMissionNumber(0);
  if (renewal.Commit()) return true;
  engine::Log::Error("lucky bonus: the new window could not be saved");
  return false;
}

std::string LuckyBonusManager::WindowText() const { return GetFinishDate().ToIso8601(); }

std::optional<LuckyBonusManager::Board> LuckyBonusManager::GetBoard() const {
  engine::SaveRead<nlohmann::json> read = engine::Storage::Save().GetJson(boardKey);
  if (!read.ok()) {
    // A record that is merely absent is normal and passes silently; only a failed read is logged.
    // Callers get nullopt in both cases.
    if (read.failed()) engine::Log::Error("lucky bonus: the board record \"{}\" cannot be read; it is left as it is", boardKey);
    return std::nullopt;
  }
  const nlohmann::json& j = read.value;
  // at() throws on a missing key and get() on a wrong type, so a damaged record ends in the catch
  // instead of giving a half-filled board.
  try {
    Board board;
    board.window = j.at("window").get<std::string>();
    board.mission = j.at("mission").get<int>();
    board.gain = j.at("gain").get<int>();
    board.stake = j.at("stake").get<int>();
    board.won = j.at("won").get<bool>();
    return board;
  } catch (const nlohmann::json::exception& e) {
    engine::Log::Error("lucky bonus: the board record \"{}\" cannot be read ({}); it is left as it is", boardKey, e.what());
    return std::nullopt;
  }
}

bool LuckyBonusManager::SetBoard(const Board& board) {
  // The keys must match those GetBoard reads; all five are required there, so leaving one out
  // makes the record unreadable.
  const nlohmann::json j = {{"window", board.window}, {"mission", board.mission}, {"gain", board.gain}, {"stake", board.stake}, {"won", board.won}};
  if (engine::Storage::Save().SetJson(boardKey, j)) return true;
  engine::Log::Error("data save/load error");
  return false;
}

bool LuckyBonusManager::ClearBoard() {
  if (engine::Storage::Save().DeleteKey(boardKey)) return true;
  engine::Log::Error("data save/load error");
  return false;
}
