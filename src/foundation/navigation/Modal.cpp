/*
 * Passes a close request to the coordinator, which closes the front modal, whichever object the
 * call came from.
 */
#include "foundation/navigation/Modal.h"

#include "foundation/navigation/ClientCoordinator.h"

#include "engine/core/Log.h"

void Modal::Close() {
  ClientCoordinator* coordinator = ClientCoordinator::Instance();
  if (coordinator == nullptr) {
    engine::Log::Error("Modal '{}': no screen coordinator to close it", name());
    return;
  }
  coordinator->BackModal();
}
