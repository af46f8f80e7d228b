// An open file of the DOS layer: its handle, owned, closed once when it
// goes. The programs hold these inside the layer's files and never see the
// host's descriptors.
#pragma once

#include <utility>

namespace platform {

class DosFile {
 public:
  DosFile() = default;
  explicit DosFile(int handle) : handle_(handle) {}
  DosFile(DosFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
  DosFile& operator=(DosFile&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
  }
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile() { reset(); }

  bool valid() const { return handle_ >= 0; }
  int handle() const { return handle_; }
  // Closes the file; 0, or the errno of a close that failed (a write the
  // system had held back).
  int reset();

 private:
  int handle_ = -1;
};

}  // namespace platform
