// The menu tutorial: a level request shows the level's pending steps instead of its popup, text
// steps wait for their button, "N" steps unlock at once and show their unlock panel through the
// bus, each step is saved done once, and the daily wheel's step stays pending until the wheel has
// been spun.

#include "menu/MenuFixture.h"

#include "menu/campaign_map/CMScroll.h"
#include "menu/tutorial/MenuTutorialManager.h"

#include "online/AnalyticsEventManager.h"

#include "engine/scene/Content.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using menutest::MenuTest;
using Ulvren::MenuTutorialPlayable;
using Ulvren::SpecialCarType;
using Ulvren::TutorialMenuData;

TutorialMenuData Step(const std::string& text, int showThisAt, MenuTutorialPlayable type) {
  TutorialMenuData step;
  step.text = text;
  step.showThisAt = showThisAt;
  step.playableType = type;
  step.darkenHeaderFooter = text != "N";
  return step;
}

// What the tutorial reports, one line per event.
class TutorialAnalytics : public AnalyticsEventManager {
 public:
  std::vector<std::string> lines;
  void SendDesignEvent(const std::string& c1, const std::string& c2, const std::string& c3, const std::string&,
                       const std::string&) override {
    lines.push_back("design " + c1 + ":" + c2 + ":" + c3);
  }
  void TrackEvent(const std::string& name) override { lines.push_back("track " + name); }
  void TrackRegionalEvent(const std::string& name) override { lines.push_back("regional " + name); }
};

// The levels made current, in order.
struct Targets {
  std::vector<int> levels;
  void On(int level) { levels.push_back(level); }
};

// The unlock panels asked for on the bus, in order.
struct UnlockRequests {
  std::vector<Ulvren::LockedUiElements> values;
  void On(Ulvren::LockedUiElements value) { values.push_back(value); }
};

class MenuTutorialTest : public MenuTest {
 protected:
  MenuTutorialTest() {
    MenuLinks::Get().openLevelPopup = [this](int index) { popups.push_back(index); };
    for (SpecialCarType car : {SpecialCarType::Joker, SpecialCarType::Clown, SpecialCarType::Police, SpecialCarType::TowTruck})
      owners.cars[car] = -1;
  }
  void Enter(std::vector<TutorialMenuData> steps) {
    scenes->menuTutorialData = std::move(steps);
    EnterMenu();
  }
  MenuTutorialManager& tutorial() const { return *MenuTutorialManager::instance(); }
  std::vector<TutorialMenuData> Saved() const {
    DataManager* data = DataManager::Find("test");
    return data != nullptr ? data->LoadMenuTutorialDataWithID(MenuTutorialManager::saveKey).value : std::vector<TutorialMenuData>{};
  }
  bool Shown(const engine::ObjectHandle& object) const { return object.Get() != nullptr && object->activeSelf(); }
  // The unlock panel of that template shown at the scene root.
  bool UnlockShown(const std::string& key) const {
    engine::Object* panel = eng->Find(key);
    return panel != nullptr && panel->activeInHierarchy() && panel->transform().parent() == nullptr;
  }
  // Takes the shown unlock panel away with its button.
  void CloseUnlock(const std::string& key) {
    engine::Object* panel = eng->Find(key);
    ASSERT_NE(panel, nullptr) << key;
    engine::Transform* button = panel->transform().Find("Panel/Button");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->gameObject().GetComponent<engine::Button>()->Click());
    Seconds(0.3f);  // it shrinks away first
    EXPECT_EQ(eng->Find(key), nullptr) << key;
  }
  // Asks for the level of `number` (index + 1), as a map button does, and lets a frame pass.
  void Ask(int number) {
    EventBroker::CallRequestLevelData(number - 1);
    eng->StepFrames(2);
  }

  std::vector<int> popups;
};

