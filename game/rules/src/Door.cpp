// The door's facing angle.
#include "Door.h"

#include "foundation/StringUtil.h"

void Door::OnSpawned() { FixedAngle = static_cast<int>(StringToInt(Parameter)); }
