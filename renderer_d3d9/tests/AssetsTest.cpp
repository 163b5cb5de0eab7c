// Renderer assets: images with mip levels, sections and their UVs, fonts of both kinds and
// meshes built from the asset loader's attributes, case-insensitive keys, the GUI
// notifications, failed assets left unbuilt, and release.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DrawingDoubles.h"
#include "FontFixtures.h"
#include "framework/XMesh.h"
#include "imaging/ImageFormatManager.h"
#include "interfaces/IAssetLoader.h"
#include "foundation/Paths.h"
#include "AppFile.h"
#include "CDX9Texture.h"
#include "RendererAssets.h"
#include "XBasicFont.h"

using namespace Trevane::Asset;
using Zor::Graphic::ImageData;

namespace {

// The asset loader as the plug-in reaches it: declared assets by type and index, their
// attributes, the installed objects, and the notifications it was asked to send.
class FakeAssetLoader : public IAssetLoader {
 public:
  // Object stays null until the renderer installs something, which is how the tests recognise an
  // asset that failed to build.
  struct tAsset {
    std::map<std::string, std::string> Attributes;
    XAsset* Object = nullptr;
  };
  // Keyed by asset type; the position in the vector is the asset index, so declaration order
  // decides the indices used in the tests.
  std::map<int, std::vector<tAsset>> Assets;
  std::vector<std::string> Notes;
  // Backs the pointer returned by GetAttribute. The next call overwrites it, so a caller has to
  // copy the text before asking for another attribute.
  std::string Buffer;

  void Declare(int type, std::map<std::string, std::string> attributes) {
    Assets[type].push_back(tAsset{std::move(attributes), nullptr});
  }

