#include "platform/dos/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/dos_error.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/dos_number.h"
#include "platform/dos/dos_string.h"

namespace platform {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kMaxNumberText = 32;

int OpenError() {
  return DosErrorFromErrno(errno, false);
}

bool IsDirectory(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// ---- reading ----

TextReader::~TextReader() {
  Close();
}

int TextReader::Open(std::string_view dos_name) {
  Close();
  std::string path = MapDosName(dos_name);
  if (path.empty()) return kFileNotFound;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return OpenError();
  if (IsDirectory(fd)) {
    ::close(fd);
    return kAccessDenied;
  }
  fd_ = fd;
  error_ = 0;
  at_end_ = false;
  buffer_.resize(kReadChunk);
  pos_ = len_ = 0;
  return kNoError;
}

void TextReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool TextReader::Refill() {
  if (at_end_ || fd_ < 0) return false;
  ssize_t got;
  do {
    got = ::read(fd_, buffer_.data(), buffer_.size());
  } while (got < 0 && errno == EINTR);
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
  if (Failed()) return text;
  while (text.size() < kMaxStringLength) {
    int c = Peek();
    if (c < 0 || c == '\r' || c == '\n') break;
    text += static_cast<char>(c);
    Advance();
  }
  return text;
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

TextWriter::~TextWriter() {
  // A writer that was never closed loses what its buffer holds, as a DOS
  // program that ends without closing a file does.
  if (fd_ >= 0 && owns_fd_) ::close(fd_);
}

int TextWriter::Create(std::string_view dos_name) {
  std::string path = MapDosName(dos_name);
  if (path.empty()) return kFileNotFound;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return DosErrorFromErrno(errno, false);
  fd_ = fd;
  owns_fd_ = true;
  name_ = std::string(dos_name);
  used_ = 0;
  return kNoError;
}

int TextWriter::Append(std::string_view dos_name) {
  std::string path = MapDosName(dos_name);
  if (path.empty()) return kFileNotFound;
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, false);
  if (IsDirectory(fd)) {
    ::close(fd);
    return kAccessDenied;
  }
  off_t size = ::lseek(fd, 0, SEEK_END);
  off_t tail_start = size > 128 ? size - 128 : 0;
  char tail[128];
  ssize_t got = ::pread(fd, tail, static_cast<std::size_t>(size - tail_start), tail_start);
  if (got > 0) {
    if (const void* ctrl_z = std::memchr(tail, kCtrlZ, static_cast<std::size_t>(got))) {
      off_t cut = tail_start + (static_cast<const char*>(ctrl_z) - tail);
      if (::ftruncate(fd, cut) != 0) {
        int error = DosErrorFromErrno(errno, true);
        ::close(fd);
        return error;
      }
    }
  }
  ::lseek(fd, 0, SEEK_END);
  fd_ = fd;
  owns_fd_ = true;
  name_ = std::string(dos_name);
  used_ = 0;
  return kNoError;
}

void TextWriter::AttachStandardOutput() {
  fd_ = STDOUT_FILENO;
  owns_fd_ = false;
  name_.clear();
  used_ = 0;
}

void TextWriter::Write(std::string_view text) {
  if (fd_ < 0) FailUncheckedFileError(kFileNotOpen, name_);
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

void TextWriter::Flush() {
  std::size_t done = 0;
  while (done < used_) {
    ssize_t n = ::write(fd_, buffer_ + done, used_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      used_ = 0;
      FailUncheckedFileError(kDiskWriteError, name_);
    }
    done += static_cast<std::size_t>(n);
  }
  used_ = 0;
}

void TextWriter::Close() {
  if (fd_ < 0) return;
  Flush();
  int fd = fd_;
  fd_ = -1;
  if (owns_fd_ && ::close(fd) != 0) FailUncheckedFileError(kDiskWriteError, name_);
}

}  // namespace platform
