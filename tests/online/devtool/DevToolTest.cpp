// The developer tool over a whole game started headless: its rows as a scripted immediate-mode
// interface presses them, the open-level rule and its boss index, the amounts and their
// refusals, the panel's drawing, and the reset that starts the game again.

#include "foundation/startup/StartupFixture.h"

#include "online/devtool/DevTool.h"
#include "online/devtool/DevToolRules.h"
#include "online/devtool/DeveloperTool.h"

#include "foundation/currency/GoldenReserveManager.h"
#include "foundation/data_managers/LevelDataManager.h"
#include "lucky_bonus/LuckyBonusManager.h"
#include "menu/garage/GarageManager.h"
#include "menu/scene/MenuScene.h"
#include "foundation/data_managers/DataManager.h"
#include "online/AnalyticsEventManager.h"

#include "engine/ui/ImmediateUi.h"

#include <map>

namespace {

using Ulvren::SpecialCarType;

// Draws nothing: notes the controls as the panels draw them, types into fields and presses one
// button when asked.
class ScriptedUi : public engine::ImmediateUi {
 public:
  // The panel sizes checked below follow from this size: 1080 wide and 1920 high gives a closed
  // button of 216 by 96, a fifth of the width and a twentieth of the height.
  engine::Vec2Int ScreenSize() const override { return {1080, 1920}; }
  void BeginPanel(const std::string& name, engine::Vec2Int) override { panels.push_back(name); }
  void EndPanel() override {}
  void BeginHorizontal() override {}
  void EndHorizontal() override {}
  // A press is used up by the first button whose label matches, so a later button with the same
  // label in the same pass is not pressed as well. Each button is noted before the match, which
  // keeps the pressed one in the list too.
  bool Button(const std::string& label, engine::Vec2Int size, const ButtonStyle&) override {
    buttons.emplace_back(label, size);
    if (label != press) return false;
    press.clear();
    return true;
  }
  // Text is replaced only for an id that has an entry in `typing`; any other field keeps what its
  // panel holds. An entry with an empty string does count and blanks the field.
  void TextField(const std::string& id, std::string& text, engine::Vec2Int) override {
    fields.push_back(id);
    if (auto it = typing.find(id); it != typing.end()) text = it->second;
  }

  std::vector<std::string> Labels() const {
    std::vector<std::string> labels;
    for (const auto& [label, size] : buttons) labels.push_back(label);
    return labels;
  }
  // Forgets what was drawn but leaves `press` and `typing` alone, since those are instructions for
  // the next pass.
  void Clear() {
    panels.clear();
    buttons.clear();
    fields.clear();
  }

  // Label of the button to press, emptied once it has been pressed. A value left after a pass
  // means that no such button was drawn.
  std::string press;
  std::map<std::string, std::string> typing;
  std::vector<std::string> panels;
  std::vector<std::pair<std::string, engine::Vec2Int>> buttons;
  std::vector<std::string> fields;
};

// Starts a whole game with the tool added beforehand. Each test works through Press, which draws
// the panels once with a scripted input and then lets the engine run, and checks the outcome
// through the save, the event broker and the log.
class DevToolTest : public startuptest::GameStartTest {
 protected:
  DevToolTest() {
    // Both flags are static and outlive a test, so they are cleared here before the tool is added
    // and again in the destructor, so that nothing carries over to the next test.
    DevTool::created = false;
    AnalyticsEventManager::hasDevtool = false;
    DevTool::AddToGame();
  }
  ~DevToolTest() override {
    DevTool::created = false;
    AnalyticsEventManager::hasDevtool = false;
  }

  // The start waits for SetUp so that the constructor of a derived fixture can still add scenes to
  // the game first.
  void SetUp() override { ASSERT_TRUE(StartGame()); }

  // Looked up afresh at each call, which also checks that exactly one tool exists at that moment,
  // after a reset as well.
  DevTool& tool() {
    auto tools = engine->FindObjectsOfType<DevTool>();
    EXPECT_EQ(tools.size(), 1u);
    return *tools.front();
  }
  DeveloperTool& plainTool() { return *engine->FindObjectsOfType<DeveloperTool>().front(); }

