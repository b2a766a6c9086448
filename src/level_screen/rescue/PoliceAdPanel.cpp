/*
 * Trades a watched ad for a police car at the head of the level's queue. A button press asks the
 * ad manager for the ad and raises btnSelected; the answer comes back through EventBroker to one
 * of three handlers, and each of them lowers the flag. A reward or a cancel also hides the panel.
 * Answers are heard only while the component is enabled.
 */
#include "level_screen/rescue/PoliceAdPanel.h"

#include "puzzle/car/CarTemplateRecord.h"
#include "puzzle/states/LevelStateManager.h"
#include "puzzle/tiles/StartPoint.h"

#include "foundation/events/EventBroker.h"
#include "online/AdManager.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

namespace {
constexpr const char* kPlacement = "police";
}

std::string PoliceAdPanel::Describe() const {
  const engine::Object* panel = policePanel.Get();
  return fmt::format("panel {}{}", panel != nullptr && panel->activeSelf() ? "shown" : "hidden",
                     btnSelected ? ", an ad awaited" : "");
}

void PoliceAdPanel::OnEnable() { Listen(true); }

void PoliceAdPanel::OnDisable() {
  Listen(false);
  // With the handlers unsubscribed nothing else would lower the flag, and AdBtn would return at
  // once after the next enable.
  btnSelected = false;
}

void PoliceAdPanel::Listen(bool on) {
  if (on) {
    EventBroker::PoliceAdEnd.Subscribe(this, &PoliceAdPanel::policeCarAdEnd);
    EventBroker::PoliceAdCancel.Subscribe(this, &PoliceAdPanel::policeCarAdCancel);
    EventBroker::AdWasntLoaded.Subscribe(this, &PoliceAdPanel::NoInternet);
  } else {
    EventBroker::PoliceAdEnd.Unsubscribe(this, &PoliceAdPanel::policeCarAdEnd);
    EventBroker::PoliceAdCancel.Unsubscribe(this, &PoliceAdPanel::policeCarAdCancel);
    EventBroker::AdWasntLoaded.Unsubscribe(this, &PoliceAdPanel::NoInternet);
  }
}

void PoliceAdPanel::ShowPanel(bool shown) {
  if (engine::Object* panel = policePanel.Get()) panel->SetActive(shown);
}

void PoliceAdPanel::OpenPanel() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr || level->currentState != &level->waitForInputState) return;
  ShowPanel(true);
}

void PoliceAdPanel::ClosePanel() { ShowPanel(false); }

void PoliceAdPanel::AdBtn() {
  if (btnSelected) return;
  // Raised before the request, so that an answer arriving during ShowAd is not overwritten
  // afterwards.
  btnSelected = true;
  if (AdManager* ads = AdManager::Instance()) {
    ads->ShowAd(kPlacement);
  } else {
    engine::Log::Warning("the police ad cannot be shown: there is no ad manager");
    btnSelected = false;
  }
}

void PoliceAdPanel::policeCarAdEnd() {
  btnSelected = false;
  ShowPanel(false);
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  // The car joins the queue before EnteringCar is asked, so that the answer already takes the new
  // head into account.
  level->tempCarList.insert(level->tempCarList.begin(), level->policeCar);
  // The display shows what enters next: a garage reward car waiting enters before the queue.
  CarTemplateRecord record;
  const std::string next = StartPoint::EnteringCar(*level);
  // When the entering car's record cannot be read, the display falls back to the police car.
  EventBroker::CallSetNextCarMove(CarTemplateRecord::Read(next, record) ? record.color.carType : PlayableCarType::PoliceCar);
}

void PoliceAdPanel::policeCarAdCancel() {
  btnSelected = false;
  ShowPanel(false);
}

// The panel stays as it is, so the player can press the button again.
void PoliceAdPanel::NoInternet() { btnSelected = false; }
