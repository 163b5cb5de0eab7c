// Doubles for the texture, vertex-buffer and drawing tests: textures and vertex buffers in
// plain memory, a device that records what is created and drawn, a Direct3D object that
// answers format checks from a list, a renderer whose device state a test sets up, and an
// image loader that hands out pictures by file name.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RecordingDevice.h"
#include "imaging/ImageFormatManager.h"
#include "CDX9RenderClass.h"

// The executable's "ImageLoader" as the renderer sees it: pictures by file name, each load
// counted.
class FakeImageLoader : public IImageFormatManager {
 public:
  std::map<std::string, std::function<Zor::Graphic::ImageData*()>> Files;
  std::map<std::string, int> Loads;
  std::string GetFormatName(const char*) override { return "Unknown"; }
  Zor::Graphic::ImageData* LoadImage(const char* file, IAbstractFormat**) override {
    ++Loads[file];
    auto it = Files.find(file);
    return it == Files.end() ? nullptr : it->second();
  }
  ImageSet* LoadSet(const char*, IAbstractFormat**) override { return nullptr; }
  bool SaveImage(const char*, const Zor::Graphic::ImageData*) override { return false; }
};

// A texture whose levels are byte arrays with a pitch of 4 bytes more than a row needs,
// so that a copy that ignores the pitch shows.
class FakeTexture9 : public IDirect3DTexture9 {
 public:
  struct tLevel {
    UINT Width, Height;
    INT Pitch;
    std::vector<uint8_t> Bits;
  };
  ULONG Refs = 1;
  D3DFORMAT Format;
  DWORD Usage;
  D3DPOOL Pool;
  std::vector<tLevel> Levels;
  HRESULT LockResult = D3D_OK;
  int Locks = 0;
  int Unlocks = 0;

  FakeTexture9(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : Format(format), Usage(usage), Pool(pool) {
    const int bytes = BytesPerPixel(format);
    for (UINT i = 0; i < levels; ++i) {
      tLevel level{width, height, static_cast<INT>(width * bytes + 4), {}};
      level.Bits.assign(size_t(level.Pitch) * height, 0xCD);
      Levels.push_back(level);
      width = width > 1 ? width / 2 : 1;
      height = height > 1 ? height / 2 : 1;
    }
  }
  static int BytesPerPixel(D3DFORMAT f) {
    switch (f) {
      case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: return 4;
      case D3DFMT_R8G8B8: return 3;
      case D3DFMT_A8: case D3DFMT_P8: return 1;
      default: return 2;
    }
  }
  uint32_t Pixel32(UINT level, int x, int y) const {
    uint32_t v;
    std::memcpy(&v, &Levels[level].Bits[size_t(y) * Levels[level].Pitch + size_t(x) * 4], 4);
    return v;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++Refs; }
  ULONG STDMETHODCALLTYPE Release() override { return Refs > 0 ? --Refs : 0; }
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9**) override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, const void*, DWORD, DWORD) override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return D3D_OK; }
  DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }
  DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
  void STDMETHODCALLTYPE PreLoad() override {}
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD STDMETHODCALLTYPE SetLOD(DWORD) override { return 0; }
  DWORD STDMETHODCALLTYPE GetLOD() override { return 0; }
  DWORD STDMETHODCALLTYPE GetLevelCount() override { return static_cast<DWORD>(Levels.size()); }
  HRESULT STDMETHODCALLTYPE SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) override { return D3D_OK; }
  D3DTEXTUREFILTERTYPE STDMETHODCALLTYPE GetAutoGenFilterType() override { return D3DTEXF_NONE; }
  void STDMETHODCALLTYPE GenerateMipSubLevels() override {}
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
    if (level >= Levels.size()) return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{};
    desc->Format = Format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = Usage;
    desc->Pool = Pool;
    desc->Width = Levels[level].Width;
    desc->Height = Levels[level].Height;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT, IDirect3DSurface9**) override { return D3DERR_INVALIDCALL; }
  HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT*, DWORD) override {
    if (FAILED(LockResult)) return LockResult;
    if (level >= Levels.size()) return D3DERR_INVALIDCALL;
    ++Locks;
    locked->pBits = Levels[level].Bits.data();
    locked->Pitch = Levels[level].Pitch;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE UnlockRect(UINT) override {
    ++Unlocks;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE AddDirtyRect(const RECT*) override { return D3D_OK; }
};

class FakeVertexBuffer9 : public IDirect3DVertexBuffer9 {
 public:
  ULONG Refs = 1;
  UINT Length;
  DWORD Usage, Fvf;
  D3DPOOL Pool;
  std::vector<uint8_t> Bytes;
  int Locks = 0;

  FakeVertexBuffer9(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
      : Length(length), Usage(usage), Fvf(fvf), Pool(pool), Bytes(length, 0xEE) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++Refs; }
  ULONG STDMETHODCALLTYPE Release() override { return Refs > 0 ? --Refs : 0; }
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9**) override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, const void*, DWORD, DWORD) override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return D3D_OK; }
  DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }
  DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
  void STDMETHODCALLTYPE PreLoad() override {}
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** data, DWORD) override {
    if (offset != 0 || size != 0) return D3DERR_INVALIDCALL;
    ++Locks;
    *data = Bytes.data();
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE Unlock() override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC*) override { return D3D_OK; }
};

