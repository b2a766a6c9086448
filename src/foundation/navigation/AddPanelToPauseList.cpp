/*
 * Pairs an add on enable with a remove on disable, under the same object id.
 */
#include "foundation/navigation/AddPanelToPauseList.h"

#include "foundation/scene/RunningLevel.h"

void AddPanelToPauseList::OnEnable() { RunningLevel::AddToPauseList(gameObject().GetInstanceID()); }

void AddPanelToPauseList::OnDisable() { RunningLevel::RemoveFromPauseList(gameObject().GetInstanceID()); }
