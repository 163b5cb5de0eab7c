// Zor::CRefCountObject: base of objects shared through a reference count.
#pragma once

namespace Zor {

// Holders call AddRef when they take a reference and Release when they drop it; the object
// deletes itself when the count drops from 1 to 0.
class CRefCountObject {
 public:
  int RefCount = 0;

  virtual ~CRefCountObject() = default;

  void AddRef() { ++RefCount; }
  void Release() {
    if (RefCount-- == 1) delete this;
  }
};

}  // namespace Zor
