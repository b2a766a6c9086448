#pragma once
// The menu scene with its garage story, over the menu fixture, and a wrench owner that answers
// the bus; helpers that play the story as a player does: read a dialogue through, close the
// tutorial's text box, pay and apply the current quest, open a full chest.

#include "menu/MenuFixture.h"

#include "menu/garage/GarageManager.h"
#include "menu/garage/Modal_GarageTutorialDialogue.h"
#include "menu/garage/NewDialoguePresenter.h"
#include "menu/garage/QuestChestManager.h"
#include "menu/garage/QuestManager.h"
#include "menu/garage/QuestOption.h"
#include "menu/garage/QuestPanel.h"

#include "engine/storage/Storage.h"

namespace garagetest {

struct Wrenches {
  int balance = 0;
  std::vector<int> added;
  int Get() { return balance; }
  Ulvren::CurrencyRespone Add(int amount) {
    if (amount < 1) return {false, balance};
    balance += amount;
    added.push_back(amount);
    return {true, balance};
  }
  bool refuse = false;  // the owner refuses every charge (its save failed)
  Ulvren::CurrencyRespone Subtract(int amount) {
    if (refuse || amount < 1 || amount > balance) return {false, balance};
    balance -= amount;
    return {true, balance};
  }
  void Subscribe() {
    EventBroker::GetGarageCurrencyRequest.Subscribe(this, &Wrenches::Get);
    EventBroker::AddGarageCurrencyRequest.Subscribe(this, &Wrenches::Add);
    EventBroker::SubtractGarageCurrencyRequest.Subscribe(this, &Wrenches::Subtract);
  }
};

class GarageTest : public menutest::MenuTest {
 protected:
  GarageTest() {
    wrenches.Subscribe();
    scenes->levelSettings.resize(60);
  }

  static engine::SaveFile& Save() { return engine::Storage::Save(); }
  GarageManager* garage() const { return GarageManager::Instance(); }
  template <class T>
  T* Find(const char* name) const {
    for (T* t : eng->FindObjectsOfType<T>(true))
      if (t->gameObject().name() == name) return t;
    return nullptr;
  }
  NewDialoguePresenter* dialogue() const { return Find<NewDialoguePresenter>("NewDialoguePresenter"); }
  QuestChestManager* chest() const { return Find<QuestChestManager>("QuestChestManager"); }
  QuestPanel* questPanel() const { return Find<QuestPanel>("QuestPanel"); }
  static bool Shown(const engine::ObjectHandle& h) { return h.Get() != nullptr && h->activeInHierarchy(); }
  std::optional<CurrentQuestData> Position() const {
    std::optional<CurrentQuestData> p;
    DataManager::instance->TryLoadCurrentNarrativeProgressState(p);
    return p;
  }
  Modal_GarageTutorialDialogue* TextBox() const {
    for (Modal* m : coordinator->modals())
      if (auto* box = dynamic_cast<Modal_GarageTutorialDialogue*>(m)) return box;
    return nullptr;
  }

  // The story's characters drawn as their still pictures, without their animated forms.
  void StillPictures() {
    for (CharacterInfo& c : garage()->CharacterInfo.caracterInfo) c.animatedCharacter.clear();
  }

  // The menu and its garage tab, opened as the tab bar does.
  void OpenGarage() {
    EnterMenu();
    tabs()->OnTabClick(3);
    Seconds(0.5f);
  }
  // Waits for the dialogue that is due and presses next until it has closed; the lines read.
  std::vector<std::string> ReadDialogue() {
    std::vector<std::string> lines;
    Seconds(1.1f);
    for (int guard = 0; guard < 2000 && dialogue()->busy(); ++guard) {
      // Characters entering hold the next button until the line shows.
      if (engine::Button* next = dialogue()->dialogueSkipBtn.Get(); next != nullptr && !next->interactable()) {
        eng->StepFrames(2);
        continue;
      }
      if (engine::Text* t = dialogue()->dialogueText.Get(); t != nullptr && !t->text().empty()) lines.push_back(t->text());
      dialogue()->GoToNextDialogue();
      eng->StepFrames(2);
    }
    return lines;
  }
  void CloseTextBox() {
    if (Modal_GarageTutorialDialogue* box = TextBox()) box->Close();
    Seconds(1.8f);
  }
  // The waiting scene's button, pressed as a player does, when the scene shows.
  void PressWaitingScene() {
    if (!Shown(garage()->waitingScenePanel)) return;
    if (engine::Transform* button = garage()->waitingScenePanel->transform().Find("Panel/WaitingSceneButton"))
      button->gameObject().GetComponent<engine::Button>()->Click();
    eng->StepFrames(2);
  }
  // Opens the current quest, pays it and picks option `choice` when the options panel opens.
  void DoCurrentQuest(size_t choice = 0) {
    garage()->OpenQuestPanel();
    eng->StepFrames(2);
    if (Shown(garage()->questPanel)) {
      questPanel()->DoQuest();
      Seconds(1.7f);
    }
    if (Shown(garage()->optionPanel)) {
      garage()->buttons.at(choice)->OnOptionClick();
      garage()->ApplyOption();
    }
    Seconds(0.8f);  // the apply clip
  }

  Wrenches wrenches;
};

}  // namespace garagetest
