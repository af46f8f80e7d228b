/*
 * Hands every caller the same adapter, built on first use.
 */
#include "platform/pc/video_adapter.h"

namespace platform {

VideoAdapter& TheVideoAdapter() {
  static VideoAdapter adapter;
  return adapter;
}

}  // namespace platform