  bool OnNotify(const char*, Zor::IService*) override { return false; }
  void ServiceAdded(const char*, Zor::IService*) override {}
  void ServiceRemoved(const char*, Zor::IService*) override {}
  void Init() override {}
  void Exit() override {}
  // Records target and message as one string, such as "GUI/AssetsLoaded", so that a test can
  // compare content and order in one step.
  bool NotifyService(const char* target, const char* message) override {
    Notes.push_back(std::string(target) + "/" + message);
    return true;
  }
  void SetEnvironment(Zor::IEnvironment*) override {}
  bool Load(const char*) override { return false; }
  void Unload() override {}
  XAsset* GetAssetByIndex(int type, int index) override {
    // Looking up with find keeps a query from adding an empty entry for an undeclared type.
    auto it = Assets.find(type);
    if (it == Assets.end() || index < 0 || index >= int(it->second.size())) return nullptr;
    return it->second[size_t(index)].Object;
  }
  XAsset* GetAsset(int type, const char* name) override {
    // The first asset with exactly this name decides, even when its object is still null; a
    // section naming an image that failed to load therefore gets null.
    for (tAsset& a : Assets[type])
      if (a.Attributes["Name"] == name) return a.Object;
    return nullptr;
  }
  int GetAssetCount(int type) override {
    auto it = Assets.find(type);
    return it == Assets.end() ? 0 : int(it->second.size());
  }
  Zor::Strings::XMLElement* GetXML(int, int) override { return nullptr; }
  void SetAsset(int type, int index, XAsset* object) override {
    // Only the pointer is stored. The object it replaces is not deleted here, so its lifetime
    // stays with the renderer's side. An index outside the declared assets is ignored.
    if (index >= 0 && index < GetAssetCount(type)) Assets[type][size_t(index)].Object = object;
  }
  const char* GetAttribute(int type, int index, const char* attribute) override {
    // A missing attribute or a bad index gives an empty string, never null. The renderer has to
    // take the empty string as "not given", for instance to end the list of mip levels.
    Buffer.clear();
    if (index >= 0 && index < GetAssetCount(type)) {
      auto& attributes = Assets[type][size_t(index)].Attributes;
      auto it = attributes.find(attribute);
      if (it != attributes.end()) Buffer = it->second;
    }
    return Buffer.c_str();
  }
};

// Registry offering the two services the asset code asks for. Clearing HasLoader hides the asset
// loader while images stay available.
class AssetEnvironment : public RecordingEnvironment {
 public:
  FakeImageLoader Images;
  FakeAssetLoader Loader;
  bool HasLoader = true;
  Zor::IService* GetService(const char* name) override {
    const std::string n(name);
    if (n == "ImageLoader") return &Images;
    if (n == "AssetLoader" && HasLoader) return &Loader;
    return nullptr;
  }
};

// Redeclares BuildAssets as public so that the tests can call it directly.
class AssetRenderer : public DoubleRenderer {
 public:
  using CDX9RenderClass::BuildAssets;
};

// The caller owns the image. The fill covers whole rows by their byte pitch, so any row padding
// gets the same value.
ImageData* Picture(int w, int h, uint32_t format, uint8_t fill) {
  ImageData* image = new ImageData;
  image->CreateData(w, h, format);
  std::memset(image->m_pData, fill, size_t(image->m_BytesPerLine) * h);
  return image;
}

// Low byte first: 0xABCD becomes CD AB.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// Header, two vertices and a third, one face (1, 2, 3), end chunk.
std::vector<uint8_t> TriangleMesh() {
  std::vector<uint8_t> out;
  PutU16(out, 0xABCD);
  FontFixtures::PutU32(out, 0);
  FontFixtures::PutU32(out, 0);
  // Copies the float's bit pattern into an integer, since a cast would convert the value instead.
  auto f32 = [&](float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    FontFixtures::PutU32(out, v);
  };
  PutU16(out, 0xA200);
  // The size counts what follows it: 4 bytes for the vertex count and 3 vertices of 12 bytes each.
  FontFixtures::PutU32(out, 4 + 36);
  FontFixtures::PutU32(out, 3);
  // The vertices are (-1, 0, 2), (3, 1, 0) and (0, 5, -4), which gives a box from (-1, 0, -4) to
  // (3, 5, 2).
  for (float f : {-1.0f, 0.0f, 2.0f, 3.0f, 1.0f, 0.0f, 0.0f, 5.0f, -4.0f}) f32(f);
  PutU16(out, 0xA300);
  FontFixtures::PutU32(out, 4 + 16);
  // One face, then its four values: corners 1, 2, 3, counted from one, and a closing 0. With the
  // count that makes the 4 + 16 bytes announced above.
  for (uint32_t v : {1u, 1u, 2u, 3u, 0u}) FontFixtures::PutU32(out, v);
  PutU16(out, 0xFFFF);
  FontFixtures::PutU32(out, 0);
  return out;
}

// Each test declares its assets on the fake loader, runs BuildAssets and inspects what was
// installed.
class Assets : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer.Attach(&device, &d3d);
    renderer.SetRegistry(&environment);
    // The renderer asks for the project's files in the application folder.
    environment.Images.Files[ApplicationFile("tiles.tga")] = [] {
      return Picture(64, 64, Zor::Graphic::IF_R8G8B8, 0x40);
    };
    environment.Images.Files[ApplicationFile("tiles_1.tga")] = [] {
      return Picture(32, 32, Zor::Graphic::IF_R8G8B8, 0x80);
    };
    environment.Images.Files[ApplicationFile("grid.tga")] = [] {
      return Picture(256, 256, Zor::Graphic::IF_A8R8G8B8, 0);
    };
  }
  FakeAssetLoader& loader() { return environment.Loader; }
  template <class T>
  T* Built(int type, int index, const char* key) {
    // Null means either that nothing was installed or that the asset has nothing under the key.
    // The cast is unchecked, so T must be the type the asset keeps under that key.
    XAsset* asset = loader().GetAssetByIndex(type, index);
    return asset ? static_cast<T*>(asset->Get(key)) : nullptr;
  }

  // Members are destroyed in reverse order, so the renderer goes while the device, Direct3D object
  // and environment it was given still exist. Keep it last.
  DrawingDevice device;
  FormatDirect3D d3d;
  AssetEnvironment environment;
  AssetRenderer renderer;  // destroyed first
};

}  // namespace

