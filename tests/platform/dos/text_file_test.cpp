/*
 * Checks line-oriented text reading and writing with DOS rules: several forms of line end, Ctrl-Z
 * as the end of the file, strings of at most 255 characters and a 128-byte write buffer. Open,
 * Create and Append return an error code at once. A failed number read instead leaves an error in
 * the reader that empties later reads until TakeError fetches and clears it, while a failed write
 * ends the whole program.
 */
#include "platform/dos/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/program_end.h"
#include "support/temp_dir.h"

namespace {

using platform::TextReader;
using platform::TextWriter;
using testing_support::TempDir;

// AtEof is asked before each read, so a line end at the very end of the file adds no empty last
// line.
std::vector<std::string> ReadAllLines(const std::string& name) {
  TextReader reader;
  EXPECT_EQ(reader.Open(name), 0);
  std::vector<std::string> lines;
  while (!reader.AtEof()) lines.push_back(reader.ReadLine());
  return lines;
}

TEST(TextReaderTest, LineEndsAreCrCrLfOrLoneLf) {
  TempDir dir;
  dir.Write("crlf", "one\r\ntwo\r\n\r\nfour\r\n");
  dir.Write("lf", "one\ntwo\n\nfour\n");
  dir.Write("cr", "one\rtwo\r\rfour\r");
  dir.Write("lfcr", "one\n\rtwo");  // LF then CR: two line ends
  // The doubled line end gives the empty third entry; the final one adds no fifth.
  const std::vector<std::string> expected = {"one", "two", "", "four"};
  EXPECT_EQ(ReadAllLines("crlf"), expected);
  EXPECT_EQ(ReadAllLines("lf"), expected);
  EXPECT_EQ(ReadAllLines("cr"), expected);
  EXPECT_EQ(ReadAllLines("lfcr"), (std::vector<std::string>{"one", "", "two"}));
}

TEST(TextReaderTest, CtrlZEndsTheFile) {
  TempDir dir;
  dir.Write("z", std::string("shown\r\nalso\x1Ahidden\r\nmore\r\n"));
  // The text between the last line end and the Ctrl-Z still counts as a line.
  EXPECT_EQ(ReadAllLines("z"), (std::vector<std::string>{"shown", "also"}));
}

TEST(TextReaderTest, StringsAreCutAt255AndTheRestOfTheLineIsSkipped) {
  TempDir dir;
  dir.Write("long", std::string(300, 'a') + "\r\nnext\r\n");
  TextReader reader;
  ASSERT_EQ(reader.Open("long"), 0);
  EXPECT_EQ(reader.ReadString(), std::string(255, 'a'));
  EXPECT_FALSE(reader.AtLineEnd());
  EXPECT_EQ(reader.ReadString(), std::string(45, 'a'));  // a string read leaves the rest
  EXPECT_TRUE(reader.AtLineEnd());
  // String reads stop in front of the line end and do not pass it; SkipLine is what moves on to
  // the next line.
  reader.SkipLine();
  EXPECT_EQ(reader.ReadLine(), "next");

  ASSERT_EQ(reader.Open("long"), 0);
  // Opening the same reader again starts from the front. ReadLine drops the 45 characters beyond
  // 255 and sets no error.
  EXPECT_EQ(reader.ReadLine(), std::string(255, 'a'));
  EXPECT_EQ(reader.ReadLine(), "next");
  EXPECT_EQ(reader.TakeError(), 0);
}

TEST(TextReaderTest, PastTheEndReadsAreEmptyWithoutError) {
  TempDir dir;
  dir.Write("short", "only");
  TextReader reader;
  ASSERT_EQ(reader.Open("short"), 0);
  EXPECT_EQ(reader.ReadLine(), "only");
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_EQ(reader.ReadNumberLine(), 0);
  reader.SkipLine();
  EXPECT_TRUE(reader.AtEof());
  EXPECT_EQ(reader.TakeError(), 0);
}

// One number line and what follows it; value is 0 whenever error is not.
struct NumberReadCase {
  const char* name;
  std::string content;
  std::int32_t value;
  int error;
  std::string next_line;  // what a line read gives after the number line
};

TEST(TextReaderTest, NumberReads) {
  // Blanks and empty lines before the number are skipped, a blank ends it, and the rest of its
  // line is dropped. Anything else attached to the digits gives 106. $4B00 is hexadecimal: 4 *
  // 4096 + 11 * 256 = 19200. 2147483648 is one more than 32 signed bits hold. Reaching the end of
  // the file before a digit gives 0 without an error.
  const NumberReadCase cases[] = {
      {"plain", "19200\r\nnext\r\n", 19200, 0, "next"},
      {"blanks before", "  \t 42\r\nnext", 42, 0, "next"},
      {"word after a blank", "19200 baud\r\nnext", 19200, 0, "next"},
      {"letters attached", "19200baud\r\nnext", 0, 106, ""},
      {"comma", "19,200\r\nnext", 0, 106, ""},
      {"hex", "$4B00\r\nnext", 19200, 0, "next"},
      {"negative", "-1\r\nnext", -1, 0, "next"},
      {"plus", "+7\r\nnext", 7, 0, "next"},
      {"too large", "2147483648\r\nnext", 0, 106, ""},
      {"empty line takes the next", "\r\n38400\r\nnext", 38400, 0, "next"},
      {"empty line then a word", "\r\nfile.txt\r\nnext", 0, 106, ""},
      {"end of file", "\r\n  \r\n", 0, 0, ""},
      {"ctrl-z before the number",
       "\r\n\x1A"
       "5\r\n",
       0, 0, ""},
      {"lf only", "\n\n9600\nnext\n", 9600, 0, "next"},
  };
  TempDir dir;
  for (const NumberReadCase& c : cases) {
    dir.Write("n", c.content);
    TextReader reader;
    ASSERT_EQ(reader.Open("n"), 0);
    EXPECT_EQ(reader.ReadNumberLine(), c.value) << c.name;
    // Read before TakeError on purpose: the pending error must empty this line, and taking it
    // first would clear it.
    std::string next = reader.ReadLine();
    EXPECT_EQ(reader.TakeError(), c.error) << c.name;
    EXPECT_EQ(next, c.next_line) << c.name;  // after an error every read is empty
  }
}

TEST(TextReaderTest, ErrorSticksUntilTaken) {
  TempDir dir;
  dir.Write("n", "bad\r\n5\r\ntext\r\n");
  TextReader reader;
  ASSERT_EQ(reader.Open("n"), 0);
  EXPECT_EQ(reader.ReadNumberLine(), 0);
  // The 5 on the second line is not read, because the error from "bad" is still pending.
  EXPECT_EQ(reader.ReadNumberLine(), 0);
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_EQ(reader.TakeError(), 106);
  EXPECT_EQ(reader.TakeError(), 0);
}

TEST(TextReaderTest, OpenFailures) {
  TempDir dir;
  TextReader reader;
  EXPECT_EQ(reader.Open("missing.txt"), 2);
  EXPECT_EQ(reader.Open(""), 2);
  // A directory gives access denied (5), not file not found (2).
  EXPECT_EQ(reader.Open("."), 5);
  EXPECT_FALSE(reader.IsOpen());
}

TEST(TextWriterTest, CreateEmptiesAndLinesEndWithCrLf) {
  TempDir dir;
  dir.Write("out.txt", "old content that is longer");
  TextWriter writer;
  ASSERT_EQ(writer.Create("OUT.TXT"), 0);  // matched without regard to case
  writer.WriteLine("one");
  writer.Write("two");
  writer.WriteLine("");
  writer.Close();
  EXPECT_EQ(dir.Read("out.txt"), "one\r\ntwo\r\n");
}

TEST(TextWriterTest, TheBufferReachesTheFileOnlyWhenFullOrClosed) {
  TempDir dir;
  {
    TextWriter writer;
    ASSERT_EQ(writer.Create("lost.txt"), 0);
    // 127 bytes leave one place free in the buffer. The y fills it and all 128 go to the file,
    // while the z waits in the emptied buffer.
    writer.Write(std::string(127, 'x'));
    EXPECT_EQ(dir.Read("lost.txt"), "");
    writer.Write("yz");
    EXPECT_EQ(dir.Read("lost.txt"), std::string(127, 'x') + "y");
  }  // never closed: the last byte is lost, as at a crash
  EXPECT_EQ(dir.Read("lost.txt"), std::string(127, 'x') + "y");
}

struct AppendCase {
  const char* name;
  std::string before;
  std::string after;  // once "new\r\n" is appended
};

TEST(TextWriterTest, AppendCutsAtTheFirstCtrlZOfTheLast128Bytes) {
  // 202 bytes in all, so the last 128 start at offset 74 and the Ctrl-Z at offset 1 is out of
  // reach.
  const std::string far_ctrl_z = "a\x1A" + std::string(200, 'b');
  const AppendCase cases[] = {
      {"plain", "old\r\n", "old\r\nnew\r\n"},
      {"ctrl-z at the end", "old\r\n\x1A", "old\r\nnew\r\n"},
      {"first of two",
       "old\x1A"
       "junk\x1A",
       "oldnew\r\n"},
      {"ctrl-z before the last 128 bytes stays", far_ctrl_z, far_ctrl_z + "new\r\n"},
      {"empty file", "", "new\r\n"},
  };
  TempDir dir;
  for (const AppendCase& c : cases) {
    dir.Write("log", c.before);
    TextWriter writer;
    ASSERT_EQ(writer.Append("LOG"), 0) << c.name;
    writer.WriteLine("new");
    // The five new bytes are still in the buffer until this call, so reading the file earlier
    // would miss them.
    writer.Close();
    EXPECT_EQ(dir.Read("log"), c.after) << c.name;
  }
}

TEST(TextWriterTest, AppendOfAMissingFileFails) {
  TempDir dir;
  TextWriter writer;
  EXPECT_EQ(writer.Append("missing.log"), 2);
  EXPECT_FALSE(writer.IsOpen());
}

TEST(TextWriterTest, AFailedWriteEndsTheProgramWith101) {
  TempDir dir;
  int code = platform::RunProgram([] {
    TextWriter writer;
    // On Linux /dev/full opens normally and fails on writing. Code 1 keeps a failed open apart
    // from the expected 101.
    if (writer.Create("/dev/full") != 0) platform::EndProgram(1);
    // More than one buffer, so data has to go out to the device.
    writer.Write(std::string(200, 'x'));
    writer.Close();
  });
  EXPECT_EQ(code, 101);
}

}  // namespace
