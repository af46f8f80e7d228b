/*
 * Checks how DOS-style names become host paths: backslashes turn into slashes, a drive prefix is
 * dropped, and components that exist take their spelling from the disk.
 */
#include "platform/dos/dos_name.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using platform::MapDosName;

TEST(DosNameTest, MatchesEveryComponentWithoutRegardToCase) {
  testing_support::TempDir dir;
  dir.Write("bbs/node1/Door.Sys", "x");
  const std::string base = dir.path();

  EXPECT_EQ(MapDosName(base + "/BBS/NODE1/DOOR.SYS"), base + "/bbs/node1/Door.Sys");
  EXPECT_EQ(MapDosName(base + "\\bbs\\Node1\\door.sys"), base + "/bbs/node1/Door.Sys");
  EXPECT_EQ(MapDosName("C:" + base + "\\BBS\\NODE1\\"), base + "/bbs/node1/");
  // Relative names match only while the temporary directory is the current one.
  EXPECT_EQ(MapDosName("bbs\\NODE1\\door.sys"), "bbs/node1/Door.Sys");  // relative
  EXPECT_EQ(MapDosName("c:BBS"), "bbs");
}

TEST(DosNameTest, KeepsWhatDoesNotExistAsWritten) {
  testing_support::TempDir dir;
  dir.Write("logs/old.txt", "x");
  // The existing directory gets its real case, but the missing file keeps the case it was given.
  EXPECT_EQ(MapDosName("LOGS\\New.Log"), "logs/New.Log");
  EXPECT_EQ(MapDosName("nowhere/file"), "nowhere/file");
  EXPECT_EQ(MapDosName("\\"), "/");
  EXPECT_EQ(MapDosName(""), "");
}

}  // namespace
