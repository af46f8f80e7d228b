/*
 * Feeds received bytes through TelnetFilter one at a time and checks the two strings it appends
 * to: the caller's data, and the replies to send back. The filter remembers what it offered and
 * refused, so each case starts with a new one.
 */
#include "platform/host/telnet.h"

#include <gtest/gtest.h>

namespace {

using platform::TelnetFilter;

struct TelnetCase {
  const char* name;
  std::string received;
  std::string data;
  std::string replies;
};

TEST(TelnetFilterTest, CommandsAreTakenOutOfTheInput) {
  const std::string iac = "\xFF";
  // DO (FD) for an unknown option is refused with WONT (FC), WILL (FB) with DONT (FE).
  const TelnetCase cases[] = {
      {"plain", "YES\r", "YES\r", ""},
      {"doubled IAC", iac + iac + "x", "\xFFx", ""},
      {"CR NUL", std::string("a\r\0b", 4), "a\rb", ""},
      {"CR LF", "a\r\nb", "a\rb", ""},
      {"LF alone stays", "a\nb", "a\nb", ""},
      {"two-byte command", iac + "\xF1" + "z", "z", ""},  // NOP
      {"subnegotiation", iac + std::string("\xFA\x18\x00xterm", 8) + iac + "\xF0ok", "ok", ""},
      {"DO an offered option", iac + "\xFD\x01", "", ""},
      {"DO something else", iac + "\xFD\x18", "", iac + "\xFC\x18"},
      {"WILL something", iac + "\xFB\x1F" + iac + "\xFB\x1F", "",
       iac + "\xFE\x1F"},  // refused once
      {"WILL SGA agreed", iac + "\xFB\x03", "", ""},
      {"WONT needs nothing", iac + "\xFC\x01", "", ""},
  };
  for (const TelnetCase& c : cases) {
    TelnetFilter filter;
    // The offer goes first, so that DO 01 and WILL 03 count as answers to it and need no reply.
    filter.Offer();
    std::string data, replies;
    for (char b : c.received) filter.Receive(static_cast<std::uint8_t>(b), data, replies);
    EXPECT_EQ(data, c.data) << c.name;
    EXPECT_EQ(replies, c.replies) << c.name;
  }
}

TEST(TelnetFilterTest, OfferAndEscapedOutput) {
  TelnetFilter filter;
  // WILL 01 (echo), WILL 03 and DO 03 (suppress go-ahead, both ways).
  EXPECT_EQ(filter.Offer(), "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03");
  std::string out;
  TelnetFilter::AppendEscaped(out, 'a');
  TelnetFilter::AppendEscaped(out, 0xFF);
  EXPECT_EQ(out, "a\xFF\xFF");
}

}  // namespace
