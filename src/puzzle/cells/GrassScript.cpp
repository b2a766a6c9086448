/*
 * Empties the grass's board slot once the base has unsubscribed.
 */
#include "puzzle/cells/GrassScript.h"

#include "puzzle/cells/FlatObjectSlot.h"

void GrassScript::OnDestroy() {
  BaseFlatObject::OnDestroy();
  FlatObjectSlot::Clear(*this);
}
