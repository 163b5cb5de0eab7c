// ByteBufferBench: a text table's worth of small writes into a memory stream, the way a
// table is saved: a u32 length and the text of each cell, 328 KB in all. Prints the time
// of the whole stream and of the same bytes appended one at a time. Not a test.
#include <windows.h>

#include <cstdio>
#include <string>

#include "foundation/ByteBuffer.h"
#include "foundation/Clock.h"
#include "foundation/MemoryStream.h"

namespace {

constexpr uint32_t kBytes = 328 * 1024;

double Now() { return GetTime(4) * 1000.0; }

}  // namespace

int main() {
  const std::string cell = "Menu.Options.Title";
  ByteBuffer table;
  double start = Now();
  {
    MemoryStream stream;
    stream.Open(&table, 2);
    while (table.Size < kBytes) {
      stream.WriteU32(static_cast<uint32_t>(cell.size()));
      stream.WriteBlock(cell.data(), static_cast<uint32_t>(cell.size()));
    }
  }
  const double streamed = Now() - start;

  ByteBuffer bytes;
  start = Now();
  for (uint32_t i = 0; i < table.Size; ++i) bytes.AppendData(table.Data + i, 1);
  const double single = Now() - start;

  std::printf("ByteBuffer: %u bytes as cells of a text table through a memory stream: %.2f ms\n",
              table.Size, streamed);
  std::printf("ByteBuffer: the same bytes appended one at a time: %.2f ms\n", single);
  return bytes.Size == table.Size ? 0 : 1;
}
