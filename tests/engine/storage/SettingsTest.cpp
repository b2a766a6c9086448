/*
 * Checks how settings are assembled and read. Load takes the defaults from settings.json in the
 * content folder and lays the user file over them, so a bad user value or a bad user file leaves
 * the defaults standing. Getters then look up dotted paths and answer the caller's fallback when a
 * value is missing or does not fit the requested type. Most problems show up as log lines, so the
 * tests start capturing before they call Load or a getter. The last test reads the defaults the
 * game ships with instead of made-up ones.
 */
#include "engine/storage/Settings.h"

#include "FileText.h"

#include "engine/scene/Content.h"
#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace engine {
namespace {

namespace fs = std::filesystem;
using engine::test_files::ReadFile;
using engine::test_files::WriteFile;

TEST(SettingsTest, TheUserFileOverridesTheContentDefaults) {
  ScopedPaths paths;
  ScopedTemporaryFolder content;
  // Declared after the folder it points at, so it is destroyed first. It has to be in place before
  // Load, which finds the defaults through it.
  ScopedContentFolder useContent(content.path());
  WriteFile(content.path() / "settings.json", R"({
    "backend": {"host": ""},
    "http": {"requestTimeoutSeconds": 15, "connectTimeoutSeconds": 10, "allowPlainHttp": false},
    "analytics": {"attribution": {"tokens": {"app_open": "", "first_app_open": ""}}}
  })");
  // Each entry exercises one merge case: a replaced string, a number of the right type, a string
  // where the default is a number, a partly filled object, and a group the defaults lack.
  WriteFile(Settings::UserFilePath(), R"({
    "backend": {"host": "https://api.example.org"},
    "http": {"requestTimeoutSeconds": 2.5, "connectTimeoutSeconds": "fast"},
    "analytics": {"attribution": {"tokens": {"app_open": "abc123"}}},
    "extra": {"flag": true}
  })");
  ::chmod(Settings::UserFilePath().c_str(), 0600);
  ScopedLogCapture log;
  Settings s = Settings::Load();

  EXPECT_EQ(s.GetString("backend.host"), "https://api.example.org");
  EXPECT_DOUBLE_EQ(s.GetDouble("http.requestTimeoutSeconds"), 2.5);
  EXPECT_FLOAT_EQ(s.GetFloat("http.requestTimeoutSeconds"), 2.5f);
  // A value of another type than its default is refused: the default stays.
  EXPECT_EQ(s.GetInt("http.connectTimeoutSeconds"), 10);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"http.connectTimeoutSeconds\" must be a number; keeping the default"));
  // The fallback is the opposite of the stored value, so a lookup that missed the key would fail
  // here.
  EXPECT_FALSE(s.GetBool("http.allowPlainHttp", true));
  EXPECT_TRUE(s.GetBool("extra.flag"));
  // Objects merge member by member.
  EXPECT_EQ(s.GetStringMap("analytics.attribution.tokens"),
            (std::map<std::string, std::string>{{"app_open", "abc123"}, {"first_app_open", ""}}));
  // Values are never logged.
  EXPECT_FALSE(log->Contains("abc123"));
  EXPECT_FALSE(log->Contains("api.example.org"));
}

TEST(SettingsTest, GettersAnswerTheFallbackForMissingOrMistypedValues) {
  Settings s = Settings::FromJson({{"a", {{"text", "t"}, {"whole", 3}, {"wholeFloat", 4.0}, {"half", 2.5},
                                          {"big", 9000000000LL}, {"flag", true}, {"none", nullptr}}}});
  ScopedLogCapture log;
  EXPECT_EQ(s.GetInt("a.whole"), 3);
  // A floating-point value is accepted as an int when it has no fraction: 4.0 gives 4, while 2.5
  // below gives the fallback.
  EXPECT_EQ(s.GetInt("a.wholeFloat"), 4);
  EXPECT_EQ(s.GetInt("a.half", -1), -1);
  // 9000000000 is whole but exceeds the largest 32-bit int, 2147483647, so the fallback is
  // returned rather than a truncated number.
  EXPECT_EQ(s.GetInt("a.big", -1), -1);
  EXPECT_EQ(s.GetInt("a.text", -1), -1);
  EXPECT_EQ(s.GetString("a.whole", "f"), "f");
  EXPECT_EQ(s.GetString("a.missing", "f"), "f");
  // The path tries to go on through a string, which has no members; that is treated like a missing
  // key.
  EXPECT_EQ(s.GetString("a.text.deeper", "f"), "f");
  // A key explicitly set to null counts as not set.
  EXPECT_FALSE(s.Has("a.none"));
  EXPECT_TRUE(s.GetBool("a.missing", true));
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"a.missing\" is not set"));
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"a.half\" is not a whole number"));
  // Taken after a.half has already been complained about, so reading it again must leave the count
  // unchanged.
  const size_t warnings = log->Count(LogLevel::Warning);
  s.GetInt("a.half", -1);
  EXPECT_EQ(log->Count(LogLevel::Warning), warnings) << "each key is complained about once";

  EXPECT_TRUE(s.Set("a.text", "changed"));
  // Set creates the objects missing along the path.
  EXPECT_TRUE(s.Set("new.nested.key", 7));
  // a.whole already holds the number 3, so nothing can be placed below it, and Set refuses rather
  // than replacing the number with an object.
  EXPECT_FALSE(s.Set("a.whole.below", 1));
  EXPECT_EQ(s.GetString("a.text"), "changed");
  EXPECT_EQ(s.GetInt("new.nested.key"), 7);
}