  // One drawing of every immediate-mode panel, typing `text` into `field` and pressing `button`.
  void Press(const std::string& button, const std::string& field = {}, const std::string& text = {}) {
    ui.Clear();
    // Text typed for an earlier press must not be typed again into a panel that is still open.
    ui.typing.clear();
    // The test is on the field's name and not on the text, so naming a field with an empty text
    // blanks it; the refusal of an empty level number relies on this.
    if (!field.empty()) ui.typing[field] = text;
    ui.press = button;
    engine->Service<engine::ImmediateUiLayer>().Draw(ui);
    EXPECT_TRUE(ui.press.empty()) << button << " was not drawn";
    // Lets the engine take two steps, so that work the press has put off to a later frame can run
    // before the caller checks the result.
    engine->StepFrames(2);
  }
  void OpenPanel() {
    // Callers may ask for the panel repeatedly, as the loop over boss cases does; an open panel
    // starts with Close in place of this button, so it is left as it is.
    if (!tool().showDevTool) Press("DevTool");
  }

  // The balance is in scaled coins: a request to add or subtract an amount changes it by that
  // amount times Modifier().
  int Coins() { return EventBroker::CallGetCoinRequest(); }
  int Modifier() { return GameSceneManager::Instance()->gameData.coinModifier; }

