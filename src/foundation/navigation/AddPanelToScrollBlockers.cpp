/*
 * Blocks map scrolling through the event bus, adding and removing the same object id.
 */
#include "foundation/navigation/AddPanelToScrollBlockers.h"

#include "foundation/events/EventBroker.h"

void AddPanelToScrollBlockers::OnEnable() { EventBroker::CallAddToScrollBlockers(gameObject().GetInstanceID()); }

void AddPanelToScrollBlockers::OnDisable() { EventBroker::CallRemoveFromScrollBlockers(gameObject().GetInstanceID()); }
