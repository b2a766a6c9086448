#pragma once
// Grass, the piece of the Grass objective. It lies on its cell and does nothing by itself; the
// match processing spreads it. When it goes it empties its cell's flat-object slot.

#include "puzzle/cells/BaseFlatObject.h"

class GrassScript : public BaseFlatObject {
 protected:
  void OnDestroy() override;
};
