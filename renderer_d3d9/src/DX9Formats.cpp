// Engine pixel formats to Direct3D 9 formats and back.
#include "foundation/Log.h"
#include "CDX9RenderClass.h"

using Zor::Graphic::ImageFormat;

// An engine format with no case here is logged and comes back as D3DFMT_UNKNOWN, so callers must
// check for that value before creating a surface. The 10-bit formats are absent from this
// direction: IF_A2R10G10B10 gives D3DFMT_UNKNOWN.
D3DFORMAT CDX9RenderClass::MapFormat(ImageFormat format) {
  switch (format) {
    case Zor::Graphic::IF_INDEXED8: return D3DFMT_P8;
    case Zor::Graphic::IF_A1R5G5B5: return D3DFMT_A1R5G5B5;
    case Zor::Graphic::IF_X1R5G5B5: return D3DFMT_X1R5G5B5;
    case Zor::Graphic::IF_R5G6B5: return D3DFMT_R5G6B5;
    case Zor::Graphic::IF_R8G8B8: return D3DFMT_R8G8B8;
    case Zor::Graphic::IF_X8R8G8B8: return D3DFMT_X8R8G8B8;
    case Zor::Graphic::IF_A8R8G8B8: return D3DFMT_A8R8G8B8;
    case Zor::Graphic::IF_A8: return D3DFMT_A8;
    case Zor::Graphic::IF_A4R4G4B4: return D3DFMT_A4R4G4B4;
    default: break;
  }
  DebugLog("CDX9RenderClass::MapFormat Unsupported format %d", static_cast<int>(format));
  return D3DFMT_UNKNOWN;
}

// Inverse of the overload above for the nine formats both share, and it also accepts two 10-bit
// formats. A round trip therefore is not guaranteed: D3DFMT_A2R10G10B10 becomes IF_A2R10G10B10,
// which the other overload refuses. A format added to one switch usually needs its pair in the
// other.
ImageFormat CDX9RenderClass::MapFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_P8: return Zor::Graphic::IF_INDEXED8;
    case D3DFMT_A1R5G5B5: return Zor::Graphic::IF_A1R5G5B5;
    case D3DFMT_X1R5G5B5: return Zor::Graphic::IF_X1R5G5B5;
    case D3DFMT_R5G6B5: return Zor::Graphic::IF_R5G6B5;
    case D3DFMT_R8G8B8: return Zor::Graphic::IF_R8G8B8;
    case D3DFMT_X8R8G8B8: return Zor::Graphic::IF_X8R8G8B8;
    case D3DFMT_A8R8G8B8: return Zor::Graphic::IF_A8R8G8B8;
    case D3DFMT_A8: return Zor::Graphic::IF_A8;
    case D3DFMT_A4R4G4B4: return Zor::Graphic::IF_A4R4G4B4;
    case D3DFMT_A2B10G10R10: return Zor::Graphic::IF_A2B10G10R10;
    case D3DFMT_A2R10G10B10: return Zor::Graphic::IF_A2R10G10B10;
    default: break;
  }
  DebugLog("CDX9RenderClass::MapFormat Unsupported D3D format %d", static_cast<int>(format));
  return Zor::Graphic::IF_UNKNOWN;
}
