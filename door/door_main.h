#pragma once

namespace door {

// The door's main program.
void DoorMain();

}  // namespace door