  ScriptedUi ui;
  engine::ScopedLogCapture log;
};

TEST_F(DevToolTest, OneToolLivesForTheRunAndKeepsGameAnalyticsOff) {
  EXPECT_TRUE(DevTool::created);
  EXPECT_TRUE(AnalyticsEventManager::hasDevtool);
  EXPECT_FALSE(platform->gameAnalytics->initialized());
  EXPECT_TRUE(tool().gameObject().persistent());
}

TEST_F(DevToolTest, TheClosedPanelIsOneButtonThatOpensTheRowsAndStopsTheMapDragging) {
  std::vector<int> blockers;
  // Puts both events into one list, an added id as it is and a removed one negated, so a single
  // comparison checks the ids and their order.
  struct Recorder {
    std::vector<int>* ids;
    void Add(int id) { ids->push_back(id); }
    void Remove(int id) { ids->push_back(-id); }
  } recorder{&blockers};
  EventBroker::AddToScrollBlockers.Subscribe(&recorder, &Recorder::Add);
  EventBroker::RemoveFromScrollBlockers.Subscribe(&recorder, &Recorder::Remove);

  ui.Clear();
  engine->Service<engine::ImmediateUiLayer>().Draw(ui);
  ASSERT_FALSE(ui.buttons.empty());
  EXPECT_EQ(ui.buttons.front().first, "DevTool");
  EXPECT_EQ(ui.buttons.front().second, (engine::Vec2Int{216, 96}));

  Press("DevTool");
  const int id = tool().gameObject().GetInstanceID();
  EXPECT_TRUE(tool().showDevTool);
  EXPECT_EQ(blockers, std::vector<int>{id});

  // The pass that took the press began with the closed panel's button, so the rows have to be
  // drawn in a new pass.
  ui.Clear();
  engine->Service<engine::ImmediateUiLayer>().Draw(ui);
  const std::vector<std::string> rows{"Close", "OpenLevel", "Add Coin", "add powerUp", "MiniGameMissionNumber",
                                      "Add Wrench", "Add to Piggy Bank", "Reset"};
  std::vector<std::string> labels = ui.Labels();
  // Cuts off the buttons drawn after this panel. Were there fewer than expected, resize would pad
  // with empty labels and the comparison would still fail.
  labels.resize(rows.size());
  EXPECT_EQ(labels, rows);  // no garage row outside the garage; the plain panel follows
  // Close takes the full width and a tenth of the height; the button of a row takes half the
  // width.
  EXPECT_EQ(ui.buttons[0].second, (engine::Vec2Int{1080, 192}));
  EXPECT_EQ(ui.buttons[1].second, (engine::Vec2Int{540, 192}));

  Press("Close");
  EXPECT_FALSE(tool().showDevTool);
  EXPECT_EQ(blockers, (std::vector<int>{id, -id}));
  // The recorder is a local object, so it must leave the broker before the test returns.
  EventBroker::AddToScrollBlockers.Unsubscribe(&recorder, &Recorder::Add);
  EventBroker::RemoveFromScrollBlockers.Unsubscribe(&recorder, &Recorder::Remove);
}

// The boss index moves by zones of 15 only past bosses the player is now beyond: the new open
// level (index n − 1) is not beaten yet.
TEST_F(DevToolTest, OpenLevelMovesTheBossIndexOnlyPastBeatenBosses) {
  struct Case {
    int boss, n, bossAfter;
  };
  // The index grows by 15 for as long as n − 1 is above it. From 14, level 46 has index 45 and
  // passes 14, 29 and 44, ending at 59. Level 15 has index 14, which is the boss itself, so
  // nothing moves, while level 16 moves it to 29. A boss index already ahead, 44 for level 20, is
  // not lowered.
  for (const Case c : {Case{14, 20, 29}, Case{14, 15, 14}, Case{14, 16, 29}, Case{44, 20, 44}, Case{14, 46, 59}}) {
    SCOPED_TRACE(testing::Message() << "boss " << c.boss << ", level " << c.n);
    // Written anew for each case, since the case before may have moved it.
    ASSERT_TRUE(save().SetInt(LevelDataManager::currentBossIndexKey, c.boss));
    OpenPanel();
    Press("OpenLevel", "openLevel", std::to_string(c.n));
    EXPECT_EQ(save().GetInt(LevelDataManager::currentBossIndexKey).valueOr(-1), c.bossAfter);
    EXPECT_EQ(EventBroker::CallReturnOpenLevel(), c.n - 1);
    // Opening a level loads the menu again; the next case must not press anything until that load
    // is over.
    ASSERT_TRUE(engine->RunUntil([] { return GameSceneManager::MenuIsActive() && !GameSceneManager::Instance()->isLoading(); }));
  }
}

TEST_F(DevToolTest, OpenLevelRefusesWhatIsNotALevelAndAMissingBossIndex) {
  const int open = EventBroker::CallReturnOpenLevel();
  OpenPanel();
  // In turn: no number at all, a number below the first level, one above the accepted range, one
  // that fits no int, and an empty field.
  for (const char* text : {"abc", "0", "100000", "1e39", ""}) {
    Press("OpenLevel", "openLevel", text);
    EXPECT_EQ(EventBroker::CallReturnOpenLevel(), open) << text;
  }
  EXPECT_TRUE(log->Contains("invalid number"));

  ASSERT_TRUE(save().DeleteKey(LevelDataManager::currentBossIndexKey));
  Press("OpenLevel", "openLevel", "20");
  EXPECT_EQ(EventBroker::CallReturnOpenLevel(), open);
  // The refusal must not create the missing key either, so reading it still fails.
  EXPECT_FALSE(save().GetInt(LevelDataManager::currentBossIndexKey).ok());
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "no boss index"));

  // The plain panel follows the same rule.
  ASSERT_TRUE(save().SetInt(LevelDataManager::currentBossIndexKey, 14));
  // This panel is driven through its own text and method, without a drawing pass. Level 20 has
  // index 19, which is past boss 14, so the boss index becomes 29.
  plainTool().setOpenLevelTextBox = "20";
  plainTool().SetOpenLevel();
  EXPECT_EQ(save().GetInt(LevelDataManager::currentBossIndexKey).valueOr(-1), 29);
  EXPECT_EQ(EventBroker::CallReturnOpenLevel(), 19);
}

