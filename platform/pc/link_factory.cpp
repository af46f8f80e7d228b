/*
 * Keeps the start-up choices, a link factory and a ready hook, in function-local statics that are
 * built on first use.
 */
#include "platform/pc/link_factory.h"

#include "platform/pc/virtual_pc.h"

namespace platform {
namespace {

LinkFactory& Factory() {
  static LinkFactory factory;
  return factory;
}

std::function<void()>& ReadyHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void SetPortsReadyHook(std::function<void()> hook) {
  ReadyHook() = std::move(hook);
}

void PortsReady() {
  if (ReadyHook()) ReadyHook()();
}

void SetLinkFactory(LinkFactory factory) {
  Factory() = std::move(factory);
}

bool PrepareComPort(int port, int irq, std::string* error) {
  if (port < 1 || port > 4) return true;
  // A port that already has a link keeps it, and the irq passed here is ignored.
  if (ComLink(port) != nullptr) return true;
  std::unique_ptr<SerialLink> link;
  if (Factory()) {
    link = Factory()(port, error);
    if (!link) return false;
  }
  // With no factory set, the port is still connected, with a null link.
  ConnectComPort(port, irq, std::move(link));
  return true;
}

}  // namespace platform
