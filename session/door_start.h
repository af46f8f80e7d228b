// Opening and closing a door session.
#pragma once

#include <functional>
#include <string>

#include "session/read_config.h"

namespace session {

// Wires the machine's serial ports to the caller's side, as whoever starts
// the door chose: the host's links in the door, a test's peer in tests.
class PortWiring {
 public:
  virtual ~PortWiring() = default;
  // Connects COM port `port` (1 to 4) on this IRQ line to its link; false,
  // with the reason, when the link cannot be made.
  virtual bool Connect(int port, int irq, std::string* error) = 0;
  // Every link the start will make is made (none for a local session).
  virtual void Ready() {}
};

struct StartOptions {
  NodeSettings node;
  PortWiring* ports = nullptr;  // none: the ports stay as the machine has them
  // A check instead of a run: after reading everything as a start does,
  // what the check does next; it gives the exit code.
  std::function<int()> check;
};

// Sets the door session up: configuration, drop file or local logon, IRQ
// parameter, port, logon time, screen. Every failure ends the program.
void DoorStart(const StartOptions& options);
// True once a run's DoorStart has set everything up (not in a check).
bool DoorStarted();

// The exit step DoorStart installs; runs once at every end of the program.
void DoorExit();

// Forgets the last start (for tests that run several).
void ResetDoorStart();

}  // namespace session
