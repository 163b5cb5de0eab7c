// A probe the soak loads into the running game: on each call it walks the game's heaps, so
// a reading can tell what the heaps hold (ours, in the C runtime's heap) from the process's
// whole private memory (Wine's and the GL driver's pools outside any heap).
#include <windows.h>

#include <malloc.h>

#include "SoakHeapFigures.h"

namespace {

void Walk(HANDLE heap, unsigned long long& bytes, unsigned long long& blocks) {
  if (!HeapLock(heap)) return;
  PROCESS_HEAP_ENTRY entry = {};
  while (HeapWalk(heap, &entry))
    if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData, ++blocks;
  HeapUnlock(heap);
}

}  // namespace

// Run in the game by a remote thread; figures points at memory the soak allocated there.
extern "C" __declspec(dllexport) DWORD WINAPI SoakHeapWalk(LPVOID figures) {
  SoakHeapFigures* out = static_cast<SoakHeapFigures*>(figures);
  *out = SoakHeapFigures();
  const HANDLE crt = reinterpret_cast<HANDLE>(_get_heap_handle());
  Walk(crt, out->CrtBytes, out->CrtBlocks);
  HANDLE heaps[256];
  const DWORD count = GetProcessHeaps(256, heaps);
  for (DWORD i = 0; i < count && i < 256; ++i) {
    if (heaps[i] == crt) continue;
    Walk(heaps[i], out->OtherBytes, out->OtherBlocks);
    ++out->OtherHeaps;
  }
  return 1;
}
