// The input device: key and mouse state per main-loop pass, and the records for the GUI.
#include "InputDevice.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "foundation/Log.h"

namespace Harrowgate {

using Trevane::tInputEvent;

namespace {

// Mouse moves keep arriving while the application is inactive and no pass runs.
constexpr size_t kMaxPending = 1024;

int16_t Clamp16(int value) {
  return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

}  // namespace

InputDevice* InputDevice::Instance() {
  static InputDevice device;
  return &device;
}

InputDevice::~InputDevice() { Unhook(); }

bool InputDevice::Initialize(Zor::IEnvironment*) {
  const DWORD thread = GetCurrentThreadId();
  if (!m_GetHook) m_GetHook = SetWindowsHookExA(WH_GETMESSAGE, GetMessageHook, nullptr, thread);
  if (!m_SendHook) m_SendHook = SetWindowsHookExA(WH_CALLWNDPROC, SendMessageHook, nullptr, thread);
  if (!m_GetHook || !m_SendHook) {
    DebugError("Harrowgate: cannot watch the window messages (error %lu)", GetLastError());
    Unhook();
    m_Active = false;
    return false;
  }
  ResetState();
  m_Active = true;
  // Until the mouse moves, the position is where the cursor stands now.
  if (HWND window = GetActiveWindow()) {
    POINT p;
    if (GetCursorPos(&p) && ScreenToClient(window, &p)) {
      m_MouseWindow = window;
      m_MouseX = p.x;
      m_MouseY = p.y;
    }
  }
  return true;
}

void InputDevice::Release() {
  Unhook();
  LetGoOfCapture();
  ResetState();
  m_Active = false;
}

void InputDevice::Unhook() {
  // The hooks point into this DLL: they must be gone before it is freed.
  if (m_GetHook) UnhookWindowsHookEx(m_GetHook);
  if (m_SendHook) UnhookWindowsHookEx(m_SendHook);
  m_GetHook = nullptr;
  m_SendHook = nullptr;
}

void InputDevice::ResetState() {
  std::fill(std::begin(m_Down), std::end(m_Down), false);
  std::fill(std::begin(m_DownSince), std::end(m_DownSince), false);
  std::fill(std::begin(m_UpSince), std::end(m_UpSince), false);
  std::fill(std::begin(m_WasDown), std::end(m_WasDown), false);
  std::fill(std::begin(m_Held), std::end(m_Held), false);
  std::fill(std::begin(m_Pressed), std::end(m_Pressed), false);
  std::fill(std::begin(m_Released), std::end(m_Released), false);
  std::fill(std::begin(m_AltEnter), std::end(m_AltEnter), false);
  m_PressOrder.clear();
  m_PassPresses.clear();
  m_Pending.clear();
  m_LastIsMove = false;
  m_WheelRest = 0;
  m_CaptureWindow = nullptr;
}

void InputDevice::LetGoOfCapture() {
  // Cleared first: ReleaseCapture sends WM_CAPTURECHANGED, which must not look like a
  // capture someone else took.
  HWND window = m_CaptureWindow;
  m_CaptureWindow = nullptr;
  if (window && GetCapture() == window) ReleaseCapture();
}

LRESULT CALLBACK InputDevice::GetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  // A peek that leaves the message queued shows it again later.
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    Instance()->OnMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK InputDevice::SendMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const CWPSTRUCT* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    Instance()->OnMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void InputDevice::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_Active) return;
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      OnKey(true, wParam, lParam);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      OnKey(false, wParam, lParam);
      break;
    case WM_CHAR:
      // Only what Windows types becomes a character record. Arrows stay key records: as
      // characters 200-208 an edit box would insert them as letters.
      Queue(tInputEvent(Trevane::IET_CHAR, 0, 0, static_cast<int32_t>(wParam & 0xFFFF)));
      break;
    case WM_MOUSEMOVE:
      SetMouse(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      PushMouseRecord(true);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnButton(ScanCode::MouseLeft, true, window, lParam);
      break;
    case WM_LBUTTONUP:
      OnButton(ScanCode::MouseLeft, false, window, lParam);
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      OnButton(ScanCode::MouseRight, true, window, lParam);
      break;
    case WM_RBUTTONUP:
      OnButton(ScanCode::MouseRight, false, window, lParam);
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      OnButton(ScanCode::MouseMiddle, true, window, lParam);
      break;
    case WM_MBUTTONUP:
      OnButton(ScanCode::MouseMiddle, false, window, lParam);
      break;
    case WM_MOUSEWHEEL: {
      // The wheel's position is in screen pixels.
      HWND root = GetAncestor(window, GA_ROOT);
      if (!root) root = window;
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (ScreenToClient(root, &p)) {
        m_MouseWindow = root;
        m_MouseX = p.x;
        m_MouseY = p.y;
      }
      // Fine-grained wheels send parts of a notch; a record stands for a whole one.
      m_WheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
      for (; m_WheelRest >= WHEEL_DELTA; m_WheelRest -= WHEEL_DELTA)
        Queue(tInputEvent(Trevane::IET_WHEEL_UP, Clamp16(m_MouseY), Clamp16(m_MouseX), 0));
      for (; m_WheelRest <= -WHEEL_DELTA; m_WheelRest += WHEEL_DELTA)
        Queue(tInputEvent(Trevane::IET_WHEEL_DOWN, Clamp16(m_MouseY), Clamp16(m_MouseX), 0));
      break;
    }
    case WM_KILLFOCUS:
      // The key-up messages now go to another window.
      ReleaseAll();
      break;
    case WM_ACTIVATE:
      // A window deactivated without the keyboard focus gets no WM_KILLFOCUS.
      if (LOWORD(wParam) == WA_INACTIVE) ReleaseAll();
      break;
    case WM_CAPTURECHANGED:
      // Another window took the capture (a message box, the system's move loop): the
      // button-up messages now go there, and the next press must take the capture again.
      if (m_CaptureWindow && window == m_CaptureWindow &&
          reinterpret_cast<HWND>(lParam) != m_CaptureWindow) {
        m_CaptureWindow = nullptr;
        ReleaseButtons();
      }
      break;
    default:
      break;
  }
}

