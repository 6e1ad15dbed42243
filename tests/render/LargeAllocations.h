// This test binary's own operator new, counting the allocations of a megabyte or more (a
// 720 x 1280 frame is 3.7 MB). The GL driver's buffers come from malloc and are not counted.
#pragma once
#include <cstdint>

namespace rebound::testing {

uint64_t LargeAllocations();

}  // namespace rebound::testing