TEST_F(Assets, ImagesWithMipLevelsKeysAndForcedFormats) {
  // A picture with one mip level, a colour key written with "0x" and a forced format; the entries
  // below each vary or break one of these.
  loader().Declare(AT_IMAGE, {{"Name", "Tiles"}, {"File", "tiles.tga"}, {"MipMap1", "tiles_1.tga"},
                              {"ColorKey", "0xFF00FF"}, {"ForcedFormat", "7"}});
  loader().Declare(AT_IMAGE, {{"Name", "Plain"}, {"File", "tiles.tga"}, {"ColorKey", "FF00FF"},
                              {"MipMap2", "tiles_1.tga"}});
  loader().Declare(AT_IMAGE, {{"Name", "Gone"}, {"File", "missing.tga"}});
  loader().Declare(AT_IMAGE, {{"Name", "BadMip"}, {"File", "tiles.tga"}, {"MipMap1", "nope.tga"}});
  renderer.BuildAssets();

  // Built is given the base type XTexture first and the result is then cast down. The lookups in
  // this test spell the key in three ways because case must not matter.
  auto* tiles = static_cast<CDX9Texture*>(Built<XTexture>(AT_IMAGE, 0, "Texture"));
  ASSERT_NE(tiles, nullptr);
  // The base picture plus "MipMap1".
  EXPECT_EQ(tiles->MipLevels, 2);
  // The source picture is R8G8B8, so this format can only come from a conversion.
  EXPECT_EQ(tiles->Format, Zor::Graphic::IF_A8R8G8B8);
  EXPECT_EQ(tiles->ColorKey, 0xFF00FFu);
  EXPECT_EQ(tiles->FileName, ApplicationFile("tiles.tga"));
  // The base file is kept in FileName and is not repeated here, so two levels give one name.
  ASSERT_EQ(tiles->MipFileNames.size(), 1u);
  EXPECT_EQ(tiles->MipFileNames[0], ApplicationFile("tiles_1.tga"));
  ASSERT_GE(tiles->LevelImages.size(), 2u);
  // 32 is the width of tiles_1.tga, so the level holds its own picture and not a copy of the
  // 64-wide base.
  EXPECT_EQ(tiles->LevelImages[1].Width(), 32);

  // "MipMap1" missing ends the list, so "MipMap2" is never read.
  auto* plain = static_cast<CDX9Texture*>(Built<XTexture>(AT_IMAGE, 1, "texture"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->MipLevels, 1);
  EXPECT_EQ(plain->ColorKey, 0xFF00FFu);  // base 16 with or without "0x"
  // An image whose file is missing leaves its slot empty without shifting the others; "BadMip" is
  // still found at index 3.
  EXPECT_EQ(loader().GetAssetByIndex(AT_IMAGE, 2), nullptr);
  // A mip level that does not load keeps its name for the next restore.
  auto* badMip = static_cast<CDX9Texture*>(Built<XTexture>(AT_IMAGE, 3, "TEXTURE"));
  ASSERT_NE(badMip, nullptr);
  EXPECT_EQ(badMip->MipFileNames, std::vector<std::string>{ApplicationFile("nope.tga")});
  EXPECT_EQ(loader().GetAssetByIndex(AT_IMAGE, 0)->Get("Section"), nullptr);
  EXPECT_FALSE(loader().GetAssetByIndex(AT_IMAGE, 0)->Unload());
  // One notification for the whole build, sent although one image failed.
  EXPECT_EQ(loader().Notes, std::vector<std::string>{"GUI/AssetsLoaded"});
}

TEST_F(Assets, SectionsTakeTheirImagesTextureAndUVs) {
  loader().Declare(AT_IMAGE, {{"Name", "Tiles"}, {"File", "tiles.tga"}});
  loader().Declare(AT_IMAGESECTION, {{"Name", "Tile"}, {"Image", "Tiles"}, {"X", "16"}, {"Y", "0"},
                                     {"W", "16"}, {"H", "16"}, {"Flags", "5"}});
  loader().Declare(AT_IMAGESECTION, {{"Name", "Orphan"}, {"Image", "Nothing"}, {"W", "4"}});
  renderer.BuildAssets();
  auto* section = Built<XTextureSection>(AT_IMAGESECTION, 0, "section");
  ASSERT_NE(section, nullptr);
  // The section points at the image's own texture, not at a copy.
  EXPECT_EQ(section->Texture, Built<XTexture>(AT_IMAGE, 0, "Texture"));
  EXPECT_EQ(section->X, 16);
  EXPECT_EQ(section->Width, 16);
  EXPECT_EQ(section->Flags, 5u);
  // On the 64 x 64 picture, X 16 gives U0 = 16/64 = 0.25 and X + W = 32 gives U1 = 0.5; Y 0 and H
  // 16 give V from 0 to 0.25.
  EXPECT_FLOAT_EQ(section->U0, 0.25f);
  EXPECT_FLOAT_EQ(section->U1, 0.5f);
  EXPECT_FLOAT_EQ(section->V0, 0.0f);
  EXPECT_FLOAT_EQ(section->V1, 0.25f);
  // "Orphan" names an image that was never declared, so no section is installed for it.
  EXPECT_EQ(loader().GetAssetByIndex(AT_IMAGESECTION, 1), nullptr);
  EXPECT_EQ(loader().GetAsset(AT_IMAGESECTION, "Orphan"), nullptr);
}

TEST_F(Assets, FontsFromGridsAndFiles) {
  FontFixtures::TempFile file("assets_test.fnt",
                              FontFixtures::FontBytes({FontFixtures::SolidLetter('A', 5, 6)}));
  // A .tga file is a letter grid, a .fnt file a font with its own letter data; both end up as the
  // same font class.
  loader().Declare(AT_FONT, {{"Name", "GUI"}, {"File", "grid.tga"}, {"LoadFlags", "20"}});
  loader().Declare(AT_FONT, {{"Name", "Small"}, {"File", file.Name()}});
  loader().Declare(AT_FONT, {{"Name", "NoFile"}, {"File", "missing.fnt"}});
  loader().Declare(AT_FONT, {{"Name", "NoGrid"}, {"File", "missing.tga"}, {"LoadFlags", "0x10"}});
  renderer.BuildAssets();

  auto* grid = Built<XBasicFont>(AT_FONT, 0, "Font");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->Letters().size(), 256u);  // 16 rows: codes 0-255
  // "20" is read in base 16 as 0x20, and the build adds bit 0x10. Read as decimal it would be 0x14
  // and the check would fail.
  EXPECT_EQ(grid->LoadFlags(), 0x30u);
  auto* small = Built<XBasicFont>(AT_FONT, 1, "font");
  ASSERT_NE(small, nullptr);
  // Two letters of 6 each.
  EXPECT_EQ(small->TextLength("AA"), 12);
  EXPECT_EQ(loader().GetAssetByIndex(AT_FONT, 2), nullptr);
  // A missing grid still gives a font, without letters.
  auto* noGrid = Built<XBasicFont>(AT_FONT, 3, "Font");
  ASSERT_NE(noGrid, nullptr);
  EXPECT_TRUE(noGrid->Letters().empty());
  // The grid font, the small font and the one without letters; the missing .fnt file leaves
  // nothing in the renderer's list.
  EXPECT_EQ(renderer.Fonts().size(), 3u);
}

