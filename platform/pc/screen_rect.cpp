#include "platform/pc/screen_rect.h"

#include <cstring>

#include "platform/pc/port_bus.h"
#include "platform/pc/video_adapter.h"
#include "platform/pc/video_bios.h"
#include "platform/pc/virtual_pc.h"

namespace platform {

namespace {

// The text memory at a segment: the screen when the adapter has its memory
// there, nothing otherwise.
std::uint8_t* TextMemoryAt(std::uint16_t segment) {
  VideoAdapter& video = TheVideoAdapter();
  std::uint16_t adapter = video.startup_mode == 7 ? kMonoTextSegment : kColorTextSegment;
  return segment == adapter ? video.memory.bytes.data() : nullptr;
}

// On a CGA a copy during the display causes snow: wait for the vertical
// retrace and blank the display around it.
template <typename Copy>
void WithoutSnow(Copy copy) {
  if (!TheVideoAdapter().snow_check) return copy();
  ThePc();  // the CGA sits on the bus once the machine is built
  while ((PortIn(0x3DA) & 0x08) == 0) {
  }
  PortOut(0x3D8, 0x25);
  copy();
  PortOut(0x3D8, BiosModeControlCopy());
}

}  // namespace

void SaveScreenRect(int x1, int y1, int x2, int y2, std::uint8_t* buffer) {
  WithoutSnow([&] {
    const std::uint8_t* memory = TextMemoryAt(VideoSegment);
    const std::size_t row_bytes = static_cast<std::size_t>(x2 - x1 + 1) * 2;
    for (int y = y1; y <= y2; ++y, buffer += row_bytes) {
      if (memory) {
        std::memcpy(buffer, memory + (y - 1) * 160 + (x1 - 1) * 2, row_bytes);
      } else {
        std::memset(buffer, 0xFF, row_bytes);
      }
    }
  });
}

void RestoreScreenRect(int x1, int y1, int x2, int y2, const std::uint8_t* buffer) {
  WithoutSnow([&] {
    std::uint8_t* memory = TextMemoryAt(VideoSegment);
    if (!memory) return;
    const std::size_t row_bytes = static_cast<std::size_t>(x2 - x1 + 1) * 2;
    for (int y = y1; y <= y2; ++y, buffer += row_bytes) {
      std::memcpy(memory + (y - 1) * 160 + (x1 - 1) * 2, buffer, row_bytes);
    }
    ++TheVideoAdapter().memory.generation;
  });
}

}  // namespace platform