TEST_F(DevToolTest, CoinsAreAddedScaledAndTakenOnlyFromALargerBalance) {
  OpenPanel();
  const int m = Modifier();
  ASSERT_GT(m, 0);

  // Dividing by the modifier undoes the scaling of the request, so this takes the whole balance.
  // With nothing to take, the answer of the request does not matter.
  ASSERT_TRUE(EventBroker::CallSubtractCoinRequest(static_cast<float>(Coins()) / m).success || Coins() == 0);
  EventBroker::CallAddCoinRequest(3.0f / m);  // a balance of 3
  // Read back instead of assumed, because 3 divided by the modifier and multiplied again may not
  // come out exact in floating point.
  const int three = Coins();
  Press("Add Coin", "coin", "-5");
  EXPECT_EQ(Coins(), three);
  EXPECT_TRUE(log->Contains("Not enough coin, my Lord!"));

  // Adds 100 times the modifier, well above the 5 times the modifier that the next press takes.
  EventBroker::CallAddCoinRequest(100);
  const int before = Coins();
  Press("Add Coin", "coin", "-5");
  EXPECT_EQ(Coins(), before - 5 * m);

  Press("Add Coin", "coin", "2.5");
  // The amount is scaled first and truncated afterwards: with a modifier of 10, 2.5 gives 25 coins
  // and not 20.
  EXPECT_EQ(Coins(), before - 5 * m + static_cast<int>(2.5 * m));

  // Too large to be a number of coins: refused before anything truncates it.
  const int now = Coins();
  Press("Add Coin", "coin", "1e39");
  EXPECT_EQ(Coins(), now);
  EXPECT_TRUE(log->Contains("invalid text : 1e39"));

  // The plain panel takes whole numbers only.
  plainTool().addCoinTextBox = "2.5";
  plainTool().AddCoin();
  EXPECT_EQ(Coins(), now);
  EXPECT_TRUE(log->Contains("invalid text : 2.5"));
  plainTool().addCoinTextBox = "2";
  plainTool().AddCoin();
  EXPECT_EQ(Coins(), now + 2 * m);
}

TEST_F(DevToolTest, WrenchesPiggyBankAndMissionNumber) {
  OpenPanel();
  const int wrenches = EventBroker::CallGetGarageCurrencyRequest();
  Press("Add Wrench", "wrench", "7");
  EXPECT_EQ(EventBroker::CallGetGarageCurrencyRequest(), wrenches + 7);
  // Asks for exactly what is there. That is refused too, as the balance has to be larger than the
  // amount taken; the next -3 passes and leaves 4 more than at the start.
  Press("Add Wrench", "wrench", std::to_string(-(wrenches + 7)));
  EXPECT_EQ(EventBroker::CallGetGarageCurrencyRequest(), wrenches + 7);
  EXPECT_TRUE(log->Contains("Not enough wrench, my Lord!"));
  Press("Add Wrench", "wrench", "-3");
  EXPECT_EQ(EventBroker::CallGetGarageCurrencyRequest(), wrenches + 4);
  // Wrenches come in whole numbers, so a decimal text changes nothing, unlike in the coin row.
  Press("Add Wrench", "wrench", "2.5");
  EXPECT_EQ(EventBroker::CallGetGarageCurrencyRequest(), wrenches + 4);

  auto& reserve = ServiceLocator::Find<GoldenReserveManager>();
  const int value = reserve.GetGoldenReserveValue();
  Press("Add to Piggy Bank", "piggyBank", "10");
  // The reserve stops at its upper limit, so the expected value is the smaller of the sum and that
  // limit.
  EXPECT_EQ(reserve.GetGoldenReserveValue(), std::min(value + 10, reserve.UpperLimit()));
  // This amount leaves the value as it was, while the -1 below takes everything and not just one.
  Press("Add to Piggy Bank", "piggyBank", "-1000");
  EXPECT_EQ(reserve.GetGoldenReserveValue(), std::min(value + 10, reserve.UpperLimit()));
  Press("Add to Piggy Bank", "piggyBank", "-1");
  EXPECT_EQ(reserve.GetGoldenReserveValue(), 0);  // a negative amount empties the reserve

  auto& luckyBonus = ServiceLocator::Find<LuckyBonusManager>();
  Press("MiniGameMissionNumber", "mission", "5");
  EXPECT_EQ(luckyBonus.MissionNumber(), 5);
  Press("MiniGameMissionNumber", "mission", "500");
  // A number past the end is brought down to the last index of the rewards, and a negative one up
  // to 0, instead of being refused.
  EXPECT_EQ(luckyBonus.MissionNumber(), static_cast<int>(GameSceneManager::Instance()->gameData.LevelRewards.size()) - 1);
  Press("MiniGameMissionNumber", "mission", "-2");
  EXPECT_EQ(luckyBonus.MissionNumber(), 0);
}