TEST_F(Assets, MeshesGetBoundsAndAVertexBuffer) {
  FontFixtures::TempFile mesh("assets_test.mesh", TriangleMesh());
  std::vector<uint8_t> bad = TriangleMesh();
  // The end chunk takes the last 6 bytes and the face's four values the 16 before it. In the
  // 88-byte file this is byte 66, the low byte of the first corner, which changes from 1 to 9
  // while only 3 vertices exist.
  bad[bad.size() - 6 - 16] = 9;  // the face's first corner names vertex 9
  FontFixtures::TempFile broken("assets_test_bad.mesh", bad);
  loader().Declare(AT_MESH, {{"Name", "Tri"}, {"File", mesh.Name()}});
  loader().Declare(AT_MESH, {{"Name", "Missing"}, {"File", "missing.mesh"}});
  loader().Declare(AT_MESH, {{"Name", "Broken"}, {"File", broken.Name()}});
  renderer.BuildAssets();

  auto* xmesh = Built<XMesh>(AT_MESH, 0, "Mesh");
  ASSERT_NE(xmesh, nullptr);
  EXPECT_EQ(xmesh->VertexCount(), 3);
  EXPECT_EQ(xmesh->FaceCount(), 1);
  auto* box = Built<BoundingBox>(AT_MESH, 0, "boundingbox");
  ASSERT_NE(box, nullptr);
  // The minimum in x comes from the first vertex, the maximum in y and the minimum in z from the
  // third, so the box has to cover all vertices.
  EXPECT_EQ(box->Min.x, -1.0f);
  EXPECT_EQ(box->Max.y, 5.0f);
  EXPECT_EQ(box->Min.z, -4.0f);
  XVertexBuffer* buffer = Built<XVertexBuffer>(AT_MESH, 0, "VERTEXBUFFER");
  ASSERT_NE(buffer, nullptr);
  // Only the good mesh has a buffer; the missing and the broken one leave none behind.
  EXPECT_EQ(renderer.VertexBuffers().size(), 1u);
  EXPECT_EQ(loader().GetAssetByIndex(AT_MESH, 0)->Get("Texture"), nullptr);
  EXPECT_EQ(loader().GetAssetByIndex(AT_MESH, 1), nullptr);
  EXPECT_EQ(loader().GetAssetByIndex(AT_MESH, 2), nullptr);
}

