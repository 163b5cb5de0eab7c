// The renderer-made assets of the asset project: images, sections, fonts and meshes, built
// after the device exists and installed in the executable's asset loader.
#include "RendererAssets.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FileStream.h"
#include "foundation/IEnvironment.h"
#include "foundation/StringUtil.h"
#include "interfaces/IAssetLoader.h"
#include "AppFile.h"
#include "CDX9RenderClass.h"
#include "CDX9Texture.h"
#include "MeshFile.h"

using Trevane::Asset::IAssetLoader;
using Trevane::Asset::XAsset;

namespace {

constexpr const char* kChannel = "Renderer.General";
// Vertex format of mesh buffers: position, normal, diffuse colour, one texture pair.
constexpr uint32_t kMeshVertexFormat = 0x152;

// Folds the ASCII letters A to Z by hand, so the result does not depend on the locale. Both texts
// must end together: "Text" does not match "Texture". A null key matches nothing.
bool KeyIs(const char* key, const char* name) {
  if (!key) return false;
  for (; *key && *name; ++key, ++name) {
    char a = *key, b = *name;
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return *key == 0 && *name == 0;
}

// The loader's attribute buffer is overwritten by its next call: copy at once.
std::string Attribute(IAssetLoader* loader, int type, int index, const char* name) {
  const char* text = loader->GetAttribute(type, index, name);
  return text ? std::string(text) : std::string();
}

// A file attribute: relative to the application folder, as the project itself.
std::string FileAttribute(IAssetLoader* loader, int type, int index, const char* name) {
  return ApplicationFile(Attribute(loader, type, index, name));
}

// The caller picks the base: colour keys and font load flags are read as hexadecimal, sizes,
// positions and formats as decimal.
uint32_t Number(IAssetLoader* loader, int type, int index, const char* name, int base) {
  return static_cast<uint32_t>(StringToIntBase(Attribute(loader, type, index, name), base));
}

}  // namespace

namespace Trevane::Asset {

// The result is untyped, so the caller must cast it to exactly the type stored under the key, as
// BuildAssets does with "Texture".
void* XAssetImage::Get(const char* key) { return KeyIs(key, "Texture") ? m_pTexture : nullptr; }

// Points into this asset, so the pointer dies when the asset is deleted.
void* XAssetImageSection::Get(const char* key) {
  return KeyIs(key, "Section") ? &m_Section : nullptr;
}

void* XAssetFont::Get(const char* key) { return KeyIs(key, "Font") ? m_pFont : nullptr; }

XAssetMesh::XAssetMesh(const XMesh& mesh) : m_Mesh(mesh) { m_Mesh.CalculateBoundingBox(); }

// "VertexBuffer" gives null until SetVertexBuffer has been called. The other two results point
// into the asset and must not outlive it.
void* XAssetMesh::Get(const char* key) {
  if (KeyIs(key, "VertexBuffer")) return m_pVertexBuffer;
  if (KeyIs(key, "Mesh")) return &m_Mesh;
  if (KeyIs(key, "BoundingBox")) return &m_Mesh.GetBoundingBox();
  return nullptr;
}

}  // namespace Trevane::Asset

// Images are built before sections, because a section finds its image through the loader by name.
// An entry that fails is logged and skipped, leaving its index as it was, and the rest still load.
void CDX9RenderClass::BuildAssets() {
  IAssetLoader* loader = Trevane::Asset::AssetLoaderOf(m_Environment);
  if (!loader) return;

  // An object already installed at the index (a second Initialize) is replaced.
  auto install = [&](int type, int index, XAsset* asset, const std::string& name) {
    if (XAsset* old = loader->GetAssetByIndex(type, index)) {
      LogChannel(kChannel, "Pentarch: Asset already loaded! %s", name.c_str());
      delete old;
    }
    loader->SetAsset(type, index, asset);
  };

  using namespace Trevane::Asset;
  for (int i = 0; i < loader->GetAssetCount(AT_IMAGE); ++i) {
    const std::string name = Attribute(loader, AT_IMAGE, i, "Name");
    const uint32_t colorKey = Number(loader, AT_IMAGE, i, "ColorKey", 16);
    const auto forced =
        static_cast<Zor::Graphic::ImageFormat>(Number(loader, AT_IMAGE, i, "ForcedFormat", 10));
    // files[0] is the base image and files[n] is mip level n. The level numbers must run without a
    // gap: if MipMap2 is missing, MipMap3 is not looked at. The loop relies on FileAttribute
    // giving empty text for an absent attribute.
    std::vector<std::string> files{FileAttribute(loader, AT_IMAGE, i, "File")};
    for (int level = 1;; ++level) {
      char key[32];
      std::snprintf(key, sizeof key, "MipMap%d", level);
      std::string file = FileAttribute(loader, AT_IMAGE, i, key);
      if (file.empty()) break;
      files.push_back(file);
    }
    // The last argument counts the base and the mip files, so MipMap1 and MipMap2 make it 3.
    XTexture* texture = LoadTexture(files[0].c_str(), forced, colorKey,
                                    static_cast<int>(files.size()));
    if (!texture) {
      LogChannel(kChannel, "Pentarch: Failed to load image %s", name.c_str());
      continue;
    }
    install(AT_IMAGE, i, new XAssetImage(texture), name);
    // Starts at 1, since the base level came from LoadTexture. A level that fails to load is
    // logged, but the texture stays installed.
    for (size_t level = 1; level < files.size(); ++level) {
      const std::string& file = files[level];
      // The loaded image belongs to this loop and is deleted once its pixels have been copied.
      if (Zor::Graphic::ImageData* image = LoadImage(file.c_str(), forced, colorKey)) {
        CopyDataToTexture(texture, image, colorKey, static_cast<int>(level));
        delete image;
      } else {
        LogChannel(kChannel, "Pentarch:: Asset MipMap failed to load (%s)", file.c_str());
      }
      // Kept either way, so that a restore after a reset tries the file again.
      static_cast<CDX9Texture*>(texture)->MipFileNames.push_back(file);
    }
  }

  for (int i = 0; i < loader->GetAssetCount(AT_IMAGESECTION); ++i) {
    const std::string name = Attribute(loader, AT_IMAGESECTION, i, "Name");
    const std::string imageName = Attribute(loader, AT_IMAGESECTION, i, "Image");
    XAsset* image = loader->GetAsset(AT_IMAGE, imageName.c_str());
    if (!image) {
      LogChannel(kChannel, "Pentarch: ImageSection Asset, Image %s not found",
                 imageName.c_str());
      continue;
    }
    XTextureSection section;
    // The section keeps the bare texture pointer, not the image asset, so deleting that asset does
    // not by itself affect the section.
    section.Texture = static_cast<XTexture*>(image->Get("Texture"));
    section.X = static_cast<int>(Number(loader, AT_IMAGESECTION, i, "X", 10));
    section.Y = static_cast<int>(Number(loader, AT_IMAGESECTION, i, "Y", 10));
    section.Width = static_cast<int>(Number(loader, AT_IMAGESECTION, i, "W", 10));
    section.Height = static_cast<int>(Number(loader, AT_IMAGESECTION, i, "H", 10));
    section.Flags = Number(loader, AT_IMAGESECTION, i, "Flags", 10);
    // Takes no arguments and works on the section itself, so it comes after the fields above are
    // filled in.
    section.UpdateUV();
    install(AT_IMAGESECTION, i, new XAssetImageSection(section), name);
  }

  for (int i = 0; i < loader->GetAssetCount(AT_FONT); ++i) {
    const std::string name = Attribute(loader, AT_FONT, i, "Name");
    const uint32_t colorKey = Number(loader, AT_FONT, i, "ColorKey", 16);
    const uint32_t flags = Number(loader, AT_FONT, i, "LoadFlags", 16);
    const std::string file = FileAttribute(loader, AT_FONT, i, "File");
    // Either bit of 0x30 selects LoadFontSquare. A LoadFlags text of 20 is read as 0x20 and
    // matches, while 40 does not; LoadFont is not given the flags at all.
    XFont* font = (flags & 0x30) ? LoadFontSquare(file.c_str(), flags, colorKey)
                                 : LoadFont(file.c_str(), colorKey);
    if (!font) {
      LogChannel(kChannel, "Pentarch: Failed to load font %s", name.c_str());
      continue;
    }
    install(AT_FONT, i, new XAssetFont(font), name);
  }

  for (int i = 0; i < loader->GetAssetCount(AT_MESH); ++i) {
    const std::string name = Attribute(loader, AT_MESH, i, "Name");
    const std::string file = FileAttribute(loader, AT_MESH, i, "File");
    Zor::IO::FileStream stream;
    std::unique_ptr<XMesh> mesh;
    // A file that cannot be opened and one that cannot be parsed both leave mesh null and share
    // the log line below. ReadMeshFile closes the stream.
    if (stream.Open(file.c_str(), 1)) mesh.reset(ReadMeshFile(stream));
    if (!mesh) {
      LogChannel(kChannel, "Pentarch: Failed to load Mesh %s", name.c_str());
      continue;
    }
    // The asset holds its own copy of the mesh, so the vertex buffer is built from that copy; the
    // mesh read here is freed at the end of the pass.
    auto* asset = new XAssetMesh(*mesh);
    asset->SetVertexBuffer(CreateVertexBufferFromMesh(&asset->Mesh(), kMeshVertexFormat));
    install(AT_MESH, i, asset, name);
  }

  // Sent after all four loops, so that a listener finds the assets already installed.
  loader->NotifyService("GUI", "AssetsLoaded");
}

// Deletes the asset objects and clears their indices, so a second call deletes just null pointers
// and a later BuildAssets finds the places empty. The order of types does not matter, because a
// section does not touch its image when it is destroyed.
void CDX9RenderClass::ReleaseAssets() {
  IAssetLoader* loader = Trevane::Asset::AssetLoaderOf(m_Environment);
  if (!loader) return;
  using namespace Trevane::Asset;
  for (int type : {AT_IMAGE, AT_IMAGESECTION, AT_FONT, AT_MESH}) {
    for (int i = 0; i < loader->GetAssetCount(type); ++i) {
      delete loader->GetAssetByIndex(type, i);
      loader->SetAsset(type, i, nullptr);
    }
  }
  loader->NotifyService("GUI", "AssetsUnloaded");
}