TEST_F(DevToolTest, PowerUpsAddToEveryCarInOrderAndNeverBelowLocked) {
  std::vector<std::pair<int, SpecialCarType>> heard;
  struct Recorder {
    std::vector<std::pair<int, SpecialCarType>>* heard;
    void Add(int amount, SpecialCarType type) { heard->emplace_back(amount, type); }
  } recorder{&heard};
  EventBroker::AddSpecialCar.Subscribe(&recorder, &Recorder::Add);
  auto stock = [](SpecialCarType t) { return EventBroker::CallGetSpecialCar(t); };
  // Also the order in which the tool is expected to raise the events.
  const SpecialCarType all[] = {SpecialCarType::Police, SpecialCarType::TowTruck, SpecialCarType::Joker, SpecialCarType::Clown};
  std::map<SpecialCarType, int> start;
  for (SpecialCarType t : all) start[t] = stock(t);

  OpenPanel();
  Press("add powerUp", "powerUp", "2.9");
  // The text 2.9 is cut to 2. This is compared before the direct calls below, because the recorder
  // hears those as well.
  EXPECT_EQ(heard, (std::vector<std::pair<int, SpecialCarType>>{
                       {2, SpecialCarType::Police}, {2, SpecialCarType::TowTruck}, {2, SpecialCarType::Joker}, {2, SpecialCarType::Clown}}));
  for (SpecialCarType t : all) EXPECT_EQ(stock(t), start[t] + 2);

  // Lowering: refused unless the Joker stock is above the amount; a locked car stays locked.
  EventBroker::CallAddSpecialCar(-1 - stock(SpecialCarType::Police), SpecialCarType::Police);  // Police locked
  // Adding the target minus the current stock gives the target whatever the start was: from 5,
  // adding -3 leaves 2.
  EventBroker::CallAddSpecialCar(2 - stock(SpecialCarType::Joker), SpecialCarType::Joker);     // Joker at 2
  EventBroker::CallAddSpecialCar(-stock(SpecialCarType::Clown), SpecialCarType::Clown);        // Clown at 0
  ASSERT_EQ(stock(SpecialCarType::Police), -1);
  // A Joker stock of 2 is not above 2, so the whole press is refused. With -1 it is, and all four
  // cars are handled: Joker goes to 1, Clown from 0 to -1, the locked value, and Police stays at
  // -1.
  Press("add powerUp", "powerUp", "-2");
  EXPECT_EQ(stock(SpecialCarType::Joker), 2);
  Press("add powerUp", "powerUp", "-1");
  EXPECT_EQ(stock(SpecialCarType::Joker), 1);
  EXPECT_EQ(stock(SpecialCarType::Police), -1);
  EXPECT_EQ(stock(SpecialCarType::Clown), -1);
  Press("add powerUp", "powerUp", "x");
  EXPECT_TRUE(log->Contains("invalid text : x"));
  EventBroker::AddSpecialCar.Unsubscribe(&recorder, &Recorder::Add);
}

// Reset wipes the save and starts the game again from its first scene; the tool, still open,
// outlives it, and the start-up's copy of it goes.
TEST_F(DevToolTest, ResetStartsTheGameAgainFromAnEmptySave) {
  const int startCoins = Coins();
  OpenPanel();
  Press("Add Coin", "coin", "50");
  // Without a changed balance the check after the reset would pass even if nothing had been wiped.
  ASSERT_NE(Coins(), startCoins);
  const int id = tool().gameObject().GetInstanceID();

  // Drops what the first start recorded, so that the wait below ends on a tab of the new start.
  tabs = startuptest::TabRecorder();
  Press("Reset");
  ASSERT_TRUE(engine->RunUntil([&] { return !tabs.tabs.empty(); }));
  engine->StepFrames(3);
  EXPECT_EQ(Coins(), startCoins);
  // The same id shows that the old tool survived, and tool() checks that no second one is left
  // beside it.
  EXPECT_EQ(tool().gameObject().GetInstanceID(), id);
  EXPECT_TRUE(tool().showDevTool);
  EXPECT_TRUE(AnalyticsEventManager::hasDevtool);
}

// With the menu's garage story on screen the panel offers the jump to a stage: the story starts
// again at that stage, earlier garage stages done with their first options.
class DevToolGarageTest : public DevToolTest {
 protected:
  // Runs after the base constructor has added the tool and before SetUp starts the game, so the
  // menu scene is there from the start.
  DevToolGarageTest() { MenuScene::AddToGame(); }

