// An object pointer bound to one of its member functions, comparable and ordered by both parts.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

namespace Zor {

template <class Signature>
class MemberCallback;

// The member-function pointer is kept whole in its own bytes: on x64 it is two words, so it
// never fits a void* or an int, and two entries are only equal when every byte matches.
template <class... Args>
class MemberCallback<void(Args...)> {
 public:
  MemberCallback() = default;

  // The object is kept as a pointer to the class that declares the function (B), so a
  // derived object's entry equals one made from the same object seen as a B.
  template <class C, class B, class R>
  MemberCallback(C* object, R (B::*function)(Args...)) {
    Bind<B, R (B::*)(Args...)>(static_cast<B*>(object), function);
  }
  template <class C, class B, class R>
  MemberCallback(C* object, R (B::*function)(Args...) const) {
    Bind<const B, R (B::*)(Args...) const>(static_cast<const B*>(object), function);
  }

  // Calls the function on the object; an entry missing either part does nothing.
  void operator()(Args... args) const {
    if (IsSet()) m_Invoke(m_Object, m_Function, std::forward<Args>(args)...);
  }

  // True when both the object and the function are present.
  bool IsSet() const { return m_Object != nullptr && m_Invoke != nullptr && HasFunction(); }
  void* Object() const { return m_Object; }

  bool operator==(const MemberCallback& other) const {
    return m_Object == other.m_Object && std::memcmp(m_Function, other.m_Function, sizeof m_Function) == 0;
  }
  bool operator!=(const MemberCallback& other) const { return !(*this == other); }
  // Object address first, then the function's bytes.
  bool operator<(const MemberCallback& other) const {
    if (m_Object != other.m_Object) return std::less<void*>()(m_Object, other.m_Object);
    return std::memcmp(m_Function, other.m_Function, sizeof m_Function) < 0;
  }

 private:
  struct Probe;
  using Invoker = void (*)(void*, const unsigned char*, Args...);

  template <class C, class F>
  void Bind(C* object, F function) {
    static_assert(sizeof(F) <= sizeof(m_Function), "member-function pointer does not fit");
    m_Object = const_cast<void*>(static_cast<const volatile void*>(object));
    if (function == nullptr) return;
    std::memcpy(m_Function, &function, sizeof(F));
    m_Invoke = &Call<C, F>;
  }

  template <class C, class F>
  static void Call(void* object, const unsigned char* bytes, Args... args) {
    F function;
    std::memcpy(&function, bytes, sizeof(F));
    (static_cast<C*>(object)->*function)(std::forward<Args>(args)...);
  }

  bool HasFunction() const {
    for (unsigned char b : m_Function)
      if (b) return true;
    return false;
  }

  void* m_Object = nullptr;
  Invoker m_Invoke = nullptr;
  alignas(void*) unsigned char m_Function[sizeof(void (Probe::*)())] = {};
};

}  // namespace Zor