void InputDevice::OnKey(bool down, WPARAM wParam, LPARAM lParam) {
  const int code = ScanCodeFromKeyMessage(wParam, lParam);
  if (!Valid(code)) return;
  // Alt+Enter belongs to the window (it switches the window mode): a menu that saw its
  // Enter would also start a game or change a setting. Bit 29 is set while Alt is held.
  const bool enter = code == ScanCode::Return || code == ScanCode::PadEnter;
  if (enter && down && !m_Down[code] && (lParam & (1 << 29)) != 0) m_AltEnter[code] = true;
  if (m_AltEnter[code]) {
    if (!down) m_AltEnter[code] = false;
    return;
  }
  if (down) {
    // Auto-repeat is no new press; bit 30 also catches a key held since before Initialize.
    const bool repeat = m_Down[code] || (lParam & (1 << 30)) != 0;
    m_Down[code] = true;
    if (!repeat) {
      m_DownSince[code] = true;
      m_PressOrder.push_back(code);
    }
  } else {
    if (!m_Down[code]) return;
    m_Down[code] = false;
    m_UpSince[code] = true;
  }
  Queue(tInputEvent(down ? Trevane::IET_KEY_DOWN : Trevane::IET_KEY_UP,
                    static_cast<int16_t>(code), 0, Modifiers()));
}

