#pragma once
// Where the game keeps its files on the device, following the XDG base directories:
//   data   $XDG_DATA_HOME/zurazor    (else ~/.local/share/zurazor)  the save file
//   config $XDG_CONFIG_HOME/zurazor  (else ~/.config/zurazor)       the preferences
//   state  $XDG_STATE_HOME/zurazor   (else ~/.local/state/zurazor)  logs, unfinished work
//   cache  $XDG_CACHE_HOME/zurazor   (else ~/.cache/zurazor)        downloads that can be fetched again
// A variable that is unset, empty or not an absolute path is ignored, as the XDG rules ask.
// Every folder can be set (tests point them into a temporary folder). Folders are created on
// demand, with mode 0700 for each folder that is created.
//
// Names that come from outside the program (a key, a level name from the server) never become
// paths as they stand: FileIn answers nothing for a name that would leave its folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Paths {
 public:
  static std::filesystem::path DataFolder();
  static std::filesystem::path ConfigFolder();
  static std::filesystem::path StateFolder();
  static std::filesystem::path CacheFolder();

  // An empty path goes back to the folder from the environment.
  static void SetDataFolder(std::filesystem::path folder);
  static void SetConfigFolder(std::filesystem::path folder);
  static void SetStateFolder(std::filesystem::path folder);
  static void SetCacheFolder(std::filesystem::path folder);
  // All four back to the folders from the environment.
  static void ResetToDefaults();

  // Creates the folder and its missing parents, each new one with mode 0700. True when the
  // folder exists afterwards.
  static bool EnsureFolder(const std::filesystem::path& folder);

  // `folder`/`name` for a single plain file name: not empty, no separator, not "." or "..",
  // no NUL. Anything else answers nothing, so the name can never point outside `folder`.
  static std::optional<std::filesystem::path> FileIn(const std::filesystem::path& folder, std::string_view name);
};

// A fresh, empty folder under the system's temporary folder, removed with its contents when the
// object goes (tests).
class ScopedTemporaryFolder {
 public:
  ScopedTemporaryFolder();
  ~ScopedTemporaryFolder();
  ScopedTemporaryFolder(const ScopedTemporaryFolder&) = delete;
  ScopedTemporaryFolder& operator=(const ScopedTemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Points the data, config, state and cache folders into a temporary folder for the lifetime of the
// object, then back to the environment's (tests).
class ScopedPaths {
 public:
  ScopedPaths();
  ~ScopedPaths();
  ScopedPaths(const ScopedPaths&) = delete;
  ScopedPaths& operator=(const ScopedPaths&) = delete;
  const std::filesystem::path& root() const { return root_.path(); }

 private:
  ScopedTemporaryFolder root_;
};

}  // namespace engine