// Records textures, vertex buffers and draw calls; the objects it makes live as long as it.
class DrawingDevice : public RecordingDevice {
 public:
  struct tDraw {
    D3DPRIMITIVETYPE Type;
    UINT Count;
    UINT Stride;
    DWORD Fvf;
    std::vector<uint8_t> Bytes;  // DrawPrimitiveUP's vertices
    UINT StartVertex;            // DrawPrimitive's
    IDirect3DVertexBuffer9* Stream;
    IDirect3DBaseTexture9* Texture;  // bound at stage 0 when drawn
    size_t CallsBefore;              // Calls recorded before it
    template <class V>
    V Vertex(size_t i) const {
      V v;
      std::memcpy(&v, &Bytes[i * Stride], sizeof v);
      return v;
    }
  };
  // A quad of a screen-space strip that was drawn: its corners in the strip's order.
  struct tQuad {
    const tDraw* Draw;
    size_t First;  // its first corner's vertex in the draw
    template <class V>
    V Vertex(size_t i) const {
      return Draw->Vertex<V>(First + i);
    }
  };
  std::vector<std::unique_ptr<FakeTexture9>> Textures;
  std::vector<std::unique_ptr<FakeVertexBuffer9>> Buffers;
  std::vector<tDraw> Draws;
  D3DCAPS9 Caps{};
  HRESULT CreateTextureResult = D3D_OK;
  HRESULT NewTextureLockResult = D3D_OK;
  int VertexBuffersLeft = 1 << 30;  // CreateVertexBuffer fails once this reaches 0
  HRESULT FvfResult = D3D_OK;
  HRESULT DrawResult = D3D_OK;
  DWORD Fvf = 0;
  IDirect3DVertexBuffer9* Stream = nullptr;
  UINT StreamStride = 0;
  IDirect3DBaseTexture9* Bound = nullptr;

  DrawingDevice() {
    Caps.MaxPrimitiveCount = 0xFFFFF;
    Caps.MaxVertexIndex = 0xFFFFF;
  }

  // The quads of every screen-space strip the renderer drew, in order: four corners, and
  // before each further quad two vertices that join it to the one before.
  std::vector<tQuad> Quads() const {
    std::vector<tQuad> quads;
    for (const tDraw& d : Draws) {
      if (d.Type != D3DPT_TRIANGLESTRIP || d.Fvf != 0x144 || d.Bytes.empty()) continue;
      for (size_t first = 0; first + 4 <= d.Count + 2; first += 6) quads.push_back(tQuad{&d, first});
    }
    return quads;
  }

  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* caps) override {
    *caps = Caps;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT f,
                                          D3DPOOL pool, IDirect3DTexture9** out,
                                          HANDLE*) override {
    Calls.push_back(Fmt("CREATETEXTURE %u %u %u %u", w, h, levels, usage) +
                    Fmt(" %u %u", f, pool));
    if (FAILED(CreateTextureResult)) {
      *out = nullptr;
      return CreateTextureResult;
    }
    Textures.emplace_back(new FakeTexture9(w, h, levels, usage, f, pool));
    Textures.back()->LockResult = NewTextureLockResult;
    *out = Textures.back().get();
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                               IDirect3DVertexBuffer9** out, HANDLE*) override {
    if (VertexBuffersLeft <= 0) {
      *out = nullptr;
      return D3DERR_OUTOFVIDEOMEMORY;
    }
    --VertexBuffersLeft;
    Buffers.emplace_back(new FakeVertexBuffer9(length, usage, fvf, pool));
    *out = Buffers.back().get();
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override {
    if (stage == 0) Bound = texture;
    return RecordingDevice::SetTexture(stage, texture);
  }
  HRESULT STDMETHODCALLTYPE SetFVF(DWORD fvf) override {
    Fvf = fvf;
    return FvfResult;
  }
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT, IDirect3DVertexBuffer9* buffer, UINT,
                                            UINT stride) override {
    Stream = buffer;
    StreamStride = stride;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data,
                                            UINT stride) override {
    const UINT vertices = type == D3DPT_LINELIST       ? count * 2
                          : type == D3DPT_TRIANGLELIST ? count * 3
                          : type == D3DPT_TRIANGLESTRIP ? count + 2
                                                       : count;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    Draws.push_back(tDraw{type, count, stride, Fvf,
                          std::vector<uint8_t>(p, p + size_t(vertices) * stride), 0, nullptr,
                          Bound, Calls.size()});
    return DrawResult;
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override {
    Draws.push_back(tDraw{type, count, StreamStride, Fvf, {}, start, Stream, Bound, Calls.size()});
    return DrawResult;
  }
};

