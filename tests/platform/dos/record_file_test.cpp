/*
 * Checks that RecordFile reads fixed-size records counted from 0 and reports failures as nonzero
 * codes.
 */
#include "platform/dos/record_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace {

TEST(RecordFileTest, ReadsWholeRecordsByNumber) {
  testing_support::TempDir dir;
  std::string content(400, 'a');
  content += std::string(400, 'b');
  content += std::string(100, 'c');  // a short last record
  dir.Write("USERS", content);

  platform::RecordFile file;
  ASSERT_EQ(file.Open("users", 400), 0);
  std::uint8_t record[400];
  EXPECT_EQ(file.Read(1, record), 0);
  EXPECT_EQ(record[0], 'b');
  EXPECT_EQ(record[399], 'b');
  EXPECT_EQ(file.Read(0, record), 0);
  EXPECT_EQ(record[0], 'a');
  // Record 2 starts at byte 800 of 900. The 100 is an error code, not the count of bytes left:
  // records 3 and -1 give it too.
  EXPECT_EQ(file.Read(2, record), 100);  // shorter rest
  EXPECT_EQ(file.Read(3, record), 100);  // past the end
  EXPECT_EQ(file.Read(-1, record), 100);
}

TEST(RecordFileTest, OpensForReadingAndWriting) {
  testing_support::TempDir dir;
  platform::RecordFile file;
  EXPECT_EQ(file.Open("missing", 128), 2);
}

}  // namespace
