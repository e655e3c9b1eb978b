// Failure injection shared by global memory and heaps (see
// win::fail_allocation_after).
#pragma once

namespace win::detail {
// True when the allocation being made is the one that must fail.
bool allocation_should_fail();
} // namespace win::detail
