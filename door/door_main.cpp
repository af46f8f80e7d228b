#include "door/door_main.h"

#include "session/door_session.h"
#include "session/door_start.h"

namespace door {

void DoorMain() {
  session::DoorStart();
  session::DoorSession.DoorTitle = "Quorvel V1.0";
}

}  // namespace door
