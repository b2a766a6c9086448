/*
 * Asks the screen coordinator to go back without naming this popup; without a coordinator it only
 * logs an error.
 */
#include "foundation/navigation/Popup.h"

#include "foundation/navigation/ClientCoordinator.h"

#include "engine/core/Log.h"

void Popup::Close() {
  ClientCoordinator* coordinator = ClientCoordinator::Instance();
  if (coordinator == nullptr) {
    engine::Log::Error("Popup '{}': no screen coordinator to close it", name());
    return;
  }
  coordinator->Back();
}
