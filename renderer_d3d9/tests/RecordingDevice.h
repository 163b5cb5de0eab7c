// Recording Direct3D 9 doubles: a device that logs the state calls it receives as text,
// a surface with configurable contents, and a registry that records notifications.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "StubDirect3D.h"
#include "foundation/IEnvironment.h"

// Stands in for the Direct3D 9 objects so that tests can see what a renderer asks for and choose
// how the device answers. A test sets result codes and surfaces in public fields, runs the
// renderer, then reads the log, the saved copies or the counters. Calls are logged as text in the
// order they arrive, so a test can compare sequences as well as single values. Logging comes
// before the configured result is returned, which keeps failed calls visible too.
inline std::string Fmt(const char* format, unsigned a, unsigned b = 0, unsigned c = 0,
                       unsigned d = 0) {
  char buf[128];
  // All four numbers are passed whatever the format uses; printf-style functions ignore surplus
  // arguments. Longer output would be cut to the buffer, but the longest format here, four numbers
  // after VIEWPORT, needs at most 52 characters.
  std::snprintf(buf, sizeof buf, format, a, b, c, d);
  return buf;
}

// The test fills Desc, Bits and Pitch itself, and they have to agree, since nothing here derives
// one from another.
class FakeSurface : public StubSurface9 {
 public:
  D3DSURFACE_DESC Desc{};
  std::vector<uint8_t> Bits;
  INT Pitch = 0;
  HRESULT LockResult = D3D_OK;
  // Counts successful locks only, so comparing it with Unlocks shows whether each lock was
  // released.
  int Locks = 0;
  int Unlocks = 0;

  HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) override {
    *desc = Desc;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT*, DWORD) override {
    // A failed lock leaves the output struct untouched, so the caller must not read it.
    if (FAILED(LockResult)) return LockResult;
    ++Locks;
    // Points straight into the vector: writes by the caller land in Bits, and resizing Bits during
    // a lock would leave the pointer dangling. The requested rectangle is ignored, so the pointer
    // is always the surface's first byte.
    locked->pBits = Bits.data();
    locked->Pitch = Pitch;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE UnlockRect() override {
    ++Unlocks;
    return D3D_OK;
  }
};

class RecordingDevice : public StubDevice9 {
 public:
  // Tests match these strings exactly, for example "TEXTURE 0 set", so changing a format below
  // breaks them.
  std::vector<std::string> Calls;
  std::map<D3DTRANSFORMSTATETYPE, D3DMATRIX> Transforms;
  D3DLIGHT9 LastLight{};
  D3DMATERIAL9 LastMaterial{};
  HRESULT RenderStateResult = D3D_OK;
  HRESULT ViewportResult = D3D_OK;
  HRESULT ResetResult = D3D_OK;
  // A display that cannot take any full-screen mode (a virtual X screen).
  bool FailFullScreenResets = false;
  HRESULT CooperativeLevel = D3D_OK;
  HRESULT RenderTargetDataResult = D3D_OK;
  FakeSurface* BackBuffer = nullptr;  // handed out by GetBackBuffer (with a reference)
  FakeSurface* Offscreen = nullptr;   // handed out by CreateOffscreenPlainSurface (new, 1 ref)
  D3DPOOL OffscreenPool = D3DPOOL_DEFAULT;
  D3DPRESENT_PARAMETERS LastReset{};  // the parameters of the last Reset call