TEST_F(MenuTutorialTest, ATextStepWaitsForItsButtonThenTheNStepAfterItUnlocksAtOnce) {
  Enter({Step("ماشین دلقک باز شد", 8, MenuTutorialPlayable::ClownPanel), Step("N", 8, MenuTutorialPlayable::JokerPanel),
         Step("N", 9, MenuTutorialPlayable::PolicePanel)});
  EXPECT_TRUE(tutorial().CheckForTutorial(7));
  EXPECT_FALSE(tutorial().CheckForTutorial(6));
  Ask(8);
  EXPECT_TRUE(popups.empty());
  EXPECT_TRUE(Shown(tutorial().dialogBox));
  EXPECT_TRUE(Shown(tutorial().headerDarkMask) && Shown(tutorial().footerDarkMask));
  EXPECT_EQ(tutorial().tutorialmenuDialog->text(), "ماشین دلقک باز شد");
  EXPECT_EQ(owners.cars[SpecialCarType::Clown], -1);
  EXPECT_EQ(tutorial().tmpIndexes, (std::vector<int>{0, 1}));
  EXPECT_FALSE(UnlockShown("ClownUnlockPanel"));

  tutorial().DialogButton();
  EXPECT_EQ(owners.cars[SpecialCarType::Clown], 1);  // one car given: a locked car gets one more
  EXPECT_TRUE(UnlockShown("ClownUnlockPanel"));
  EXPECT_EQ(owners.cars[SpecialCarType::Joker], 0);  // the "N" step ran in the same call
  EXPECT_TRUE(UnlockShown("JokerUnlockPanel"));
  EXPECT_EQ(scenes->currentLevel, 10);
  EXPECT_TRUE(tutorial().tmpIndexes.empty());
  EXPECT_EQ(owners.Count("sound BANNER-GAME-WON"), 2);
  const std::vector<TutorialMenuData> saved = Saved();
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_TRUE(saved[0].done && saved[1].done);
  EXPECT_FALSE(saved[2].done);
  EXPECT_FALSE(tutorial().CheckForTutorial(7));
  // A pressed button with nothing queued does nothing; the level's popup now opens.
  tutorial().DialogButton();
  EXPECT_EQ(owners.cars[SpecialCarType::Clown], 1);
  Ask(8);
  EXPECT_EQ(popups, std::vector<int>{7});
}

TEST_F(MenuTutorialTest, AnNCarStepOpensALockedCarToAnEmptyStockAndKeepsAnUnlockedOne) {
  struct Case {
    MenuTutorialPlayable type;
    SpecialCarType car;
    int stock, after, target;
    Ulvren::LockedUiElements unlock;
    const char* panel;
  } cases[] = {
      {MenuTutorialPlayable::JokerPanel, SpecialCarType::Joker, 3, 3, 10, Ulvren::LockedUiElements::JokerBtn, "JokerUnlockPanel"},
      {MenuTutorialPlayable::JokerPanel, SpecialCarType::Joker, -1, 0, 10, Ulvren::LockedUiElements::JokerBtn, "JokerUnlockPanel"},
      {MenuTutorialPlayable::ClownPanel, SpecialCarType::Clown, -1, 0, 25, Ulvren::LockedUiElements::ClownBtn, "ClownUnlockPanel"},
      {MenuTutorialPlayable::PolicePanel, SpecialCarType::Police, 0, 0, 42, Ulvren::LockedUiElements::PoliceBtn, "PoliceUnlockPanel"},
      {MenuTutorialPlayable::TowTruckPanel, SpecialCarType::TowTruck, -1, 0, 55, Ulvren::LockedUiElements::TowTruckBtn,
       "TowtruckUnlockPanel"},
  };
  Enter({});
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    scenes->menuTutorialData = {Step("N", 3, c.type)};
    owners.cars[c.car] = c.stock;
    Targets targets;
    UnlockRequests unlocks;
    EventBroker::OnSetTargetLevel.Subscribe(&targets, &Targets::On);
    EventBroker::ShowUnlockPanel.Subscribe(&unlocks, &UnlockRequests::On);
    Ask(3);
    EventBroker::OnSetTargetLevel.Unsubscribe(&targets, &Targets::On);
    EventBroker::ShowUnlockPanel.Unsubscribe(&unlocks, &UnlockRequests::On);
    EXPECT_EQ(owners.cars[c.car], c.after);
    EXPECT_EQ(scenes->currentLevel, c.target);
    EXPECT_EQ(unlocks.values, std::vector<Ulvren::LockedUiElements>{c.unlock});
    EXPECT_TRUE(UnlockShown(c.panel));
    EXPECT_FALSE(Shown(tutorial().dialogBox));
    EXPECT_TRUE(scenes->menuTutorialData[0].done);
    EXPECT_TRUE(popups.empty());
    if (c.type == MenuTutorialPlayable::TowTruckPanel) {
      EXPECT_EQ(targets.levels, (std::vector<int>{42, 55}));
    }
    CloseUnlock(c.panel);
  }
}

