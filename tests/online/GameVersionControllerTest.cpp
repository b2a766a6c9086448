/*
 * Checks what the game does once it learns the latest and the oldest supported build numbers. The
 * fixture installs a platform reporting build 40, wires a controller to a hidden panel and its
 * close button, and sets a manual clock. Version numbers then reach the controller through the
 * event broker or a direct call, and the tests read back the panel, the button and the saved time.
 * The last test covers a separate rule, which Android releases need a notification permission
 * request.
 */
#include "online/AndroidVersionManager.h"
#include "online/AnalyticsEventManager.h"
#include "online/GameVersionController.h"

#include "OnlineTestSupport.h"

#include "engine/time/Clock.h"

#include <optional>

namespace {

using engine::DateTime;

class GameVersionControllerTest : public onlinetest::OnlineTest {
 protected:
  GameVersionControllerTest() {
    Install(onlinetest::MakePlatform({{"app", {{"versionCode", 40}}}, {"device", {{"osRelease", "14"}}}}));
    engine.CreateObject("Analytics").AddComponent<AnalyticsEventManager>();
    engine::Object& menu = engine.CreateObject("VersionCheck");
    controller = &menu.AddComponent<GameVersionController>();
    engine::Object& panel = engine.CreateObject("UpdatePanel");
    panel.SetActive(false);
    engine::Object& close = engine.CreateObject("Close", &panel);
    controller->updatePanel = engine::MakeHandle(&panel);
    controller->updatePanelCloseButton = engine::MakeHandle(&close.AddComponent<engine::Button>());
  }

  GameVersionController* controller = nullptr;
  // Noon UTC is 15:30 local here, so a time saved as UTC would show up by its offset.
  engine::ScopedManualClock clock{DateTime::Utc(2026, 3, 1, 12), 210};  // Tehran, +03:30
};

TEST_F(GameVersionControllerTest, TheUpdatePanelShowsByHowFarBehindTheBuildIs) {
  struct Case {
    const char* name;
    int latest;
    int supported;
    std::optional<double> shownHoursAgo;  // the saved time; nothing: none saved
    bool shows;
    bool savesNow;
    bool closable;
  };
  // The installed build is 40 throughout. With latest 41 the gap is one, so the panel waits until
  // 24 hours have passed since the saved time, 24 itself included. With 42 the gap is two: the
  // panel shows regardless and the saved time stays untouched. A supported build above 40 disables
  // the close button even when the panel stays hidden.
  const Case cases[] = {
      {"next build, never shown", 41, 40, std::nullopt, true, true, true},
      {"next build, shown 3 hours ago", 41, 40, 3, false, false, true},
      {"next build, shown 23.9 hours ago", 41, 40, 23.9, false, false, true},
      {"next build, shown 24 hours ago", 41, 40, 24, true, true, true},
      {"two builds ahead, never shown", 42, 40, std::nullopt, true, false, true},
      {"two builds ahead, shown an hour ago", 42, 40, 1, true, false, true},
      {"up to date", 40, 40, std::nullopt, false, false, true},
      {"ahead of the store", 39, 1, std::nullopt, false, false, true},
      {"no longer supported, shown 3 hours ago", 41, 41, 3, false, false, false},
      {"far behind and unsupported", 45, 41, std::nullopt, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one controller and save, so a panel, button or time left by the previous
    // case would decide this one.
    controller->updatePanel->SetActive(false);
    controller->updatePanelCloseButton->SetEnabled(true);
    save().DeleteKey(GameVersionController::timeKey);
    std::optional<DateTime> saved;
    if (c.shownHoursAgo) {
      saved = clock->LocalNow().AddHours(-*c.shownHoursAgo);
      save().SetDate(GameVersionController::timeKey, *saved);
    }
    EventBroker::CallOnVersionCheck(c.latest, c.supported);
    EXPECT_EQ(controller->updatePanel->activeSelf(), c.shows);
    EXPECT_EQ(controller->updatePanelCloseButton->enabled(), c.closable);
    engine::SaveRead<DateTime> after = save().GetDate(GameVersionController::timeKey);
    if (c.savesNow) {
      ASSERT_TRUE(after.ok());
      EXPECT_EQ(after.value, clock->LocalNow());
      EXPECT_EQ(after.value.offsetMinutes(), 210) << "saved as local time";
    } else if (saved) {
      EXPECT_EQ(after.value, *saved);
    } else {
      EXPECT_TRUE(after.missing());
    }
  }
}

TEST_F(GameVersionControllerTest, AnUnreadableSavedTimeShowsThePanel) {
  save().SetString(GameVersionController::timeKey, "yesterday");
  // One build behind is the case where the saved time matters, so the unreadable text is really
  // consulted; afterwards the key holds a proper date.
  controller->VersionCheck(41, 40);
  EXPECT_TRUE(controller->updatePanel->activeSelf());
  EXPECT_TRUE(save().GetDate(GameVersionController::timeKey).ok());
}

TEST_F(GameVersionControllerTest, AGoneControllerNoLongerListens) {
  engine.Destroy(&controller->gameObject());
  engine.Step(1.0f / 60.0f);
  EXPECT_FALSE(EventBroker::OnVersionCheck.HasSubscribers());
}

TEST_F(GameVersionControllerTest, TheReleaseDecidesThePermissionRequest) {
  AndroidVersionManager versions;
  EXPECT_EQ(versions.RELEASE(), "14");
  EXPECT_TRUE(versions.AsksNotificationPermission());
  struct Case {
    const char* release;
    bool asks;
  };
  // Only a plain whole number of 13 or more asks; a dot, a leading space or a value too large for
  // a 32-bit int counts as no.
  for (const Case& c : {Case{"13", true}, Case{"14", true}, Case{"12", false}, Case{"8.1.0", false}, Case{"", false},
                        Case{"13.0", false}, Case{" 13", false}, Case{"-13", false}, Case{"99999999999", false}}) {
    EXPECT_EQ(AndroidVersionManager::AsksNotificationPermission(c.release), c.asks) << '"' << c.release << '"';
  }
}

}  // namespace
