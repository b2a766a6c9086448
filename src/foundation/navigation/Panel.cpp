/*
 * Hands a panel's closing to the screen coordinator, passing the panel itself; without a
 * coordinator it only logs an error.
 */
#include "foundation/navigation/Panel.h"

#include "foundation/navigation/ClientCoordinator.h"

#include "engine/core/Log.h"

void Panel::Close() {
  ClientCoordinator* coordinator = ClientCoordinator::Instance();
  if (coordinator == nullptr) {
    engine::Log::Error("Panel '{}': no screen coordinator to close it", name());
    return;
  }
  coordinator->Back(*this);
}
