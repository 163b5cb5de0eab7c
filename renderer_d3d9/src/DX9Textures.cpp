// Textures: creation with power-of-two sizes and format fall-backs, loading through the
// executable's "ImageLoader", filling and reading levels, binding, and re-creation after a
// device reset.
#include "imaging/ImageFormatManager.h"

#include <cstdint>

#include "foundation/Log.h"
#include "imaging/ContextDescriptor.h"
#include "imaging/ImageData.h"
#include "CDX9RenderClass.h"
#include "CDX9Texture.h"

using Zor::Graphic::ImageData;
using Zor::Graphic::ImageFormat;

namespace {

// Larger sizes than this are beyond every Direct3D 9 device and would overflow the
// power-of-two rounding.
constexpr int kMaxTextureSide = 1 << 16;

// Side of a mip level: halved once per level, never below 1.
int LevelSide(int side, int level) {
  // Shifting a 32-bit int by 32 or more is undefined, so levels from 31 on are answered without a
  // shift; 31 halvings take any int side to 0 anyway. A side of 256 gives 32 at level 3, and at
  // level 9 the shift yields 0, which is raised to 1.
  if (level >= 31) return 1;
  const int halved = side >> level;
  return halved > 0 ? halved : 1;
}

// Gives the smallest power of two that is not below value: 100 becomes 128, 128 stays 128, and
// zero or a negative value gives 1. Above 2^30 the doubling would overflow before the loop could
// end, so CreateTexture checks both sides against kMaxTextureSide first.
int NextPowerOfTwo(int value) {
  int p = 1;
  while (p < value) p <<= 1;
  return p;
}

// The "ImageLoader" of the registry; null without a registry or without the service.
IImageFormatManager* ImageLoader(Zor::IEnvironment* registry) {
  if (!registry) return nullptr;
  // The service is the executable's image format manager, which derives from Zor::IService
  // along a single line, so the pointer needs no adjustment.
  return static_cast<IImageFormatManager*>(registry->GetService("ImageLoader"));
}

}  // namespace

// --------------------------------------------------------------------------------------
// CDX9Texture

CDX9Texture::CDX9Texture(int mipLevels, bool renderTarget)
    : MipLevels(mipLevels > 0 ? mipLevels : 1), RenderTarget(renderTarget ? 1 : 0) {}

// Drops only the device object. Sizes, formats, file name and level images stay, and
// RestoreAllTextures rebuilds the texture from them. Clearing the pointer lets this run twice, as
// happens when the destructor follows an explicit release.
bool CDX9Texture::Release() {
  if (D3DTexture) {
    D3DTexture->Release();
    D3DTexture = nullptr;
  }
  return true;
}

// Only render targets can answer true. They live in D3DPOOL_DEFAULT, whose resources must be
// released before a device reset, whereas the runtime carries managed textures through it.
bool CDX9Texture::NeedsRestore() { return RenderTarget && !D3DTexture; }

CDX9Texture::~CDX9Texture() { Release(); }

// --------------------------------------------------------------------------------------
// Renderer operations

bool CDX9RenderClass::IsTextureFormatSupported(ImageFormat format, bool renderTarget) {
  if (!m_pD3D || !m_pd3dDevice) return false;
  // Adapter 0 and the hardware device are the answers when the selected indices lie outside the
  // enumerated lists.
  UINT adapter = 0;
  D3DDEVTYPE type = D3DDEVTYPE_HAL;
  if (m_DeviceAdapter < m_Adapters.size()) {
    const tD3DAdapterInfo& info = m_Adapters[m_DeviceAdapter];
    adapter = info.Ordinal;
    if (info.CurrentDevice < info.Devices.size()) type = info.Devices[info.CurrentDevice].DeviceType;
  }
  const D3DFORMAT mapped = MapFormat(format);
  // A format without a Direct3D counterpart is refused here, before the device is asked about it.
  if (mapped == D3DFMT_UNKNOWN) return false;
  // A windowed device draws into the desktop's format, a full-screen one into its mode's.
  return SUCCEEDED(m_pD3D->CheckDeviceFormat(adapter, type, GetDisplayFormat(),
                                             renderTarget ? D3DUSAGE_RENDERTARGET : 0,
                                             D3DRTYPE_TEXTURE, mapped));
}

