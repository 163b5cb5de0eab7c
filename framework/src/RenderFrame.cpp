// The render frame's event delivery.
#include "framework/RenderFrame.h"

namespace Zor {

void RenderFrame::Send(int type, int a, int b, int c) {
  tRenderFrameEvent event;
  event.Type = type;
  event.A = a;
  event.B = b;
  event.C = c;
  SendEvent(event);
}

}  // namespace Zor