  // Empties the log only; saved transforms, light, material and configured results stay.
  void Forget() { Calls.clear(); }

  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    Calls.push_back(Fmt("RS %u %u", state, value));
    return RenderStateResult;
  }
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                                 DWORD value) override {
    Calls.push_back(Fmt("TSS %u %u %u", stage, type, value));
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type,
                                            DWORD value) override {
    Calls.push_back(Fmt("SAMP %u %u %u", sampler, type, value));
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD index, WINBOOL enable) override {
    Calls.push_back(Fmt("LIGHTENABLE %u %u", index, static_cast<unsigned>(enable)));
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) override {
    Calls.push_back(Fmt("XFORM %u", state));
    // Keeps a copy of the latest matrix for each state, which outlives the caller's own. The
    // pointer must not be null.
    Transforms[state] = *m;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT9* light) override {
    Calls.push_back(Fmt("LIGHT %u", index));
    LastLight = *light;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9* material) override {
    Calls.push_back("MATERIAL");
    LastMaterial = *material;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* v) override {
    Calls.push_back(Fmt("VIEWPORT %u %u %u %u", v->X, v->Y, v->Width, v->Height));
    return ViewportResult;
  }
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override {
    // Logs whether a texture was bound or removed, not which one.
    Calls.push_back(Fmt(texture ? "TEXTURE %u set" : "TEXTURE %u null", stage));
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE Clear(DWORD, const D3DRECT*, DWORD flags, D3DCOLOR color, float,
                                  DWORD) override {
    Calls.push_back(Fmt("CLEAR %u %08X", flags, color));
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return CooperativeLevel; }
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* p) override {
    Calls.push_back(Fmt("RESET %u %u", p->BackBufferWidth, p->BackBufferHeight));
    // Saved before the result is decided, so the parameters of a refused reset can be read as
    // well.
    LastReset = *p;
    // The condition covers both tests before the choice: only a full-screen request is refused by
    // the flag, and a windowed one still gets ResetResult.
    const HRESULT result = FailFullScreenResets && !p->Windowed ? D3DERR_INVALIDCALL : ResetResult;
    // A successful reset gives the back buffer its new size, so a later GetDesc reports it; after
    // a failure the old size stands. Bits and Pitch are not adjusted.
    if (SUCCEEDED(result) && BackBuffer) {
      BackBuffer->Desc.Width = p->BackBufferWidth;
      BackBuffer->Desc.Height = p->BackBufferHeight;
    }
    return result;
  }
  HRESULT STDMETHODCALLTYPE BeginScene() override {
    Calls.push_back("BEGIN");
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE,
                                          IDirect3DSurface9** surface) override {
    if (!BackBuffer) return D3DERR_INVALIDCALL;
    // The caller receives its own reference and has to release it, as with a real device.
    BackBuffer->AddRef();
    *surface = BackBuffer;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT, UINT, D3DFORMAT, D3DPOOL pool,
                                                        IDirect3DSurface9** surface,
                                                        HANDLE*) override {
    // Recorded even when creation then fails, so a test can still check the requested pool.
    OffscreenPool = pool;
    if (!Offscreen) return D3DERR_OUTOFVIDEOMEMORY;
    // Set rather than incremented, because the caller expects a new surface with one reference.
    // Handing out the same object again restarts its count.
    Offscreen->Refs = 1;
    *surface = Offscreen;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9*, IDirect3DSurface9*) override {
    Calls.push_back("GETRENDERTARGETDATA");
    // No pixels are copied, so a test that reads them back has to fill the offscreen surface's
    // Bits beforehand.
    return RenderTargetDataResult;
  }
  HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*,
                                        const RECT*, D3DTEXTUREFILTERTYPE) override {
    Calls.push_back("STRETCHRECT");
    // Always refuses, so a caller has to cope without the stretched copy.
    return D3DERR_INVALIDCALL;
  }
};

// Every attempt to create a device fails with a null result, while CreateTypes keeps the device
// types in the order they were tried.
class FailingDirect3D : public StubDirect3D9 {
 public:
  std::vector<D3DDEVTYPE> CreateTypes;
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT, D3DDEVTYPE type, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                                         IDirect3DDevice9** device) override {
    CreateTypes.push_back(type);
    *device = nullptr;
    return D3DERR_NOTAVAILABLE;
  }
};

// Accepts every notification and keeps it as "target/message"; the service pointer is not
// recorded. Lookups find nothing, and the registration calls have no effect.
class RecordingEnvironment : public Zor::IEnvironment {
 public:
  std::vector<std::string> Notes;
  void SetService(const char*, Zor::IService*) override {}
  void RemoveService(const char*) override {}
  Zor::IService* GetService(const char*) override { return nullptr; }
  const char* GetServiceName(Zor::IService*) override { return ""; }
  bool NotifyService(const char* target, const char* message, Zor::IService*) override {
    Notes.push_back(std::string(target) + "/" + message);
    return true;
  }
  void AddListener(EnvironmentCallback) override {}
  void RemoveListener(EnvironmentCallback) override {}
  void NotifyListeners(int, const char*, const char*, Zor::IService*) override {}
};
