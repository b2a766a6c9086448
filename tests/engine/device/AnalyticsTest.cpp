/*
 * Sends events through the three analytics services into a shared AnalyticsRecorder and checks
 * what it keeps. Each accepted event must appear both in the recorder's memory and as one JSON
 * line in its file, in the order of the calls. The tests also cover what is refused, how many
 * records stay in memory, and what happens to a file that has grown past its limit.
 */
#include "engine/device/AnalyticsRecorder.h"
#include "engine/device/AttributionService.h"
#include "engine/device/GameAnalyticsService.h"
#include "engine/device/RegionalAttributionService.h"

#include "engine/time/Clock.h"
#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Expects one whole JSON document on each line; parse throws on a line that is anything else,
// which fails the test.
std::vector<nlohmann::json> ReadLines(const fs::path& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(AnalyticsTest, EveryServiceRecordsItsEventsInMemoryAndInTheEventsFile) {
  // Must come before DefaultPath is asked below, so that the events file lies under this temporary
  // root.
  ScopedPaths paths;
  // Holds the time still, so the "time" field can be compared as exact text.
  ScopedManualClock clock(DateTime::Utc(2026, 4, 2, 9, 30, 0));
  auto recorder = std::make_shared<AnalyticsRecorder>(AnalyticsRecorder::DefaultPath());
  AttributionService attribution(recorder);
  RegionalAttributionService regional(recorder);
  GameAnalyticsService game(recorder);
  const nlohmann::json fields = {{"Store", "Bazaar"}};

  EXPECT_TRUE(attribution.TrackEvent("abc123"));
  EXPECT_TRUE(attribution.TrackRevenue("def456", 1.23, "USD"));
  EXPECT_TRUE(regional.TrackEvent("slugx"));
  EXPECT_TRUE(regional.TrackRevenue("slugy", 12345, 0));
  // The refused event must leave no trace either: the count of ten below does not include it.
  EXPECT_FALSE(game.AddDesignEvent("Ad:energy:12", fields)) << "nothing is sent before initialising";
  game.Initialize("game-key-value", "secret-key-value");
  EXPECT_TRUE(game.SetCustomDimension01("Bazaar"));
  EXPECT_TRUE(game.AddDesignEvent("Ad:energy:12", fields));
  EXPECT_TRUE(game.AddProgressionEvent(ProgressionStatus::Complete, "5", "", "", fields));
  EXPECT_TRUE(game.AddResourceEvent(ResourceFlow::Sink, "coin", 1500, "Purchase", "Purchase", fields));
  EXPECT_TRUE(game.AddBusinessEvent("USD", 124, "Purchase", "com.kavonel.zurazor.coin-1", "Coin", fields));

  // Two events from each attribution service, then six from game analytics: initialize, the
  // dimension, design, progression, resource and business.
  ASSERT_EQ(recorder->records().size(), 10u);
  auto design = recorder->Of(GameAnalyticsService::kName, "design");
  ASSERT_EQ(design.size(), 1u);
  EXPECT_EQ(design[0].data["eventId"], "Ad:energy:12");
  EXPECT_EQ(design[0].data["fields"], fields);
  EXPECT_EQ(recorder->Of(AttributionService::kName, "revenue")[0].data,
            (nlohmann::json{{"token", "def456"}, {"revenue", 1.23}, {"currency", "USD"}}));
  EXPECT_EQ(recorder->Of(RegionalAttributionService::kName, "revenue")[0].data["currencyCode"], 0);
  EXPECT_EQ(recorder->Of(GameAnalyticsService::kName, "progression")[0].data["status"], "Complete");
  EXPECT_EQ(recorder->Of(GameAnalyticsService::kName, "resource")[0].data["flow"], "Sink");
  EXPECT_EQ(recorder->Of(GameAnalyticsService::kName, "business")[0].data["amount"], 124);

  const fs::path file = paths.root() / "state" / "analytics-events.jsonl";
  auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], (nlohmann::json{{"time", "2026-04-02T09:30:00Z"},
                                      {"service", "attribution"},
                                      {"kind", "event"},
                                      {"data", {{"token", "abc123"}}}}));
  // Index 4 because the four attribution events came first. The record says only that keys were
  // configured, not what they are.
  EXPECT_EQ(lines[4]["kind"], "initialize");
  EXPECT_EQ(lines[4]["data"]["configured"], true);
  struct stat info{};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mask drops the file type bits; what remains must be read and write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The game-analytics keys are secrets: they appear nowhere.
  std::ifstream in(file);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all.find("secret-key-value"), std::string::npos);
  EXPECT_EQ(all.find("game-key-value"), std::string::npos);

  // A new run appends to the same file.
  AttributionService(std::make_shared<AnalyticsRecorder>(file)).TrackEvent("again1");
  // Ten lines from the first recorder and one from the second: opening an existing file must not
  // empty it.
  EXPECT_EQ(ReadLines(file).size(), 11u);
}

TEST(AnalyticsTest, EventsWithoutATokenAreDroppedAndMemoryIsBounded) {
  ScopedLogCapture log;
  // The limit of three records is what the second half of this test runs into.
  auto recorder = std::make_shared<AnalyticsRecorder>(fs::path{}, 3);
  AttributionService attribution(recorder);
  RegionalAttributionService regional(recorder);
  EXPECT_FALSE(attribution.TrackEvent(""));
  EXPECT_FALSE(attribution.TrackRevenue("", 1, "USD"));
  EXPECT_FALSE(regional.TrackEvent(""));
  EXPECT_TRUE(recorder->records().empty());
  // Three calls were refused, two of them by the same service, which must warn only once.
  EXPECT_EQ(log->Count(LogLevel::Warning), 2u) << "one warning per service, not per event";

  for (const char* token : {"t1", "t2", "t3", "t4"}) attribution.TrackEvent(token);
  ASSERT_EQ(recorder->records().size(), 3u);
  // With four events and room for three, the oldest, "t1", gives way and the newest are kept.
  EXPECT_EQ(recorder->records().front().data["token"], "t2");
}

TEST(AnalyticsTest, AFullEventsFileIsMovedAsideAtStart) {
  ScopedTemporaryFolder dir;
  const fs::path file = dir.path() / "events.jsonl";
  {
    std::ofstream out(file);
    // With the line end this is 201 bytes, over the limit of 100 given to the recorder below.
    out << std::string(200, 'x') << "\n";
  }
  AnalyticsRecorder recorder(file, AnalyticsRecorder::kDefaultMemoryLimit, 100);
  recorder.Record("attribution", "event", {{"token", "abc123"}});
  // Only the new event is in the file. Had the old content stayed, ReadLines would have thrown on
  // the row of x's.
  EXPECT_EQ(ReadLines(file).size(), 1u);
  EXPECT_TRUE(fs::exists(dir.path() / "events.jsonl.old"));
}

}  // namespace
}  // namespace engine
