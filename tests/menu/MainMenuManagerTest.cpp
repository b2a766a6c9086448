// The main menu: the popups due on entry and their thresholds, the daily rewards against the
// server's day, the heart countdown, level requests, the play button, buying hearts, the side
// offer, the no-internet notice and the unlock panels.

#include "menu/MenuFixture.h"

#include "menu/popups/Modal_NoInternet.h"
#include "menu/popups/Popup_UpdateReward.h"
#include "menu/campaign_map/CMScroll.h"
#include "menu/tutorial/MenuTutorialBuilder.h"

#include "engine/scene/Assets.h"
#include "engine/scene/SceneDump.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextFormat.h"

namespace {

using menutest::MenuTest;
using State = bus::CurrencyState;

// Replaces the menu's outgoing links with recorders, so a test can check what the menu asked for
// without the real intro, bonus, reward or level popups being built.
class MainMenuTest : public MenuTest {
 protected:
  MainMenuTest() {
    MenuLinks& links = MenuLinks::Get();
    links.openWinStreakIntro = [this] { ++winStreakIntros; };
    links.openLuckyBonus = [this] { ++luckyBonuses; };
    links.openDailyRewards = [this](engine::DateTime last, engine::DateTime today) { dailyRewards.push_back({last, today}); };
    links.openLevelPopup = [this](int index) { levelPopups.push_back(index); };
  }
  // Leaves the menu for the level and comes back, as the scene flow does.
  void ReEnter() {
    // The active scene is switched before the load, so whatever runs during the change already
    // sees the game as active. The two frames let the load finish before the menu is entered
    // again.
    scenes->activeScene = GameSceneManager::Scenes::Game;
    eng->LoadScene(SceneNames::sGame);
    eng->StepFrames(2);
    EnterMenu();
  }
  // Plays the server's reply to the latest time question, as seconds in decimal text. The callback
  // is copied and the list cleared before the call, so a question asked while answering is kept.
  // With no question pending the check fails and nothing is called.
  void AnswerTime(int64_t unixSeconds) {
    ASSERT_FALSE(server->asked.empty());
    auto answer = server->asked.back();
    server->asked.clear();
    answer(std::to_string(unixSeconds));
  }

