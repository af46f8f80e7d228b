// Where each COM port's line goes on the host, chosen at start-up.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/pc/serial_link.h"

namespace platform {

// Makes the link for a COM port (1 to 4); on failure returns nullptr and
// says why in error.
using LinkFactory = std::function<std::unique_ptr<SerialLink>(int port, std::string* error)>;

void SetLinkFactory(LinkFactory factory);

// Connects the port to the link the factory makes, on this IRQ line. False,
// with the reason, when the link cannot be made.
bool PrepareComPort(int port, int irq, std::string* error);

// Start-up has made every link it will make (none for a local session): the
// host can now choose what depends on them, such as the sysop's console.
void SetPortsReadyHook(std::function<void()> hook);
void PortsReady();

}  // namespace platform
