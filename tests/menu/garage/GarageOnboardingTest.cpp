// The onboarding funnel: the analytics keys a new player's first session sends, from the first
// dialogue to the fifth level. The content check finds a sender for every key; the play-through
// plays the garage's part of the session as a player does and checks its keys arrive in order.

#include "menu/garage/GarageContent.h"
#include "menu/garage/GarageFixture.h"

#include "level_screen/popups/Popup_LevelData.h"
#include "online/AnalyticsEventManager.h"

#include "engine/scene/Content.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <map>

namespace {

using garagetest::GarageTest;

// The funnel's keys, in their order: the attribution keys numbered "01-" to "64-".
std::vector<std::string> FunnelKeys() {
  std::vector<std::string> keys;
  for (const std::string& key : AnalyticsEventManager::EventKeys())
    if (key.size() > 3 && std::isdigit(static_cast<unsigned char>(key[0])) && std::isdigit(static_cast<unsigned char>(key[1])) &&
        key[2] == '-')
      keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Keys sent by code rather than content: the level screen's garage button after levels 1 to 4,
// and the menu tutorial's map step.
const std::map<std::string, std::string> kSentByCode = {
    {"13-Tap-On-Garage 1", "level screen"}, {"24-Tap-On-Garage 2", "level screen"},
    {"36-Tap-On-Garage 3", "level screen"}, {"46-Tap-On-Garage 4", "level screen"},
    {"58-CampaignMap-Toturial-Button-Done", "menu tutorial"}, {"59-Tap-On-Level-5", "menu tutorial"}};

// Every onboarding key the shipped garage story and levels send, with where it comes from.
std::multimap<std::string, std::string> ContentSenders() {
  std::multimap<std::string, std::string> out;
  const auto add = [&](const std::string& key, const std::string& where) {
    if (!key.empty()) out.emplace(key, where);
  };
  std::vector<std::string> errors;
  const GarageStoryContent story = GarageContent::Load(errors);
  for (size_t s = 0; s < story.stages.size(); ++s) {
    const std::string at = "stages[" + std::to_string(s) + "]";
    const Stage& d = *story.stages[s].data.stageDialogue;
    if (d.waitingScene) add(d.waitingScene->doneEvent, at + " waiting scene");
    add(d.introDoneEvent, at + " intro");
    add(d.outroDoneEvent, at + " outro");
    for (size_t q = 0; q < d.questDialogues.size(); ++q) add(d.questDialogues[q].doneEvent, at + " quest dialogue " + std::to_string(q));
    for (size_t q = 0; q < story.stages[s].quests.size(); ++q) {
      const Quest& quest = *story.stages[s].quests[q].quest;
      const std::string qat = at + ".quests[" + std::to_string(q) + "]";
      add(quest.events.OnPanelOpen, qat + " panel");
      add(quest.events.OnDoButtonPress, qat + " do");
      add(quest.events.OnOptionSelect, qat + " option");
      for (const QuestTutorial& t : quest.questTutorials)
        for (const garageTutorialEvents& e : t.events) add(e.eventName, qat + " step");
    }
  }
  for (int i = 0; i < 60; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "levels/level_%03d.json", i);
    const nlohmann::json level = nlohmann::json::parse(engine::Content::ReadText(name).text);
    add(level.value("levelStartEvent", ""), name);
    add(level.value("levelDoneEvent", ""), name);
    for (const nlohmann::json& step : level.value("tutorialSettings", nlohmann::json::array()))
      add(step.value("onboardingDoneEvent", ""), name);
  }
  return out;
}

TEST(GarageOnboarding, EveryFunnelKeyHasExactlyOneSender) {
  const std::vector<std::string> funnel = FunnelKeys();
  ASSERT_EQ(funnel.size(), 64u);
  const std::multimap<std::string, std::string> senders = ContentSenders();
  for (const std::string& key : funnel) {
    SCOPED_TRACE(key);
    const size_t inContent = senders.count(key);
    const bool byCode = kSentByCode.contains(key);
    // Sent twice would count the step twice in the funnel.
    EXPECT_EQ(inContent + (byCode ? 1 : 0), 1u) << (inContent > 0 ? senders.find(key)->second : "no sender");
  }
  // The content sends no invented key: the attribution table would drop it.
  for (const auto& [key, where] : senders)
    EXPECT_NE(std::find(funnel.begin(), funnel.end(), key), funnel.end()) << key << " (" << where << ") is not a funnel key";
}

// What the story reports as onboarding keys, in order.
class FunnelAnalytics : public AnalyticsEventManager {
 public:
  std::vector<std::string> keys;
  void SendDesignEvent(const std::string& c1, const std::string& c2, const std::string& c3, const std::string&,
                       const std::string&) override {
    if (c1 == "newonboarding" && c2 == "puzzle") keys.push_back(c3);
  }
  void TrackEvent(const std::string&) override {}
};

class GarageOnboardingTest : public GarageTest {
 protected:
  GarageOnboardingTest() { Save().SetBool(GarageManager::newOnboardingKey, true); }

