// The door's facing angle.
#include "game/Door.h"

#include "foundation/StringUtil.h"

void Door::OnSpawned() { FixedAngle = static_cast<int>(StringToInt(Parameter)); }
