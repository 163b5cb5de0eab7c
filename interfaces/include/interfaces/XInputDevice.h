// The input plug-in's interface: its operation table, its source of input records and its
// per-pass update, plus the plug-in's one export.
#pragma once

#include <windows.h>

#include "foundation/EventProducer.h"
#include "foundation/IService.h"
#include "interfaces/InputEvent.h"
#include "interfaces/ScanCodes.h"

namespace Zor {
class IEnvironment;
}

// The third table of the device: driven by the main loop.
class IInputUpdate {
 public:
  virtual ~IInputUpdate() = default;
  // Once per main-loop pass, after the window messages of the pass were dispatched: takes
  // the input gathered since the last pass as this pass's state and delivers its records.
  virtual void Update(float elapsedSeconds) = 0;
};

// Registered as the service "Input"; its key codes are those of ScanCodes.h. The GUI root
// joins the record source when the service is added and leaves it when it is removed.
class XInputDevice : public Zor::IService,
                     public IEventProducer<Trevane::tInputEvent>,
                     public IInputUpdate {
 public:
  ~XInputDevice() override = default;

  // Starts the device; false means the plug-in cannot be used. Called again after Release
  // (the console closes).
  virtual bool Initialize(Zor::IEnvironment* registry) = 0;
  // Stops the device: before the DLL is freed, and while the console is open. Every query
  // then reports no input, but the object stays callable.
  virtual void Release() = 0;
  // True when the first-run bindings must use the codes 219 to 227 through MapKey.
  virtual bool HasAlternativeKeys() = 0;
  // A key code whose press falls in this pass, 0 when there is none.
  virtual int GetPressedKey() = 0;
  // Held in this pass.
  virtual bool IsKeyDown(int code) = 0;
  // Went down in this pass (one pass only, however long it is held).
  virtual bool IsKeyPressed(int code) = 0;
  // The code stored in the key bindings for a key code.
  virtual int MapKey(int code) = 0;
  // As IsKeyDown and IsKeyPressed, for a binding code; code 0 (unbound) is never down.
  virtual bool IsButtonDown(int code) = 0;
  virtual bool IsButtonPressed(int code) = 0;
  // True when the code was up at the previous pass: a press now is a new press, not a key
  // still held from before.
  virtual bool IsButtonReleased(int code) = 0;
  // Consumes the code's press: no query reports it pressed for the rest of this pass.
  virtual void ClearButton(int code) = 0;
  virtual bool IsShiftDown() = 0;
  virtual bool IsCtrlDown() = 0;
  // Mouse position in client pixels of the game window.
  virtual int GetMouseX() = 0;
  virtual int GetMouseY() = 0;
  // Fills and returns out.
  virtual POINT* GetMousePos(POINT* out) = 0;
  // Display name of a code; never null, valid for the life of the DLL ("" for unknown codes).
  virtual const char* GetKeyName(int code) = 0;
  // A code for IsButtonPressed: control 0 left, 1 right, 6 confirm; 0 for other controls.
  virtual int GetControllerCode(int control) = 0;
};

// The plug-in's export "GetInterface": the DLL's single device, which the DLL owns.
extern "C" {
typedef XInputDevice* (*GetInputInterfaceFn)();
}
