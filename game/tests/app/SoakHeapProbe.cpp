// A probe the soak loads into the running game: on each call it walks the game's heaps, so
// a reading can tell what the heaps hold (ours, in the C runtime's heap) from the process's
// whole private memory (Wine's and the GL driver's pools outside any heap). It also leads
// the game's and its plug-ins' GlobalAlloc and GlobalFree through counters, as those share
// the process heap with Wine's own.
#include <windows.h>

#include <malloc.h>

#include <atomic>
#include <cstring>
#include <initializer_list>

#include "SoakHeapFigures.h"

namespace {

std::atomic<long long> g_GlobalBytes{0}, g_GlobalBlocks{0};

HGLOBAL WINAPI CountedGlobalAlloc(UINT flags, SIZE_T bytes) {
  HGLOBAL block = GlobalAlloc(flags, bytes);
  if (block) g_GlobalBytes += static_cast<long long>(GlobalSize(block)), ++g_GlobalBlocks;
  return block;
}

HGLOBAL WINAPI CountedGlobalFree(HGLOBAL block) {
  const SIZE_T bytes = block ? GlobalSize(block) : 0;
  HGLOBAL left = GlobalFree(block);
  if (block && !left) g_GlobalBytes -= static_cast<long long>(bytes), --g_GlobalBlocks;
  return left;
}

// Points module's imports of kernel32's GlobalAlloc and GlobalFree at the counters.
void LeadImports(HMODULE module) {
  if (!module) return;
  auto* base = reinterpret_cast<BYTE*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return;
  for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
       import->Name; ++import) {
    if (_stricmp(reinterpret_cast<char*>(base + import->Name), "kernel32.dll") != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
    for (; import->OriginalFirstThunk && names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const char* name =
          reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
      ULONGLONG to = 0;
      if (std::strcmp(name, "GlobalAlloc") == 0)
        to = reinterpret_cast<ULONGLONG>(&CountedGlobalAlloc);
      else if (std::strcmp(name, "GlobalFree") == 0)
        to = reinterpret_cast<ULONGLONG>(&CountedGlobalFree);
      if (!to) continue;
      DWORD was = 0;
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &was))
        continue;
      slots->u1.Function = to;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, was, &was);
    }
  }
}

// Busy bytes and blocks, and the committed bytes of the regions: busy, free blocks kept and
// headers. A block too large for a region comes as a busy entry of a region index no region
// entry had, and counts as committed whole.
void Walk(HANDLE heap, unsigned long long& bytes, unsigned long long& blocks,
          unsigned long long& committed) {
  if (!HeapLock(heap)) return;
  PROCESS_HEAP_ENTRY entry = {};
  bool region[256] = {};
  while (HeapWalk(heap, &entry)) {
    if (entry.wFlags & PROCESS_HEAP_REGION) {
      region[entry.iRegionIndex] = true;
      committed += entry.Region.dwCommittedSize;
    }
    if (!(entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)) continue;
    bytes += entry.cbData, ++blocks;
    if (!region[entry.iRegionIndex]) committed += entry.cbData;
  }
  HeapUnlock(heap);
}

}  // namespace

// Run in the game by a remote thread; figures points at memory the soak allocated there.
extern "C" __declspec(dllexport) DWORD WINAPI SoakHeapWalk(LPVOID figures) {
  SoakHeapFigures* out = static_cast<SoakHeapFigures*>(figures);
  *out = SoakHeapFigures();
  const HANDLE crt = reinterpret_cast<HANDLE>(_get_heap_handle());
  Walk(crt, out->CrtBytes, out->CrtBlocks, out->CrtCommitted);
  HANDLE heaps[256];
  const DWORD count = GetProcessHeaps(256, heaps);
  for (DWORD i = 0; i < count && i < 256; ++i) {
    if (heaps[i] == crt) continue;
    Walk(heaps[i], out->OtherBytes, out->OtherBlocks, out->OtherCommitted);
    ++out->OtherHeaps;
  }
  out->GlobalBytes = g_GlobalBytes;
  out->GlobalBlocks = g_GlobalBlocks;
  return 1;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH)
    for (HMODULE module : {GetModuleHandleA(nullptr), GetModuleHandleA("Pentarch.dll"),
                           GetModuleHandleA("Harrowgate.dll")})
      LeadImports(module);
  return TRUE;
}
