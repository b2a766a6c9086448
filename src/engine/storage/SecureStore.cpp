/*
 * Keeps text credentials in memory as one flat JSON object and hands the whole object to the
 * background writer when it changes. The constructor first narrows the file's mode, then loads the
 * file and takes over its string entries. Set, Remove and Clear each build the next full object
 * and pass it to Commit, which queues it and adopts it as the current state once the queue accepts
 * it. Reads look at memory alone, so they see a change before it reaches the disk.
 */
#include "engine/storage/SecureStore.h"

#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFormat = "zurazor-credentials";
constexpr int kVersion = 1;

}  // namespace

SecureStore::SecureStore(fs::path file, std::shared_ptr<FileWriter> writer)
    : file_(std::move(file), "credential store", std::move(writer)) {
  // Someone may have widened the file's mode by hand; credentials stay the user's alone.
  struct stat info{};
  // lstat looks at the path itself and S_ISREG skips a symbolic link, since chmod would follow the
  // link and change its target. The mask 0077 picks the group and other bits: 0644 leaves 0044 and
  // is narrowed, 0600 leaves 0 and stays.
  if (::lstat(file_.path().c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0077) != 0) {
    if (::chmod(file_.path().c_str(), 0600) == 0) {
      Log::Warning("credential store: {} could be read by other users; set it back to mode 0600", file_.path().string());
    } else {
      Log::Error("credential store: {} can be read by other users and its mode could not be changed: {}",
                 file_.path().string(), std::strerror(errno));
    }
  }

  AtomicFile::JsonLoad load = file_.LoadValues(kFormat);
  loadStatus_ = load.status;
  values_ = nlohmann::json::object();
  // Only strings get into values_: Get and the get_ref in Set rely on that, since nlohmann throws
  // for another type.
  for (auto it = load.document.begin(); it != load.document.end(); ++it) {
    if (it.value().is_string()) {
      values_[it.key()] = it.value();
    } else {
      Log::Warning("credential store: \"{}\" is not a text; it is ignored", it.key());
    }
  }
}

SecureStore::~SecureStore() {
  if (!file_.Flush(false)) Log::Error("credential store: closed with changes that could not be written");
}

fs::path SecureStore::DefaultPath() { return Paths::DataFolder() / "credentials.json"; }

bool SecureStore::Has(std::string_view key) const { return values_.contains(key); }

std::optional<std::string> SecureStore::Get(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->get<std::string>();
}

std::string SecureStore::GetOr(std::string_view key, std::string fallback) const {
  auto value = Get(key);
  return value ? std::move(*value) : std::move(fallback);
}

std::vector<std::string> SecureStore::Keys() const {
  std::vector<std::string> keys;
  for (auto it = values_.begin(); it != values_.end(); ++it) keys.push_back(it.key());
  return keys;
}

bool SecureStore::Set(std::string_view key, std::string_view value) {
  auto current = values_.find(key);
  // An unchanged value is accepted without queueing a write.
  if (current != values_.end() && current->get_ref<const std::string&>() == value) return true;
  // The edit is made on a copy, so a refused write leaves values_ as it was.
  nlohmann::json next = values_;
  next[std::string(key)] = std::string(value);
  return Commit(std::move(next), "save", key);
}

bool SecureStore::Remove(std::string_view key) {
  if (!Has(key)) return true;
  nlohmann::json next = values_;
  next.erase(std::string(key));
  return Commit(std::move(next), "delete", key);
}

bool SecureStore::Clear() {
  if (values_.empty()) return true;
  return Commit(nlohmann::json::object(), "clear", "");
}

bool SecureStore::Commit(nlohmann::json next, const char* action, std::string_view key) {
  // Written by the background writer, in order with the save file's writes: a purchase's record
  // never reaches the disk ahead of the save file's grant that came before it.
  FileWriteResult queued = file_.QueueValues(kFormat, kVersion, next);
  if (!queued.ok) {
    if (key.empty()) {
      Log::Error("credential store: could not {}: {}", action, queued.error);
    } else {
      Log::Error("credential store: could not {} \"{}\": {}", action, key, queued.error);
    }
    return false;
  }
  values_ = std::move(next);
  return true;
}

}  // namespace engine
