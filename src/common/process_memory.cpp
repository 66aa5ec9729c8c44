/*
 * Reads two figures. The virtual size is the first field of /proc/self/statm, a page count, times
 * the page size, and stays 0 when the file cannot be read. The allocator figures come from glibc's
 * mallinfo2.
 */
#include "common/process_memory.h"

#include <malloc.h>
#include <unistd.h>
#include <cstdio>

namespace corv {

ProcessMemory ReadProcessMemory() {
  ProcessMemory m;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    unsigned long long pages = 0;
    if (std::fscanf(f, "%llu", &pages) == 1) m.TotalAddressSpace = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    std::fclose(f);
  }
  const struct mallinfo2 info = mallinfo2();
  // uordblks counts in-use bytes of the heap arenas and hblkhd counts bytes in separately mapped
  // blocks, so together they are everything handed out.
  m.Allocated = info.uordblks + info.hblkhd;
  m.Free = info.fordblks;
  return m;
}

}  // namespace corv
