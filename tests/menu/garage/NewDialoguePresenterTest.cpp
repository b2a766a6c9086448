// The dialogue box: its wait, its slots (who talks, who listens, who enters), the voices and the
// end of a dialogue.

#include "menu/garage/GarageFixture.h"

namespace {

using garagetest::GarageTest;

Dialogue Line(GameCharacters speaker, GameCharacters listener, const std::string& text, Emotion e = Emotion::Normal,
              const std::string& sound = "") {
  Dialogue d;
  d.speaker = speaker;
  d.listner = listener;
  d.dialogue = text;
  d.speakerExpression = e;
  d.dialogueSoundName = sound;
  return d;
}

class DialogueTest : public GarageTest {
 protected:
  void SetUp() override {
    EnterMenu();
    StillPictures();
  }
  NewDialoguePresenter& box() { return *dialogue(); }
  std::string Text() { return box().dialogueText->text(); }
  engine::Color Tint(const engine::Handle<engine::Image>& image) { return image->color(); }
  int ended = 0;
  bus::Callback OnEnd() {
    return [this] { ++ended; };
  }
};

TEST_F(DialogueTest, AnEmptyDialogueEndsAfterItsWaitWithoutShowing) {
  EventBroker::CallOnShowDialogue({}, "", OnEnd());
  Seconds(0.9f);
  EXPECT_EQ(ended, 0);
  Seconds(0.2f);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(box().busy());
  EXPECT_FALSE(box().dialogueCanvas->activeSelf());
}

TEST_F(DialogueTest, ALineShowsAfterTheWaitAndOneNextEndsAOneLineDialogue) {
  EventBroker::CallOnShowDialogue({Line(GameCharacters::Mashti, GameCharacters::Parmida, "سلام", Emotion::Smile, "VOICE-1")}, "", OnEnd());
  Seconds(1.1f);
  EXPECT_TRUE(box().dialogueCanvas->activeSelf());
  EXPECT_EQ(Text(), "سلام");
  EXPECT_EQ(owners.Count("sound VOICE-1"), 1);
  EXPECT_EQ(box().speakerName->text(), "مشتی");
  EXPECT_EQ(box().listnerName->text(), "پرمیدا");
  EXPECT_EQ(box().speakerImage->sprite(), "Character_Mashti");
  box().GoToNextDialogue();
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(box().dialogueCanvas->activeSelf());
}

TEST_F(DialogueTest, SwappingRolesSwapsTheTintsAndANewSpeakerTakesTheTalkingSlot) {
  const auto M = GameCharacters::Mashti, P = GameCharacters::Parmida, A = GameCharacters::Amir;
  EventBroker::CallOnShowDialogue({Line(M, P, "1"), Line(P, M, "2", Emotion::Sad), Line(A, M, "3"), Line(A, GameCharacters::None, "4")}, "",
                                  OnEnd());
  Seconds(1.1f);
  EXPECT_EQ(Tint(box().speakerImage), engine::Color::white());
  EXPECT_EQ(Tint(box().listnerImage), NewDialoguePresenter::listenerTint);
  box().GoToNextDialogue();  // the two swap: no one enters
  EXPECT_EQ(Text(), "2");
  EXPECT_EQ(box().talkingCharacterData()[0].character, M);
  EXPECT_EQ(box().talkingCharacterData()[1].character, P);
  EXPECT_TRUE(box().talkingCharacterData()[1].isTalking);
  EXPECT_EQ(box().talkingCharacterData()[1].emotion, Emotion::Sad);
  EXPECT_EQ(Tint(box().speakerImage), NewDialoguePresenter::listenerTint);
  EXPECT_EQ(Tint(box().listnerImage), engine::Color::white());
  box().GoToNextDialogue();  // Amir replaces the talking Parmida
  EXPECT_EQ(box().talkingCharacterData()[1].character, A);
  EXPECT_EQ(box().listnerName->text(), "امیر");
  EXPECT_EQ(box().listnerImage->sprite(), "Character_Amir");
  box().GoToNextDialogue();  // no listener: Mashti leaves, the plate goes
  EXPECT_EQ(box().talkingCharacterData()[0].character, GameCharacters::None);
  EXPECT_FALSE(box().speakerName->transform().parent()->gameObject().activeSelf());
  EXPECT_FALSE(box().speakerImage->gameObject().activeSelf());
  box().GoToNextDialogue();
  EXPECT_EQ(ended, 1);
}

TEST_F(DialogueTest, AForcedHideEndsEverythingAndRunsTheEndOnlyWhenAsked) {
  EventBroker::CallOnShowDialogue({Line(GameCharacters::Jafar, GameCharacters::Mashti, "1")}, "", OnEnd());
  EventBroker::CallOnShowDialogue({Line(GameCharacters::Jafar, GameCharacters::Mashti, "2")}, "", OnEnd());
  Seconds(1.1f);
  EventBroker::CallOnForceHideDialogues(false);
  Seconds(2.5f);
  EXPECT_EQ(ended, 0);
  EXPECT_FALSE(box().busy());
  EXPECT_FALSE(box().dialogueCanvas->activeSelf());
  EventBroker::CallOnShowDialogue({Line(GameCharacters::Jafar, GameCharacters::Mashti, "3")}, "", OnEnd());
  Seconds(1.1f);
  EventBroker::CallOnForceHideDialogues(true);
  EXPECT_EQ(ended, 1);
}

// The skeletal characters of the story: both enter on the first line (the line shows when their
// "Enter" has played), the speaker loops the animation of its expression in the skin of that name
// while the listener is tinted dark; a change of expression changes the loop, a swap of roles the
// tints, a new speaker makes the old one play "Exit" and be released; the close releases both.
class SkeletalDialogueTest : public DialogueTest {
 protected:
  // The characters play while the garage tab is open; the story's own first dialogue is put away.
  void SetUp() override {
    OpenGarage();
    Seconds(2.5f);
    EventBroker::CallOnForceHideDialogues(false);
    eng->StepFrames(1);
  }
  engine::SkeletonAnimation* View(size_t slot) { return box().talkingCharacterData()[slot].skeletonView.Get(); }
  std::string Playing(size_t slot) {
    engine::TrackEntryRef e = View(slot)->state().GetCurrent(0);
    return e ? e->animationName() : "";
  }
  int Children(const engine::ObjectHandle& anchor) { return anchor->transform().childCount(); }
};

TEST_F(SkeletalDialogueTest, BothEnterAnExpressionChangesTheRolesSwapANewSpeakerReplacesTheOldAndTheCloseReleasesThem) {
  const auto M = GameCharacters::Mashti, P = GameCharacters::Parmida, A = GameCharacters::Amir;
  EventBroker::CallOnShowDialogue({Line(M, P, "1", Emotion::Smile, "VOICE-1"), Line(M, P, "2", Emotion::Angry), Line(P, M, "3", Emotion::Sad),
                                   Line(A, M, "4", Emotion::Thinking)},
                                  "", OnEnd());
  Seconds(1.05f);
  ASSERT_NE(View(0), nullptr);
  ASSERT_NE(View(1), nullptr);
  EXPECT_EQ(Playing(0), "Enter");
  EXPECT_EQ(Playing(1), "Enter");
  EXPECT_EQ(Text(), "") << "the line waits for the characters";
  EXPECT_FALSE(box().dialogueSkipBtn->interactable());
  EXPECT_FALSE(box().speakerImage->gameObject().activeSelf()) << "the still picture gives way";
  engine::Object& speaker = View(0)->gameObject();
  const float enteringAlpha = speaker.GetComponent<engine::Image>()->color().a;
  EXPECT_LT(enteringAlpha, 1.0f) << "it fades in";
  EXPECT_EQ(owners.Count("sound VOICE-1"), 0);
  Seconds(0.9f);  // "Enter" has played
  EXPECT_EQ(Text(), "1");
  EXPECT_EQ(owners.Count("sound VOICE-1"), 1);
  EXPECT_TRUE(box().dialogueSkipBtn->interactable());
  EXPECT_EQ(View(0)->skinName(), "Smile");
  EXPECT_EQ(View(0)->color(), engine::Color::white());
  EXPECT_EQ(View(1)->color(), NewDialoguePresenter::listenerTint);
  EXPECT_EQ(View(1)->gameObject().GetComponent<engine::Image>()->tint(), NewDialoguePresenter::listenerTint) << "the window draws the tint";
  Seconds(0.3f);  // the expression's loop follows 1 s after "Enter" began
  EXPECT_EQ(Playing(0), "Smile");
  EXPECT_TRUE(View(0)->state().GetCurrent(0)->loop());

  box().GoToNextDialogue();  // the same two: a new expression at once
  EXPECT_EQ(Text(), "2");
  EXPECT_EQ(Playing(0), "Angry");
  EXPECT_EQ(View(0)->skinName(), "Angry");

  box().GoToNextDialogue();  // the roles swap: no one enters
  EXPECT_EQ(Text(), "3");
  EXPECT_EQ(View(0)->color(), NewDialoguePresenter::listenerTint);
  EXPECT_EQ(View(1)->color(), engine::Color::white());
  EXPECT_EQ(Playing(1), "Sad");
  EXPECT_EQ(Playing(0), "Angry") << "the listener keeps its animation";

  const engine::Handle<engine::SkeletonAnimation> leaving = box().talkingCharacterData()[1].skeletonView;
  box().GoToNextDialogue();  // Amir takes the talking slot: Parmida plays "Exit" first
  EXPECT_EQ(leaving->state().GetCurrent(0)->animationName(), "Exit");
  EXPECT_EQ(View(1), nullptr);
  EXPECT_EQ(Children(box().listnerPos), 1);
  Seconds(0.65f);  // released after "Exit"; Amir comes in its place
  EXPECT_EQ(Children(box().listnerPos), 1);
  ASSERT_NE(View(1), nullptr);
  EXPECT_EQ(leaving.Get(), nullptr) << "Parmida was released";
  EXPECT_EQ(box().listnerName->text(), "امیر");
  EXPECT_EQ(Text(), "");
  Seconds(0.9f);
  EXPECT_EQ(Text(), "4");
  EXPECT_EQ(View(1)->skinName(), "Thinking");

  box().GoToNextDialogue();  // the close releases both characters
  EXPECT_EQ(ended, 1);
  eng->StepFrames(1);
  EXPECT_EQ(Children(box().speakerPos), 0);
  EXPECT_EQ(Children(box().listnerPos), 0);
  EXPECT_FALSE(box().dialogueCanvas->activeSelf());
  EXPECT_FALSE(log->Contains(engine::LogLevel::Warning, "Couldnt release character"));
}

// A character that is not the service's instance is destroyed with the release path's log lines.
TEST_F(SkeletalDialogueTest, ACharacterTheServiceDidNotMakeIsDestroyedWithItsLogLines) {
  EventBroker::CallOnShowDialogue({Line(GameCharacters::Jafar, GameCharacters::Mashti, "1"), Line(GameCharacters::Azita, GameCharacters::Mashti, "2")},
                                  "", OnEnd());
  Seconds(2.0f);
  ASSERT_EQ(Text(), "1");
  eng->CreateObject("Stray", box().speakerPos.Get());
  box().GoToNextDialogue();  // Jafar leaves: the stray object goes with him
  Seconds(0.65f);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "<color=blue>Couldnt release character</color>"));
  EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "<color=blue>Character was still there</color>"));
  Seconds(0.9f);
  ASSERT_EQ(Text(), "2");
  eng->CreateObject("Stray", box().listnerPos.Get());
  EventBroker::CallOnForceHideDialogues(false);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "<color=red>Couldnt release character</color>"));
  EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "<color=red>Character was still there</color>"));
  eng->StepFrames(1);
  EXPECT_EQ(box().speakerPos->transform().childCount(), 0);
  EXPECT_EQ(box().listnerPos->transform().childCount(), 0);
}

}  // namespace
