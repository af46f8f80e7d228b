#include "platform/dos/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/dos/break_check.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/dos_number.h"
#include "platform/dos/dos_string.h"
#include "platform/dos/host_handles.h"
#include "platform/host/host_files.h"
#include "platform/host/write_all.h"

namespace platform {
namespace {

constexpr std::size_t kReadChunk = 16 * 1024;
constexpr std::size_t kMaxNumberText = 32;

}  // namespace

int CutAtCtrlZ(BorrowedFd file) {
  const std::int64_t size = FileSize(file);
  if (size < 0) return errno;
  const std::int64_t tail_start = size > 128 ? size - 128 : 0;
  char tail[128];
  const std::ptrdiff_t got =
      ReadAt(file, tail, static_cast<std::size_t>(size - tail_start), tail_start);
  if (got <= 0) return 0;
  const void* ctrl_z = std::memchr(tail, kCtrlZ, static_cast<std::size_t>(got));
  if (ctrl_z == nullptr) return 0;
  return TruncateFile(file, tail_start + (static_cast<const char*>(ctrl_z) - tail));
}

// ---- reading ----

TextReader::~TextReader() {
  Close();
}

int TextReader::Open(std::string_view dos_name) {
  Close();
  DosFile file;  // a directory, a FIFO or a device does not open to read
  if (int error = OpenDosFile(dos_name, FileAccess::kRead, file)) return error;
  file_ = std::move(file);
  error_ = 0;
  at_end_ = false;
  // Not zeroed: only what a read fills is touched, a page or two for most files.
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kReadChunk);
  pos_ = len_ = 0;
  return kNoError;
}

void TextReader::Close() {
  file_.reset();
  buffer_.reset();  // a closed reader holds no memory
  pos_ = len_ = 0;
}

bool TextReader::Refill() {
  if (at_end_ || !file_.valid()) return false;
  CheckPendingSignals();  // a line may be gigabytes long: a termination still ends the door
  const std::ptrdiff_t got = ReadSome(HostFd(file_), buffer_.get(), kReadChunk);
  if (got <= 0) {
    if (got < 0 && error_ == 0) error_ = kDiskReadError;
    at_end_ = true;
    return false;
  }
  pos_ = 0;
  len_ = static_cast<std::size_t>(got);
  return true;
}

int TextReader::Peek() {
  if (pos_ >= len_ && !Refill()) return -1;
  char c = buffer_[pos_];
  if (c == kCtrlZ) return -1;
  return static_cast<unsigned char>(c);
}

bool TextReader::AtEof() {
  return Failed() || Peek() < 0;
}

bool TextReader::AtLineEnd() {
  int c = Peek();
  return c < 0 || c == '\r' || c == '\n';
}

std::string TextReader::ReadString() {
  std::string text;
  ReadString(text);
  return text;
}

void TextReader::ReadString(std::string& text) {
  text.clear();
  if (Failed()) return;
  // A run of the buffer at a time, up to a line end, a Ctrl-Z or 255.
  while (text.size() < kMaxStringLength && Peek() >= 0) {
    const std::size_t room = std::min(len_ - pos_, kMaxStringLength - text.size());
    // The nearest of the three ends, each found by memchr: a line is short,
    // and the library's search is many times a byte loop's speed.
    std::size_t n = room;
    for (const char end : {'\r', '\n', kCtrlZ}) {
      if (const void* at = std::memchr(buffer_.get() + pos_, end, n))
        n = static_cast<std::size_t>(static_cast<const char*>(at) - (buffer_.get() + pos_));
    }
    text.append(buffer_.get() + pos_, n);
    pos_ += n;
    if (n < room) break;  // stopped at a line end or a Ctrl-Z
  }
}

void TextReader::SkipLine() {
  if (Failed()) return;
  for (int c = Peek(); c >= 0; c = Peek()) {
    Advance();
    if (c == '\n') return;
    if (c == '\r') {
      if (Peek() == '\n') Advance();
      return;
    }
  }
}

std::string TextReader::ReadLine() {
  std::string text = ReadString();
  SkipLine();
  return text;
}

std::string TextReader::ReadNumberText() {
  std::string text;
  if (Failed()) return text;
  int c = Peek();
  while (c >= 0 && c <= 0x20) {
    Advance();
    c = Peek();
  }
  while (c > 0x20 && text.size() < kMaxNumberText) {
    text += static_cast<char>(c);
    Advance();
    c = Peek();
  }
  return text;
}