// A user file that cannot be read at all is said to be so, a folder as a folder: the defaults stay.
TEST(SettingsTest, AUserFileThatCannotBeReadIsNamedForWhatItIs) {
  ScopedPaths paths;
  ScopedTemporaryFolder content;
  ScopedContentFolder useContent(content.path());
  WriteFile(content.path() / "settings.json", R"({"backend": {"host": "default"}})");
  // Makes a folder at the very path where the user file is expected.
  fs::create_directories(Settings::UserFilePath());
  ScopedLogCapture log;
  EXPECT_EQ(Settings::Load().GetString("backend.host"), "default");
  EXPECT_TRUE(log->Contains(LogLevel::Error, Settings::UserFilePath().string() + " is a folder, not a settings file"));
  EXPECT_FALSE(log->Contains(LogLevel::Error, "not valid JSON"));
}

TEST(SettingsTest, AnUnreadableUserFileIsIgnoredAndAReadableOneIsReported) {
  ScopedPaths paths;
  ScopedTemporaryFolder content;
  ScopedContentFolder useContent(content.path());
  WriteFile(content.path() / "settings.json", R"({"backend": {"host": ""}})");
  // The last closing brace is missing on purpose, which makes the whole file invalid, so even the
  // host it spells out is not used.
  WriteFile(Settings::UserFilePath(), R"({"backend": {"host": "https://x.example"})");
  ScopedLogCapture log;
  Settings broken = Settings::Load();
  // The default host is an empty string; the fallback "?" tells it apart from a key that is
  // absent.
  EXPECT_EQ(broken.GetString("backend.host", "?"), "");
  EXPECT_TRUE(log->Contains(LogLevel::Error, "is not valid JSON; it is ignored"));

  WriteFile(Settings::UserFilePath(), R"({"backend": {"host": "https://x.example"}})");
  ::chmod(Settings::UserFilePath().c_str(), 0644);
  // Loose permissions bring a warning, but the file's values still apply.
  EXPECT_EQ(Settings::Load().GetString("backend.host"), "https://x.example");
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "can be read by other users"));
}

