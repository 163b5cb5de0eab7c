// Screenshots: the back buffer written as an uncompressed 24-bit TGA at the next present.
#include <cstring>

#include "foundation/FileStream.h"
#include "AppFile.h"
#include "foundation/Log.h"
#include "foundation/StringUtil.h"
#include "imaging/ChannelWidening.h"
#include "CDX9RenderClass.h"

namespace {

// Pixels are put together byte by byte, low byte first, so the source needs no alignment: bytes
// 0x34, 0x12 give 0x1234.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Read32(const uint8_t* p) {
  // Each byte is widened before its shift, because a top byte of 0x80 or more shifted by 24 as an
  // int would reach the sign bit.
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Zero means the format cannot be encoded, and EncodeScreenshot refuses it. A format added here
// also needs its own case in the pixel switch there, or it would be decoded as 5-5-5 by the
// default branch.
int BytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A2R10G10B10: return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: return 2;
    default: return 0;
  }
}

}  // namespace

// Converts locked surface memory into a complete TGA image in out, without touching the device.
// Sizes above 0xFFFF are refused because the header stores width and height in 16 bits each. A bad
// size leaves out empty, while bad pixels, format or pitch leave just the 18 header bytes, so the
// contents count only when the result is true.
bool CDX9RenderClass::EncodeScreenshot(const uint8_t* bits, int pitch, int width, int height,
                                       D3DFORMAT format, std::vector<uint8_t>& out) {
  out.clear();
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return false;
  // Origin bottom left; the y-origin field carries the height, as readers of these files
  // have always been given.
  const uint8_t header[18] = {0,
                              0,
                              2,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              uint8_t(height),
                              uint8_t(height >> 8),
                              uint8_t(width),
                              uint8_t(width >> 8),
                              uint8_t(height),
                              uint8_t(height >> 8),
                              24,
                              0};
  out.assign(header, header + sizeof header);
  const int bpp = BytesPerPixel(format);
  if (!bits || bpp == 0 || pitch < width * bpp) return false;

  // Rows are packed without padding, three bytes a pixel: 640 by 480 gives 18 + 921600 = 921618
  // bytes.
  out.resize(sizeof header + size_t(3) * width * height);
  uint8_t* dst = out.data() + sizeof header;
  // The surface stores its top row first and the file its bottom row first, so rows are walked
  // backwards while dst only moves forward.
  for (int row = height - 1; row >= 0; --row) {
    // Rows are stepped by pitch, not by width * bpp, since the driver may pad each row.
    const uint8_t* src = bits + static_cast<ptrdiff_t>(row) * pitch;
    for (int x = 0; x < width; ++x, dst += 3) {
      const uint8_t* p = src + x * bpp;
      uint32_t b, g, r;
      switch (format) {
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A8R8G8B8:
          b = p[0];
          g = p[1];
          r = p[2];
          break;
        case D3DFMT_A2R10G10B10: {
          uint32_t v = Read32(p);
          // Each channel has 10 bits, and the extra shift of 2 drops its lowest two: blue 1023
          // becomes 255 and 512 becomes 128.
          b = (v >> 2) & 0xFF;
          g = (v >> 12) & 0xFF;
          r = (v >> 22) & 0xFF;
          break;
        }
        case D3DFMT_R5G6B5: {
          uint32_t v = Read16(p);
          b = Zor::Graphic::Widen5(v & 31);
          // Green has six bits here, so it is scaled by 255 / 63 instead of going through Widen5:
          // 63 gives 255 and 32 gives 129.
          g = ((v >> 5) & 63) * 255 / 63;
          r = Zor::Graphic::Widen5(v >> 11);
          break;
        }
        default: {  // X1R5G5B5, A1R5G5B5
          uint32_t v = Read16(p);
          b = Zor::Graphic::Widen5(v & 31);
          g = Zor::Graphic::Widen5((v >> 5) & 31);
          r = Zor::Graphic::Widen5((v >> 10) & 31);
          break;
        }
      }
      // A 24-bit TGA stores blue first, then green and red.
      dst[0] = static_cast<uint8_t>(b);
      dst[1] = static_cast<uint8_t>(g);
      dst[2] = static_cast<uint8_t>(r);
    }
  }
  return true;
}

bool CDX9RenderClass::SaveScreenshot(const char* file) {
  if (!file) return false;
  // Beside the game, wherever it was started from.
  m_ScreenshotFile = ApplicationFile(file);
  // Nothing is written yet, so true means only that the request was noted. A second request before
  // the write replaces the file name of the first.
  m_ScreenshotPending = true;
  return true;
}

bool CDX9RenderClass::WriteScreenshot(const char* file) {
  if (!m_pd3dDevice || !file) return false;
  // Quads still queued have to be drawn first, or they would be missing from the picture.
  FlushQuads();
  IDirect3DSurface9* backBuffer = nullptr;
  if (FAILED(m_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) ||
      !backBuffer)
    return false;
  D3DSURFACE_DESC desc;
  if (FAILED(backBuffer->GetDesc(&desc))) {
    backBuffer->Release();
    return false;
  }
  // A render target can only be read through a system-memory surface of its size and
  // format; StretchRect refuses any destination outside the default pool.
  IDirect3DSurface9* copy = nullptr;
  HRESULT hr = m_pd3dDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                         D3DPOOL_SYSTEMMEM, &copy, nullptr);
  if (SUCCEEDED(hr) && copy) hr = m_pd3dDevice->GetRenderTargetData(backBuffer, copy);
  // Any reference to the back buffer left alive would make the next Reset fail.
  backBuffer->Release();
  // CreateOffscreenPlainSurface may have succeeded before the read failed, so the copy is released
  // here as well.
  if (FAILED(hr) || !copy) {
    if (copy) copy->Release();
    DebugLog("WriteScreenshot: reading the back buffer failed");
    return false;
  }
  D3DLOCKED_RECT locked;
  if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    copy->Release();
    return false;
  }
  std::vector<uint8_t> image;
  bool encoded = EncodeScreenshot(static_cast<const uint8_t*>(locked.pBits), locked.Pitch,
                                  static_cast<int>(desc.Width), static_cast<int>(desc.Height),
                                  desc.Format, image);
  // The image now holds its own bytes, so the surface can go before the slower file work starts.
  copy->UnlockRect();
  copy->Release();
  if (!encoded) {
    DebugLog("WriteScreenshot: unsupported back-buffer format %d", static_cast<int>(desc.Format));
    return false;
  }
  // The player pressed a key for this file: a folder the game may not write in is told.
  Zor::IO::FileStream stream;
  if (!stream.Open(file, 2)) {
    DebugError("WriteScreenshot: cannot create %s (error %lu)", file, GetLastError());
    return false;
  }
  uint32_t written = stream.WriteBlock(image.data(), static_cast<uint32_t>(image.size()));
  stream.Close();
  if (written != image.size()) {
    DebugError("WriteScreenshot: %s could not be written whole (%u of %u bytes)", file, written,
               static_cast<unsigned>(image.size()));
    // A truncated picture is removed, so a file that stays behind is a whole one.
    DeleteFileW(Utf8ToUtf16(file).c_str());
    return false;
  }
  return true;
}
