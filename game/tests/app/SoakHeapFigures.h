// What one walk of the game's heaps found, written by the probe inside the game and read
// back by the soak.
#pragma once

struct SoakHeapFigures {
  // The C runtime's heap: malloc and new of the game, its plug-ins and static libraries
  // (and of Wine's own DLLs that share that runtime).
  unsigned long long CrtBytes = 0, CrtBlocks = 0;
  // Its regions' committed bytes: the busy ones, the free blocks kept, and the headers.
  unsigned long long CrtCommitted = 0;
  // Every other heap of the process (the process heap among them).
  unsigned long long OtherBytes = 0, OtherBlocks = 0, OtherHeaps = 0, OtherCommitted = 0;
  // What the game and its plug-ins hold through GlobalAlloc (on the process heap, among the
  // other heaps) more than when the probe came: counted by their imports, led through it.
  long long GlobalBytes = 0, GlobalBlocks = 0;
};
