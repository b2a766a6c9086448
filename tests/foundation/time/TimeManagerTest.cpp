// The server clock: the back end's time taken once and carried forward by the monotonic clock,
// fractions dropped, answers that are not a number, failures and retries every 5 seconds.

#include "foundation/DataOwnersFixture.h"

#include "foundation/time/TimeManager.h"
#include "online/ServerConnection.h"

namespace {

// Keeps the callbacks of every time request, for the test to answer.
class ScriptedServer : public ServerConnection {
 public:
  // Nothing is answered here: the two callbacks are moved out and wait until the test calls one. A
  // retry replaces the pair, so a test answers the latest request.
  void GetTime(TimeReceived onTimeRecieved, Failed onFaill) override {
    ++requests;
    received = std::move(onTimeRecieved);
    failed = std::move(onFaill);
  }
  int requests = 0;
  TimeReceived received;
  Failed failed;
};

class TimeManagerTest : public DataOwnersTest {
 protected:
  // The server is registered before the TimeManager is added, so the manager can find it during
  // the one frame run here. Each test therefore starts with one request waiting.
  void SetUp() override {
    DataOwnersTest::SetUp();
    server = &AddManager<ScriptedServer>();
    ServiceLocator::Register(*server);
    time = &AddManager<TimeManager>();
    Frame();
  }
  std::optional<engine::DateTime> Now() {
    engine::DateTime at;
    if (!time->TryGetTime(at)) return std::nullopt;
    return at;
  }

  ScriptedServer* server = nullptr;
  TimeManager* time = nullptr;
};

TEST_F(TimeManagerTest, ServerTimeRunsOnWithTheMonotonicClock) {
  EXPECT_EQ(server->requests, 1);
  EXPECT_FALSE(Now().has_value());
  // The offset shows up in the answer, yet the comparison with a UTC date still holds: equality
  // looks at the instant, not at the offset.
  clock->SetLocalOffsetMinutes(210);
  server->received("1767225600.9");  // 2026-01-01T00:00:00.9Z
  ASSERT_TRUE(Now().has_value());
  EXPECT_EQ(*Now(), engine::DateTime::Utc(2026, 1, 1));
  EXPECT_EQ(Now()->offsetMinutes(), 210);

  // Frames of play and time suspended (no frames) both count, to the millisecond.
  eng.StepSeconds(90.5, 0.25f);
  // Only the clock moves here. A manager that summed frame times would miss this hour; 90.5 s +
  // 3600 s gives 01:01:30.5, with the server's .9 already dropped.
  clock->Advance(3600);
  EXPECT_EQ(*Now(), engine::DateTime::Utc(2026, 1, 1, 1, 1, 30).AddMilliseconds(500));
  eng.StepSeconds(60);
  EXPECT_EQ(server->requests, 1);  // no further request after an answer
}

TEST_F(TimeManagerTest, AnswerThatIsNotANumberIsRetriedAfterFiveSeconds) {
  server->received("soon");
  EXPECT_FALSE(Now().has_value());
  EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "Problem in retrieving server time"));
  // 4.9 s stays short of the retry and 4.9 + 0.2 = 5.1 s is past it, so frame rounding cannot
  // decide the result.
  eng.StepSeconds(4.9);
  EXPECT_EQ(server->requests, 1);
  eng.StepSeconds(0.2);
  EXPECT_EQ(server->requests, 2);
}

TEST_F(TimeManagerTest, FailureIsRetriedEveryFiveSeconds) {
  server->failed();
  EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "Couldnt Get Server Time"));
  eng.StepSeconds(5.1);
  EXPECT_EQ(server->requests, 2);
  server->failed();
  eng.StepSeconds(5.1);
  EXPECT_EQ(server->requests, 3);
  server->received("1767225600");
  // Ten seconds would hold two more retries if the answer had not ended them.
  eng.StepSeconds(10);
  EXPECT_EQ(server->requests, 3);
  EXPECT_TRUE(Now().has_value());
}

TEST_F(TimeManagerTest, WithoutABackEndClientItLogsAndRetries) {
  // The fixture's manager has already found its server, so the locator is emptied and a second
  // manager is added to look for one.
  ServiceLocator::Clear();
  ServiceLocator::Init();
  engine::Object& other = eng.CreateObject("Clock");
  TimeManager& lonely = other.AddComponent<TimeManager>();
  Frame();
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "Service of type 'ServerConnection' could not be found."));
  engine::DateTime at;
  EXPECT_FALSE(lonely.TryGetTime(at));
}

TEST(ServerTimestampTest, WholeSecondsTowardZero) {
  struct Case {
    const char* text;
    std::optional<int64_t> seconds;
  };
  // The fraction is cut, not floored: "-1.5" gives -1, not -2. A digit must stand before the
  // point, and text with anything unreadable is refused whole, so "1e9" does not give 1. The last
  // row has twenty digits, more than int64_t holds.
  const Case cases[] = {
      {"1767225600", 1767225600}, {"1767225600.999", 1767225600}, {"12.", 12},     {"+7", 7},
      {"-1.5", -1},               {"0", 0},                       {"", std::nullopt}, {"abc", std::nullopt},
      {".5", std::nullopt},       {"1e9", std::nullopt},          {" 12", std::nullopt}, {"1.2.3", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeManager::ParseServerTimestamp(c.text), c.seconds) << '"' << c.text << '"';
}

}  // namespace
