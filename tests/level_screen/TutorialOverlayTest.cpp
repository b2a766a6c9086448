// The level tutorial's overlay on the level screen: what a step darkens, lifts and points at,
// what its removal puts back, its analytics, the pause button, and the dialogue box.

#include "level_screen/ScreenFixture.h"

#include "level_screen/tutorial/DialogueBoxBtn.h"
#include "online/AnalyticsEventManager.h"

#include "engine/ui/RectTransform.h"

#include <cmath>

namespace {

using Arrow = TutorialSettings::ArrowPointerAt;
using Hand = TutorialSettings::HandPointerAt;

// Applies tutorial steps through the broker, checks what they do to the objects of the level
// screen, and checks that their removal undoes it. A step applies when its move number equals the
// level's numberOftoturialMovesDone, and the reset removes the current steps and raises that
// counter by one. The analytics object appends plain and design events to one list, so their order
// can be compared too. The dialogue tests use the same fixture and reach the box either by its own
// event or through steps.
class RecordingAnalytics : public AnalyticsEventManager {
 public:
  void TrackEvent(const std::string& name) override { sent.push_back(name); }
  void SendDesignEvent(const std::string& c1, const std::string& c2, const std::string& c3, const std::string&,
                       const std::string&) override {
    sent.push_back("design " + c1 + ":" + c2 + ":" + c3);
  }
  std::vector<std::string> sent;
};

class Overlay : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    analytics = &eng.CreateObject("Analytics").AddComponent<RecordingAnalytics>();
    level->isTutorial = true;
    // The counter starts at 1 and the total is 2, so the tutorial ends when step 2 is removed.
    level->totalNumberOftoturialMoves = 2;
    level->numberOftoturialMovesDone = 1;
  }
  // Returns a reference into the level's list. Fill in one step before adding the next, since
  // growing the list may move its entries.
  TutorialSettings& Step(int number) {
    level->tutorialSettings.emplace_back();
    level->tutorialSettings.back().useAtMoveNumbers = number;
    return level->tutorialSettings.back();
  }
  static engine::Vec3 At(const engine::ObjectHandle& anchor) {
    // Synced first, so that the position read is the one the current layout gives.
    engine::RectTransform::Of(*anchor.Get()).Sync();
    return anchor->transform().position();
  }
  // Compares the direct parent only; an element nested deeper does not count as lifted.
  static bool Under(const engine::ObjectHandle& element, const engine::ObjectHandle& parent) {
    return element->transform().parent() == &parent->transform();
  }
  RecordingAnalytics* analytics = nullptr;
};

// The arrows at the car buttons take the neighbouring buttons' anchors, turned or mirrored.
struct ArrowCase {
  const char* name;
  Arrow at;
  // Pointers to members let the table name objects of a screen that is not built yet; the test
  // applies them to its own ui.
  engine::ObjectHandle GameUiManager::*anchor;
  // The expected z angle in degrees, from 0 up to 360.
  float turn;
  // -1 means the arrow is mirrored top to bottom.
  float scaleY;
  engine::ObjectHandle GameUiManager::*lifted;
};
// Two anchors serve four buttons: Rainbow and Police share the clown's, Clown and TowTruck share
// the police car's. Only the turn and the flip tell the two arrows at one anchor apart, so both
// are checked.
const ArrowCase kArrowCases[] = {
    {"Rainbow", Arrow::RainbowCarButton, &GameUiManager::clownCarButtonPointerTransfrom, 180, 1, &GameUiManager::rainbowCarButton},
    {"Clown", Arrow::ClownCarButton, &GameUiManager::policeCarButtonPointerTransfrom, 180, 1, &GameUiManager::clownCarButton},
    {"Police", Arrow::PoliceCarButton, &GameUiManager::clownCarButtonPointerTransfrom, 0, -1, &GameUiManager::policeCarButton},
    {"TowTruck", Arrow::TowtruckButton, &GameUiManager::policeCarButtonPointerTransfrom, 0, -1, &GameUiManager::towtruckButton},
};