TEST_F(Assets, ReleaseEmptiesEveryTypeAndNotifies) {
  FontFixtures::TempFile mesh("assets_test_release.mesh", TriangleMesh());
  loader().Declare(AT_IMAGE, {{"Name", "Tiles"}, {"File", "tiles.tga"}});
  loader().Declare(AT_IMAGESECTION, {{"Name", "Tile"}, {"Image", "Tiles"}, {"W", "8"}, {"H", "8"}});
  loader().Declare(AT_FONT, {{"Name", "GUI"}, {"File", "grid.tga"}, {"LoadFlags", "20"}});
  loader().Declare(AT_MESH, {{"Name", "Tri"}, {"File", mesh.Name()}});
  renderer.BuildAssets();
  // Checked first so that the null results after the release mean something.
  for (int type : {AT_IMAGE, AT_IMAGESECTION, AT_FONT, AT_MESH})
    EXPECT_NE(loader().GetAssetByIndex(type, 0), nullptr) << type;

  // A second build replaces what is installed.
  XAsset* firstImage = loader().GetAssetByIndex(AT_IMAGE, 0);
  renderer.BuildAssets();
  EXPECT_NE(loader().GetAssetByIndex(AT_IMAGE, 0), nullptr);
  // The old pointer is only compared and must not be dereferenced, as its object has been
  // replaced.
  EXPECT_NE(loader().GetAssetByIndex(AT_IMAGE, 0), firstImage);

  renderer.ReleaseAssets();
  for (int type : {AT_IMAGE, AT_IMAGESECTION, AT_FONT, AT_MESH})
    EXPECT_EQ(loader().GetAssetByIndex(type, 0), nullptr) << type;
  // The rebuild sends a second "AssetsLoaded" but no "AssetsUnloaded" in between; only
  // ReleaseAssets sends that.
  EXPECT_EQ(loader().Notes, (std::vector<std::string>{"GUI/AssetsLoaded", "GUI/AssetsLoaded",
                                                       "GUI/AssetsUnloaded"}));
  // The renderer still owns its textures and fonts until it is released.
  EXPECT_FALSE(renderer.Fonts().empty());
  // A further release finds every slot already null and has to cope with that.
  renderer.ReleaseAssets();
  EXPECT_EQ(loader().Notes.back(), "GUI/AssetsUnloaded");
}