  FunnelAnalytics& analytics() {
    if (analytics_ == nullptr) analytics_ = &eng->CreateObject("Analytics").AddComponent<FunnelAnalytics>();
    return *analytics_;
  }
  // The garage's play button, then the level popup's play button.
  void PlayTheLevel() {
    ASSERT_TRUE(Shown(garage()->playButtonGO));
    ASSERT_TRUE(garage()->playButton->Click());
    eng->StepFrames(2);
    Popup_LevelData* popup = nullptr;
    for (Popup* p : coordinator->popups())
      if (auto* level = dynamic_cast<Popup_LevelData*>(p)) popup = level;
    ASSERT_NE(popup, nullptr);
    popup->SendEvent();
  }
  // The level is won: one wrench, the next level open, and back to the menu's garage.
  void WinAndComeBack(int level) {
    owners.openLevel = level + 1;
    wrenches.balance += 1;
    OpenGarage();
  }
  void OpenFullChest() {
    if (Shown(chest()->chestRewardPanel)) {
      chest()->ChestButton();
      eng->StepFrames(2);
    }
  }

  FunnelAnalytics* analytics_ = nullptr;
};

TEST_F(GarageOnboardingTest, TheFirstSessionSendsTheGaragesFunnelKeysInOrder) {
  owners.openLevel = 0;
  analytics();
  OpenGarage();
  Seconds(1);       // the car drives in
  ReadDialogue();   // D1
  CloseTextBox();   // the gift wrench
  DoCurrentQuest(); // the rust
  ReadDialogue();   // D2
  CloseTextBox();   // out of wrenches: play
  PlayTheLevel();
  for (int level = 0; level < 4; ++level) {
    SCOPED_TRACE("after level " + std::to_string(level + 1));
    WinAndComeBack(level);
    ASSERT_TRUE(Shown(garage()->questPanelButtonHand));
    DoCurrentQuest(1);  // colour, rims, bumper, sticker
    ReadDialogue();     // D3 to D6
    OpenFullChest();
    if (level < 3) PlayTheLevel();
  }
  ReadDialogue();   // D7: the car is done
  Seconds(1.5f);    // it drives out: the garage waits
  ASSERT_TRUE(Shown(garage()->waitingScenePanel));
  EXPECT_FALSE(Shown(garage()->dialoguePresenter->dialogueCanvas));
  PressWaitingScene();
  ReadDialogue();   // D8
  ASSERT_EQ(garage()->currentQuestData.currentStageIndex, 1);
  ASSERT_TRUE(Shown(garage()->questPanelButtonHand));
  DoCurrentQuest(); // the sign
  ReadDialogue();   // D9
  ASSERT_TRUE(garage()->campaignMapTabButton->Click());
  EXPECT_EQ(garage()->panelLevelDataEvent, "60-Tap-On-Start-Level 5");

  std::vector<std::string> want;
  for (const std::string& key : FunnelKeys()) {
    // The levels send their own keys (start, taps, popups, done); the level popup sends "60-".
    const bool elsewhere = kSentByCode.contains(key) || key.find("-Level-") != std::string::npos ||
                           key.find("-Toturial-Popup-") != std::string::npos;
    if (!elsewhere && key != "60-Tap-On-Start-Level 5") want.push_back(key);
  }
  EXPECT_EQ(analytics().keys, want);
  // The car kept every choice.
  std::optional<CarQuestSave> saved;
  ASSERT_TRUE(DataManager::instance->TryLoadNarrativeProgressData(garage()->stageData[0].stageID, saved) && saved);
  EXPECT_EQ(saved->sprites.size(), 5u);
}

// The garage waits for the finished car: the waiting scene stands before the dusty garage's
// intro until its button is pressed, comes back when the visit is left before that, and its key
// goes once however often the button is pressed.
TEST_F(GarageOnboardingTest, TheWaitingSceneHoldsTheIntroUntilItsButtonAndComesBackIfLeft) {
  owners.openLevel = 4;
  analytics();
  EnterMenu();
  const Ulvren::StageData stage = garage()->stageData.at(1);
  Save().SetBool(GarageManager::onboardingStageFixKey, true);
  DataManager::instance->SaveCurrentNarrativeProgressState(CurrentQuestData(0, 1, stage.stageID, stage.stageName, false, false));
  OpenGarage();
  Seconds(1.5f);
  ASSERT_TRUE(Shown(garage()->waitingScenePanel));
  EXPECT_FALSE(dialogue()->busy());
  EXPECT_EQ(garage()->waitingSceneText->text(), stage.stageDialogue->waitingScene->text);
  EXPECT_FALSE(Position()->introIsPlayed);

  OpenGarage();  // the game is started again
  Seconds(1.5f);
  ASSERT_TRUE(Shown(garage()->waitingScenePanel));
  EXPECT_TRUE(analytics().keys.empty());

  engine::Transform* button = garage()->waitingScenePanel->transform().Find("Panel/WaitingSceneButton");
  ASSERT_NE(button, nullptr);
  for (int press = 0; press < 3; ++press) {
    button->gameObject().GetComponent<engine::Button>()->Click();
    eng->StepFrames(1);
  }
  EXPECT_FALSE(Shown(garage()->waitingScenePanel));
  EXPECT_TRUE(Position()->introIsPlayed);
  EXPECT_EQ(ReadDialogue().size(), stage.stageDialogue->introDialogue.size());  // D8
  EXPECT_EQ(analytics().keys, (std::vector<std::string>{"52-Tap-On-WaitingScene-Button", "53-D8"}));
}

}  // namespace