  int winStreakIntros = 0;
  int luckyBonuses = 0;
  std::vector<std::pair<engine::DateTime, engine::DateTime>> dailyRewards;
  std::vector<int> levelPopups;
};

TEST_F(MainMenuTest, EntryPopupsFollowTheirOpenLevels) {
  struct Case {
    int openLevel;
    int updateRewards, winStreak, lucky;
  };
  // The update reward is due from level 5 on, while the lucky bonus comes at exactly 22 and the
  // win streak intro at exactly 49. The neighbours 4, 23 and 50 show that passing a level is not
  // the same as being on it.
  for (const Case& c : {Case{4, 0, 0, 0}, Case{5, 1, 0, 0}, Case{22, 1, 0, 1}, Case{23, 1, 0, 0}, Case{49, 1, 1, 0}, Case{50, 1, 0, 0}}) {
    SCOPED_TRACE(c.openLevel);
    // Wipes the one-shot flags the previous case saved. Without this, a popup already shown would
    // stay away for the wrong reason.
    engine::Storage::Save().DeleteAll();
    winStreakIntros = luckyBonuses = 0;
    owners.openLevel = c.openLevel;
    EnterMenu();
    EXPECT_EQ(Popups<Popup_UpdateReward>(), c.updateRewards);
    EXPECT_EQ(winStreakIntros, c.winStreak);
    EXPECT_EQ(luckyBonuses, c.lucky);
    ReEnter();  // the one-shots do not come again
    EXPECT_EQ(winStreakIntros, c.winStreak);
    EXPECT_EQ(luckyBonuses, c.lucky);
  }
}

TEST_F(MainMenuTest, TheUpdateRewardOfThisBuildIsOfferedUntilItWasClaimed) {
  owners.openLevel = 10;
  // Level 10 is past the reward's threshold of 5, so the saved claim is the one thing here that
  // keeps the popup away.
  engine::Storage::Save().SetBool(Popup_UpdateReward::KeyOf(0), true);
  EnterMenu();
  EXPECT_EQ(Popups<Popup_UpdateReward>(), 0);
}

TEST_F(MainMenuTest, DailyRewardsOpenOnANewLocalDayOfTheServersClock) {
  // The server's time is noon, but the day handed to the popup is expected to be that date's
  // midnight, so the time of day must be cut off before comparing.
  const int64_t noon = engine::DateTime::Utc(2026, 3, 10, 12).unixSeconds();
  const engine::DateTime today = engine::DateTime::Utc(2026, 3, 10);
  struct Case {
    const char* name;
    // No value means the key is not saved at all, which differs from a saved empty string. Both
    // must open the rewards, as must text that can't be read as a date.
    std::optional<std::string> saved;
    bool opens;
  };
  for (const Case& c : {Case{"first run", std::nullopt, true}, Case{"empty", std::string(), true},
                        Case{"yesterday", engine::DateTime::Utc(2026, 3, 9).ToIso8601(), true},
                        Case{"today", today.ToIso8601(), false}, Case{"unreadable", std::string("not a day"), true}}) {
    SCOPED_TRACE(c.name);
    engine::Storage::Save().DeleteAll();
    dailyRewards.clear();
    owners.openLevel = 7;
    engine::Storage::Save().SetBool("isWinStreakOpened", true);
    if (c.saved) engine::Storage::Save().SetString(MainMenuManager::lastDailyRewardKey, *c.saved);
    EnterMenu();
    AnswerTime(noon);
    ASSERT_EQ(dailyRewards.size(), c.opens ? 1u : 0u);
    // The day is taken by the popup's claim, not by the opening.
    const std::string stored = engine::Storage::Save().GetString(MainMenuManager::lastDailyRewardKey).valueOr("");
    EXPECT_EQ(stored, c.saved.value_or(""));
    if (c.opens) {
      EXPECT_EQ(dailyRewards[0].second, today);
    }
  }
}

TEST_F(MainMenuTest, DailyRewardsCountCalendarDaysAcrossADaylightSavingChange) {
  // Yesterday's midnight at +03:30; today the device is at +04:30, so only 23 hours lie between.
  clock->SetLocalOffsetMinutes(270);
  const engine::DateTime yesterday = engine::DateTime::Local(210, 2026, 3, 21);
  // Half past midnight at +04:30 is 20:00 UTC on the 21st. Yesterday's midnight at +03:30 was
  // 20:30 UTC on the 20th, so 23.5 hours have passed. Waiting for a full 24 hours would wrongly
  // hold the rewards back, though the calendar day has changed.
  const int64_t morning = engine::DateTime::Local(270, 2026, 3, 22, 0, 30).unixSeconds();
  owners.openLevel = 7;
  engine::Storage::Save().SetBool("isWinStreakOpened", true);
  engine::Storage::Save().SetString(MainMenuManager::lastDailyRewardKey, yesterday.ToIso8601());
  EnterMenu();
  AnswerTime(morning);
  ASSERT_EQ(dailyRewards.size(), 1u);
  EXPECT_EQ(dailyRewards[0].second, engine::DateTime::Local(270, 2026, 3, 22));
}

TEST_F(MainMenuTest, DailyRewardsWaitForOpenLevelFiveAndIgnoreAnAnswerAfterTheMenuWasLeft) {
  const int64_t noon = engine::DateTime::Utc(2026, 3, 10, 12).unixSeconds();
  owners.openLevel = 4;
  EnterMenu();
  // The time is asked for even at level 4, as AnswerTime fails without a pending question. It is
  // the answer that must have no effect below level 5.
  AnswerTime(noon);
  EXPECT_TRUE(dailyRewards.empty());
  EXPECT_FALSE(engine::Storage::Save().HasKey(MainMenuManager::lastDailyRewardKey));

  owners.openLevel = 6;
  ReEnter();
  ASSERT_FALSE(server->asked.empty());
  // Keeps a copy of the callback so it can be called after the menu scene is gone. It must then
  // neither open the rewards nor write the day.
  auto late = server->asked.back();
  scenes->activeScene = GameSceneManager::Scenes::Game;  // a level was entered meanwhile
  eng->LoadScene(SceneNames::sGame);
  eng->StepFrames(2);
  late(std::to_string(noon));
  EXPECT_TRUE(dailyRewards.empty());
  EXPECT_FALSE(engine::Storage::Save().HasKey(MainMenuManager::lastDailyRewardKey));
}

TEST_F(MainMenuTest, TheHeartCountdownReadsHoursFirstAndHoursOnlyWhenThereAreAny) {
  // The arguments are hours, minutes and seconds, each padded to two digits. Zero hours are left
  // out altogether, so 0, 12, 5 gives "12:05" and not "00:12:05".
  EXPECT_EQ(MainMenuManager::EnergyTimerText(0, 12, 5), "12:05");
  EXPECT_EQ(MainMenuManager::EnergyTimerText(1, 12, 5), "01:12:05");
  EXPECT_EQ(MainMenuManager::EnergyTimerText(30, 0, 0), "30:00:00");  // unlimited hearts for more than a day

  EnterMenu();
  MainMenuManager& m = *menu();
  EventBroker::CallShowEnergyTimer(0, 12, 5, State::NotFull);
  EXPECT_EQ(m.energyTimer->text(), "12:05");
  EXPECT_EQ(m.energyTimer->direction(), engine::TextDirection::RightToLeft);
  // The stored text keeps Latin digits, and the Persian ones appear only in the drawn form. A
  // right-to-left text could swap the two groups, so the drawn order is checked separately.
  EXPECT_EQ(m.energyTimer->visualText(), "۱۲:۰۵") << "drawn minutes before seconds";
  EXPECT_TRUE(m.energyTimer->gameObject().activeSelf());
  EXPECT_FALSE(m.fullTextOBJ->activeSelf());
  EventBroker::CallShowEnergyTimer(2, 0, 1, State::Infinite);
  EXPECT_EQ(m.energyTimer->text(), "02:00:01");
  EXPECT_TRUE(m.infiniteEnergyImage->activeSelf());
  EXPECT_FALSE(m.normalEnergyImage->activeSelf());
  // Sent straight after the infinite state, so the full state has to undo the infinite heart
  // picture as well as swap the timer for the full text.
  EventBroker::CallShowEnergyTimer(0, 0, 0, State::Full);
  EXPECT_TRUE(m.fullTextOBJ->activeSelf());
  EXPECT_FALSE(m.energyTimer->gameObject().activeSelf());
  EXPECT_FALSE(m.infiniteEnergyImage->activeSelf());
  EXPECT_TRUE(m.normalEnergyImage->activeSelf());
}

TEST_F(MainMenuTest, TheHeaderShowsTheBalancesAndTheHeartButtonOnlyWithoutHearts) {
  owners.coins = 350;
  owners.hearts = 0;
  engine::Storage::Save().SetInt("currencyEnergy", 0);
  engine::Storage::Save().SetInt("currencyGarageCurrency", 7);
  EnterMenu();
  MainMenuManager& m = *menu();
  EXPECT_EQ(m.coinText->text(), "350");
  EXPECT_EQ(m.garageCurrencyText->text(), "7");
  EXPECT_EQ(m.energyText->text(), "0");
  EXPECT_EQ(m.energyPriceText->text(), "200");
  EXPECT_TRUE(m.buttonPlusEnergy->activeSelf());
  owners.hearts = 3;
  // The changed heart count reaches the header through this event, which makes the menu check its
  // elements again.
  EventBroker::CallCheckMenuElements();
  EXPECT_FALSE(m.buttonPlusEnergy->activeSelf());

  // Not drawn while a level is the active scene.
  scenes->activeScene = GameSceneManager::Scenes::Game;
  owners.coins = 1;
  EventBroker::CallDisplayCoin();
  EXPECT_EQ(m.coinText->text(), "350");
}

TEST_F(MainMenuTest, UnlockedFeaturesLoseTheirLockedIcons) {
  // The key is spelled this way on purpose here: it has to match the saved name letter for letter,
  // or the icon would stay locked.
  engine::Storage::Save().SetBool("DialySpinUnlocked", true);
  // A flag saved as false must count as locked, just like the reserve's flag, which this test does
  // not set.
  engine::Storage::Save().SetBool("GarageUnlocked", false);
  EnterMenu();
  MainMenuManager& m = *menu();
  EXPECT_FALSE(m.dailySpinMapIcon->activeSelf());
  EXPECT_TRUE(m.dailySpinButton->activeSelf());
  EXPECT_TRUE(m.garageIcon->activeSelf());
  EXPECT_TRUE(m.goldReserverIcon->activeSelf());
}

TEST_F(MainMenuTest, ALevelRequestShowsAPendingTutorialElseTheLevelPopupOneFrameLater) {
  std::vector<int> tutorials;
  EnterMenu();
  // In place of the scene's own menu tutorial.
  MenuLinks::Get().tutorialPendingFor = [](int index) { return index == 4; };
  MenuLinks::Get().setupTutorial = [&](int index) { tutorials.push_back(index); };
  EventBroker::CallRequestLevelData(4);
  // Gives the level popup more than the one frame it needs, so the empty list below shows that the
  // tutorial took its place and did not merely come first.
  eng->StepFrames(2);
  EXPECT_EQ(tutorials, std::vector<int>{4});
  EXPECT_TRUE(levelPopups.empty());
  EventBroker::CallRequestLevelData(6);
  EXPECT_TRUE(levelPopups.empty());
  eng->StepFrames(1);
  EXPECT_EQ(levelPopups, std::vector<int>{6});
}

TEST_F(MainMenuTest, ThePlayButtonAsksForTheOpenLevelAndNeverForOnePastTheLast) {
  EnterMenu();
  // Below level 5 the request goes out within the same call and no tab is opened, so no time has
  // to pass before the check.
  owners.openLevel = 3;
  menu()->OpenNextLevelPanel();
  EXPECT_EQ(owners.Count("level 3"), 1);
  EXPECT_EQ(owners.Count("tab 2"), 0);

  // Level indexes start at 0, so the last of 18 is 17. An open level of 18 points one past the end
  // and must be brought back to 17.
  owners.openLevel = 18;  // every one of the 18 levels won
  menu()->OpenNextLevelPanel();
  // Leaves time for the move to the map and the pause after it, since from level 5 on the request
  // is delayed.
  Seconds(0.5f);
  EXPECT_EQ(owners.Count("level 18"), 0);
  EXPECT_EQ(owners.Count("level 17"), 1);

  // With no levels at all there is no last index to fall back on, so the button must not end up
  // asking for level 0.
  scenes->levelSettings.clear();
  owners.heard.clear();
  menu()->OpenNextLevelPanel();
  Seconds(0.5f);
  EXPECT_TRUE(owners.heard.empty() || owners.Count("level 0") == 0);
}

TEST_F(MainMenuTest, ThePlayButtonFromLevelFiveOpensTheMapFirst) {
  owners.openLevel = 8;
  EnterMenu();
  // Starts away from the map, so the play button has a tab to change. The records are cleared
  // afterwards, or this tab change would be counted with the button's own.
  EventBroker::CallOnOpenTab(Ulvren::Tabs::Garage, {}, false);
  eng->StepFrames(2);
  owners.heard.clear();
  menu()->OpenNextLevelPanel();
  EXPECT_EQ(owners.Count("tab 2"), 1);
  // The level must not be asked for at once. It is still missing after 0.25 seconds and has been
  // asked for exactly once by 0.5 seconds.
  EXPECT_EQ(owners.Count("level 8"), 0);
  Seconds(0.25f);  // the slide
  EXPECT_EQ(owners.Count("level 8"), 0);
  Seconds(0.25f);  // and the pause after it
  EXPECT_EQ(owners.Count("level 8"), 1);
  EXPECT_EQ(owners.Count("sound BANNER-GAME-NEXTLEVEL"), 1);
}

TEST_F(MainMenuTest, BuyingHeartsChargesOnlyForHeartsGranted) {
  EnterMenu();
  struct Case {
    const char* name;
    int hearts, coins;
    bool refuse;
    int heartsAfter, coinsAfter;
    bool shop;
  };
  // A purchase fills the hearts to 5 for a flat 200 coins, whether 0 or 2 were left: 1000 - 200 =
  // 800. Full hearts and a refused grant cost nothing. With 100 coins the price can't be met, so
  // the shop opens instead.
  for (const Case& c : {Case{"no hearts", 0, 1000, false, 5, 800, false}, Case{"full", 5, 1000, false, 5, 1000, false},
                        Case{"two left", 2, 1000, false, 5, 800, false}, Case{"refused", 0, 1000, true, 0, 1000, false},
                        Case{"too few coins", 0, 100, false, 0, 100, true}}) {
    SCOPED_TRACE(c.name);
    owners.hearts = c.hearts;
    owners.coins = c.coins;
    owners.refuseHearts = c.refuse;
    owners.heard.clear();
    // The panel is shown before buying so that the last case can tell whether it was taken down
    // when the shop opened.
    menu()->ShowOutOFEnergyPanel();
    menu()->BuyHealth();
    EXPECT_EQ(owners.hearts, c.heartsAfter);
    EXPECT_EQ(owners.coins, c.coinsAfter);
    EXPECT_EQ(owners.Count("tab 1"), c.shop ? 1 : 0);
    if (c.shop) {
      EXPECT_FALSE(menu()->OutOFEnergyPanel->activeSelf()) << "the shop opened behind the out-of-hearts panel";
    }
    // The spending sound is tied to coins really leaving, so it must be silent for the full,
    // refused and too-poor cases.
    EXPECT_EQ(owners.Count("sound coin-spend"), c.coinsAfter < c.coins ? 1 : 0);
  }
}

TEST_F(MainMenuTest, TheSideOfferIsSetOnceAVisitAndItsPopupOnceARun) {
  int offers = 0;
  EnterMenu();
  MenuLinks::Get().openSpecialShopItem = [&](const bus::SpriteRef&) { ++offers; };
  // Two offers arrive in one visit and the first one wins: the icon stays "gift-a" and the popup
  // is asked for once.
  EventBroker::CallOnSetUpSpecialShopItemUi("gift-a");
  EventBroker::CallOnSetUpSpecialShopItemUi("gift-b");
  EXPECT_EQ(menu()->shopOfferSideButtonIcon->sprite(), "gift-a");
  EXPECT_TRUE(menu()->shopOfferSideButton->activeSelf());
  EXPECT_TRUE(menu()->shopButtonRibbon->activeSelf());
  EXPECT_EQ(offers, 1);
  ReEnter();
  // A new visit accepts a new icon, but the popup was already shown in this run, so the count
  // stays at 1.
  EventBroker::CallOnSetUpSpecialShopItemUi("gift-c");
  EXPECT_EQ(menu()->shopOfferSideButtonIcon->sprite(), "gift-c");
  EXPECT_EQ(offers, 1);
}

TEST_F(MainMenuTest, TheBackKeysQuitPanelAsksAndItsButtonsStayOrQuit) {
  EnterMenu();
  NavigationController* navigation = NavigationController::Instance();
  ASSERT_NE(navigation, nullptr);
  engine::Object* quit = navigation->quitPanel.Get();
  ASSERT_NE(quit, nullptr);
  engine::Transform* quitButton = quit->transform().Find("Panel/QuitButton");
  engine::Transform* stayButton = quit->transform().Find("Panel/StayButton");
  ASSERT_NE(quitButton, nullptr) << engine::DumpScene(*eng);
  ASSERT_NE(stayButton, nullptr);
  EXPECT_EQ(quit->transform().Find("Panel/Title")->gameObject().GetComponent<engine::Text>()->text(), "خروج از بازی");

  navigation->OnUnhandledBackKey();
  ASSERT_TRUE(quit->activeSelf());
  // onClick() returns the stored handler and the second pair of parentheses runs it, so the test
  // calls the button's action directly.
  stayButton->gameObject().GetComponent<engine::Button>()->onClick()();
  Seconds(0.3f);  // it shrinks away first
  EXPECT_FALSE(quit->activeSelf());
  // Staying must close the panel without asking the application to quit. This is checked before
  // the quit button is used, as the request would otherwise already be set.
  EXPECT_FALSE(engine::Application::quitRequested());

  navigation->OnUnhandledBackKey();
  quitButton->gameObject().GetComponent<engine::Button>()->onClick()();
  EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(MainMenuTest, AnUnlockPanelIsBuiltAtTheSceneRootForItsValueAloneAndItsButtonsTakeItAway) {
  using L = Ulvren::LockedUiElements;
  EnterMenu();
  // The map whose blockers are counted below: one while a panel is up and none after it closes, so
  // the cases can't leak a blocker into one another.
  const CMScroll& map = *eng->Find("Root")->GetComponent<CMScroll>();
  struct Case {
    L value;
    const char* panel;
    const char* title;
    const char* picture;
    // The cases switch between the two buttons of the panel, so both ways of closing it are
    // exercised.
    const char* closedBy;
  };
  const Case cases[] = {
      {L::JokerBtn, "JokerUnlockPanel", "ماشین رنگین‌کمان باز شد", "JokerCarIcon", "Panel/Button"},
      {L::ClownBtn, "ClownUnlockPanel", "ماشین دلقک باز شد", "ClownCarIcon", "Panel/CloseButton"},
      {L::PoliceBtn, "PoliceUnlockPanel", "ماشین پلیس باز شد", "PoliceCarIcon", "Panel/Button"},
      {L::TowTruckBtn, "TowtruckUnlockPanel", "جرثقیل باز شد", "TowTruckCarIcon", "Panel/CloseButton"},
      {L::Garage, "GarageUnlockPanel", "گاراژ باز شد", "GarageIcon", "Panel/Button"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    EventBroker::CallShowUnlockPanel(c.value);
    engine::Object* panel = eng->Find(c.panel);  // built at once, not a frame later
    ASSERT_NE(panel, nullptr) << engine::DumpScene(*eng);
    // No parent means the panel is a root object, so hiding some part of the menu can't hide it
    // too.
    EXPECT_EQ(panel->transform().parent(), nullptr);
    EXPECT_TRUE(panel->activeInHierarchy());
    EXPECT_EQ(panel->transform().Find("Panel/Title")->gameObject().GetComponent<engine::Text>()->text(), c.title);
    EXPECT_EQ(panel->transform().Find("Panel/Picture")->gameObject().GetComponent<engine::Image>()->sprite(), c.picture);
    // Over the tutorial's masks, under the coordinator's popups; the map stays still under it.
    const engine::Canvas* canvas = panel->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_GT(canvas->sortingOrder(), MenuTutorialBuilder::layerOrder);
    EXPECT_LT(canvas->sortingOrder(), MenuScene::popupsOrder);
    EXPECT_EQ(map.scrollBlockers.size(), 1u);
    engine::Transform* button = panel->transform().Find(c.closedBy);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->gameObject().GetComponent<engine::Button>()->Click());
    Seconds(0.3f);  // the panel shrinks away first
    EXPECT_EQ(eng->Find(c.panel), nullptr);
    EXPECT_TRUE(map.scrollBlockers.empty());
    // Checks that the closed panel was destroyed and its instance given back, not just hidden or
    // renamed out of reach of Find.
    EXPECT_EQ(eng->assets().liveInstanceCount(c.panel), 0u);
  }
  // A value that names no single panel builds nothing.
  const size_t roots = eng->rootObjects().size();
  // Covers no flag, two flags at once, and raw numbers cast to the enum. -1 has all its bits set,
  // so testing for single flags instead of comparing the whole value would open panels for it.
  for (L value : {L::None, L::JokerBtn | L::ClownBtn, static_cast<L>(32), static_cast<L>(-1)}) {
    EventBroker::CallShowUnlockPanel(value);
  }
  eng->StepFrames(1);
  EXPECT_EQ(eng->rootObjects().size(), roots);
}

TEST_F(MainMenuTest, NoInternetNoticesShowOneAfterTheOtherEachForItsOwnTime) {
  EnterMenu();
  EventBroker::CallAdWasntLoaded();
  EventBroker::CallShowNoInternetPanel();
  // Both notices are in the list at once, but the second one's time must not run while it waits
  // behind the first.
  ASSERT_EQ(coordinator->modals().size(), 2u);
  auto* first = dynamic_cast<Modal_NoInternet*>(coordinator->modals()[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Text->text(), MainMenuManager::noInternetMessage);
  // A notice lasts about 2 seconds: it is still there at 1.5 and gone at 2.1. The second then gets
  // the same span, ending by 4.2. Had both counted from the start, the list would already be empty
  // at 2.1.
  Seconds(1.5f);
  EXPECT_EQ(coordinator->modals().size(), 2u);
  Seconds(0.6f);
  EXPECT_EQ(coordinator->modals().size(), 1u);
  Seconds(1.5f);
  EXPECT_EQ(coordinator->modals().size(), 1u);  // the second counts from when it showed
  Seconds(0.6f);
  EXPECT_EQ(coordinator->modals().size(), 0u);
}

TEST_F(MainMenuTest, TheShopsNoInternetNoticeReachesTheMenu) {
  EnterMenu();
  server->GetShopPackages();  // no token: the client asks for the notice
  ASSERT_EQ(coordinator->modals().size(), 1u);
  // The long message is broken into lines that fit the notice's box.
  EXPECT_EQ(dynamic_cast<Modal_NoInternet*>(coordinator->modals()[0])->Text->text(),
            engine::TextFormat::WrapWords(ServerConnection::kNoInternetShopMessage, Modal_NoInternet::kLineLetters));
  // The shop's longer message stays for about 4 seconds, twice as long as the notices above: it is
  // present at 3.9 and gone by 4.1.
  Seconds(3.9f);
  EXPECT_EQ(coordinator->modals().size(), 1u);
  Seconds(0.2f);
  EXPECT_EQ(coordinator->modals().size(), 0u);
}

}  // namespace
