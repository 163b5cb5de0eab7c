// Harrowgate::InputDevice: keyboard and mouse from the game thread's window messages.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "KeyCodes.h"
#include "foundation/EventProducer.h"
#include "foundation/Service.h"
#include "interfaces/XInputDevice.h"

namespace Harrowgate {

// Input is read from the messages of the thread that called Initialize, through two thread
// hooks: one sees every message taken from the queue (keys, characters and mouse input are
// posted), the other every message sent (focus loss, and input that others send). Hooks see
// the messages before any window procedure and need neither the window handle nor a place
// in the framework's handler chain, and they leave every message untouched.
class InputDevice : public Zor::Service::ServiceImpl<XInputDevice> {
 public:
  // The DLL's single device.
  static InputDevice* Instance();

  InputDevice() = default;
  ~InputDevice() override;
  InputDevice(const InputDevice&) = delete;
  InputDevice& operator=(const InputDevice&) = delete;

  bool Initialize(Zor::IEnvironment* registry) override;
  void Release() override;
  bool HasAlternativeKeys() override { return false; }
  int GetPressedKey() override;
  bool IsKeyDown(int code) override;
  bool IsKeyPressed(int code) override;
  int MapKey(int code) override { return code; }
  bool IsButtonDown(int code) override { return IsKeyDown(code); }
  bool IsButtonPressed(int code) override { return IsKeyPressed(code); }
  bool IsButtonReleased(int code) override;
  void ClearButton(int code) override;
  bool IsShiftDown() override;
  bool IsCtrlDown() override;
  int GetMouseX() override { return m_MouseX; }
  int GetMouseY() override { return m_MouseY; }
  POINT* GetMousePos(POINT* out) override;
  const char* GetKeyName(int code) override { return KeyName(code); }
  int GetControllerCode(int control) override;

  void AddListener(IEventListener<Trevane::tInputEvent>* listener) override {
    m_Producer.AddListener(listener);
  }
  void RemoveListener(IEventListener<Trevane::tInputEvent>* listener) override {
    m_Producer.RemoveListener(listener);
  }
  void RemoveAllListeners() override { m_Producer.RemoveAllListeners(); }
  void PostEvent(const Trevane::tInputEvent& event) override { m_Producer.PostEvent(event); }
  bool SendEvent(const Trevane::tInputEvent& event) override {
    return m_Producer.SendEvent(event);
  }
  void ProcessQueuedEvents() override { m_Producer.ProcessQueuedEvents(); }

  void Update(float elapsedSeconds) override;

 private:
  static LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK SendMessageHook(int code, WPARAM wParam, LPARAM lParam);

  void OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnKey(bool down, WPARAM wParam, LPARAM lParam);
  void OnButton(int code, bool down, HWND window, LPARAM lParam);
  void SetMouse(HWND window, POINT client);
  void PushMouseRecord(bool move);
  void Queue(Trevane::tInputEvent&& record, bool move = false);
  // Lets go of every held key and button, with the records a real release would give.
  void ReleaseAll();
  // Lets go of the held mouse buttons only, with one mouse record when any was held.
  void ReleaseButtons();
  void LetGoOfCapture();
  void ResetState();
  void Unhook();
  int32_t Modifiers() const;
  int32_t ButtonBits() const;
  static bool Valid(int code) { return code > 0 && code < kCodeCount; }

  bool m_Active = false;
  HHOOK m_GetHook = nullptr;
  HHOOK m_SendHook = nullptr;

  // Live state, changed by the messages.
  bool m_Down[kCodeCount] = {};
  // Went down since the last pass.
  bool m_DownSince[kCodeCount] = {};
  // Went up since the last pass.
  bool m_UpSince[kCodeCount] = {};
  // The live state when the last pass was taken.
  bool m_WasDown[kCodeCount] = {};
  // Key codes in the order they went down since the last pass.
  std::vector<int> m_PressOrder;
  // An Enter pressed with Alt held: the window-mode switch's, seen by nobody until its
  // key goes up again.
  bool m_AltEnter[kCodeCount] = {};

  // This pass's state, taken by Update.
  bool m_Held[kCodeCount] = {};
  bool m_Pressed[kCodeCount] = {};
  bool m_Released[kCodeCount] = {};
  std::vector<int> m_PassPresses;

  // The window of the last mouse message; positions are in its client pixels.
  HWND m_MouseWindow = nullptr;
  int m_MouseX = 0;
  int m_MouseY = 0;
  int m_WheelRest = 0;
  // The window the device gave the mouse capture to while a button is held, or null.
  HWND m_CaptureWindow = nullptr;

  // Records of the messages since the last pass, delivered by Update.
  std::vector<Trevane::tInputEvent> m_Pending;
  bool m_LastIsMove = false;
  EventProducer<Trevane::tInputEvent> m_Producer;
};

}  // namespace Harrowgate