// Both sides are rounded up, so a request for 300x200 makes a 512x256 texture, while
// RequestedWidth and RequestedHeight keep 300 and 200. A successful result has been entered in the
// renderer's texture list; on failure nothing is left behind and null is returned.
XTexture* CDX9RenderClass::CreateTexture(int width, int height, ImageFormat format,
                                         int mipLevels, bool renderTarget) {
  if (!m_pd3dDevice) return nullptr;
  if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide)
    return nullptr;
  if (!IsTextureFormatSupported(format, renderTarget)) {
    // Just two formats have a substitute, and neither of them carries alpha that could be lost.
    // The substitute must itself be supported for the same use, or creation fails.
    ImageFormat fallback = Zor::Graphic::IF_UNKNOWN;
    if (format == Zor::Graphic::IF_R8G8B8) fallback = Zor::Graphic::IF_X8R8G8B8;
    if (format == Zor::Graphic::IF_X1R5G5B5) fallback = Zor::Graphic::IF_R5G6B5;
    if (fallback == Zor::Graphic::IF_UNKNOWN || !IsTextureFormatSupported(fallback, renderTarget))
      return nullptr;
    format = fallback;
  }
  const int realWidth = NextPowerOfTwo(width);
  const int realHeight = NextPowerOfTwo(height);

  CDX9Texture* texture = new CDX9Texture(mipLevels, renderTarget);
  // The level count comes from the texture object, not the argument, because the constructor
  // raises zero and negative counts to 1; Direct3D would read 0 as a request for the full mip
  // chain. Render targets are only allowed in the default pool.
  HRESULT hr = m_pd3dDevice->CreateTexture(
      static_cast<UINT>(realWidth), static_cast<UINT>(realHeight),
      static_cast<UINT>(texture->MipLevels), renderTarget ? D3DUSAGE_RENDERTARGET : 0,
      MapFormat(format), renderTarget ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &texture->D3DTexture,
      nullptr);
  if (FAILED(hr) || !texture->D3DTexture) {
    texture->D3DTexture = nullptr;
    DebugLog("CreateTexture: CreateTexture failed");
    delete texture;
    return nullptr;
  }
  // Width, Height and DeviceFormat describe the real level 0. CopyDataToTexture derives its bounds
  // from them and RestoreAllTextures passes them back to the device, so they must not hold the
  // requested size.
  D3DSURFACE_DESC desc{};
  if (SUCCEEDED(texture->D3DTexture->GetLevelDesc(0, &desc))) {
    texture->Width = static_cast<int>(desc.Width);
    texture->Height = static_cast<int>(desc.Height);
    texture->DeviceFormat = static_cast<uint32_t>(desc.Format);
  } else {
    texture->Width = realWidth;
    texture->Height = realHeight;
    texture->DeviceFormat = static_cast<uint32_t>(MapFormat(format));
  }
  texture->RequestedWidth = width;
  texture->RequestedHeight = height;
  // After a fall-back this is the substitute format, so later conversions write the pixel layout
  // the device texture really has.
  texture->Format = format;
  AddTexture(texture);
  return texture;
}

// Only level 0 is filled, whatever mipLevels says; deeper levels need their own CopyDataToTexture
// calls. The image is not freed here and stays with the caller.
XTexture* CDX9RenderClass::CreateTextureFromImage(ImageData* image, int mipLevels, uint32_t) {
  if (!m_pd3dDevice || !image) return nullptr;
  XTexture* texture = CreateTexture(image->Width(), image->Height(),
                                    static_cast<ImageFormat>(image->GetImageFormat()), mipLevels,
                                    false);
  if (!texture) return nullptr;
  // A texture whose picture did not arrive would draw as garbage.
  if (!CopyDataToTexture(texture, image, 0, 0)) {
    DestroyTexture(texture);
    return nullptr;
  }
  return texture;
}

// The caller owns the returned image and must delete it. IF_UNKNOWN keeps the format the loader
// delivered.
ImageData* XBasicRenderer::LoadImage(const char* file, ImageFormat format, uint32_t colorKey) {
  IImageFormatManager* loader = ImageLoader(m_Environment);
  if (!loader || !file) return nullptr;
  ImageData* image = loader->LoadImage(file, nullptr);
  if (!image) return nullptr;
  // Zero means that there is no colour key, so the value 0x00000000 cannot itself be used as one.
  const uint8_t useKey = colorKey != 0 ? 1 : 0;
  if (format != Zor::Graphic::IF_UNKNOWN) image->ConvertSelfTo(format, 0, useKey, colorKey);
  // With a key, this second conversion overrides the requested format. Images of up to 16 bits go
  // to A1R5G5B5 if the device takes it; deeper ones, or those it refuses, go to A8R8G8B8. If
  // neither is supported the image is returned as it stands.
  if (colorKey == 0) return image;
  // A colour key needs an alpha channel to become transparent on the device.
  if (image->BitsPerPixel() <= 16 && IsTextureFormatSupported(Zor::Graphic::IF_A1R5G5B5, false))
    image->ConvertSelfTo(Zor::Graphic::IF_A1R5G5B5, 0, 1, colorKey);
  else if (IsTextureFormatSupported(Zor::Graphic::IF_A8R8G8B8, false))
    image->ConvertSelfTo(Zor::Graphic::IF_A8R8G8B8, 0, 1, colorKey);
  return image;
}

