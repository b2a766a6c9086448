#include "puzzle/objectives/ConstructionWorker.h"
