// Opening and closing a door session.
#pragma once

#include <functional>
#include <string>

#include "session/read_config.h"

namespace door {

// The caller's line as the drop file names it: the COM port (1 to 4), its
// IRQ line, and a DOOR32.SYS's comm or socket handle (-1: none;
// door32_handle_given: a DOOR32.SYS of a remote caller named one, usable or
// not).
struct PortRequest {
  int port = 0;
  int irq = 0;
  int door32_handle = -1;
  bool door32_handle_given = false;
};

// Wires the machine's serial ports to the caller's side, as whoever starts
// the door chose: the host's links in the door, a test's peer in tests.
class PortWiring {
 public:
  virtual ~PortWiring() = default;
  // Connects the requested port on its IRQ line to its link; false, with
  // the reason, when the link cannot be made.
  virtual bool Connect(const PortRequest& request, std::string* error) = 0;
  // Every link the start will make is made (none for a local session).
  virtual void Ready() {}
};

struct StartOptions {
  session::NodeSettings node;
  PortWiring* ports = nullptr;  // none: the ports stay as the machine has them
  // A check instead of a run: after reading everything as a start does,
  // what the check does next, with the port a remote session would ask
  // for (port 0: none); it gives the exit code.
  std::function<int(const PortRequest&)> check;
};

// Sets the door session up: configuration, drop file or local logon, IRQ
// parameter, port, logon time, screen. Every failure ends the program.
void DoorStart(const StartOptions& options);
// True once a run's DoorStart has set everything up (not in a check).
bool DoorStarted();

// The exit step DoorStart installs; runs once at every end of the program.
void DoorExit();

}  // namespace door
