// The bytes a link holds for the host: appended at the end, written from the
// front. Its room is made once; appending a FIFO load is a copy, not a
// string's growth, and writing some out moves nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace platform {

class OutputQueue {
 public:
  // Room for this many bytes before the queue must grow (its pages are
  // touched only as they fill).
  void Reserve(std::size_t bytes) {
    if (bytes > capacity_) Regrow(bytes);
  }
  void Append(const char* bytes, std::size_t count) {
    if (end_ + count > capacity_) MakeRoom(count);
    std::memcpy(buffer_.get() + end_, bytes, count);
    end_ += count;
  }
  void Append(std::string_view text) { Append(text.data(), text.size()); }
  void Push(char byte) { Append(&byte, 1); }

  const char* data() const { return buffer_.get() + begin_; }
  std::size_t size() const { return end_ - begin_; }
  bool empty() const { return begin_ == end_; }
  // The first count bytes are gone (written out).
  void Consume(std::size_t count) {
    begin_ += count;
    if (begin_ == end_) begin_ = end_ = 0;
  }
  void clear() { begin_ = end_ = 0; }

 private:
  void MakeRoom(std::size_t count) {
    if (size() + count <= capacity_) {
      std::memmove(buffer_.get(), data(), size());
      end_ = size();
      begin_ = 0;
      return;
    }
    Regrow(std::max(capacity_ * 2, size() + count));
  }
  void Regrow(std::size_t capacity) {
    std::unique_ptr<char[]> bigger(new char[capacity]);
    if (!empty()) std::memcpy(bigger.get(), data(), size());
    end_ = size();
    begin_ = 0;
    buffer_ = std::move(bigger);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0, end_ = 0;
};

}  // namespace platform
