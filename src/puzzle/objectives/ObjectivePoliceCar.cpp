#include "puzzle/objectives/ObjectivePoliceCar.h"
