/*
 * Checks that host options are separated from the door's own parameters wherever they stand on the
 * command line, that a bad option yields error text, and that link names are judged by form and
 * range.
 */
#include "launch/host_options.h"

#include <gtest/gtest.h>

namespace {

TEST(HostOptionsTest, HostOptionsAreTakenOutBeforeTheParameters) {
  launch::CommandLine line = launch::ParseCommandLine(
      {"--com=fd:6", "door.cfg", "--telnet", "5", "--local=none", "--check"});
  EXPECT_EQ(line.parameters, (std::vector<std::string>{"door.cfg", "5"}));
  EXPECT_EQ(line.options.com, "fd:6");
  EXPECT_TRUE(line.options.telnet);
  EXPECT_EQ(line.options.local, launch::HostOptions::Local::kNone);
  EXPECT_TRUE(line.options.check);
  EXPECT_TRUE(line.error.empty());
}

TEST(HostOptionsTest, Links) {
  for (const char* good :
       {"stdio", "fd:0", "tcp:localhost:2323", "tcp:[::1]:23", "listen:2323", "tty:/dev/ttyS0"}) {
    EXPECT_TRUE(launch::IsValidLink(good)) << good;
  }
  // Ports 0 and 70000 fall outside 1 to 65535, and tcp needs a port after the host.
  for (const char* bad :
       {"", "fd:", "fd:x", "listen:0", "listen:70000", "tcp:host", "tty:", "com1"}) {
    EXPECT_FALSE(launch::IsValidLink(bad)) << bad;
  }
}

TEST(HostOptionsTest, AnUnknownOptionIsAnError) {
  // The error stays with the earlier option although --com=bogus follows it, and door.cfg is still
  // collected.
  launch::CommandLine line = launch::ParseCommandLine({"door.cfg", "--colour", "--com=bogus"});
  EXPECT_EQ(line.error, "\xFE ERROR: Unknown option '--colour'!");
  EXPECT_EQ(line.parameters, (std::vector<std::string>{"door.cfg"}));
}

}  // namespace
