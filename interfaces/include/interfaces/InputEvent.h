// Trevane::tInputEvent: the input record the input plug-in hands to the GUI root.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Trevane {

// Record types.
enum : int32_t {
  IET_MOUSE = 1,       // X, KeyOrY = client position; Value = IEB_* button bits
  IET_CHAR = 2,        // Value low 16 bits = the character
  IET_WHEEL_UP = 3,    // wheel turned away from the user (the GUI scrolls by -1)
  IET_WHEEL_DOWN = 4,  // wheel turned toward the user (+1)
  IET_KEY_DOWN = 7,    // KeyOrY = scan code; Value = IEV_* modifier bits
  IET_KEY_UP = 8,
};

// Mouse button bits of IET_MOUSE records.
enum : int32_t { IEB_LEFT = 1, IEB_RIGHT = 2 };
// Modifier bits of key records; the edit box reads Ctrl and Shift from them.
enum : int32_t { IEV_CTRL = 1, IEV_SHIFT = 2 };

// The first twelve bytes have fixed widths. Data is a real pointer, so the record is wider
// than four bytes per field on x64; nothing may rely on its total size.
struct tInputEvent {
  int32_t Type = 0;
  int16_t KeyOrY = 0;  // key code for key records, else the vertical mouse position
  int16_t X = 0;       // horizontal mouse position
  int32_t Value = 0;
  // Optional payload, owned by the record; null when there is none.
  uint8_t* Data = nullptr;
  uint32_t DataLength = 0;

  tInputEvent() = default;
  tInputEvent(int32_t type, int16_t keyOrY, int16_t x, int32_t value)
      : Type(type), KeyOrY(keyOrY), X(x), Value(value) {}

  // A copy owns its own payload of DataLength + 1 bytes, the last one zero. The source is
  // read for DataLength bytes only: its buffer need not carry the extra byte.
  tInputEvent(const tInputEvent& other)
      : Type(other.Type), KeyOrY(other.KeyOrY), X(other.X), Value(other.Value) {
    CopyPayload(other);
  }
  tInputEvent(tInputEvent&& other) noexcept
      : Type(other.Type), KeyOrY(other.KeyOrY), X(other.X), Value(other.Value),
        Data(other.Data), DataLength(other.DataLength) {
    other.Data = nullptr;
    other.DataLength = 0;
  }
  tInputEvent& operator=(const tInputEvent& other) {
    if (this == &other) return *this;
    FreePayload();
    Type = other.Type;
    KeyOrY = other.KeyOrY;
    X = other.X;
    Value = other.Value;
    CopyPayload(other);
    return *this;
  }
  tInputEvent& operator=(tInputEvent&& other) noexcept {
    if (this == &other) return *this;
    FreePayload();
    Type = other.Type;
    KeyOrY = other.KeyOrY;
    X = other.X;
    Value = other.Value;
    Data = other.Data;
    DataLength = other.DataLength;
    other.Data = nullptr;
    other.DataLength = 0;
    return *this;
  }
  ~tInputEvent() { FreePayload(); }

  // Replaces the payload with a copy of length bytes (null or 0: no payload).
  void SetData(const void* data, uint32_t length) {
    FreePayload();
    tInputEvent source;
    source.Data = static_cast<uint8_t*>(const_cast<void*>(data));
    source.DataLength = length;
    CopyPayload(source);
    source.Data = nullptr;
  }

 private:
  // The process heap, so a record copied in one module may be freed in the other.
  void CopyPayload(const tInputEvent& other) {
    Data = nullptr;
    DataLength = 0;
    if (!other.Data) return;
    const size_t bytes = static_cast<size_t>(other.DataLength) + 1;
    void* buffer = GlobalAlloc(GMEM_FIXED, bytes);
    if (!buffer) return;
    if (other.DataLength) std::memcpy(buffer, other.Data, other.DataLength);
    static_cast<uint8_t*>(buffer)[other.DataLength] = 0;
    Data = static_cast<uint8_t*>(buffer);
    DataLength = other.DataLength;
  }
  void FreePayload() {
    if (Data) GlobalFree(Data);
    Data = nullptr;
    DataLength = 0;
  }
};

static_assert(offsetof(tInputEvent, KeyOrY) == 4 && offsetof(tInputEvent, X) == 6 &&
                  offsetof(tInputEvent, Value) == 8,
              "the fixed-width head of tInputEvent is a shared layout");

}  // namespace Trevane