TEST_F(Assets, NothingWithoutALoader) {
  loader().Declare(AT_IMAGE, {{"Name", "Tiles"}, {"File", "tiles.tga"}});
  // The registry is still there but has no asset loader, so the declared image must not be loaded
  // and no notification may go out.
  environment.HasLoader = false;
  renderer.BuildAssets();
  renderer.ReleaseAssets();
  EXPECT_TRUE(loader().Notes.empty());
  EXPECT_TRUE(renderer.Textures().empty());
  // Without a registry there is no service to ask for at all; build and release must both simply
  // do nothing.
  renderer.SetRegistry(nullptr);
  renderer.BuildAssets();
  renderer.ReleaseAssets();
  EXPECT_TRUE(loader().Notes.empty());
}

// Started from another folder (a Release build run from inside its folder), the project's
// relative names still mean files beside the game: a font file and a mesh file found there,
// pictures asked for by their application-folder path, and absolute names kept.
TEST_F(Assets, FilesAreFoundInTheApplicationFolderWhateverTheCurrentFolder) {
  // Created before the current folder changes, so its relative name has to be resolved against the
  // application folder later.
  FontFixtures::TempFile mesh("assets_test_appfolder.mesh", TriangleMesh());
  const std::string absolute = ApplicationFile("tiles.tga");
  loader().Declare(AT_IMAGE, {{"Name", "Tiles"}, {"File", "tiles.tga"}});
  loader().Declare(AT_IMAGE, {{"Name", "Absolute"}, {"File", absolute}});
  loader().Declare(AT_MESH, {{"Name", "Tri"}, {"File", mesh.Name()}});
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  // The result is ignored because the folder may be left from an earlier run; the assertion on
  // entering it catches a real failure.
  CreateDirectoryA("assets_elsewhere", nullptr);
  ASSERT_TRUE(SetCurrentDirectoryA("assets_elsewhere"));
  renderer.BuildAssets();
  // The current folder belongs to the whole process, so it is put back before the checks, and
  // later tests are not affected whatever these find.
  SetCurrentDirectoryA(previous);

  EXPECT_NE(Built<XTexture>(AT_IMAGE, 0, "Texture"), nullptr);
  EXPECT_NE(Built<XTexture>(AT_IMAGE, 1, "Texture"), nullptr);
  EXPECT_NE(Built<XVertexBuffer>(AT_MESH, 0, "VertexBuffer"), nullptr);
  // The relative and the absolute declaration both end in the same path, hence two loads of it and
  // none of the bare name.
  EXPECT_EQ(environment.Images.Loads[absolute], 2);
  EXPECT_EQ(environment.Images.Loads.count("tiles.tga"), 0u);
  // An empty name stays empty instead of becoming the folder itself; drive and network paths pass
  // unchanged, and only a relative name gets the application folder in front.
  EXPECT_EQ(ApplicationFile(""), "");
  EXPECT_EQ(ApplicationFile("C:\\x.tga"), "C:\\x.tga");
  EXPECT_EQ(ApplicationFile("\\\\server\\x.tga"), "\\\\server\\x.tga");
  EXPECT_EQ(ApplicationFile("fonts\\GUI.tga"), AppPath("%s", "fonts\\GUI.tga"));
}