// What a damaged or hand-edited file may hold: numbers no double holds, brackets nested without
// end, numbers too large for the setting. The game keeps the defaults of what it cannot use and
// says where.
TEST(SettingsTest, NumbersAndNestingBeyondReasonKeepTheDefaultsAndNameFileAndField) {
  ScopedPaths paths;
  ScopedTemporaryFolder content;
  ScopedContentFolder useContent(content.path());
  WriteFile(content.path() / "settings.json",
            R"({"http": {"requestTimeoutSeconds": 15, "scale": 1.5}, "backend": {"host": ""}, "limits": [1, 2]})");
  ScopedLogCapture log;

  // A number no double holds costs only its own setting; the others of the file still apply.
  WriteFile(Settings::UserFilePath(), R"({"http": {"requestTimeoutSeconds": 1e400, "scale": -1e999},
    "backend": {"host": "https://x.example"}, "limits": [3, 1e400]})");
  // The largest double is about 1.8e308, so 1e400 and -1e999 both overflow. Each loses its own
  // setting, and the defaults 15 and 1.5 show through.
  Settings overflowing = Settings::Load();
  EXPECT_EQ(overflowing.GetInt("http.requestTimeoutSeconds"), 15);
  EXPECT_EQ(overflowing.GetFloat("http.scale"), 1.5f);
  EXPECT_EQ(overflowing.GetString("backend.host"), "https://x.example");
  // Arrays are replaced whole, not merged by element, so the default [1, 2] is gone. The
  // overflowing element becomes null, which keeps the positions of the others.
  EXPECT_EQ(*overflowing.Find("limits"), nlohmann::json::parse("[3, null]"));
  // Has to be checked before the next steps, which add errors to the same captured log.
  EXPECT_EQ(log->Count(LogLevel::Error), 0u);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"http.requestTimeoutSeconds\" is too large a number; it is ignored"));
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"http.scale\" is too large a number"));
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"limits[1]\" is too large a number"));

  // The brackets are balanced, so the file is refused for its depth and not for its syntax.
  WriteFile(Settings::UserFilePath(), "{\"http\": " + std::string(200000, '[') + std::string(200000, ']') + "}");
  EXPECT_EQ(Settings::Load().GetInt("http.requestTimeoutSeconds"), 15);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "nested deeper than 64 levels"));

  // A number a double holds but a float does not: the fallback, with a warning naming the key.
  WriteFile(Settings::UserFilePath(), R"({"http": {"scale": 1e300}})");
  Settings huge = Settings::Load();
  // A float ends near 3.4e38. The value 1e300 therefore loads without loss and is refused when
  // read as a float, while GetDouble still returns it.
  EXPECT_EQ(huge.GetFloat("http.scale", 2.0f), 2.0f);
  EXPECT_EQ(huge.GetDouble("http.scale"), 1e300);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"http.scale\" is not a number within the range of a float"));

  // The shipped defaults themselves broken: reported with the file and field, the game goes on.
  WriteFile(content.path() / "settings.json", R"({"http": {"requestTimeoutSeconds": -1e400}})");
  // With the user file gone, the broken defaults are the sole source, so the getter answers its
  // fallback 9 instead of the earlier 15.
  fs::remove(Settings::UserFilePath());
  EXPECT_EQ(Settings::Load().GetInt("http.requestTimeoutSeconds", 9), 9);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "settings.json: field \"http.requestTimeoutSeconds\": not valid JSON"));
}

// The defaults the game ships with: every setting the platform reads, and no secret.
TEST(SettingsTest, TheShippedDefaultsHoldEverySettingAndNoSecret) {
  ScopedPaths paths;  // no user file
  ScopedLogCapture log;
  // No content folder is put in place here, so Load reads the regular defaults. ScopedPaths keeps
  // a developer's own user file from changing the result.
  Settings s = Settings::Load();
  EXPECT_EQ(log->Count(LogLevel::Error), 0u);
  EXPECT_EQ(s.GetString("app.identifier"), "com.kavonel.zurazor");
  // The fallback "?" makes this fail if the key is dropped: it has to be present and blank. The
  // same check is used for the keys further down.
  EXPECT_EQ(s.GetString("backend.host", "?"), "");
  EXPECT_EQ(s.GetString("verification.token", "?"), "");
  EXPECT_EQ(s.GetString("device.osRelease"), "13");
  EXPECT_GT(s.GetDouble("http.requestTimeoutSeconds"), 0);
  EXPECT_GT(s.GetDouble("http.connectTimeoutSeconds"), 0);
  EXPECT_FALSE(s.GetBool("http.allowPlainHttp", true));
  EXPECT_EQ(s.GetString("notifications.permissionAnswer"), "granted");

  auto tokens = s.GetStringMap("analytics.attribution.tokens");
  // These sizes are exact, so adding or removing an entry in the shipped defaults means changing
  // the number here too.
  EXPECT_EQ(tokens.size(), 252u);
  EXPECT_TRUE(tokens.contains("win_match_05"));
  EXPECT_TRUE(tokens.contains("03-Tap-On-Wrench-Button 1"));
  EXPECT_EQ(s.GetStringMap("analytics.regional.slugs").size(), 8u);
  EXPECT_EQ(s.GetStringMap("ads.placements").size(), 6u);
  // Every value in these groups must be blank; the message names the group and key of one that was
  // filled in.
  for (const char* group : {"analytics.attribution.tokens", "analytics.regional.slugs", "ads.placements"}) {
    for (const auto& [key, value] : s.GetStringMap(group)) EXPECT_EQ(value, "") << group << " " << key;
  }
  for (const char* key : {"analytics.attribution.appToken", "analytics.regional.appToken",
                          "analytics.gameAnalytics.gameKey", "analytics.gameAnalytics.secretKey",
                          "stores.bazaar.publicKey", "stores.myket.publicKey", "ads.appId"}) {
    EXPECT_EQ(s.GetString(key, "?"), "") << key;
  }
}

}  // namespace
}  // namespace engine