XTexture* CDX9RenderClass::LoadTexture(const char* file, ImageFormat forced, uint32_t colorKey,
                                       int mipLevels) {
  if (!m_pd3dDevice) return nullptr;
  ImageData* image = LoadImage(file, forced, colorKey);
  if (!image) return nullptr;
  XTexture* texture = CreateTextureFromImage(image, mipLevels, 0);
  // Deleted through its virtual destructor: the executable may have made it.
  delete image;
  if (!texture) return nullptr;
  // LoadImage has already applied the key, so it is recorded here only for a later reload. The
  // file name is what makes RestoreAllTextures read from disk again instead of using the kept
  // level images. It cannot be null here, since LoadImage returns null for a null name.
  texture->ColorKey = colorKey;
  texture->FileName = file;
  return texture;
}

// A null texture, or one whose device object has been released, unbinds the stage.
void CDX9RenderClass::SetTexture(int stage, XTexture* texture) {
  if (!m_pd3dDevice || stage < 0) return;
  IDirect3DTexture9* d3dTexture =
      texture ? static_cast<CDX9Texture*>(texture)->D3DTexture : nullptr;
  const bool listed = stage < kBoundStages;
  // The known flag is needed because a null pointer alone cannot tell a stage bound to nothing
  // from one whose binding is unknown. Stages from kBoundStages on are not remembered and go to
  // the device on each call.
  if (listed && m_BoundKnown[stage] && m_BoundTexture[stage] == d3dTexture) return;
  // Queued quads were meant for the texture bound until now, so they must go out before the
  // binding changes.
  FlushQuads();
  m_pd3dDevice->SetTexture(static_cast<DWORD>(stage), d3dTexture);
  if (listed) {
    m_BoundTexture[stage] = d3dTexture;
    m_BoundKnown[stage] = true;
  }
}

// Locks the level, converts the image straight into it and, on success, keeps a copy in
// LevelImages. ImageDataFromTexture and RestoreAllTextures depend on that copy. Each path after a
// successful lock has to unlock the level again.
bool CDX9RenderClass::CopyDataToTexture(XTexture* base, ImageData* image, uint32_t colorKey,
                                        int level) {
  if (!m_pd3dDevice) return false;
  if (!base) {
    DebugError("CopyDataToTexture: Texture was NULL");
    return false;
  }
  CDX9Texture* texture = static_cast<CDX9Texture*>(base);
  if (level < 0 || level >= texture->MipLevels) {
    DebugError("CopyDataToTexture: MipMapLevel out of bounds %d >= %d", level,
               texture->MipLevels);
    return false;
  }
  if (!image) {
    DebugError("CopyDataToTexture: Image was NULL");
    return false;
  }
  // Quads waiting to be drawn with the old picture are drawn first.
  FlushQuads();
  D3DLOCKED_RECT locked{};
  if (!texture->D3DTexture ||
      FAILED(texture->D3DTexture->LockRect(static_cast<UINT>(level), &locked, nullptr, 0)) ||
      !locked.pBits) {
    DebugLog("CopyDataToTexture LockRect failed");
    return false;
  }
  // The bounds are those of the real texture, not the requested one. In a 512x256 texture, level 1
  // takes at most 256x128, so a 300x200 picture fits level 0 but is refused for level 1.
  const int levelWidth = LevelSide(texture->Width, level);
  const int levelHeight = LevelSide(texture->Height, level);
  if (levelWidth < image->Width() || levelHeight < image->Height()) {
    texture->D3DTexture->UnlockRect(static_cast<UINT>(level));
    DebugError("CopyDataToTexture: Sizes mismatching %dx%d != %dx%d", image->Width(),
               image->Height(), levelWidth, levelHeight);
    return false;
  }
  // The image lands in the level's top-left corner; the rest keeps what it held.
  bool converted = false;
  // The pitch is the byte distance between rows and may exceed the row itself; were it smaller,
  // converted rows would overlap. The context only wraps the locked memory, so ConvertInto must
  // finish before the unlock.
  if (locked.Pitch >= ImageData::LineSizeFor(texture->Format, levelWidth)) {
    Zor::Graphic::ContextDescriptor context;
    context.SetData(levelWidth, levelHeight, locked.Pitch, texture->Format,
                    static_cast<uint8_t*>(locked.pBits));
    converted = image->ConvertInto(&context, colorKey != 0 ? 1 : 0, colorKey);
  }
  texture->D3DTexture->UnlockRect(static_cast<UINT>(level));
  if (!converted) {
    DebugError("CopyDataToTexture ConvertInto failed");
    return false;
  }
  // Levels may be filled in any order. Filling level 2 first adds empty entries for levels 0 and 1
  // so that the index is valid.
  while (texture->LevelImages.size() <= static_cast<size_t>(level))
    texture->LevelImages.emplace_back();
  texture->LevelImages[static_cast<size_t>(level)] = *image;
  return true;
}

