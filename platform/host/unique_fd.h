// Host descriptors by who owns them. UniqueFd is one the door opened: it
// moves, never copies, and closes once. BorrowedFd is one the door was given
// (by the board, or by a UniqueFd for a call): it cannot close it.
#pragma once

#include <utility>

namespace platform {

class BorrowedFd {
 public:
  constexpr BorrowedFd() = default;
  constexpr explicit BorrowedFd(int fd) : fd_(fd) {}
  constexpr int get() const { return fd_; }
  constexpr bool valid() const { return fd_ >= 0; }
  friend constexpr bool operator==(BorrowedFd, BorrowedFd) = default;

 private:
  int fd_ = -1;
};

inline constexpr BorrowedFd kStandardInput{0};
inline constexpr BorrowedFd kStandardOutput{1};
inline constexpr BorrowedFd kStandardError{2};

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  BorrowedFd borrow() const { return BorrowedFd(fd_); }
  int release() { return std::exchange(fd_, -1); }
  // Closes the descriptor held (if any) and holds fd; 0, or the errno of a
  // failed close.
  int reset(int fd = -1);

 private:
  int fd_ = -1;
};

}  // namespace platform
