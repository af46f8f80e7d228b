// Text files by the DOS rules that every file format of the programs relies
// on: a line ends at CR, CR LF or a lone LF; Ctrl-Z ends the file; strings
// are read up to 255 characters; numbers are read after skipping blanks and
// line ends; a read error sticks until it is taken; lines are written with
// CR LF through a 128-byte buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/dos_file.h"

namespace platform {

inline constexpr char kCtrlZ = 0x1A;

class TextReader {
 public:
  TextReader() = default;
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens a DOS-named file for reading; returns the DOS error number, 0 on
  // success.
  int Open(std::string_view dos_name);
  bool IsOpen() const { return file_.valid(); }
  void Close();

  // The characters up to the line end, at most 255; the line end and the
  // rest of a longer line stay unread.
  std::string ReadString();
  // The same into text, whose storage is reused.
  void ReadString(std::string& text);
  // A string read, then past the line end: one line of at most 255
  // characters, the rest of a longer line skipped.
  std::string ReadLine();
  // Moves past the next line end.
  void SkipLine();
  // A number read: skips codes of 20h and below, then takes the run of up
  // to 32 characters above 20h. A malformed number is a read error and
  // gives 0; the end of the file gives 0 without error.
  std::int32_t ReadNumber();
  // A number read, then past the line end.
  std::int32_t ReadNumberLine();
  // The text a number read would take (blanks and line ends skipped, then
  // the run of up to 32 characters above 20h), unconverted; "" at the end
  // of the file or after an error.
  std::string ReadNumberText();
  // Makes the reader fail as a malformed number does.
  void SetReadError(int dos_error) { error_ = dos_error; }

  // At a Ctrl-Z or the end of the data.
  bool AtEof();
  // At a line end or at the end of the file.
  bool AtLineEnd();

  // The sticky error (DOS error number, 0 for none), cleared by taking it.
  int TakeError();

 private:
  int Peek();  // the next byte, or -1 at the end of the file
  void Advance() { ++pos_; }
  bool Refill();
  bool Failed() const { return error_ != 0; }

  DosFile file_;
  int error_ = 0;
  bool at_end_ = false;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

class TextWriter {
 public:
  static constexpr std::size_t kBufferSize = 128;

  TextWriter() = default;
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Creates the file, emptying an existing one; returns the DOS error
  // number, 0 on success.
  int Create(std::string_view dos_name);
  // As Create, but the file takes the place of an existing one only when
  // it is closed: until then the old file stays as it was, and a writer
  // that is never closed (the program ended first) leaves no trace. A
  // symbolic link stays: the file it names is the one replaced. A folder
  // of that name gives 5 at once.
  int CreateReplacing(std::string_view dos_name);
  // Opens an existing file at its end, first cutting it at the first Ctrl-Z
  // within its last 128 bytes. A missing file fails.
  int Append(std::string_view dos_name);
  // Writes the standard output stream.
  void AttachStandardOutput();
  bool IsOpen() const { return handle_ >= 0; }

  // Writes collect in the 128-byte buffer; a failed write to the file ends
  // the program as an unchecked file error.
  void Write(std::string_view text);
  void WriteLine(std::string_view text);
  // Writes the buffer out and closes the file.
  void Close();

 private:
  void Flush();
  void Start(DosFile file, std::string_view name);

  DosFile owned_;                       // the file the writer opened, if it did
  int handle_ = -1;                     // where the writes go: owned_, or standard output
  std::string temp_path_, final_path_;  // a file that replaces another at the close
  std::string name_;
  char buffer_[kBufferSize] = {};
  std::size_t used_ = 0;
};

}  // namespace platform
