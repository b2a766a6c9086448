/*
 * Opens a notice, fills in its text and closes it on a timer. The countdown starts from Setup or
 * OnEnable, whichever finds the notice both set up and showing.
 */
#include "menu/popups/Modal_NoInternet.h"

#include "foundation/navigation/ClientCoordinator.h"

#include "engine/core/Object.h"
#include "engine/ui/TextFormat.h"

void Modal_NoInternet::Show(const std::string& message, float seconds) {
  ClientCoordinator* screens = ClientCoordinator::Instance();
  if (screens == nullptr) return;
  if (Modal_NoInternet* notice = screens->OpenModal<Modal_NoInternet>()) notice->Setup(message, seconds);
}

void Modal_NoInternet::Setup(const std::string& message, float delay) {
  if (engine::Text* label = Text.Get()) label->SetText(engine::TextFormat::WrapWords(message, kLineLetters));
  delay_ = delay;
  if (gameObject().activeInHierarchy()) StartCountdown();
}

void Modal_NoInternet::OnEnable() {
  // The initial -1 means Setup has not run yet, so no countdown starts.
  if (delay_ >= 0) StartCountdown();
}

void Modal_NoInternet::StartCountdown() {
  // Setup and OnEnable can both get here; cancelling first leaves one pending close.
  CancelInvoke("Close");
  Invoke("Close", delay_, [this] { Close(); });
}

void Modal_NoInternet::Close() {
  if (closed_) return;
  closed_ = true;
  Modal::Close();
}
