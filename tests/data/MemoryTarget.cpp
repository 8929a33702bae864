// A process whose memory the tests read and write: regions of known bytes
// with known protections, their addresses printed, commands read from stdin.
//
//   data_memory_target [many N]
//
// Prints (hexadecimal addresses and sizes):
//   pid <decimal>
//   rw <address> <size>        read-write, byte i = TargetByte(i)
//   ro <address> <size>        read-only, the same bytes
//   noaccess <address> <size>  no access
//   guard <address> <size>     read-write with the guard modifier
//   many <address> <count>     with "many N": N pages alternating read-write
//                              and read-only, each its own region
//   marker <address> <size>    read-write, the text "KovMarker" and the pid
//                              in decimal (made at run time: the program
//                              file does not hold it)
//   ready
// or, when a step fails, "error <step> <Windows error code>" and exit code 2.
// Then reads commands, one a line:
//   peek <address>   prints "byte <hh>", the byte at a read-write address
//   exit             ends the process (so does the end of stdin)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

uint8_t TargetByte(size_t i) { return static_cast<uint8_t>(i * 7 + 1); }

// Says which step failed and with what error, and ends.
[[noreturn]] void Fail(const char* name) {
  std::printf("error %s %lu\n", name, GetLastError());
  std::exit(2);
}

void* Region(size_t size, DWORD protection, const char* name) {
  void* p = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!p) Fail(name);
  auto* b = static_cast<uint8_t*>(p);
  for (size_t i = 0; i < size; ++i) b[i] = TargetByte(i);
  DWORD old = 0;
  if (protection != PAGE_READWRITE && !VirtualProtect(p, size, protection, &old)) Fail(name);
  std::printf("%s %llx %llx\n", name, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)),
              static_cast<unsigned long long>(size));
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("pid %lu\n", GetCurrentProcessId());
  Region(3 * 4096, PAGE_READWRITE, "rw");
  Region(2 * 4096, PAGE_READONLY, "ro");
  Region(4096, PAGE_NOACCESS, "noaccess");
  Region(4096, PAGE_READWRITE | PAGE_GUARD, "guard");
  {
    auto* m = static_cast<char*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!m) Fail("marker");
    const char shifted[] = "LpwNbslfs";  // each letter one above the marker's
    for (size_t i = 0; i + 1 < sizeof shifted; ++i) m[i] = static_cast<char>(shifted[i] - 1);
    std::snprintf(m + sizeof shifted - 1, 32, "%lu", GetCurrentProcessId());
    std::printf("marker %llx %llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(m)), 4096ull);
  }
  if (argc == 3 && std::strcmp(argv[1], "many") == 0) {
    size_t n = std::strtoul(argv[2], nullptr, 10);
    auto* base = static_cast<uint8_t*>(VirtualAlloc(nullptr, n * 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!base) Fail("many");
    for (size_t i = 0; i < n * 4096; ++i) base[i] = TargetByte(i);
    DWORD old = 0;
    for (size_t i = 1; i < n; i += 2) VirtualProtect(base + i * 4096, 4096, PAGE_READONLY, &old);
    std::printf("many %llx %llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(base)),
                static_cast<unsigned long long>(n));
  }
  std::printf("ready\n");
  std::fflush(stdout);

  char line[256];
  while (std::fgets(line, sizeof line, stdin)) {
    unsigned long long address = 0;
    if (std::sscanf(line, "peek %llx", &address) == 1) {
      std::printf("byte %02x\n", *reinterpret_cast<volatile uint8_t*>(static_cast<uintptr_t>(address)));
      std::fflush(stdout);
    } else if (std::strncmp(line, "exit", 4) == 0) {
      break;
    }
  }
  return 0;
}
