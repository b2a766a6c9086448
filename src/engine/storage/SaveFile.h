#pragma once
// The device's key-value save file: typed values under text keys, kept in one JSON file that is
// written whole after every change (see AtomicFile), by the background writer (BackgroundWriter):
// a change is made in memory at once and the file's new contents are handed to the writer's
// thread, so no frame waits for the disk, and a burst of changes in one frame is one write.
//
// On disk:
//   {"format": "zurazor-save", "version": 1,
//    "values": {"currencyCoin": {"type": "int", "value": 120}, ...}}
// Each value carries its type, so reading a value as another type is told apart from a missing
// one. Keys are only ever JSON keys, never parts of a path.
//
// Every Set/Delete outside a change set answers whether the change was taken: false only for what
// is known at once (a text that is not UTF-8, a number that is not finite, a file that could not
// be read and so may not be written over), and then memory stays as it was. A taken change is in
// memory, and later reads and changes build on it; its write lands a moment later. A write that
// fails (a full disk, a file that cannot be written) is logged and tried again with the newest
// contents after a short back-off; memory keeps the change meanwhile. Reads answer a SaveRead: Ok
// with the value, Missing, WrongType (stored as another type) or Unreadable (stored as this type
// but the stored form cannot be read, e.g. a hand-edited file or a date text that is not a date).
//
// Two kinds of "after". AfterCommit (below) runs once a change is in memory: for what only shows
// it (a shown balance follows memory). WhenOnDisk(action) runs `action` on the main thread once
// every change made before it is on disk (pumped once a frame by the engine and by Flush): for
// everything that tells an outside party that something was paid or kept (a consume at the
// store, a server's acknowledgement, a "saved" message), since a crash before the write lands
// loses the change. Flush waits for the writes; the game calls it when paused or sent to the
// background and at quit, and closing the file flushes.
//
// Change sets. Several changes that belong together (a reward and the record that it was paid)
// are made inside one Batch: every Set/Delete made while it is open (by any code: the data owners
// write through this file) changes memory at once, so later reads in the batch see it, but
// nothing is handed to the writer until Commit, which hands over the file once: the batch lands on
// disk whole or not at all. When a change of the batch is refused (a text that is not UTF-8, a
// number that is not finite, an unreadable grant list), or the batch ends without Commit, every
// change of the batch is undone in memory and nothing of it is written.
//
//   engine::SaveFile::Batch batch(save);
//   EventBroker::CallAddCoinRequest(100);          // staged
//   save.DeleteKey("ZONE-CHEST-PENDING");          // staged
//   if (!batch.Commit()) { ... nothing changed ... }
//
// Inside a batch, a Set's `true` (and so an owner's success) means "staged"; the batch's Commit
// tells whether it was taken. Code that keeps something in memory beside the file (a shown
// balance, a running timer) does it in AfterCommit, which runs at once outside a batch and once
// the batch is taken inside one; or it changes its memory at once and puts it back in IfUndone,
// which runs only when the batch is undone. WhenOnDisk inside a batch waits for the batch's write
// (and is dropped with the batch when it is undone).
//
// A batch opened while another is open joins it: only the outermost one writes, and an inner one
// that ends without Commit fails the outer one (all or nothing). Batches are scoped objects and
// end in the reverse order of their opening.
//
// Grants. Grant(key, changes) is a batch with an idempotency key: it runs `changes` and writes
// them together with `key` in the list of applied keys ("GRANTS-APPLIED"), in the same write.
// For a key already applied it does nothing and answers AlreadyApplied, so a grant retried after
// a crash or a repeated callback pays once. The list keeps the newest kGrantKeysKept keys. Inside
// an open batch a grant joins it and answers Applied once staged. Applied and AlreadyApplied both
// mean "in memory": the key of either may still wait for its write, so what must wait for the
// disk (a consume at the store) goes in WhenOnDisk, for both.
//
// Main thread only (the background writer gets a text of its own, never these values).

#include "engine/storage/AtomicFile.h"
#include "engine/time/DateTime.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class SaveStatus { Ok, Missing, WrongType, Unreadable };
const char* ToString(SaveStatus status);

template <typename T>
struct SaveRead {
  SaveStatus status = SaveStatus::Missing;
  T value{};