// Reads the kept copy and never the device, so it also works while the device texture is released,
// and it returns the picture as it was handed to CopyDataToTexture, not padded to the level's
// size.
bool CDX9RenderClass::ImageDataFromTexture(XTexture* base, ImageData* out, int level) {
  if (!base) {
    DebugError("ImageDataFromTexture: Texture was NULL");
    return false;
  }
  CDX9Texture* texture = static_cast<CDX9Texture*>(base);
  // The bound is the number of kept images, so an existing level beyond the last one filled is
  // refused as well.
  if (level < 0 || static_cast<size_t>(level) >= texture->LevelImages.size()) {
    DebugError("ImageDataFromTexture: MipMapLevel out of bounds %d >= %d", level,
               texture->MipLevels);
    return false;
  }
  if (!out) return false;
  *out = texture->LevelImages[static_cast<size_t>(level)];
  return true;
}

// Textures with a file name are loaded from disk again; the others are refilled from their kept
// level images. A texture that cannot be restored is left without a device object and the loop
// goes on with the next.
void CDX9RenderClass::RestoreAllTextures() {
  if (!m_pd3dDevice) return;
  for (XTexture* base : m_Textures) {
    CDX9Texture* texture = static_cast<CDX9Texture*>(base);
    // Render targets come back as render targets, as CreateTexture made them.
    const DWORD usage = texture->RenderTarget ? D3DUSAGE_RENDERTARGET : 0;
    const D3DPOOL pool = texture->RenderTarget ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    // Uses the recorded size and device format, which are already rounded and past any fall-back,
    // so neither step is repeated. The old object is released first because creation overwrites
    // the pointer.
    auto recreate = [&]() {
      texture->Release();
      HRESULT hr = m_pd3dDevice->CreateTexture(
          static_cast<UINT>(texture->Width), static_cast<UINT>(texture->Height),
          static_cast<UINT>(texture->MipLevels), usage,
          static_cast<D3DFORMAT>(texture->DeviceFormat), pool, &texture->D3DTexture, nullptr);
      if (FAILED(hr)) texture->D3DTexture = nullptr;
      return texture->D3DTexture != nullptr;
    };

    if (!texture->FileName.empty()) {
      IImageFormatManager* loader = ImageLoader(m_Environment);
      if (!loader) return;
      ImageData* image = loader->LoadImage(texture->FileName.c_str(), nullptr);
      if (!image) {
        texture->Release();
        continue;
      }
      const uint8_t useKey = texture->ColorKey != 0 ? 1 : 0;
      // The key is applied during this conversion, which is why level 0 is then copied with a key
      // of 0.
      image->ConvertSelfTo(texture->Format, 0, useKey, texture->ColorKey);
      if (recreate()) {
        CopyDataToTexture(texture, image, 0, 0);
        for (size_t i = 0; i < texture->MipFileNames.size(); ++i) {
          const std::string& name = texture->MipFileNames[i];
          ImageData* mip = LoadImage(name.c_str(), texture->Format, texture->ColorKey);
          if (!mip) {
            DebugError("Pentarch:: RestoreAllTextures failed to load MipMap (%s)", name.c_str());
            continue;
          }
          // Level 0 comes from FileName, so entry 0 of MipFileNames belongs to level 1, entry 1 to
          // level 2 and so on. A file that fails to load leaves only its own level unfilled.
          CopyDataToTexture(texture, mip, texture->ColorKey, static_cast<int>(i + 1));
          delete mip;
        }
      }
      delete image;
      continue;
    }

    if (!recreate()) {
      DebugLog("CreateTexture failed");
      continue;
    }
    // Levels never filled have nothing to upload.
    for (size_t i = 0; i < texture->LevelImages.size(); ++i) {
      if (!texture->LevelImages[i].m_pData) continue;
      CopyDataToTexture(texture, &texture->LevelImages[i], 0, static_cast<int>(i));
    }
  }
}
