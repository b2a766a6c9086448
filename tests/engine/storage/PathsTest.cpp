/*
 * Checks where the engine puts its folders, which file names it accepts and how it creates a
 * folder. The folder test works by changing environment variables, which belong to the whole
 * process, so a scoped helper records each old value and restores it at the end. The other tests
 * need no environment.
 */
#include "engine/storage/Paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts them back after.
class ScopedEnvironment {
 public:
  // Notes the old value before changing it, keeping "unset" (no value) apart from "set to empty";
  // a null value unsets the variable.
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    // Undone newest first, because one name can be set twice: XDG_DATA_HOME is saved first with
    // its original value and then as /xdg/data, and the original has to be restored last.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(PathsTest, FoldersFollowTheXdgVariablesAndHome) {
  ScopedEnvironment env;
  env.Set("HOME", "/home/player");
  env.Set("XDG_DATA_HOME", "/xdg/data");
  env.Set("XDG_CONFIG_HOME", nullptr);
  env.Set("XDG_STATE_HOME", "relative/state");  // not absolute: ignored
  // An empty variable counts as unset, so the cache folder falls back to the one under HOME.
  env.Set("XDG_CACHE_HOME", "");
  Paths::ResetToDefaults();
  EXPECT_EQ(Paths::DataFolder(), fs::path("/xdg/data/zurazor"));
  EXPECT_EQ(Paths::ConfigFolder(), fs::path("/home/player/.config/zurazor"));
  EXPECT_EQ(Paths::StateFolder(), fs::path("/home/player/.local/state/zurazor"));
  EXPECT_EQ(Paths::CacheFolder(), fs::path("/home/player/.cache/zurazor"));

  env.Set("XDG_DATA_HOME", nullptr);
  // No reset is made after the variable changed: the new environment must show by itself.
  EXPECT_EQ(Paths::DataFolder(), fs::path("/home/player/.local/share/zurazor"));

  Paths::SetDataFolder("/elsewhere");
  EXPECT_EQ(Paths::DataFolder(), fs::path("/elsewhere"));
  Paths::ResetToDefaults();
  EXPECT_EQ(Paths::DataFolder(), fs::path("/home/player/.local/share/zurazor"));
}

TEST(PathsTest, NamesFromOutsideNeverLeaveTheirFolder) {
  const fs::path folder = "/data/zurazor";
  EXPECT_EQ(Paths::FileIn(folder, "level-12.json"), folder / "level-12.json");
  // Three dots are an ordinary file name, unlike one or two.
  EXPECT_EQ(Paths::FileIn(folder, "..."), folder / "...");
  for (const char* bad : {"", ".", "..", "../save.json", "a/b", "/etc/passwd", "x/../../y"}) {
    EXPECT_FALSE(Paths::FileIn(folder, bad).has_value()) << bad;
  }
  // The explicit length keeps the zero byte inside the name; as a plain C string it would end
  // after "a" and be accepted.
  EXPECT_FALSE(Paths::FileIn(folder, std::string_view("a\0b", 3)).has_value());
}

TEST(PathsTest, EnsureFolderCreatesPrivateFolders) {
  ScopedTemporaryFolder dir;
  const fs::path nested = dir.path() / "a" / "b";
  ASSERT_TRUE(Paths::EnsureFolder(nested));
  ASSERT_TRUE(Paths::EnsureFolder(nested));  // already there
  for (const fs::path& p : {dir.path() / "a", nested}) {
    struct stat st{};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // The mask drops the file type bits. The parent made on the way must be as private as the
    // folder asked for.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  std::ofstream(dir.path() / "file") << "x";
  EXPECT_FALSE(Paths::EnsureFolder(dir.path() / "file"));
  EXPECT_FALSE(Paths::EnsureFolder(dir.path() / "file" / "below"));
}

}  // namespace
}  // namespace engine
