// XAssetLoader: project reading, type strings, merging and duplicates, lookups, unload, bad files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/XMLElement.h"
#include "framework/XAssetLoader.h"
#include "testsupport/LogCapture.h"

namespace {

using Trevane::Asset::XAsset;
using Trevane::Asset::XAssetLoader;

// Writes the text byte for byte, replacing a file of that name, and hands the name back so that
// the call can sit inside Load(...). Binary mode and size() matter for the damaged projects below:
// a '\0' in the text goes out like any other byte, and line ends stay as they are.
std::string WriteFile(const std::string& name, const std::string& text) {
  FILE* file = std::fopen(name.c_str(), "wb");
  if (!file) return name;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  return name;
}

// An object for the loader's slots. The tests compare its address and nothing else, so both
// overrides do nothing.
struct Marker : XAsset {
  bool Unload() override { return false; }
  void* Get(const char*) override { return nullptr; }
};

// One project for several tests, which rely on its exact counts. Image has four entries under
// three names, as Zebra comes twice; logo/Logo and Tile.b/Tile.B differ in case alone. The
// Comment, Bogus, untyped and lower-case "layered map" elements must add nothing. Font has an
// empty group before its full one, and Mesh has an empty group alone.
const char* const kProject =
    "<?xml version=\"1.0\"?>\n"
    "<AssetProject>\n"
    " <AssetGroup Type=\"Image\" Tag=\"first\">\n"
    "  <Img Name=\"logo\" File=\"a.tga\"/>\n"
    "  <Img Name=\"Zebra\" File=\"z.tga\"/>\n"
    "  <Img Name=\"Logo\" File=\"b.tga\"/>\n"
    " </AssetGroup>\n"
    " <AssetGroup Type=\"ImageSection\">\n"
    "  <Section Name=\"Tile.b\" Image=\"logo\" X=\"16\"/>\n"
    "  <Section Name=\"Tile.B\" Image=\"logo\"/>\n"
    "  <Section Name=\"Tile.a\"/>\n"
    " </AssetGroup>\n"
    " <Comment Type=\"Image\"><Img Name=\"Hidden\"/></Comment>\n"
    " <AssetGroup Type=\"layered map\"><Map Name=\"lower\"/></AssetGroup>\n"
    " <AssetGroup Type=\"Layered Map\"><Map Name=\"Upper\" DataFile=\"m.dat\"/></AssetGroup>\n"
    " <AssetGroup Type=\"Bogus\"><Thing Name=\"x\"/></AssetGroup>\n"
    " <AssetGroup><Thing Name=\"untyped\"/></AssetGroup>\n"
    " <AssetGroup Type=\"Image\" Tag=\"second\">\n"
    "  <Img Name=\"Zebra\" File=\"z2.tga\"/>\n"
    " </AssetGroup>\n"
    " <AssetGroup Type=\"Font\" Tag=\"empty\"></AssetGroup>\n"
    " <AssetGroup Type=\"Font\" Tag=\"full\"><F Name=\"GUI\" File=\"gui.fnt\"/></AssetGroup>\n"
    " <AssetGroup Type=\"Mesh\" Tag=\"only-empty\"/>\n"
    "</AssetProject>\n";

TEST(AssetLoaderTypes, TypeStringsAreExact) {
  // The position in this list plus one is the type number: Image is 1, Layered Map 11 and Script
  // 14. The tests below use these numbers, so moving an entry changes what they mean.
  const char* names[] = {"Image",   "ImageSection", "Animation", "Sound",      "Font",
                         "Textbase", "Mesh",        "Spline",    "GUIComponent", "Tileset",
                         "Layered Map", "ParameterTable", "ValueTable", "Script"};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(XAssetLoader::TypeFromString(names[i]), i + 1) << names[i];
  // Near misses must give 0, the answer for no type: wrong case, a lost blank, a trailing blank,
  // the empty string and a plural.
  for (const char* other : {"image", "LayeredMap", "layered map", "Image ", "", "Fonts"})
    EXPECT_EQ(XAssetLoader::TypeFromString(other), 0) << other;
}

TEST(AssetLoaderLoad, GroupsAssetsAndDuplicates) {
  XAssetLoader loader;
  // The capture has to exist before Load, since the duplicate is reported during the load.
  TestSupport::LogCapture capture;
  ASSERT_TRUE(loader.Load(WriteFile("fwassets_project.xml", kProject).c_str()));

  // "Zebra" is declared twice: the later element wins, with one error line naming it.
  EXPECT_EQ(loader.GetAssetCount(1), 3);
  int duplicates = 0;
  for (const std::string& line : capture.Lines())
    if (line.find("[Error]Asset Info was already allocated! (") == 0) {
      ++duplicates;
      EXPECT_NE(line.find(", type 1) for Zebra\n"), std::string::npos) << line;
    }
  EXPECT_EQ(duplicates, 1);
  // Names in byte order: upper case before lower case.
  EXPECT_EQ(loader.GetXML(1, 0)->GetAttribute("Name"), "Logo");
  EXPECT_EQ(loader.GetXML(1, 1)->GetAttribute("Name"), "Zebra");
  EXPECT_EQ(loader.GetXML(1, 2)->GetAttribute("Name"), "logo");
  // Index 1 is Zebra, and z2.tga comes from the second Image group: the duplicate took over the
  // entry, so the count above is 3 and not 4.
  EXPECT_STREQ(loader.GetAttribute(1, 1, "File"), "z2.tga");
  // Index -1 asks for the type's group element instead of an asset.
  EXPECT_EQ(loader.GetXML(1, -1)->GetAttribute("Tag"), "first");

  EXPECT_EQ(loader.GetAssetCount(2), 3);
  // 'B' (0x42) sorts before 'a' (0x61) and 'b' (0x62), so the order differs from the one in the
  // file. AssetName takes no type; the names expected here are those of type 2.
  EXPECT_STREQ(loader.AssetName(0), "Tile.B");
  EXPECT_STREQ(loader.AssetName(1), "Tile.a");
  EXPECT_STREQ(loader.AssetName(2), "Tile.b");
  // Out of range gives an empty string, not null; EXPECT_STREQ tells the two apart.
  EXPECT_STREQ(loader.AssetName(3), "");
  EXPECT_STREQ(loader.AssetName(-1), "");

  // Only "Layered Map" with the blank and the exact case is a type.
  EXPECT_EQ(loader.GetAssetCount(11), 1);
  EXPECT_EQ(loader.GetXML(11, 0)->GetAttribute("Name"), "Upper");
  // The group element of a type is its first group that holds an asset.
  EXPECT_EQ(loader.GetXML(5, -1)->GetAttribute("Tag"), "full");
  EXPECT_EQ(loader.GetAssetCount(5), 1);
  // The sole Mesh group has no children, so the type gets neither a count nor a group element.
  EXPECT_EQ(loader.GetXML(7, -1), nullptr);
  EXPECT_EQ(loader.GetAssetCount(7), 0);
  // The group copy keeps its children (the GUI loader reads documents from it).
  ASSERT_NE(loader.GetXML(5, -1)->GetFirstChild(), nullptr);
  EXPECT_EQ(loader.GetXML(5, -1)->GetFirstChild()->GetAttribute("File"), "gui.fnt");
  // Elements other than "AssetGroup" are not groups.
  for (int type = 1; type <= 14; ++type)
    for (int index = 0; index < loader.GetAssetCount(type); ++index) {
      // Hidden sits in a Comment element, x in a group of unknown type and untyped in a group
      // without a type. Each would turn up here if its parent were taken for a group of some type.
      const std::string name = loader.GetXML(type, index)->GetAttribute("Name");
      EXPECT_NE(name, "Hidden");
      EXPECT_NE(name, "x");
      EXPECT_NE(name, "untyped");
    }
}

TEST(AssetLoaderLookups, ObjectsByIndexAndName) {
  XAssetLoader loader;
  ASSERT_TRUE(loader.Load(WriteFile("fwassets_project.xml", kProject).c_str()));
  // Locals are destroyed in reverse order, so the markers die before the loader. Both slots are
  // therefore set back to null before the test ends; otherwise the loader would hold pointers to
  // dead objects when its destructor runs.
  Marker first, second;
  EXPECT_EQ(loader.GetAssetByIndex(2, 0), nullptr);  // not built
  EXPECT_EQ(loader.GetAsset(2, "Tile.B"), nullptr);
  loader.SetAsset(2, 0, &first);
  loader.SetAsset(2, 2, &second);
  loader.SetAsset(2, 3, &second);   // out of range: ignored
  loader.SetAsset(2, -1, &second);  // so is the group index
  loader.SetAsset(6, 0, &second);   // unknown type
  EXPECT_EQ(loader.GetAssetByIndex(2, 0), &first);
  EXPECT_EQ(loader.GetAsset(2, "Tile.B"), &first);
  EXPECT_EQ(loader.GetAsset(2, "Tile.b"), &second);
  // Case counts in lookups by name as well: "Tile.b" has an object, "tile.b" is no entry.
  EXPECT_EQ(loader.GetAsset(2, "tile.b"), nullptr);
  EXPECT_EQ(loader.GetAsset(2, nullptr), nullptr);
  EXPECT_EQ(loader.GetAssetByIndex(2, 1), nullptr);
  EXPECT_EQ(loader.GetAssetByIndex(2, 3), nullptr);
  EXPECT_EQ(loader.GetAssetByIndex(2, -1), nullptr);
  // Type 6 is Textbase, a valid number for which the project declares nothing. The SetAsset above
  // must not have made an entry for it.
  EXPECT_EQ(loader.GetAssetByIndex(6, 0), nullptr);
  EXPECT_EQ(loader.GetAssetCount(6), 0);
  EXPECT_EQ(loader.GetAssetCount(99), 0);
  EXPECT_EQ(loader.GetXML(2, 3), nullptr);
  // -1 is the one negative index with a meaning; -2 is out of range.
  EXPECT_EQ(loader.GetXML(2, -2), nullptr);
  EXPECT_EQ(loader.GetXML(6, -1), nullptr);
  // Setting null takes the object out again, and the lookup answers as it did before the object
  // was set.
  loader.SetAsset(2, 0, nullptr);
  EXPECT_EQ(loader.GetAsset(2, "Tile.B"), nullptr);

  // One result buffer: the next call overwrites it.
  const char* text = loader.GetAttribute(2, 2, "X");
  EXPECT_STREQ(text, "16");
  EXPECT_STREQ(loader.GetAttribute(2, 2, "Image"), "logo");
  // text still points to the buffer and now shows the second result. A caller that needs a value
  // beyond the next call must copy it.
  EXPECT_STREQ(text, "logo");
  // A missing attribute, an index past the end, a type without entries and a null name give "" and
  // not null.
  EXPECT_STREQ(loader.GetAttribute(2, 2, "Missing"), "");
  EXPECT_STREQ(loader.GetAttribute(2, 5, "X"), "");
  EXPECT_STREQ(loader.GetAttribute(3, 0, "X"), "");
  EXPECT_STREQ(loader.GetAttribute(2, 2, nullptr), "");
  loader.SetAsset(2, 2, nullptr);
}

TEST(AssetLoaderLoad, LoadingAgainAddsAndUnloadLogsBuiltObjects) {
  XAssetLoader loader;
  ASSERT_TRUE(loader.Load(WriteFile("fwassets_project.xml", kProject).c_str()));
  ASSERT_TRUE(loader.Load(WriteFile("fwassets_more.xml",
                                    "<AssetProject><AssetGroup Type=\"Image\" Tag=\"third\">"
                                    "<I Name=\"Extra\"/></AssetGroup></AssetProject>")
                              .c_str()));
  // Three names from the first project plus Extra: a second load adds and does not start afresh.
  EXPECT_EQ(loader.GetAssetCount(1), 4);
  // The group element stays the one from the first load, although the new group holds an asset as
  // well.
  EXPECT_EQ(loader.GetXML(1, -1)->GetAttribute("Tag"), "first");

  Marker built;
  // Index 0 is now Extra, as 'E' sorts before 'L'; hence the name in the line expected below.
  loader.SetAsset(1, 0, &built);
  TestSupport::LogCapture capture;
  loader.Unload();
  int still = 0;
  for (const std::string& line : capture.Lines())
    if (line.find("Asset ") != std::string::npos && line.find("still allocated") != std::string::npos) {
      ++still;
      EXPECT_EQ(line, "[Error]Asset Extra is still allocated!\n");
    }
  // One line for one built object: the three entries without an object are not reported.
  EXPECT_EQ(still, 1);
  for (int type = 1; type <= 14; ++type) {
    EXPECT_EQ(loader.GetAssetCount(type), 0);
    EXPECT_EQ(loader.GetXML(type, -1), nullptr);
  }
  EXPECT_EQ(loader.GetAssetByIndex(1, 0), nullptr);
}

TEST(AssetLoaderLoad, DocumentsWithoutProjectAndNestedProject) {
  XAssetLoader loader;
  TestSupport::LogCapture capture;
  // A whole document without a project still loads: the result is true, nothing is added and a
  // line is logged. A damaged document, in contrast, gives false.
  EXPECT_TRUE(loader.Load(WriteFile("fwassets_noproject.xml", "<Other><AssetGroup Type=\"Image\">"
                                                              "<I Name=\"a\"/></AssetGroup></Other>")
                              .c_str()));
  EXPECT_EQ(loader.GetAssetCount(1), 0);
  EXPECT_TRUE(capture.Contains("holds no AssetProject element"));
  // The first "AssetProject" in document order counts, wherever it is.
  EXPECT_TRUE(loader.Load(
      WriteFile("fwassets_nested.xml",
                "<Root><Inner><AssetProject><AssetGroup Type=\"Script\"><S Name=\"one\"/>"
                "</AssetGroup></AssetProject></Inner><AssetProject><AssetGroup Type=\"Script\">"
                "<S Name=\"two\"/></AssetGroup></AssetProject></Root>")
          .c_str()));
  // The project inside Inner comes first in the text although it lies a level deeper. A search
  // level by level would find "two" instead, and a count of 2 would mean that both projects were
  // read.
  EXPECT_EQ(loader.GetAssetCount(14), 1);
  EXPECT_EQ(loader.GetXML(14, 0)->GetAttribute("Name"), "one");
}

TEST(AssetLoaderBadFiles, MissingFileIsLoggedAndFails) {
  XAssetLoader loader;
  TestSupport::LogCapture capture;
  EXPECT_FALSE(loader.Load("fwassets_does_not_exist.xml"));
  EXPECT_TRUE(capture.Contains("fwassets_does_not_exist.xml"));
  EXPECT_FALSE(loader.Load(nullptr));
  EXPECT_EQ(loader.GetAssetCount(1), 0);
}

TEST(AssetLoaderBadFiles, TruncatedAndFlippedProjectsFailCleanly) {
  const std::string valid = kProject;
  // 14 is the length of "<AssetProject>", so opened is the offset just after that tag.
  const size_t opened = valid.find("<AssetProject>") + 14;
  // The text ends in a line break, so the final '>' is searched from the back. Each cut in the
  // loop below stops before it and leaves the closing tag unfinished.
  const size_t lastClose = valid.rfind('>');
  TestSupport::LogCapture capture;
  // Every cut after the project opens leaves an element open: a log line, false, nothing
  // added. (Cut before it, the text is a document without a project.)
  for (size_t length = opened; length < lastClose; length += 2) {
    XAssetLoader loader;
    // Lines of an earlier round would otherwise satisfy the check for a log line.
    capture.Clear();
    const std::string file = WriteFile("fwassets_cut.xml", valid.substr(0, length));
    EXPECT_FALSE(loader.Load(file.c_str())) << length;
    EXPECT_FALSE(capture.Lines().empty()) << length;
    for (int type = 1; type <= 14; ++type) ASSERT_EQ(loader.GetAssetCount(type), 0) << length;
  }
  // Cut before the project element is complete (the empty file among them), nothing of a
  // document is left: a damaged project, never an empty one loaded in silence.
  for (size_t length = 0; length < opened; ++length) {
    XAssetLoader loader;
    capture.Clear();
    EXPECT_FALSE(loader.Load(WriteFile("fwassets_cut.xml", valid.substr(0, length)).c_str()))
        << length;
    EXPECT_TRUE(capture.Contains("fwassets_cut.xml")) << length;
    for (int type = 1; type <= 14; ++type) ASSERT_EQ(loader.GetAssetCount(type), 0) << length;
  }
  // A flipped byte may still leave a document; when it does not, the load fails with a
  // line and adds nothing. Either way every lookup stays within what was loaded.
  const char flips[] = {'<', '>', '/', '"', '=', '\0', '\xff'};
  int failures = 0;
  // Every third position takes each of the flip bytes in turn. A flip can equal the byte already
  // there and leave the project unchanged, so a successful load is no error here.
  for (size_t at = 0; at < valid.size(); at += 3)
    for (char flip : flips) {
      std::string text = valid;
      text[at] = flip;
      XAssetLoader loader;
      capture.Clear();
      const bool loaded = loader.Load(WriteFile("fwassets_flip.xml", text).c_str());
      if (!loaded) {
        ++failures;
        EXPECT_FALSE(capture.Lines().empty()) << at;
        for (int type = 1; type <= 14; ++type) ASSERT_EQ(loader.GetAssetCount(type), 0) << at;
        continue;
      }
      // Types 0 and 15 lie just outside 1 to 14, and the index runs from the group's -1 to one
      // past the last entry. The results are dropped; the loop is there to run the lookups at
      // their limits.
      for (int type = 0; type <= 15; ++type)
        for (int index = -1; index <= loader.GetAssetCount(type); ++index) {
          loader.GetAttribute(type, index, "Name");
          loader.GetAssetByIndex(type, index);
          loader.GetXML(type, index);
        }
    }
  // Without a failed load the branch above would have checked nothing.
  EXPECT_GT(failures, 0);
}

}  // namespace