  // Reads the story's position from the saved progress; the result stays empty when there is none
  // to load.
  std::optional<CurrentQuestData> Position() {
    std::optional<CurrentQuestData> position;
    DataManager::Find("test")->TryLoadCurrentNarrativeProgressState(position);
    return position;
  }
};

TEST_F(DevToolGarageTest, OpenStageJumpsTheStoryToAStageOnlyWithinTheStory) {
  engine->StepFrames(30);  // a new player starts in the garage
  ASSERT_NE(GarageManager::Instance(), nullptr);
  ASSERT_TRUE(DevTool::GarageStoryShown());
  OpenPanel();
  ui.Clear();
  engine->Service<engine::ImmediateUiLayer>().Draw(ui);
  const std::vector<std::string> labels = ui.Labels();
  // Stops the test before the index below could run past the end of the labels.
  ASSERT_GT(labels.size(), 3u);
  // The stage row comes third, after Close and OpenLevel.
  EXPECT_EQ(labels[2], "OpenStage");

  const int stages = static_cast<int>(GarageManager::Instance()->stageData.size());
  // The jump to stage 3 further down needs that many stages.
  ASSERT_GE(stages, 3);
  const std::optional<CurrentQuestData> start = Position();
  // Stages are numbered from 1 in the field, so 0 and one past the last are both outside: with 3
  // stages, 0 and 4.
  for (const std::string& text : {std::string("0"), std::to_string(stages + 1), std::string("x")}) {
    Press("OpenStage", "openStage", text);
    const std::optional<CurrentQuestData> now = Position();
    // There may be no saved position yet, so a refusal has to keep its absence as well as its
    // stage.
    EXPECT_EQ(now.has_value(), start.has_value()) << text;
    if (now && start) {
      EXPECT_EQ(now->currentStageIndex, start->currentStageIndex) << text;
    }
  }

  Press("OpenStage", "openStage", "3");
  std::optional<CurrentQuestData> position = Position();
  ASSERT_TRUE(position);
  // Stage 3 in the field is index 2 in the data, and the jump starts it at its first quest.
  EXPECT_EQ(position->currentStageIndex, 2);
  EXPECT_EQ(position->currentQuestIndex, 0);
  EXPECT_EQ(position->currentStageID, GarageManager::Instance()->stageData[2].stageID);
  // The stage starts at its intro: still to play, or (with the garage in sight) begun at once.
  EXPECT_FALSE(position->outroIsPlayed);

  // Jumping back to an earlier stage works the same way as jumping ahead.
  Press("OpenStage", "openStage", "1");
  position = Position();
  ASSERT_TRUE(position);
  EXPECT_EQ(position->currentStageIndex, 0);
}

// The parsers need no game, so this uses no fixture. They return an optional value, empty when the
// text is refused.
TEST(DevToolRules, NumbersAreReadWholeAndWithinRange) {
  EXPECT_EQ(DevToolRules::ParseWhole(" 12 "), 12);
  EXPECT_EQ(DevToolRules::ParseWhole("+3"), 3);
  EXPECT_EQ(DevToolRules::ParseWhole("-5"), -5);
  // The whole text must be one integer with at most one sign. 99999999999 has only digits but does
  // not fit a 32-bit int, and an exponent is not accepted even where the value would be whole.
  for (const char* bad : {"", "1.5", "12a", "99999999999", "--1", "+-1", "1e3"}) EXPECT_FALSE(DevToolRules::ParseWhole(bad)) << bad;
  EXPECT_EQ(DevToolRules::ParseDecimal("2.5"), 2.5);
  EXPECT_EQ(DevToolRules::ParseDecimal("1e3"), 1000.0);
  // 1e39 is above the largest float, about 3.4e38, and is refused with either sign. A text that is
  // a number only in its first part, such as 2.5x, is refused as a whole.
  for (const char* bad : {"", "1e39", "-1e39", "inf", "nan", "2.5x"}) EXPECT_FALSE(DevToolRules::ParseDecimal(bad)) << bad;
}

}  // namespace