  bool ok() const { return status == SaveStatus::Ok; }
  bool missing() const { return status == SaveStatus::Missing; }
  // Present but not readable as asked: WrongType or Unreadable.
  bool failed() const { return status == SaveStatus::WrongType || status == SaveStatus::Unreadable; }
  explicit operator bool() const { return ok(); }
  T valueOr(T fallback) const { return ok() ? value : std::move(fallback); }
};

enum class SaveValueType { Int, Float, Bool, String, Json };
const char* ToString(SaveValueType type);

class SaveFile {
 public:
  // The save key of the applied grant keys, and how many of them are kept (the newest).
  static constexpr const char* kGrantKeysKey = "GRANTS-APPLIED";
  static constexpr size_t kGrantKeysKept = 500;

  // A change set: see the top of this file. Not copyable nor movable; ends with its scope.
  class Batch {
   public:
    explicit Batch(SaveFile& save);
    // Without Commit: the batch's changes are undone (the outermost) or the outer batch fails.
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // The outermost batch hands the file to the writer once (nothing when nothing changed) and
    // answers whether its changes were taken; on false they are undone. An inner batch answers whether the
    // changes are still staged in the outer one. A second Commit answers false.
    bool Commit();
    // Ends the batch now without its changes (the outer batch fails too, as on a scope exit).
    void Cancel();

   private:
    void End(bool commit, bool& landed);

    SaveFile& save_;
    bool outermost_;
    bool ended_ = false;
  };

  enum class GrantResult {
    Applied,         // the changes and the key were taken, to be written in one write
    AlreadyApplied,  // the key was applied before (perhaps not on disk yet): nothing was done
    Refused,         // `changes` answered false or threw, or a change was refused: nothing changed
  };

  // Opens (loads) the file; `writer` defaults to an AtomicFileWriter.
  explicit SaveFile(std::filesystem::path file, std::shared_ptr<FileWriter> writer = nullptr);
  // Waits for the writes handed over (the acknowledgements that are due run at the next pump).
  ~SaveFile();
  SaveFile(const SaveFile&) = delete;
  SaveFile& operator=(const SaveFile&) = delete;

  // "save.json" in the data folder.
  static std::filesystem::path DefaultPath();

  const std::filesystem::path& path() const { return file_.path(); }
  // How the last load went. A file that could not be used was moved aside (or, Blocked, left
  // alone with writes refused); either way the store started empty.
  AtomicFile::LoadStatus loadStatus() const { return loadStatus_; }
  // Reads the file again (after its queued writes), dropping what is in memory.
  void Reload();

  bool HasKey(std::string_view key) const;
  // The stored type, or nothing when the key is missing or its entry cannot be read.
  std::optional<SaveValueType> TypeOf(std::string_view key) const;
  std::vector<std::string> Keys() const;

  bool SetInt(std::string_view key, int value);
  // A value that is not finite (NaN, infinity) cannot be stored: answers false.
  bool SetFloat(std::string_view key, float value);
  bool SetBool(std::string_view key, bool value);
  // The text must be UTF-8; a text that is not answers false.
  bool SetString(std::string_view key, std::string_view value);
  // A record, stored as the JSON it is. A record holding a number that is not finite anywhere
  // inside it cannot be stored (JSON has no such numbers): answers false.
  bool SetJson(std::string_view key, const nlohmann::json& value);
  // A record of a type with nlohmann to_json; refused like SetJson.
  template <typename T>
  bool SetRecord(std::string_view key, const T& record);
  // A date, stored as a string: ISO 8601, with 'Z' for a UTC date and the offset for a local
  // one, whatever the device's locale or time zone. GetString reads the same text.
  bool SetDate(std::string_view key, const DateTime& date);

  SaveRead<int> GetInt(std::string_view key) const;
  SaveRead<float> GetFloat(std::string_view key) const;
  SaveRead<bool> GetBool(std::string_view key) const;
  SaveRead<std::string> GetString(std::string_view key) const;
  SaveRead<nlohmann::json> GetJson(std::string_view key) const;
  // A record of a type with nlohmann from_json; Unreadable when the stored JSON does not fit it.
  template <typename T>
  SaveRead<T> GetRecord(std::string_view key) const;
  // A string holding a date text; Unreadable when the text is not a date (an empty text too).
  SaveRead<DateTime> GetDate(std::string_view key) const;

