/*
 * Works out the four folders and vets folders and file names before use. Each getter copies its
 * override under a mutex, then Resolve chooses between that, the environment and the home folder,
 * afresh on every call. The setters only store a path; creating folders is left to EnsureFolder.
 * The scoped classes build on this: one owns a temporary folder, the other points the overrides
 * into it until it goes.
 */
#include "engine/storage/Paths.h"

#include "engine/core/Log.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppFolder = "zurazor";

struct Overrides {
  std::mutex mutex;
  fs::path data, config, state, cache;
};

Overrides& Current() {
  static Overrides overrides;
  return overrides;
}

// An environment variable holding an absolute path, else nothing.
std::optional<fs::path> AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path p(value);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

fs::path HomeFolder() {
  if (auto home = AbsoluteFromEnvironment("HOME")) return *home;
  // getpwuid_r puts the entry's strings in this buffer, so pw_dir points into it and must be
  // copied into a path before the buffer goes.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return fs::path(found->pw_dir);
  }
  std::error_code ec;
  fs::path here = fs::current_path(ec);
  Log::Warning("paths: no home folder found; keeping the game's files under {}", here.string());
  return here;
}

// An override is used as it stands, without the app folder. With XDG_DATA_HOME=/srv/d the data
// folder is /srv/d/zurazor; with the relative value srv/d it is .local/share/zurazor under the
// home folder.
fs::path Resolve(const fs::path& override, const char* variable, const char* homeRelative) {
  if (!override.empty()) return override;
  if (auto base = AbsoluteFromEnvironment(variable)) return *base / kAppFolder;
  return HomeFolder() / homeRelative / kAppFolder;
}

fs::path Get(fs::path Overrides::*member, const char* variable, const char* homeRelative) {
  fs::path override;
  {
    std::lock_guard lock(Current().mutex);
    override = Current().*member;
  }
  return Resolve(override, variable, homeRelative);
}

void Put(fs::path Overrides::*member, fs::path folder) {
  std::lock_guard lock(Current().mutex);
  Current().*member = std::move(folder);
}

}  // namespace

fs::path Paths::DataFolder() { return Get(&Overrides::data, "XDG_DATA_HOME", ".local/share"); }
fs::path Paths::ConfigFolder() { return Get(&Overrides::config, "XDG_CONFIG_HOME", ".config"); }
fs::path Paths::StateFolder() { return Get(&Overrides::state, "XDG_STATE_HOME", ".local/state"); }
fs::path Paths::CacheFolder() { return Get(&Overrides::cache, "XDG_CACHE_HOME", ".cache"); }

void Paths::SetDataFolder(fs::path folder) { Put(&Overrides::data, std::move(folder)); }
void Paths::SetConfigFolder(fs::path folder) { Put(&Overrides::config, std::move(folder)); }
void Paths::SetStateFolder(fs::path folder) { Put(&Overrides::state, std::move(folder)); }
void Paths::SetCacheFolder(fs::path folder) { Put(&Overrides::cache, std::move(folder)); }

void Paths::ResetToDefaults() {
  std::lock_guard lock(Current().mutex);
  Current().data.clear();
  Current().config.clear();
  Current().state.clear();
  Current().cache.clear();
}

bool Paths::EnsureFolder(const fs::path& folder) {
  if (folder.empty()) return false;
  fs::path partial;
  for (const fs::path& piece : folder.lexically_normal()) {
    partial /= piece;
    if (piece.empty()) continue;  // the trailing piece of "a/b/"
    // Accepting EEXIST instead of checking beforehand lets another process create the same folder
    // meanwhile.
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      Log::Error("paths: could not create folder {}: {}", partial.string(), std::strerror(errno));
      return false;
    }
  }
  // EEXIST also comes back when a plain file has the name, so this check is what proves that the
  // last piece is a folder.
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    Log::Error("paths: {} is not a folder", folder.string());
    return false;
  }
  return true;
}

std::optional<fs::path> Paths::FileIn(const fs::path& folder, std::string_view name) {
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  // System calls end a path at the first NUL, so a name with one inside would open a different,
  // shorter name.
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) return std::nullopt;
  return folder / fs::path(std::string(name));
}

ScopedTemporaryFolder::ScopedTemporaryFolder() {
  std::string pattern = (fs::temp_directory_path() / "zurazor-test-XXXXXX").string();
  // mkdtemp overwrites the X characters in place, so it needs a writable copy that ends in NUL.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    throw std::runtime_error(std::string("could not create a temporary folder: ") + std::strerror(errno));
  }
  path_ = fs::path(buffer.data());
}

ScopedTemporaryFolder::~ScopedTemporaryFolder() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

ScopedPaths::ScopedPaths() {
  Paths::SetDataFolder(root_.path() / "data");
  Paths::SetConfigFolder(root_.path() / "config");
  Paths::SetStateFolder(root_.path() / "state");
  Paths::SetCacheFolder(root_.path() / "cache");
}

// The body runs before root_ is destroyed, so the overrides are gone before the folder they point
// into. Overrides set before this object are not restored.
ScopedPaths::~ScopedPaths() { Paths::ResetToDefaults(); }

}  // namespace engine
