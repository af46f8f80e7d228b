#pragma once

#include <string>

namespace door {

// Where the answer log goes (empty: QUORVEL.LOG in the current folder).
void SetLogName(std::string name);

// The door's main program.
void DoorMain();

}  // namespace door