std::int32_t TextReader::ReadNumber() {
  std::string text = ReadNumberText();
  if (text.empty()) return 0;
  std::optional<std::int32_t> value = ParseDosNumber(text);
  if (!value) {
    error_ = kInvalidNumericFormat;
    return 0;
  }
  return *value;
}

std::int32_t TextReader::ReadNumberLine() {
  std::int32_t value = ReadNumber();
  SkipLine();
  return value;
}

int TextReader::TakeError() {
  int error = error_;
  error_ = 0;
  return error;
}

// ---- writing ----

// A writer that was never closed loses what its buffer holds, as a DOS
// program that ends without closing a file does.
TextWriter::~TextWriter() {
  if (!temp_path_.empty()) {
    owned_.reset();
    RemoveFile(temp_path_);
  }
}

int TextWriter::Create(std::string_view dos_name) {
  DosFile file;
  if (int error = OpenDosFile(dos_name, FileAccess::kCreate, file)) return error;
  Start(std::move(file), dos_name);
  return kNoError;
}

int TextWriter::CreateReplacing(std::string_view dos_name) {
  // A link keeps pointing where it did: the file it names is replaced; but
  // one that another user left in a shared folder is not followed.
  bool refused_link = false;
  const std::string path = FollowLinks(MapDosName(dos_name), &refused_link);
  if (path.empty()) return kFileNotFound;
  if (refused_link) return kAccessDenied;
  // Only a regular file that may be written is replaced, as creating over
  // a folder or a read-only file fails on DOS: a device, FIFO or socket
  // keeps its place.
  const ReplacedFile replaced = LookAtFileToReplace(path);
  if (replaced.exists && (!replaced.regular || !replaced.writable)) return kAccessDenied;
  UniqueFd file;
  std::string temp_path;
  if (int error = CreateFileBeside(path, replaced, temp_path, file))
    return DosErrorFromErrno(error, false);
  Start(AdoptHostFd(std::move(file)), dos_name);
  temp_path_ = temp_path;
  final_path_ = path;
  return kNoError;
}

int TextWriter::Append(std::string_view dos_name) {
  DosFile file;  // a directory does not open for writing
  if (int error = OpenDosFile(dos_name, FileAccess::kAppend, file)) return error;
  if (int error = CutAtCtrlZ(HostFd(file))) return DosErrorFromErrno(error, true);
  Start(std::move(file), dos_name);
  return kNoError;
}

void TextWriter::AttachStandardOutput() {
  Start(DosFile(), "");
  handle_ = kStandardOutput.get();
}

void TextWriter::Write(std::string_view text) {
  if (handle_ < 0) FailUncheckedFileError(kFileNotOpen, name_);
  while (!text.empty()) {
    std::size_t n = std::min(text.size(), kBufferSize - used_);
    std::memcpy(buffer_ + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
    if (used_ == kBufferSize) Flush();
  }
}

void TextWriter::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextWriter::Start(DosFile file, std::string_view name) {
  owned_ = std::move(file);
  handle_ = owned_.handle();
  name_ = std::string(name);
  used_ = 0;
}

void TextWriter::Flush() {
  const bool written = WriteAll(BorrowedFd(handle_), std::string_view(buffer_, used_));
  used_ = 0;
  if (!written) FailUncheckedFileError(kDiskWriteError, name_);
}

void TextWriter::Close() {
  if (handle_ < 0) return;
  Flush();
  handle_ = -1;
  // A file that replaces another is on the disk before it takes the old
  // one's place, and its new name is on the disk before Close returns.
  const bool replacing = !temp_path_.empty();
  if (replacing && SyncFile(HostFd(owned_)) != 0) {
    owned_.reset();
    RemoveFile(std::exchange(temp_path_, {}));
    FailUncheckedFileError(kDiskWriteError, name_);
  }
  if (owned_.reset() != 0) FailUncheckedFileError(kDiskWriteError, name_);
  if (replacing) {
    const std::string temp = std::exchange(temp_path_, {});
    if (int error = ReplaceFile(temp, final_path_)) {
      RemoveFile(temp);
      FailUncheckedFileError(DosErrorFromErrno(error, true), name_);
    }
    if (SyncFolderOf(final_path_) != 0) FailUncheckedFileError(kDiskWriteError, name_);
  }
}

}  // namespace platform
