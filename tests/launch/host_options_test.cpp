/*
 * Feeds argument lists and single link strings to the launch parsers and checks what they return:
 * the door's own parameters, the options split from them, the error text and each link's parts.
 */
#include "launch/host_options.h"

#include <gtest/gtest.h>

namespace {

TEST(HostOptionsTest, HostOptionsAreTakenOutBeforeTheParameters) {
  launch::CommandLine line = launch::ParseCommandLine(
      {"--com=fd:6", "door.cfg", "--telnet", "5", "--local=none", "--check"});
  EXPECT_EQ(line.parameters, (std::vector<std::string>{"door.cfg", "5"}));
  ASSERT_TRUE(line.options.com);
  EXPECT_EQ(line.options.com->text, "fd:6");
  EXPECT_TRUE(line.options.telnet);
  EXPECT_EQ(line.options.local, launch::HostOptions::Local::kNone);
  EXPECT_TRUE(line.options.check);
  EXPECT_TRUE(line.error.empty());
}

// Each form --com takes, read once into its kind and parts.
TEST(HostOptionsTest, Links) {
  using Kind = launch::LinkChoice::Kind;
  // The number holds the descriptor or the listening port; for tcp it stays 0, and host and port
  // remain one string, brackets included.
  const launch::LinkChoice good[] = {
      {Kind::kStdio, 0, "", "stdio"},
      {Kind::kDescriptor, 0, "", "fd:0"},
      {Kind::kDescriptor, 65535, "", "fd:65535"},
      {Kind::kConnect, 0, "localhost:2323", "tcp:localhost:2323"},
      {Kind::kConnect, 0, "[::1]:23", "tcp:[::1]:23"},
      {Kind::kListen, 2323, "", "listen:2323"},
      {Kind::kTty, 0, "/dev/ttyS0", "tty:/dev/ttyS0"},
  };
  for (const launch::LinkChoice& link : good) {
    EXPECT_EQ(launch::ParseLink(link.text), link) << link.text;
  }
  // 65536 is one past the largest descriptor accepted above, and tcp::23 has a port but no host.
  for (const char* bad : {"", "fd:", "fd:x", "fd:65536", "listen:0", "listen:70000", "tcp:host",
                          "tcp::23", "tty:", "com1"}) {
    EXPECT_FALSE(launch::ParseLink(bad)) << bad;
  }
}

TEST(HostOptionsTest, AnUnknownOptionIsAnError) {
  // The link after --colour is bad too, yet the error names --colour, and door.cfg is still kept.
  launch::CommandLine line = launch::ParseCommandLine({"door.cfg", "--colour", "--com=bogus"});
  EXPECT_EQ(line.error, "\xFE ERROR: Unknown option '--colour'!");
  EXPECT_EQ(line.parameters, (std::vector<std::string>{"door.cfg"}));
}

}  // namespace
