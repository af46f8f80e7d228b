// An in-memory caller for tests: the test puts bytes in, reads what the
// door sent, and works the carrier and CTS switches.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pc/serial_link.h"

namespace platform {

class TestLink : public SerialLink {
 public:
  void CallerSends(std::string_view bytes) {
    for (char c : bytes) to_door_.push_back(static_cast<std::uint8_t>(c));
  }
  // What the door sent, taken (the next call sees only newer bytes).
  std::string TakeSent() { return std::exchange(sent_, {}); }
  const std::string& sent() const { return sent_; }
  std::size_t unread() const { return to_door_.size(); }

  void SetCarrier(bool on) { carrier_ = on; }
  void SetClearToSend(bool on) { cts_ = on; }
  // A caller that takes nothing: the transmitter never empties.
  void SetWritable(bool on) { writable_ = on; }
  bool dtr() const { return dtr_; }
  bool rts() const { return rts_; }
  // Every change of DTR, oldest first.
  const std::vector<bool>& dtr_changes() const { return dtr_changes_; }
  // The settings the line was given, in order: (divisor, line control).
  const std::vector<std::pair<std::uint16_t, std::uint8_t>>& settings() const { return settings_; }
  // Dropping DTR drops the carrier, as a modem hangs up.
  void SetCarrierFollowsDtr(bool on) { carrier_follows_dtr_ = on; }

  // Bytes the caller sends once the door has fetched input this many more
  // times (a caller who answers a little later); drop_carrier hangs up then.
  void CallerSendsLater(int fetches, std::string_view bytes, bool drop_carrier = false) {
    scheduled_.push_back({fetches_ + fetches, std::string(bytes), drop_carrier});
  }
  int fetches() const { return fetches_; }

  void Fetch() override {
    ++fetches_;
    while (!scheduled_.empty() && scheduled_.front().at <= fetches_) {
      CallerSends(scheduled_.front().bytes);
      if (scheduled_.front().drop_carrier) carrier_ = false;
      scheduled_.pop_front();
    }
  }
  void Flush() override {}
  bool InputReady() const override { return !to_door_.empty(); }
  std::uint8_t TakeInput() override {
    std::uint8_t b = to_door_.front();
    to_door_.pop_front();
    return b;
  }
  bool CanTransmit() override { return writable_; }
  void Transmit(std::uint8_t byte) override { sent_ += static_cast<char>(byte); }
  bool Carrier() override { return carrier_; }
  bool ClearToSend() override { return cts_; }
  void SetModemControl(bool dtr, bool rts) override {
    if (dtr != dtr_) dtr_changes_.push_back(dtr);
    if (carrier_follows_dtr_ && dtr_ && !dtr) carrier_ = false;
    dtr_ = dtr;
    rts_ = rts;
  }
  void Configure(std::uint16_t divisor, std::uint8_t line_control) override {
    settings_.emplace_back(divisor, line_control);
  }

 private:
  struct Later {
    int at;
    std::string bytes;
    bool drop_carrier;
  };
  std::deque<Later> scheduled_;
  int fetches_ = 0;
  std::deque<std::uint8_t> to_door_;
  std::string sent_;
  bool carrier_ = true, cts_ = true, writable_ = true;
  bool dtr_ = false, rts_ = false, carrier_follows_dtr_ = false;
  std::vector<bool> dtr_changes_;
  std::vector<std::pair<std::uint16_t, std::uint8_t>> settings_;
};

}  // namespace platform
