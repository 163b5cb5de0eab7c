// Zor::RenderFrame, the "WindowFrame" service: the display mode and the frame-size events.
#pragma once

#include <windows.h>

#include "foundation/EventHandler.h"
#include "foundation/Service.h"

namespace Zor {

// Type 1: the frame size changed (A width, B height, C 0); type 3: the display mode
// changed (A, B, C 0).
struct tRenderFrameEvent {
  int Type = 0;
  int A = 0;
  int B = 0;
  int C = 0;
};

// What other services see of "WindowFrame": the frame size and the list of size handlers
// (the GUI root resizes itself on type 1).
class IRenderFrame : public Zor::IService {
 public:
  ~IRenderFrame() override = default;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  // An image format number (4 is 16-bit).
  virtual int GetFormat() = 0;
  virtual bool IsFullscreen() = 0;
  virtual HWND GetWindow() = 0;
  // Handlers join and leave here; they are called with every event the frame sends.
  virtual IEventHandler<tRenderFrameEvent>* GetEventHandler() = 0;
};

class RenderFrame : public EventHandler<tRenderFrameEvent>,
                    public Zor::Service::ServiceImpl<IRenderFrame> {
 public:
  RenderFrame() = default;
  ~RenderFrame() override = default;
  RenderFrame(const RenderFrame&) = delete;
  RenderFrame& operator=(const RenderFrame&) = delete;

  // The part registered as "WindowFrame".
  Zor::IService* ServicePart() { return static_cast<IRenderFrame*>(this); }

  // Delivers the event to every handler at once.
  void Send(int type, int a, int b, int c);

  int GetWidth() override { return Width; }
  int GetHeight() override { return Height; }
  int GetFormat() override { return Format; }
  bool IsFullscreen() override { return FullScreen; }
  HWND GetWindow() override { return Window; }
  IEventHandler<tRenderFrameEvent>* GetEventHandler() override { return this; }

  // The display mode; width 0 means none was configured.
  int Width = 0;
  int Height = 0;
  int Format = 0;
  bool FullScreen = false;
  HWND Window = nullptr;
};

}  // namespace Zor