// Answers CheckDeviceFormat from a list of unsupported formats and records what it was asked.
class FormatDirect3D : public StubDirect3D9 {
 public:
  struct tCheck {
    UINT Adapter;
    D3DDEVTYPE Type;
    D3DFORMAT AdapterFormat;
    DWORD Usage;
    D3DRESOURCETYPE Resource;
    D3DFORMAT Format;
  };
  std::set<D3DFORMAT> Unsupported;
  std::vector<tCheck> Checks;
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                              DWORD usage, D3DRESOURCETYPE resource,
                                              D3DFORMAT format) override {
    Checks.push_back(tCheck{adapter, type, adapterFormat, usage, resource, format});
    return Unsupported.count(format) ? D3DERR_NOTAVAILABLE : D3D_OK;
  }
};

// A renderer running on the doubles: windowed on an X8R8G8B8 desktop unless a test says
// otherwise; adapter ordinal 3 so that the ordinal is seen to be passed on.
class DoubleRenderer : public CDX9RenderClass {
 public:
  DoubleRenderer() : CDX9RenderClass(nullptr) {}
  ~DoubleRenderer() override {
    // Textures and buffers go while the doubles still answer; the doubles are the test's.
    DestroyAllTextures();
    DestroyAllVertexBuffers();
    m_pd3dDevice = nullptr;
    m_pD3D = nullptr;
  }
  void Attach(IDirect3DDevice9* device, IDirect3D9* d3d) {
    m_pd3dDevice = device;
    m_pD3D = d3d;
    m_DeviceState = DS_READY;
    m_Windowed = 1;
    m_BackBufferWidth = 320;
    m_BackBufferHeight = 240;
    tD3DAdapterInfo adapter;
    adapter.Ordinal = 3;
    adapter.DesktopMode.Format = D3DFMT_X8R8G8B8;
    tD3DDeviceInfo hal;
    hal.DeviceType = D3DDEVTYPE_HAL;
    adapter.Devices.push_back(hal);
    adapter.CurrentDevice = 0;
    m_Adapters.assign(1, adapter);
    m_DeviceAdapter = 0;
  }
  // Lets go of the device as Release would, for tests of what happens without one.
  void Detach() {
    DestroyAllTextures();
    DestroyAllVertexBuffers();
    m_pd3dDevice = nullptr;
    m_pD3D = nullptr;
    m_DeviceState = DS_NONE;
  }
  void SetFullScreenMode(Zor::Graphic::ImageFormat format) {
    m_Windowed = 0;
    m_CurrentMode = tDisplayMode{640, 480, static_cast<uint32_t>(format), 1, {0, 0, 0}};
  }
  void SetReady(bool ready) { m_DeviceState = ready ? DS_READY : DS_NEEDS_RESET; }
  void SetDeviceType(D3DDEVTYPE type) { m_Adapters[0].Devices[0].DeviceType = type; }
  void SetRegistry(Zor::IEnvironment* registry) { m_Environment = registry; }
  HRESULT ResetDevice() { return Resize3DEnvironment(); }
};
