#pragma once
// The process's own memory figures, as its allocator and the kernel count them.
#include <cstdint>

namespace corv {

struct ProcessMemory {
  uint64_t TotalAddressSpace = 0;  // virtual size of the process
  uint64_t Allocated = 0;          // bytes handed out by the allocator
  uint64_t Free = 0;               // bytes the allocator holds but has not handed out
};

// Any thread.
ProcessMemory ReadProcessMemory();

}  // namespace corv