class CarButtonArrow : public Overlay, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(CarButtonArrow, StandsAtItsAnchorAndLiftsTheButtonWithTheNextCarOnADarkScreen) {
  const ArrowCase& c = GetParam();
  TutorialSettings& step = Step(1);
  step.darkenTheScreen = true;
  step.arrowPointerAt = c.at;
  EventBroker::CallApplyTutorialSettings();
  engine::Object& arrow = *ui->arrowPointer.Get();
  EXPECT_TRUE(arrow.activeSelf());
  const engine::Vec3 anchor = At(ui->*c.anchor);
  EXPECT_NEAR(arrow.transform().position().x, anchor.x, 0.01f);
  EXPECT_NEAR(arrow.transform().position().y, anchor.y, 0.01f);
  // Adding 360 and taking the remainder folds equal angles together: -180 gives 180, and 180 gives
  // 540 and then 180.
  EXPECT_NEAR(std::fmod(arrow.transform().eulerAngles().z + 360, 360), c.turn, 0.01f);
  EXPECT_EQ(arrow.transform().localScale().y, c.scaleY);
  EXPECT_TRUE(Under(ui->*c.lifted, ui->specialCarsTutorialParent));
  // The next-car panel is lifted along with the button, although the step does not list it.
  EXPECT_TRUE(Under(ui->nextCarPanel, ui->movePanelTutorialParent));
  EXPECT_TRUE(ui->tutorialOverlay->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Cases, CarButtonArrow, ::testing::ValuesIn(kArrowCases),
                         [](const ::testing::TestParamInfo<ArrowCase>& info) { return info.param.name; });

TEST_F(Overlay, ALightScreenLiftsNoCarButtonButTheArrowMakesItUsable) {
  TutorialSettings& step = Step(1);
  step.arrowPointerAt = Arrow::ClownCarButton;
  EventBroker::CallApplyTutorialSettings();
  EXPECT_FALSE(ui->tutorialOverlay->activeSelf());
  EXPECT_FALSE(Under(ui->clownCarButton, ui->specialCarsTutorialParent));
  // The pointer decides which button can be used: the clown's, which the arrow points at, and not
  // the rainbow one.
  EXPECT_TRUE(ui->clownCarBtn->interactable());
  EXPECT_FALSE(ui->rainbowCarBtn->interactable());
  EXPECT_FALSE(ui->pauseBtn->interactable());
}

TEST_F(Overlay, TheRemovalPutsEveryLiftedElementBackInItsPlaceAndHidesThePointers) {
  engine::Object& root = ui->nextCarPanel->transform().parent()->gameObject();
  // The sibling index is recorded along with the parent, because an element put back as the last
  // child would have the right parent but the wrong place in its row.
  const int nextCarIndex = ui->nextCarPanel->transform().GetSiblingIndex();
  const int scoreIndex = ui->scorePanel->transform().GetSiblingIndex();
  const engine::Transform* buttonsRow = ui->policeCarButton->transform().parent();
  const int policeIndex = ui->policeCarButton->transform().GetSiblingIndex();
  TutorialSettings& step = Step(1);
  step.darkenTheScreen = true;
  // This time the hand does the pointing, and it must lift and enable its button just as the arrow
  // does.
  step.handPointerAt = Hand::PoliceCarButton;
  // The elements are flags, so one step can light up several, and each goes to a tutorial parent
  // of its own.
  step.lightUpUIElement = LevelUIElement::ScoreBar | LevelUIElement::ObjectivePanel;
  step.showDialogueAt = TutorialSettings::ShowDialogueAt::Bottom;
  EventBroker::CallApplyTutorialSettings();
  EXPECT_TRUE(Under(ui->scorePanel, ui->scoreBarTutorialParent));
  EXPECT_TRUE(Under(ui->oneObjectivePanel, ui->objectivePanelTutorialParent));
  EXPECT_TRUE(Under(ui->policeCarButton, ui->specialCarsTutorialParent));
  EXPECT_TRUE(ui->handPointer->activeSelf());
  EXPECT_TRUE(ui->policeCarBtn->interactable());
  EXPECT_TRUE(ui->dialogueBox->activeSelf());

  EventBroker::CallResetTutorialSettings();
  EXPECT_EQ(ui->nextCarPanel->transform().parent(), &root.transform());
  EXPECT_EQ(ui->nextCarPanel->transform().GetSiblingIndex(), nextCarIndex);
  EXPECT_EQ(ui->scorePanel->transform().GetSiblingIndex(), scoreIndex);
  EXPECT_EQ(ui->policeCarButton->transform().parent(), buttonsRow);
  EXPECT_EQ(ui->policeCarButton->transform().GetSiblingIndex(), policeIndex);
  EXPECT_FALSE(ui->tutorialOverlay->activeSelf());
  EXPECT_FALSE(ui->handPointer->activeSelf());
  EXPECT_FALSE(ui->arrowPointer->activeSelf());
  EXPECT_FALSE(ui->dialogueBox->activeSelf());
  // The car buttons come back after each step, the pause button only after the last one.
  EXPECT_TRUE(ui->rainbowCarBtn->interactable());
  EXPECT_FALSE(ui->pauseBtn->interactable()) << "one step is still to come";
  EXPECT_EQ(level->numberOftoturialMovesDone, 2);
}

TEST_F(Overlay, TheHandTurnsByTheStartPointsDirectionAndItsHalfOfTheBoard) {
  // The first half of the board turns the hand one way, the second half the other: of 8 places, 3
  // is in the first half and 4 in the second. The middle of an odd size counts as the second half,
  // so 3 of 7 gives -30.
  EXPECT_EQ(GameUiManager::HandTurnAt(BoardDirection::Down, 3, 8), 30);
  EXPECT_EQ(GameUiManager::HandTurnAt(BoardDirection::Down, 4, 8), -30);
  EXPECT_EQ(GameUiManager::HandTurnAt(BoardDirection::Down, 3, 7), -30);
  EXPECT_EQ(GameUiManager::HandTurnAt(BoardDirection::Top, 0, 5), 30);
  // Left has the opposite signs to Top: place 0 of 5 gives -30 here and 30 there.
  EXPECT_EQ(GameUiManager::HandTurnAt(BoardDirection::Left, 0, 5), -30);
  EXPECT_EQ(GameUiManager::HandTurnAt(BoardDirection::Right, 4, 5), 30);
}

TEST_F(Overlay, StepsThatShareANumberAllApplyAndAllReportWhenDone) {
  TutorialSettings& first = Step(1);
  first.attributionShowEvent = "tutorial_a_shown";
  first.attributionDoneEvent = "tutorial_a_done";
  first.lightUpUIElement = LevelUIElement::ScoreBar;
  TutorialSettings& second = Step(1);
  second.attributionShowEvent = "tutorial_b_shown";
  second.onboardingDoneEvent = "09-Level-1-First-Tap";
  second.lightUpUIElement = LevelUIElement::GaragePanel;
  // Never applied in this test, so its event must be missing from the list: the counter reaches 2,
  // but nothing lays that step out.
  Step(2).attributionShowEvent = "tutorial_c_shown";
  EventBroker::CallApplyTutorialSettings();
  EXPECT_TRUE(Under(ui->scorePanel, ui->scoreBarTutorialParent));
  EXPECT_TRUE(Under(ui->garagePanel, ui->garagePanelTutorialParent));
  EventBroker::CallResetTutorialSettings();
  // Both steps report as shown before either reports as done. The onboarding event is sent twice,
  // first as a design event and then under its plain name.
  const std::vector<std::string> expected = {"tutorial_a_shown", "tutorial_b_shown", "tutorial_a_done",
                                             "design newonboarding:puzzle:09-Level-1-First-Tap", "09-Level-1-First-Tap"};
  EXPECT_EQ(analytics->sent, expected);
}

TEST_F(Overlay, ThePauseButtonWaitsForTheLastStepOfATutorialLevel) {
  Step(1);
  Step(2);
  EventBroker::CallOnAllAnimationsEnd();
  // Shown all along, usable only after the last step.
  EXPECT_TRUE(ui->pauseButton->activeSelf());
  EXPECT_FALSE(ui->pauseBtn->interactable());
  // This pair finishes step 1 and moves the counter to 2, which is still within the total. The
  // second pair passes the total, and that clears isTutorial and frees the pause button.
  EventBroker::CallApplyTutorialSettings();
  EventBroker::CallResetTutorialSettings();
  EXPECT_TRUE(level->isTutorial);
  EXPECT_FALSE(ui->pauseBtn->interactable());
  EventBroker::CallApplyTutorialSettings();
  EventBroker::CallResetTutorialSettings();
  EXPECT_FALSE(level->isTutorial);
  EXPECT_TRUE(ui->pauseButton->activeSelf());
  EXPECT_TRUE(ui->pauseBtn->interactable());
}

TEST_F(Overlay, ATutorialAnimationStopsThePauseAndCarButtons) {
  // An empty template is enough, as the test needs a name that can be created and not a picture.
  eng.assets().RegisterTemplate("TutorialClip", [](engine::Object&) {});
  EventBroker::CallShowTutorialAnimation("TutorialClip");
  for (auto* button : {&ui->pauseBtn, &ui->rainbowCarBtn, &ui->clownCarBtn, &ui->policeCarBtn, &ui->towTruckBtn})
    EXPECT_FALSE((*button)->interactable());
  EXPECT_TRUE(level->tutorialAnimation.IsValid());
  EventBroker::CallShowTutorialAnimation("NoSuchClip");  // nothing to show: ignored
}

// ---------------------------------------------------------------- the dialogue box

class DialogueBox : public Overlay {
 protected:
  void SetUp() override {
    Overlay::SetUp();
    // The box must be shown before any event is sent, because a hidden one does not react.
    ui->dialogueBox->SetActive(true);
    box = ui->dialogueBox->GetComponent<DialogueBoxBtn>();
    // "Hello" is entered twice on purpose, with different texts, to show which entry wins.
    box->dialogueTexts = {{"Hello", "سلام"}, {"Bye", "خداحافظ"}, {"Hello", "درود"}};
  }
  std::string Shown() { return box->TextBox->text(); }
  std::string Picture() { return box->image->sprite(); }
  DialogueBoxBtn* box = nullptr;
};

TEST_F(DialogueBox, TheLastEntryOfAKeyWinsAndAnUnknownKeyKeepsTheText) {
  EventBroker::CallSetDialogueBoxSettings("Hello", true, Ulvren::DialogueBoxImage::Cone, ui->icons);
  EXPECT_EQ(Shown(), "درود");
  EXPECT_TRUE(box->button->activeSelf());
  EXPECT_EQ(Picture(), box->coneIcon);
  // The button still follows the call when the key is unknown; the text and the picture keep their
  // old values.
  EventBroker::CallSetDialogueBoxSettings("Nobody", false, Ulvren::DialogueBoxImage::none, ui->icons);
  EXPECT_EQ(Shown(), "درود");
  EXPECT_FALSE(box->button->activeSelf());
  EXPECT_EQ(Picture(), box->coneIcon) << "kind none keeps the picture";
}

TEST_F(DialogueBox, TheObjectivePictureIsTheLevelsFirstObjectivesIcon) {
  level->currentLevelObjective = Ulvren::LevelData::Objective::Ice;
  EventBroker::CallSetDialogueBoxSettings("Bye", false, Ulvren::DialogueBoxImage::ObjectiveImage, ui->icons);
  // Ice takes the icon at index 1 of the list passed with the event, while the sleeping and cone
  // pictures belong to the box itself.
  EXPECT_EQ(Picture(), ui->icons[1]);
  EventBroker::CallSetDialogueBoxSettings("Bye", false, Ulvren::DialogueBoxImage::Sleep, ui->icons);
  EXPECT_EQ(Picture(), box->sleepingIcon);
}

TEST_F(DialogueBox, AHiddenBoxListensToNothing) {
  EventBroker::CallSetDialogueBoxSettings("Hello", false, Ulvren::DialogueBoxImage::none, ui->icons);
  ui->dialogueBox->SetActive(false);
  // The text from the first call stays, which shows that this one never reached the box.
  EventBroker::CallSetDialogueBoxSettings("Bye", false, Ulvren::DialogueBoxImage::none, ui->icons);
  EXPECT_EQ(Shown(), "درود");
}

TEST_F(DialogueBox, SkippingRemovesTheStepAndLaysOutTheNextAtOnce) {
  TutorialSettings& first = Step(1);
  first.showDialogueAt = TutorialSettings::ShowDialogueAt::Top;
  first.ShowButtonOnDialogueBox = true;
  first.dialogueName = "Hello";
  TutorialSettings& second = Step(2);
  second.showDialogueAt = TutorialSettings::ShowDialogueAt::Middle;
  second.dialogueName = "Bye";
  EventBroker::CallApplyTutorialSettings();
  EXPECT_NEAR(ui->dialogueBox->transform().position().y, At(ui->topDialogueTransform).y, 0.01f);
  // One click does the work of a reset and an apply: step 1 is removed, the counter goes to 2, and
  // step 2 moves the box to the middle with its own text.
  ASSERT_TRUE(box->button->GetComponent<engine::Button>()->Click());
  EXPECT_EQ(level->numberOftoturialMovesDone, 2);
  EXPECT_TRUE(ui->dialogueBox->activeSelf());
  EXPECT_EQ(Shown(), "خداحافظ");
  EXPECT_NEAR(ui->dialogueBox->transform().position().y, At(ui->middledialogueTransform).y, 0.01f);
}

}  // namespace
