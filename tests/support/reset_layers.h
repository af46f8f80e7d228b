// Every layer of the door back to its start, so that no state of one run
// in the process reaches the next (the in-process tests and fuzz targets).
#pragma once

namespace testing_support {

void ResetAllLayers();

}  // namespace testing_support