  // True when the key is gone (also when it was never there); written like a Set.
  bool DeleteKey(std::string_view key);
  // Empties the store and the file.
  bool DeleteAll();

  // Runs `changes` in a batch and records `key` with them (see the top of this file). An empty key
  // is refused. An exception out of `changes` undoes the batch and goes on to the caller.
  GrantResult Grant(std::string_view key, const std::function<bool()>& changes);
  // True when `key` is in the applied list (a staged grant of the open batch included).
  bool IsApplied(std::string_view key) const;

  // True while a batch is open.
  bool inBatch() const { return batchDepth_ > 0; }
  // Runs `action` at once outside a batch, else once the open batch is taken (dropped when it
  // is not), before its Commit returns, in the order given.
  void AfterCommit(std::function<void()> action);
  // Runs `action` on the main thread once every change made before it (the open batch's
  // included) is on disk: at once when it is, else from the engine's pump or a Flush. Inside a
  // batch it is dropped when the batch is undone. An action that names a scene object or a
  // service holds a handle or a weak pointer to it.
  void WhenOnDisk(std::function<void()> action);
  // Waits until every change made so far is on disk, or until a failing write has been tried
  // once more; then runs the acknowledgements that are due. True when everything is on disk.
  bool Flush();
  // Inside a batch: runs `action` when the batch is undone (its write failed or it ended without
  // Commit), after the file's values are back, newest first. Outside a batch: nothing to undo,
  // dropped. Actions that name a scene object hold a handle to it.
  void IfUndone(std::function<void()> action);

  // Test seam: the writer every later write goes through (nullptr: the real one).
  void SetWriter(std::shared_ptr<FileWriter> writer) { file_.SetWriter(std::move(writer)); }

 private:
  bool Store(std::string_view key, SaveValueType type, nlohmann::json value);
  // Applies a change (an entry, or nothing to delete) and queues the write; undoes it when the
  // file refuses it.
  bool Commit(std::string_view key, std::optional<nlohmann::json> entry, const char* action);
  // Answers false; inside a batch the batch fails too.
  bool RefuseInBatch();
  // The applied grant keys (an array), or none with the status (Unreadable for another shape).
  const nlohmann::json* AppliedKeys(SaveStatus& status) const;
  // Inside a batch: keeps the key's entry as it was before the batch, the first time it changes.
  void RememberForUndo(const std::string& key);
  void UndoBatch();
  // The stored value of a key when its type is `type`; sets `status` otherwise.
  const nlohmann::json* Find(std::string_view key, SaveValueType type, SaveStatus& status) const;

  AtomicFile file_;
  AtomicFile::LoadStatus loadStatus_ = AtomicFile::LoadStatus::Missing;
  nlohmann::json values_ = nlohmann::json::object();

  // The open batch: its depth, whether it failed, each changed key's entry before the batch
  // (none: the key was not there), and what runs once it lands.
  int batchDepth_ = 0;
  bool batchFailed_ = false;
  std::map<std::string, std::optional<nlohmann::json>, std::less<>> undo_;
  std::vector<std::function<void()>> afterCommit_;
  std::vector<std::function<void()>> ifUndone_;
  std::vector<std::function<void()>> onDisk_;
};

template <typename T>
bool SaveFile::SetRecord(std::string_view key, const T& record) {
  nlohmann::json value;
  try {
    value = record;
  } catch (const nlohmann::json::exception& e) {
    Log::Error("save file: could not save \"{}\": the record cannot be written as JSON ({})", key, e.what());
    return RefuseInBatch();
  }
  return SetJson(key, value);
}

template <typename T>
SaveRead<T> SaveFile::GetRecord(std::string_view key) const {
  SaveRead<nlohmann::json> stored = GetJson(key);
  SaveRead<T> result;
  result.status = stored.status;
  if (!stored.ok()) return result;
  try {
    result.value = stored.value.template get<T>();
  } catch (const nlohmann::json::exception&) {
    result.status = SaveStatus::Unreadable;
    result.value = T{};
  }
  return result;
}

}  // namespace engine