// The shipped steps, played as a new player asks for each level in turn and presses each
// dialogue's button: every unlock panel is shown once, through the bus.
TEST_F(MenuTutorialTest, TheShippedStepsShowEveryUnlockPanelOnceOnTheWayThroughTheLevels) {
  const auto file = engine::Content::ReadText("GameSceneManager.json");
  ASSERT_TRUE(file.ok) << file.error;
  const auto steps = nlohmann::json::parse(file.text)["menuTutorialData"].get<std::vector<TutorialMenuData>>();
  Enter(steps);
  UnlockRequests unlocks;
  EventBroker::ShowUnlockPanel.Subscribe(&unlocks, &UnlockRequests::On);
  for (int number = 1; number <= 20; ++number) {
    Ask(number);
    for (int press = 0; press < 8 && !tutorial().tmpIndexes.empty(); ++press) tutorial().DialogButton();
  }
  EventBroker::ShowUnlockPanel.Unsubscribe(&unlocks, &UnlockRequests::On);
  using L = Ulvren::LockedUiElements;
  std::vector<L> shown = unlocks.values;
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<L>{L::JokerBtn, L::ClownBtn, L::PoliceBtn, L::TowTruckBtn, L::Garage}));
  for (const char* panel : {"JokerUnlockPanel", "ClownUnlockPanel", "PoliceUnlockPanel", "TowtruckUnlockPanel", "GarageUnlockPanel"})
    EXPECT_TRUE(UnlockShown(panel)) << panel;
}

TEST_F(MenuTutorialTest, AStepAskedForAgainWhileItsDialogueWaitsRunsOnce) {
  Enter({Step("یک جوکر برای تو", 2, MenuTutorialPlayable::JokerPanel)});
  owners.cars[SpecialCarType::Joker] = 2;
  Ask(2);
  Ask(2);  // the level's button pressed again while the dialogue shows
  EXPECT_EQ(tutorial().tmpIndexes, std::vector<int>{0});
  tutorial().DialogButton();
  tutorial().DialogButton();
  EXPECT_EQ(owners.cars[SpecialCarType::Joker], 3);
  EXPECT_TRUE(popups.empty());
}

TEST_F(MenuTutorialTest, TheGarageStepSavesTheGarageAsUnlocked) {
  Enter({Step("گاراژ باز شد", 4, MenuTutorialPlayable::GaragePanel), Step("N", 6, MenuTutorialPlayable::GaragePanel)});
  Ask(4);
  EXPECT_FALSE(engine::Storage::Save().HasKey(MenuTutorialManager::garageUnlockedKey));
  const int level = scenes->currentLevel;
  UnlockRequests unlocks;
  EventBroker::ShowUnlockPanel.Subscribe(&unlocks, &UnlockRequests::On);
  tutorial().DialogButton();
  EXPECT_TRUE(engine::Storage::Save().GetBool(MenuTutorialManager::garageUnlockedKey).valueOr(false));
  EXPECT_TRUE(UnlockShown("GarageUnlockPanel"));
  EXPECT_EQ(owners.Count("sound BANNER-GAME-WON"), 1);
  EXPECT_EQ(scenes->currentLevel, level);  // with dialogue: no target level
  CloseUnlock("GarageUnlockPanel");
  Ask(6);
  EXPECT_EQ(scenes->currentLevel, 19);
  EXPECT_TRUE(UnlockShown("GarageUnlockPanel"));
  EventBroker::ShowUnlockPanel.Unsubscribe(&unlocks, &UnlockRequests::On);
  EXPECT_EQ(unlocks.values, std::vector<Ulvren::LockedUiElements>(2, Ulvren::LockedUiElements::Garage));
}

