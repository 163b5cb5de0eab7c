// The generic renderer layer: resource lists, state replay, stored transforms and
// viewport, the display-mode list, window styles and channel diagnostics.
#include "XBasicRenderer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/DebugService.h"
#include "foundation/StringFormat.h"

namespace {
// Both the current and the initial viewport start as this value, so a getter called before any
// device exists returns defined numbers.
const tViewport kInitialViewport{0, 0, 0, 0, 0.0f, 1.0f};
}

XBasicRenderer::XBasicRenderer()
    : m_Viewport(kInitialViewport), m_InitialViewport(kInitialViewport) {
  // Every slot gets a defined neutral matrix, because RestoreStates replays all five, including
  // those no caller has set.
  for (matrix4& t : m_Transforms) t.identity();
}

// Virtual calls made from a destructor resolve to this class, so these run the generic versions
// even when a derived renderer overrides them.
XBasicRenderer::~XBasicRenderer() {
  // The device layer destroys everything while its device exists; whatever is still
  // listed here was made without one and is still ours to free.
  DestroyAllFonts();
  DestroyAllTextures();
  DestroyAllVertexBuffers();
}

void XBasicRenderer::AddTexture(XTexture* texture) { m_Textures.push_back(texture); }
void XBasicRenderer::AddVertexBuffer(XVertexBuffer* buffer) { m_VertexBuffers.push_back(buffer); }
void XBasicRenderer::AddFont(XFont* font) { m_Fonts.push_back(font); }

// Releases without deleting or unlisting, so the same objects can be restored later. Null entries
// are skipped because AddTexture takes any pointer.
void XBasicRenderer::ReleaseAllTextures() {
  for (XTexture* texture : m_Textures)
    if (texture) texture->Release();
}

// The pointer is only compared until it is found in the list, so one that is not listed is neither
// released nor deleted. Only the first match is removed, which means a texture must be added at
// most once.
void XBasicRenderer::DestroyTexture(XTexture* texture) {
  if (!texture) return;
  for (auto it = m_Textures.begin(); it != m_Textures.end(); ++it) {
    if (*it != texture) continue;
    // Unlisted before Release and delete, so code called back from either no longer finds it. The
    // erase also invalidates the iterator, hence the return instead of going on with the loop.
    m_Textures.erase(it);
    texture->Release();
    delete texture;
    return;
  }
}

void XBasicRenderer::DestroyAllTextures() {
  // Taken out of the list first, so a destructor that calls back into the renderer never
  // sees an object being deleted.
  std::vector<XTexture*> list;
  list.swap(m_Textures);
  for (XTexture* texture : list) {
    if (!texture) continue;
    texture->Release();
    delete texture;
  }
}

// Replays everything stored through the virtual setters, so a derived renderer's overrides can
// send it on to the device. DeviceTest expects this replay after each reset.
void XBasicRenderer::RestoreStates() {
  StateCache states;
  // Emptying the live cache first lets SetState write its entries anew without disturbing the
  // loop, and no old entry is left that could make a value look already set.
  states.swap(m_StateCache);
  // The key holds type and stage, while SetState takes type, value, stage: light 3 switched on is
  // stored as {RS_LIGHT, 3} -> RSV_TRUE and replayed as SetState(RS_LIGHT, RSV_TRUE, 3).
  for (const auto& entry : states)
    SetState(static_cast<eState>(entry.first.first), static_cast<eStateValue>(entry.second),
             entry.first.second);
  for (int i = 0; i < kTransformCount; ++i) {
    // A copy is passed because SetTransform assigns to this same element; source and destination
    // stay separate objects. The material and the lights below are copied likewise.
    matrix4 copy = m_Transforms[i];
    SetTransform(i, &copy);
  }
  tMaterial material = m_Material;
  SetMaterial(&material);
  for (int i = 0; i < kLightCount; ++i) {
    // Slots still at their zero-initialised type were never given a light, so there is nothing to
    // send.
    if (m_Lights[i].Type == LIGHT_UNUSED) continue;
    tLight light = m_Lights[i];
    SetLight(i, &light);
  }
}

void XBasicRenderer::DestroyAllVertexBuffers() {
  std::vector<XVertexBuffer*> list;
  list.swap(m_VertexBuffers);
  for (XVertexBuffer* buffer : list) {
    if (!buffer) continue;
    buffer->Release();
    delete buffer;
  }
}

void XBasicRenderer::ReleaseAllVertexBuffers() {
  for (XVertexBuffer* buffer : m_VertexBuffers)
    if (buffer) buffer->Release();
}

// Counterpart of ReleaseAllVertexBuffers, which leaves the buffers listed so that they can be
// found here.
void XBasicRenderer::RestoreAllVertexBuffers() {
  for (XVertexBuffer* buffer : m_VertexBuffers)
    if (buffer) buffer->Restore();
}

void XBasicRenderer::RestoreAllFonts() {
  // By index: a reload may add page textures, never fonts, but stay safe if it did.
  for (size_t i = 0; i < m_Fonts.size(); ++i)
    if (m_Fonts[i]) m_Fonts[i]->Reload();
}

void XBasicRenderer::DestroyFont(XFont* font) {
  if (!font) return;
  for (auto it = m_Fonts.begin(); it != m_Fonts.end(); ++it) {
    if (*it != font) continue;
    // Same order as in DestroyTexture: unlist, release the letters, then delete.
    m_Fonts.erase(it);
    font->ReleaseLetters();
    delete font;
    return;
  }
}

void XBasicRenderer::DestroyAllFonts() {
  std::vector<XFont*> list;
  list.swap(m_Fonts);
  for (XFont* font : list) {
    if (!font) continue;
    font->ReleaseLetters();
    delete font;
  }
}

