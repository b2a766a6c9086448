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
  void SetUp() override { EnterMenu(); }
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

}  // namespace