void InputDevice::OnButton(int code, bool down, HWND window, LPARAM lParam) {
  SetMouse(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  if (down) {
    if (!m_Down[code]) {
      m_Down[code] = true;
      m_DownSince[code] = true;
    }
    // Held buttons keep the mouse messages coming outside the window, so a release there
    // is not lost.
    if (!m_CaptureWindow) {
      m_CaptureWindow = window;
      SetCapture(window);
    }
  } else {
    if (m_Down[code]) {
      m_Down[code] = false;
      m_UpSince[code] = true;
    }
    if (!m_Down[ScanCode::MouseLeft] && !m_Down[ScanCode::MouseRight] &&
        !m_Down[ScanCode::MouseMiddle])
      LetGoOfCapture();
  }
  PushMouseRecord(false);
}

void InputDevice::SetMouse(HWND window, POINT client) {
  HWND root = GetAncestor(window, GA_ROOT);
  if (root && root != window) MapWindowPoints(window, root, &client, 1);
  m_MouseWindow = root ? root : window;
  m_MouseX = client.x;
  m_MouseY = client.y;
}

void InputDevice::PushMouseRecord(bool move) {
  Queue(tInputEvent(Trevane::IET_MOUSE, Clamp16(m_MouseY), Clamp16(m_MouseX), ButtonBits()), move);
}

void InputDevice::Queue(tInputEvent&& record, bool move) {
  // Plain moves between two passes collapse into the last position; a record of a button
  // change keeps the position where the button changed.
  if (move && m_LastIsMove && !m_Pending.empty() && m_Pending.back().Value == record.Value) {
    m_Pending.back() = std::move(record);
    return;
  }
  m_LastIsMove = false;
  if (m_Pending.size() >= kMaxPending) return;
  m_Pending.push_back(std::move(record));
  m_LastIsMove = move;
}

void InputDevice::ReleaseAll() {
  std::fill(std::begin(m_AltEnter), std::end(m_AltEnter), false);
  for (int code = 1; code < kCodeCount; ++code) {
    if (!m_Down[code] || IsMouseCode(code)) continue;
    m_Down[code] = false;
    m_UpSince[code] = true;
    Queue(tInputEvent(Trevane::IET_KEY_UP, static_cast<int16_t>(code), 0, Modifiers()));
  }
  ReleaseButtons();
  LetGoOfCapture();
}

void InputDevice::ReleaseButtons() {
  bool button = false;
  for (int code : {ScanCode::MouseLeft, ScanCode::MouseRight, ScanCode::MouseMiddle}) {
    if (!m_Down[code]) continue;
    m_Down[code] = false;
    m_UpSince[code] = true;
    button = true;
  }
  if (button) PushMouseRecord(false);
}

int32_t InputDevice::Modifiers() const {
  int32_t bits = 0;
  if (m_Down[ScanCode::LeftCtrl] || m_Down[ScanCode::RightCtrl]) bits |= Trevane::IEV_CTRL;
  if (m_Down[ScanCode::LeftShift] || m_Down[ScanCode::RightShift]) bits |= Trevane::IEV_SHIFT;
  return bits;
}

int32_t InputDevice::ButtonBits() const {
  return (m_Down[ScanCode::MouseLeft] ? Trevane::IEB_LEFT : 0) |
         (m_Down[ScanCode::MouseRight] ? Trevane::IEB_RIGHT : 0);
}

void InputDevice::Update(float) {
  if (!m_Active) return;
  for (int code = 0; code < kCodeCount; ++code) {
    // A key pressed and let go between two passes still counts as held for this one.
    m_Held[code] = m_Down[code] || m_DownSince[code];
    m_Pressed[code] = m_DownSince[code];
    m_Released[code] = !m_WasDown[code] || m_UpSince[code];
    m_WasDown[code] = m_Down[code];
    m_DownSince[code] = false;
    m_UpSince[code] = false;
  }
  m_PassPresses.swap(m_PressOrder);
  m_PressOrder.clear();

  // The GUI root works off one queued record per call, so each record gets its own call.
  std::vector<tInputEvent> records;
  records.swap(m_Pending);
  m_LastIsMove = false;
  for (const tInputEvent& record : records) {
    // A listener may stop the device.
    if (!m_Active) break;
    m_Producer.PostEvent(record);
    m_Producer.ProcessQueuedEvents();
  }
}

int InputDevice::GetPressedKey() {
  if (!m_Active) return 0;
  for (int code : m_PassPresses)
    if (m_Pressed[code]) return code;
  return 0;
}

bool InputDevice::IsKeyDown(int code) { return m_Active && Valid(code) && m_Held[code]; }

bool InputDevice::IsKeyPressed(int code) { return m_Active && Valid(code) && m_Pressed[code]; }

bool InputDevice::IsButtonReleased(int code) {
  return m_Active && Valid(code) && m_Released[code];
}

void InputDevice::ClearButton(int code) {
  if (Valid(code)) m_Pressed[code] = false;
}

bool InputDevice::IsShiftDown() {
  return m_Active && (m_Held[ScanCode::LeftShift] || m_Held[ScanCode::RightShift]);
}

bool InputDevice::IsCtrlDown() {
  return m_Active && (m_Held[ScanCode::LeftCtrl] || m_Held[ScanCode::RightCtrl]);
}

POINT* InputDevice::GetMousePos(POINT* out) {
  if (out) {
    out->x = m_MouseX;
    out->y = m_MouseY;
  }
  return out;
}

int InputDevice::GetControllerCode(int control) {
  // No controller: the keyboard's own codes stand in.
  switch (control) {
    case 0: return ScanCode::Left;
    case 1: return ScanCode::Right;
    case 6: return ScanCode::Return;
    default: return 0;
  }
}

}  // namespace Harrowgate