void XBasicRenderer::SetTransform(int type, const matrix4* matrix) {
  if (type < 0 || type >= kTransformCount || !matrix) return;
  m_Transforms[type] = *matrix;
}

tViewport XBasicRenderer::GetViewport() { return m_Viewport; }

tViewport XBasicRenderer::GetInitialViewport() { return m_InitialViewport; }

matrix4* XBasicRenderer::GetTransform(matrix4* out, int type) {
  if (out && type >= 0 && type < kTransformCount) *out = m_Transforms[type];
  return out;
}

// The full-screen branch saves the window's menu, placement and styles before stripping them, and
// the windowed branch puts them back. Callers must pair the two: a second full-screen call in a
// row would save the borderless window over the real one, and a windowed call with nothing saved
// would apply zero styles.
void XBasicRenderer::AdjustWindowForMode(HWND window, bool windowed) {
  if (!windowed) {
    m_SavedMenu = GetMenu(window);
    SetMenu(window, nullptr);
    m_SavedPlacement = WINDOWPLACEMENT{};
    // GetWindowPlacement fails unless the length is filled in beforehand.
    m_SavedPlacement.length = sizeof(WINDOWPLACEMENT);
    GetWindowPlacement(window, &m_SavedPlacement);
    m_SavedStyle = GetWindowLongA(window, GWL_STYLE);
    m_SavedExStyle = GetWindowLongA(window, GWL_EXSTYLE) & ~WS_EX_TOPMOST;
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE));
    // Windows caches frame data, so the new style shows only after SWP_FRAMECHANGED. The other
    // flags keep position, size and z-order as they are.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  m_SavedExStyle &= ~WS_EX_TOPMOST;
  SetWindowPlacement(window, &m_SavedPlacement);
  LogChannel("Renderer.Full", "AdjustWindowForMode Windowed");
  LogChannel("Renderer.Full", "Actual Window Styles %x",
             static_cast<unsigned>(GetWindowLongA(window, GWL_STYLE)));
  LogChannel("Renderer.Full", "Actual Window ExStyles %x",
             static_cast<unsigned>(GetWindowLongA(window, GWL_EXSTYLE)));
  LogChannel("Renderer.Full", "Stored Window Styles %x", static_cast<unsigned>(m_SavedStyle));
  LogChannel("Renderer.Full", "Stored Window ExStyles %x", static_cast<unsigned>(m_SavedExStyle));
  SetWindowLongA(window, GWL_STYLE, m_SavedStyle);
  SetWindowLongA(window, GWL_EXSTYLE, m_SavedExStyle);
  LogChannel("Renderer.Full", "AdjustWindowForMode Windowed after setting styles");
  LogChannel("Renderer.Full", "Actual Window Styles %x",
             static_cast<unsigned>(GetWindowLongA(window, GWL_STYLE)));
  LogChannel("Renderer.Full", "Actual Window ExStyles %x",
             static_cast<unsigned>(GetWindowLongA(window, GWL_EXSTYLE)));
  // Topmost status is changed through SetWindowPos rather than by writing the extended style, so
  // HWND_NOTOPMOST is needed besides the cleared bit.
  SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE);
  SetMenu(window, m_SavedMenu);
  LogChannel("Renderer.Full", "AdjustWindowForMode Windowed done");
  LogChannel("Renderer.Full", "Actual Window Styles %x",
             static_cast<unsigned>(GetWindowLongA(window, GWL_STYLE)));
  LogChannel("Renderer.Full", "Actual Window ExStyles %x",
             static_cast<unsigned>(GetWindowLongA(window, GWL_EXSTYLE)));
}

int XBasicRenderer::GetDisplayModeCount() { return static_cast<int>(m_DisplayModes.size()); }

// Copies modes until one no longer fits: with three modes and room for two, two are written and
// the result is false. An empty list gives true even for a null buffer.
bool XBasicRenderer::GetDisplayModes(tDisplayMode* buffer, int capacityBytes) {
  int64_t written = 0;
  for (const tDisplayMode& mode : m_DisplayModes) {
    if (!buffer || capacityBytes < written + static_cast<int64_t>(sizeof(tDisplayMode)))
      return false;
    std::memcpy(buffer++, &mode, sizeof(tDisplayMode));
    written += sizeof(tDisplayMode);
  }
  return true;
}

tPixelOffset XBasicRenderer::GetPixelOffset() { return m_PixelOffset; }

void XBasicRenderer::SortDisplayModes() {
  std::map<std::string, tDisplayMode> sorted;
  for (const tDisplayMode& mode : m_DisplayModes) {
    // The map compares keys as text, so the fields need a fixed width: unpadded, "1024" would sort
    // before "640".
    std::string key = StringFormat("%01:8%_%02:8%_%03:8%")
                          .Arg(static_cast<int>(mode.Width))
                          .Arg(static_cast<int>(mode.Height))
                          .Arg(static_cast<unsigned>(mode.Format))
                          .Str();
    // Modes equal in width, height and format share a key, and the last one listed wins;
    // differences in other fields do not keep both.
    sorted[key] = mode;
  }
  m_DisplayModes.clear();
  for (const auto& entry : sorted) m_DisplayModes.push_back(entry.second);
}

void XBasicRenderer::LogChannel(const char* channel, const char* format, ...) {
  // One buffer serves every call, so calls must not overlap. Longer text is cut to 4095 characters
  // plus the terminator.
  static char buffer[4096];
  va_list args;
  va_start(args, format);
  if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0) buffer[0] = 0;
  va_end(args);
  if (m_ChannelLogger) m_ChannelLogger->Log(channel, buffer);
}
