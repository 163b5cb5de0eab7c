// ICloneAble: the named, cloneable root of every GUI component and game state.
#pragma once

#include <string>

class ICloneAble {
 public:
  virtual ~ICloneAble() = default;
  // A new object of the same class and state; the caller owns it.
  virtual ICloneAble* Clone() const = 0;

  // The factory key that created the object, or the GUI class key.
  const std::string& GetName() const { return m_Name; }
  void SetName(const std::string& name) { m_Name = name; }

 protected:
  std::string m_Name;
};
