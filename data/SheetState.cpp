#include "SheetState.h"

SheetStateRecord SheetState;