TEST_F(MenuTutorialTest, TheWheelsStepCountsAsDoneOnlyOnceTheWheelHasBeenSpun) {
  Enter({Step("N", 13, MenuTutorialPlayable::DailySpin)});
  Ask(13);
  EXPECT_TRUE(popups.empty());
  // The pickup flies to its button; until the wheel is spun the step stays.
  EXPECT_FALSE(Saved().at(0).done);
  EXPECT_TRUE(tutorial().CheckForTutorial(12));
  eng->StepFrames(120);
  // The app closes before the first spin and the player comes back.
  EnterMenu();
  Ask(13);
  EXPECT_TRUE(popups.empty());
  engine::Storage::Save().SetBool(MenuTutorialManager::dailySpinUnlockedKey, true);
  EXPECT_FALSE(tutorial().CheckForTutorial(12));
  Ask(13);
  EXPECT_EQ(popups, std::vector<int>{12});
}

TEST_F(MenuTutorialTest, TheMapStepMasksEverythingButLevelFiveAndItsStandInOpensLevelFive) {
  TutorialMenuData step = Step("مرحله‌ی بعد را روی نقشه انتخاب کن.", 5, MenuTutorialPlayable::None);
  step.fullScreenTouchBlock = true;
  step.maskoutLevelButton = true;
  step.dialogPos = 1;
  TutorialAnalytics& analytics = eng->CreateObject("Analytics").AddComponent<TutorialAnalytics>();
  Enter({step});
  Ask(5);
  MenuTutorialManager& t = tutorial();
  // Shown, before any press.
  EXPECT_EQ(analytics.lines, (std::vector<std::string>{"design onboarding:puzzle:58-CampaignMap-Toturial-Button-Done",
                                                       "track 58-CampaignMap-Toturial-Button-Done"}));
  analytics.lines.clear();
  EXPECT_TRUE(Shown(t.button5MaskOutDarken) && Shown(t.fakeButton) && Shown(t.fullScreenTransparentMask));
  EXPECT_EQ(t.fakeButton->transform().position().x, t.button5->transform().position().x);
  EXPECT_EQ(t.fakeButton->transform().position().y, t.button5->transform().position().y);
  EXPECT_EQ(engine::RectTransform::Of(*t.dialogBox.Get()).anchoredPosition(), t.dialogPositions[1]);
  // The map under the blocked screen does not drag, so the mask stays on its button.
  const CMScroll& map = *eng->Find("Root")->GetComponent<CMScroll>();
  EXPECT_EQ(map.scrollBlockers.size(), 1u);
  ASSERT_TRUE(t.fakeButton->GetComponent<engine::Button>()->Click());
  EXPECT_FALSE(Shown(t.button5MaskOutDarken) || Shown(t.fakeButton) || Shown(t.dialogBox) || Shown(t.fullScreenTransparentMask));
  EXPECT_TRUE(scenes->menuTutorialData[0].done);
  EXPECT_TRUE(map.scrollBlockers.empty());
  EXPECT_EQ(analytics.lines, (std::vector<std::string>{"design onboarding:59-Tap-On-Level-5:", "track 59-Tap-On-Level-5",
                                                       "track tutorial_finish", "regional tutorial_finish"}));
  eng->StepFrames(2);
  EXPECT_EQ(popups, std::vector<int>{4});
}

TEST_F(MenuTutorialTest, TheFirstManagerStaysAndTheLinksGoWithIt) {
  Enter({Step("N", 3, MenuTutorialPlayable::None)});
  MenuTutorialManager* first = MenuTutorialManager::instance();
  engine::Object& extra = eng->CreateObject("ExtraTutorial");
  extra.AddComponent<MenuTutorialManager>();
  eng->StepFrames(1);
  EXPECT_EQ(MenuTutorialManager::instance(), first);
  EXPECT_EQ(eng->Find("ExtraTutorial"), nullptr);
  EXPECT_TRUE(MenuLinks::Get().tutorialPendingFor != nullptr);
  eng->LoadScene(SceneNames::sGame);
  eng->StepFrames(2);
  EXPECT_EQ(MenuTutorialManager::instance(), nullptr);
  EXPECT_FALSE(MenuLinks::Get().tutorialPendingFor);
}

}  // namespace
