// Tests of the codec framework: self-registration and key order, the "ImageLoader"
// manager's search and save rules, LoadImage's ownership rules and the image set.
#include "imaging/ImageFormatManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "CodecTestSupport.h"
#include "imaging/AbstractImageFileFormat.h"
#include "imaging/LoadBudget.h"
#include "testsupport/LogCapture.h"
#include "testsupport/SparseFile.h"

using namespace CodecTest;
using Zor::Graphic::ImageData;

namespace {

ImageFormatManager* Manager() { return ImageFormatManager::Instance(); }

// Counts destructions, so ownership rules can be checked.
int g_Deleted = 0;
class CountedImage : public ImageData {
 public:
  explicit CountedImage(int width = 2) { CreateData(width, 1, Zor::Graphic::IF_R8G8B8); }
  ~CountedImage() override { ++g_Deleted; }
};

// Test codecs, asked first ("0..." sorts before every real description) for names ending
// in .fake only. One answers with an empty picture, the next with a real one.
class EmptyResultCodec : public AbstractImageFileFormat {
 public:
  EmptyResultCodec() { RegisterSelf(); }
  bool IsFileOfType(const char* name) override { return NameEndsWith(name, ".fake"); }
  bool CanSave(const ImageData*) override { return false; }
  const char* GetDescription() override { return "0 Empty Test Image"; }
  const char* GetFilter() override { return "*.fake"; }
  ImageSet* Load(const char*) override {
    ImageSet* set = new ImageSet;
    set->AddFrame(new CountedImage(0), nullptr);  // CreateData fails: no pixels
    return set;
  }
  bool Save(const char*, const ImageData*, const ImageData*) override { return false; }
};

class TwoFrameCodec : public AbstractImageFileFormat {
 public:
  TwoFrameCodec() { RegisterSelf(); }
  bool IsFileOfType(const char* name) override { return NameEndsWith(name, ".fake"); }
  bool CanSave(const ImageData*) override { return false; }
  const char* GetDescription() override { return "1 Two Frame Test Image"; }
  const char* GetFilter() override { return "*.fake"; }
  ImageSet* Load(const char*) override {
    ImageSet* set = new ImageSet;
    ImageSet::Frame* first = set->AddFrame(new CountedImage(3), new CountedImage(3));
    first->m_Layers.push_back(new ImageSet::Layer(new CountedImage(4), nullptr));
    set->AddFrame(new CountedImage(5), new CountedImage(5));
    return set;
  }
  bool Save(const char*, const ImageData*, const ImageData*) override { return false; }
};

// Asked after the empty codec and before the two-frame one, for names ending in
// "hollow.fake" (which the two-frame codec loads) or ".hollow" (which no other codec
// takes): their own LoadImage hands out an R8G8B8 picture without pixels. One is made on
// the codecs' common base, the other only on the interface, as the manager meets both.
bool IsHollowName(const char* name) {
  return AbstractImageFileFormat::NameEndsWith(name, "hollow.fake") ||
         AbstractImageFileFormat::NameEndsWith(name, ".hollow");
}
class HollowPictureCodec : public AbstractImageFileFormat {
 public:
  HollowPictureCodec() { RegisterSelf(); }
  bool IsFileOfType(const char* name) override { return IsHollowName(name); }
  bool CanSave(const ImageData*) override { return false; }
  const char* GetDescription() override { return "0 Hollow Test Image"; }
  const char* GetFilter() override { return "*.hollow"; }
  ImageData* LoadImage(const char*) override { return new CountedImage(0); }
  ImageSet* Load(const char*) override { return nullptr; }
  bool Save(const char*, const ImageData*, const ImageData*) override { return false; }
};
class PlainHollowCodec : public IAbstractFormat {
 public:
  PlainHollowCodec() { Manager()->RegisterFormat(GetDescription(), this); }
  bool IsFileOfType(const char* name) override { return IsHollowName(name); }
  bool CanSaveSet(const ImageSet*) override { return false; }
  bool CanSave(const ImageData*) override { return false; }
  const char* GetDescription() override { return "0 Plain Hollow Test Image"; }
  const char* GetFilter() override { return "*.hollow"; }
  ImageData* LoadImage(const char*) override { return new CountedImage(0); }
  ImageSet* Load(const char*) override { return nullptr; }
  bool SaveSet(const char*, const ImageSet*) override { return false; }
  bool Save(const char*, const ImageData*, const ImageData*) override { return false; }
  void SetParameter(const std::string&, const std::string&) override {}
  std::string GetParameter(const std::string&) override { return ""; }
};

// Keeps the base's GetDescription.
class BareCodec : public AbstractImageFileFormat {
 public:
  bool IsFileOfType(const char*) override { return false; }
  bool CanSave(const ImageData*) override { return false; }
  const char* GetFilter() override { return ""; }
  ImageSet* Load(const char*) override { return nullptr; }
  bool Save(const char*, const ImageData*, const ImageData*) override { return false; }
};

// On the base's own answers: description, filter and written formats given to its
// constructor, which registers it; the whole file handed to Decode. Never picked by the
// manager for a file, and it writes nothing.
class BaseAnswersCodec : public AbstractImageFileFormat {
 public:
  BaseAnswersCodec()
      : AbstractImageFileFormat("2 Base Answers Test Image", "*.base",
                                FormatSet(Zor::Graphic::IF_INDEXED8, Zor::Graphic::IF_INDEXED2)) {}
  bool IsFileOfType(const char*) override { return false; }
  bool Save(const char*, const ImageData*, const ImageData*) override { return false; }

  int decoded = 0;
  bool budgetOpen = false;
  std::vector<uint8_t> bytesSeen;

 protected:
  ImageSet* Decode(const char*, const ByteBuffer& bytes) override {
    ++decoded;
    budgetOpen = Zor::Graphic::LoadBudget::Open();
    bytesSeen.assign(bytes.Data, bytes.Data + bytes.Size);
    ImageSet* set = new ImageSet;
    set->AddFrame(new CountedImage(2), nullptr);
    return set;
  }
};

BaseAnswersCodec& BaseCodec() {
  static BaseAnswersCodec codec;  // registered for the whole run: it must outlive the manager's use
  return codec;
}

EmptyResultCodec& EmptyCodec() {
  static EmptyResultCodec codec;
  return codec;
}
TwoFrameCodec& FramesCodec() {
  static TwoFrameCodec codec;
  return codec;
}
void HollowCodecs() {
  static HollowPictureCodec common;
  static PlainHollowCodec plain;
}

TEST(FormatRegistration, CodecsRegisteredBeforeMainUnderTheirDescriptions) {
  const struct { const char* description; const char* filter; } codecs[] = {
      {"BMP Image", "*.bmp"}, {"BTN Image", "*.btn"}, {"DDS Image", "*.dds"},
      {"PCX Image", "*.pcx"}, {"TGA Image", "*.tga"}};
  for (const auto& c : codecs) {
    IAbstractFormat* codec = Manager()->GetFormat(c.description);
    ASSERT_NE(codec, nullptr) << c.description;
    EXPECT_STREQ(codec->GetDescription(), c.description);
    EXPECT_STREQ(codec->GetFilter(), c.filter);
    EXPECT_FALSE(codec->CanSaveSet(nullptr)) << c.description;
    EXPECT_FALSE(codec->SaveSet("x", nullptr)) << c.description;
  }
  EXPECT_EQ(Manager()->GetFormat("Unknown"), nullptr);
  EXPECT_EQ(Manager()->GetFormat(nullptr), nullptr);
  EXPECT_EQ(ImageFormatManager::Instance(), Manager());
}

TEST(FormatRegistration, KeysCompareByteByByte) {
  ImageFormatManager::FormatMap::key_compare less;
  EXPECT_TRUE(less("IGF Image", "Icon Image"));
  EXPECT_TRUE(less("BMP Image", "BTN Image"));
  EXPECT_TRUE(less("PCX Image", "PNG Image"));
  std::vector<std::string> keys;
  for (const auto& entry : Manager()->GetFormats()) keys.push_back(entry.first);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  const char* expected[] = {"BMP Image", "BTN Image", "DDS Image", "GIF Image", "IGF Image",
                            "Icon Image", "JPEG Image", "PCX Image", "PNG Image", "TGA Image"};
  size_t at = 0;
  for (const std::string& key : keys)
    if (at < 10 && key == expected[at]) ++at;
  EXPECT_EQ(at, 10u) << "the ten codecs in this order";
}

TEST(FormatRegistration, SecondRegistrationReplacesTheFirst) {
  IAbstractFormat* bmp = Manager()->GetFormat("BMP Image");
  BareCodec other;
  Manager()->RegisterFormat("BMP Image", &other);
  EXPECT_EQ(Manager()->GetFormat("BMP Image"), &other);
  Manager()->RegisterFormat("BMP Image", bmp);
  EXPECT_EQ(Manager()->GetFormat("BMP Image"), bmp);
}

// Every format of the system loads through the manager from its file name alone.
TEST(FormatManagerLoad, EveryFormatByFileNameAlone) {
  const struct { const char* file; const char* description; } files[] = {
      {"data/bmp_24.bmp", "BMP Image"},      {"data/btn_13x7.btn", "BTN Image"},
      {"data/dds_argb.dds", "DDS Image"},    {"data/gif_global.gif", "GIF Image"},
      {"data/igf_t1_d8.igf", "IGF Image"},   {"data/ico_odd_8.ico", "Icon Image"},
      {"data/jpeg_colour.jpg", "JPEG Image"}, {"data/pcx_24.pcx", "PCX Image"},
      {"data/png_rgb8.png", "PNG Image"},    {"data/tga_24.tga", "TGA Image"},
  };
  for (const auto& f : files) {
    EXPECT_EQ(Manager()->GetFormatName(f.file), f.description) << f.file;
    IAbstractFormat* used = nullptr;
    std::unique_ptr<ImageData> image(Manager()->LoadImage(f.file, &used));
    ASSERT_NE(image, nullptr) << f.file;
    ASSERT_NE(used, nullptr) << f.file;
    EXPECT_STREQ(used->GetDescription(), f.description) << f.file;
    EXPECT_GT(image->Width(), 0) << f.file;
    used = nullptr;
    std::unique_ptr<ImageSet> set(Manager()->LoadSet(f.file, &used));
    ASSERT_NE(set, nullptr) << f.file;
    EXPECT_STREQ(used->GetDescription(), f.description) << f.file;
  }
}

TEST(FormatManagerLoad, UnknownAndMissingFiles) {
  EXPECT_EQ(Manager()->GetFormatName("data/missing.bmp"), "Unknown");
  EXPECT_EQ(Manager()->GetFormatName("data/missing.png"), "PNG Image");  // by name only
  std::string path = Scratch("unknown.xyz");
  WriteBytes(path, {0x77, 0x77, 0x77, 0x77});
  EXPECT_EQ(Manager()->GetFormatName(path.c_str()), "Unknown");
  IAbstractFormat* used = nullptr;
  EXPECT_EQ(Manager()->LoadImage(path.c_str(), &used), nullptr);
  EXPECT_EQ(Manager()->LoadSet(path.c_str(), &used), nullptr);
  EXPECT_EQ(used, nullptr);
  EXPECT_EQ(Manager()->LoadImage("data/missing.bmp"), nullptr);
}

// A file named x.tga that starts with "BM" is offered to the BMP codec first; when that
// load fails the TGA codec, next in key order, still gets it.
TEST(FormatManagerLoad, AFailedLoadPassesTheFileToTheNextCodec) {
  // TGA header whose first two bytes read "BM": an identification field of 66 bytes and
  // no colour map. Read as a bitmap, its bits-per-pixel field says 2.
  std::vector<uint8_t> file = {'B', 'M', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0x20};
  file.insert(file.end(), 66, 0);
  file[28] = 2;  // inside the identification field
  file.insert(file.end(), {1, 2, 3, 4, 5, 6});
  std::string path = Scratch("bm.tga");
  WriteBytes(path, file);
  EXPECT_EQ(Manager()->GetFormatName(path.c_str()), "BMP Image");
  IAbstractFormat* used = nullptr;
  std::unique_ptr<ImageData> image(Manager()->LoadImage(path.c_str(), &used));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(used, Manager()->GetFormat("TGA Image"));
  ASSERT_EQ(image->Width(), 2);
  EXPECT_EQ(image->GetLineData(0)[0], 1);
  EXPECT_EQ(image->GetLineData(0)[5], 6);

  // A real bitmap under a .tga name is taken by the BMP codec.
  path = Scratch("real_bmp.tga");
  WriteBytes(path, ReadBytes("data/bmp_24.bmp"));
  image.reset(Manager()->LoadImage(path.c_str(), &used));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(used, Manager()->GetFormat("BMP Image"));
}

TEST(FormatManagerLoad, EmptyPicturesAreNotResultsAndLoadImageFreesTheRest) {
  EmptyCodec();
  FramesCodec();
  g_Deleted = 0;
  IAbstractFormat* used = nullptr;
  std::unique_ptr<ImageData> image(Manager()->LoadImage("anything.fake", &used));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(used, &FramesCodec());
  EXPECT_EQ(image->Width(), 3);
  // Empty codec: its picture. Two-frame codec: the first mask, the second layer, frame 1's
  // picture and mask.
  EXPECT_EQ(g_Deleted, 1 + 4);
  image.reset();
  EXPECT_EQ(g_Deleted, 6);

  // The codec's own LoadImage refuses an empty picture too.
  EXPECT_EQ(EmptyCodec().LoadImage("x.fake"), nullptr);

  g_Deleted = 0;
  std::unique_ptr<ImageSet> set(Manager()->LoadSet("anything.fake", &used));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(used, &FramesCodec());
  ASSERT_EQ(set->FrameCount(), 2u);
  EXPECT_NE(set->m_Frames[0]->m_Layers[0]->m_pMask, nullptr);  // kept by LoadSet
  EXPECT_EQ(g_Deleted, 1);  // the empty codec's set
  set.reset();
  EXPECT_EQ(g_Deleted, 1 + 5);
}

// Asked for in a pixel format, a file whose codecs give pictures without pixels gives what
// the plain load gives: the next codec's picture (here converted), or nothing; and every
// picture without pixels is freed on the way.
TEST(FormatManagerLoad, EmptyPicturesAreNoResultsInAnyPixelFormatAsked) {
  EmptyCodec();
  FramesCodec();
  HollowCodecs();
  QuietLog quiet;  // the refused sizes and conversions log
  const struct {
    const char* file;
    int deleted;  // pictures freed by the search
  } files[] = {
      // The empty codec's set, both hollow pictures, and the two-frame codec's other four.
      {"picture_hollow.fake", 1 + 2 + 4},
      {"picture.hollow", 2},
  };
  // The picture's own format of the hollow pictures too, which needs no conversion.
  const uint32_t formats[] = {Zor::Graphic::IF_UNKNOWN, Zor::Graphic::IF_R8G8B8,
                              Zor::Graphic::IF_A8R8G8B8};
  for (const auto& f : files) {
    IAbstractFormat* plainUsed = nullptr;
    std::unique_ptr<ImageData> plain(Manager()->LoadImage(f.file, &plainUsed));
    for (uint32_t format : formats) {
      SCOPED_TRACE(testing::Message() << f.file << " as format " << format);
      g_Deleted = 0;
      IAbstractFormat* used = nullptr;
      std::unique_ptr<ImageData> image(Manager()->LoadImageAs(f.file, format, &used));
      EXPECT_EQ(g_Deleted, f.deleted);
      ASSERT_EQ(image != nullptr, plain != nullptr);
      if (!image) {
        EXPECT_EQ(used, nullptr);
        continue;
      }
      EXPECT_EQ(used, plainUsed);
      EXPECT_EQ(used, &FramesCodec());
      EXPECT_TRUE(AbstractImageFileFormat::HasPixels(image.get()));
      EXPECT_EQ(image->Width(), plain->Width());
      EXPECT_EQ(image->GetImageFormat(),
                format == Zor::Graphic::IF_UNKNOWN ? plain->GetImageFormat() : format);
    }
  }
}

TEST(FormatManagerSave, ThePixelFormatPicksTheCodec) {
  // A palette picture saved under a .gif name is written by the BMP codec.
  auto image = Pattern(Zor::Graphic::IF_INDEXED8);
  std::string path = Scratch("a.gif");
  ASSERT_TRUE(Manager()->SaveImage(path.c_str(), image.get()));
  std::vector<uint8_t> b = ReadBytes(path);
  ASSERT_GE(b.size(), 2u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  for (uint32_t format : {3u, 5u, 6u, 11u, 12u}) {
    auto picture = Pattern(format);
    path = Scratch("by_format.png");
    ASSERT_TRUE(Manager()->SaveImage(path.c_str(), picture.get())) << format;
    EXPECT_EQ(ReadBytes(path)[0], 'B') << format;
  }
}

// The DDS codec accepts every picture but writes nothing, so it reports failure and the
// search goes on: a true result always means a file was written.
TEST(FormatManagerSave, TrueOnlyWhenAFileWasWritten) {
  for (uint32_t format : {2u, 8u, 9u, 13u}) {
    auto picture = Pattern(format);
    std::string path = Scratch("never.bmp");
    EXPECT_FALSE(Manager()->SaveImage(path.c_str(), picture.get())) << format;
    EXPECT_FALSE(FileExists(path)) << format;
  }
  // Formats 4 and 7 pass the DDS codec and are written by the next codec that takes them.
  for (uint32_t format : {4u, 7u}) {
    auto picture = Pattern(format);
    std::string path = Scratch("written.dat");
    EXPECT_TRUE(Manager()->SaveImage(path.c_str(), picture.get())) << format;
    EXPECT_TRUE(FileExists(path)) << format;
    EXPECT_EQ(Manager()->GetFormatName(path.c_str()), "IGF Image") << format;
  }
  EXPECT_FALSE(Manager()->SaveImage(Scratch("null.bmp").c_str(), nullptr));
  auto picture = Pattern(Zor::Graphic::IF_R8G8B8);
  EXPECT_FALSE(Manager()->SaveImage("no_such_folder/x.bmp", picture.get()));
}

TEST(ImageSetTest, AddFrameAndOwnership) {
  g_Deleted = 0;
  {
    ImageSet set;
    EXPECT_EQ(set.FrameCount(), 0u);
    CountedImage* image = new CountedImage;
    CountedImage* mask = new CountedImage;
    ImageSet::Frame* frame = set.AddFrame(image, mask);
    ASSERT_EQ(set.FrameCount(), 1u);
    EXPECT_EQ(set.m_Frames[0], frame);
    EXPECT_EQ(frame->m_Delay, 0u);
    EXPECT_EQ(frame->m_Left, 0);
    EXPECT_EQ(frame->m_Top, 0);
    EXPECT_EQ(frame->m_Reserved0 | frame->m_Reserved1, 0u);
    ASSERT_EQ(frame->m_Layers.size(), 1u);
    EXPECT_EQ(frame->m_Layers[0]->m_pImage, image);
    EXPECT_EQ(frame->m_Layers[0]->m_pMask, mask);
    set.AddFrame(new CountedImage, nullptr);
    EXPECT_EQ(set.FrameCount(), 2u);
  }
  EXPECT_EQ(g_Deleted, 3);
}

TEST(AbstractFormat, ParametersAndBaseAnswers) {
  BareCodec codec;
  EXPECT_STREQ(codec.GetDescription(), "Abstract Image File Format Base");
  EXPECT_EQ(codec.GetParameter("quality"), "");
  codec.SetParameter("quality", "90");
  codec.SetParameter("quality", "75");
  EXPECT_EQ(codec.GetParameter("quality"), "75");
  EXPECT_EQ(codec.GetParameter("Quality"), "");
  EXPECT_FALSE(codec.CanSaveSet(nullptr));
  EXPECT_FALSE(codec.SaveSet("x", nullptr));
  EXPECT_EQ(codec.LoadImage("x"), nullptr);

  EXPECT_TRUE(AbstractImageFileFormat::NameEndsWith("a.JpEg", "jpeg"));
  EXPECT_FALSE(AbstractImageFileFormat::NameEndsWith("peg", "jpeg"));
  EXPECT_FALSE(AbstractImageFileFormat::NameEndsWith(nullptr, "bmp"));
}

TEST(AbstractFormat, ConstructorAnswersAndLoadReadsTheFileInsideTheBudget) {
  BaseAnswersCodec& codec = BaseCodec();
  EXPECT_EQ(Manager()->GetFormat("2 Base Answers Test Image"), &codec);
  EXPECT_STREQ(codec.GetDescription(), "2 Base Answers Test Image");
  EXPECT_STREQ(codec.GetFilter(), "*.base");

  // Written formats by their bits, 13 as well as 1; nothing else, and no null picture.
  EXPECT_FALSE(codec.CanSave(nullptr));
  const struct { uint32_t format; bool saves; } formats[] = {
      {Zor::Graphic::IF_INDEXED8, true},  {Zor::Graphic::IF_INDEXED2, true},
      {Zor::Graphic::IF_A1R5G5B5, false}, {Zor::Graphic::IF_R8G8B8, false},
      {Zor::Graphic::IF_INDEXED1, false}, {Zor::Graphic::IF_INDEXED4, false}};
  for (const auto& f : formats) {
    ImageData picture;
    ASSERT_TRUE(picture.CreateData(2, 2, f.format)) << f.format;
    EXPECT_EQ(codec.CanSave(&picture), f.saves) << f.format;
  }

  const std::vector<uint8_t> file = {1, 2, 3, 0, 5};
  WriteBytes("base_answers.base", file);
  std::unique_ptr<ImageSet> set(codec.Load("base_answers.base"));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(codec.decoded, 1);
  EXPECT_TRUE(codec.budgetOpen) << "the load's memory is counted while the file is decoded";
  EXPECT_FALSE(Zor::Graphic::LoadBudget::Open()) << "and the budget closes with the load";
  EXPECT_EQ(codec.bytesSeen, file);

  // A file that cannot be read is never decoded; LoadImage takes the first picture.
  EXPECT_EQ(codec.Load("no_such_file.base"), nullptr);
  EXPECT_EQ(codec.Load(nullptr), nullptr);
  EXPECT_EQ(codec.decoded, 1);
  std::unique_ptr<ImageData> picture(codec.LoadImage("base_answers.base"));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 2);
  EXPECT_EQ(codec.decoded, 2);
}

}  // namespace

// The manager shares one opening of the file between the codecs' type tests; the choice
// must stay the one the type tests make on their own. The reference below reads the file
// itself and applies each codec's rule as written: signature codecs look at the first
// bytes (BMP "BM", DDS "DDS ", IGF 1/5/6/7, PCX 10, the icon's second u16 after its
// name), TGA at the footer or the name of a file that opens, the rest at the name.
namespace {

bool EndsWithNoCase(const std::string& name, const char* tail) {
  const size_t n = std::strlen(tail);
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::toupper(static_cast<unsigned char>(name[name.size() - n + i])) != tail[i]) return false;
  }
  return true;
}

// nullopt for a codec the reference has no rule for (the test codecs of this program).
std::optional<bool> ReferenceTypeTest(const std::string& description, const std::string& name) {
  const bool opens = FileExists(name);
  const std::vector<uint8_t> b = opens ? ReadBytes(name) : std::vector<uint8_t>();
  auto starts = [&](const char* sig, size_t n) {
    return b.size() >= n && std::memcmp(b.data(), sig, n) == 0;
  };
  if (description == "BMP Image") return starts("BM", 2);
  if (description == "BTN Image") return EndsWithNoCase(name, "BTN");
  if (description == "DDS Image") return starts("DDS ", 4);
  if (description == "GIF Image") return EndsWithNoCase(name, "GIF");
  if (description == "IGF Image")
    return !b.empty() && (b[0] == 1 || b[0] == 5 || b[0] == 6 || b[0] == 7);
  if (description == "Icon Image")
    return EndsWithNoCase(name, "ICO") && b.size() >= 4 && (b[2] | (b[3] << 8)) == 1;
  if (description == "JPEG Image")
    return name.size() >= 4 && (EndsWithNoCase(name, "JPG") || EndsWithNoCase(name, "JPEG"));
  if (description == "PCX Image") return !b.empty() && b[0] == 10;
  if (description == "PNG Image") return EndsWithNoCase(name, "PNG");
  if (description == "TGA Image") {
    const bool footer =
        b.size() >= 26 && std::memcmp(b.data() + b.size() - 18, "TRUEVISION-XFILE", 16) == 0;
    return opens && (footer || EndsWithNoCase(name, "TGA"));
  }
  return std::nullopt;
}

bool SamePicture(const ImageData& a, const ImageData& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() ||
      a.GetImageFormat() != b.GetImageFormat() || a.LineSize() != b.LineSize())
    return false;
  for (int y = 0; y < a.Height(); ++y) {
    if (std::memcmp(a.GetLineData(y), b.GetLineData(y), size_t(a.LineSize())) != 0) return false;
  }
  return a.m_Palette.Count() == b.m_Palette.Count() &&
         (!a.m_Palette.Count() ||
          std::memcmp(a.m_Palette.m_pEntries, b.m_Palette.m_pEntries, a.m_Palette.Count() * 3) == 0);
}

// The type tests, the name, the picture and the codec the manager gives for one file,
// against the codecs asked one by one in key order.
void ExpectManagerChoice(const std::string& name) {
  SCOPED_TRACE(name);
  std::string firstByType = "Unknown";
  IAbstractFormat* loader = nullptr;
  std::unique_ptr<ImageData> expected;
  for (const auto& entry : Manager()->GetFormats()) {
    IAbstractFormat* codec = entry.second;
    if (!codec) continue;
    const bool ofType = codec->IsFileOfType(name.c_str());
    if (const std::optional<bool> rule = ReferenceTypeTest(entry.first, name)) {
      EXPECT_EQ(ofType, *rule) << entry.first;
    }
    if (!ofType) continue;
    if (firstByType == "Unknown") firstByType = entry.first;
    if (!loader) {
      expected.reset(codec->LoadImage(name.c_str()));
      if (expected) loader = codec;
    }
  }
  EXPECT_EQ(Manager()->GetFormatName(name.c_str()), firstByType);
  IAbstractFormat* used = nullptr;
  std::unique_ptr<ImageData> image(Manager()->LoadImage(name.c_str(), &used));
  EXPECT_EQ(used, loader) << (used ? used->GetDescription() : "none") << " instead of "
                          << (loader ? loader->GetDescription() : "none");
  ASSERT_EQ(image != nullptr, expected != nullptr);
  if (image) {
    EXPECT_TRUE(SamePicture(*image, *expected));
  }
  used = nullptr;
  std::unique_ptr<ImageSet> set(Manager()->LoadSet(name.c_str(), &used));
  EXPECT_EQ(used, loader);
  ASSERT_EQ(set != nullptr, loader != nullptr);
  if (!set) return;
  // Every frame, picture and mask as the codec loads them itself.
  std::unique_ptr<ImageSet> own(loader->Load(name.c_str()));
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(set->FrameCount(), own->FrameCount());
  for (size_t f = 0; f < set->FrameCount(); ++f) {
    const ImageSet::Frame& a = *set->m_Frames[f];
    const ImageSet::Frame& b = *own->m_Frames[f];
    EXPECT_EQ(a.m_Delay, b.m_Delay);
    EXPECT_EQ(a.m_Left, b.m_Left);
    EXPECT_EQ(a.m_Top, b.m_Top);
    ASSERT_EQ(a.m_Layers.size(), b.m_Layers.size());
    for (size_t l = 0; l < a.m_Layers.size(); ++l) {
      const ImageSet::Layer& x = *a.m_Layers[l];
      const ImageSet::Layer& y = *b.m_Layers[l];
      ASSERT_TRUE(x.m_pImage && y.m_pImage);
      EXPECT_TRUE(SamePicture(*x.m_pImage, *y.m_pImage)) << "frame " << f << " layer " << l;
      ASSERT_EQ(x.m_pMask != nullptr, y.m_pMask != nullptr);
      if (x.m_pMask) {
        EXPECT_TRUE(SamePicture(*x.m_pMask, *y.m_pMask)) << "mask of frame " << f;
      }
    }
  }
}

std::vector<std::string> EveryFixture() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA("data/*", &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      names.push_back(std::string("data/") + found.cFileName);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

// Two offsets, the signature, "." and a zero byte.
std::vector<uint8_t> Footer() {
  std::vector<uint8_t> footer(26, 0);
  std::memcpy(footer.data() + 8, "TRUEVISION-XFILE.", 17);
  return footer;
}

}  // namespace

// Every fixture under its own name, and its bytes cut short and under other names: the
// manager's choice and result are those of the codecs' own type tests in key order.
TEST(FormatManagerChoice, EveryFixtureWholeCutAndRenamed) {
  QuietLog quiet;
  const std::vector<std::string> fixtures = EveryFixture();
  ASSERT_GT(fixtures.size(), 100u);
  int index = 0;
  for (const std::string& fixture : fixtures) {
    ExpectManagerChoice(fixture);
    const std::vector<uint8_t> bytes = ReadBytes(fixture);
    const std::string stem = "choice" + std::to_string(index++);
    const std::string ext = fixture.substr(fixture.rfind('.'));
    for (size_t cut : {size_t(1), size_t(4), size_t(25), size_t(26), size_t(64), bytes.size() / 2}) {
      if (cut >= bytes.size()) continue;
      const std::string path = Scratch(stem + "_cut" + std::to_string(cut) + ext);
      WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)));
      ExpectManagerChoice(path);
      DeleteFileA(path.c_str());
    }
    for (const char* other : {".tga", ".ICO", ".dat", ".Png"}) {
      const std::string path = Scratch(stem + other);
      WriteBytes(path, bytes);
      ExpectManagerChoice(path);
      DeleteFileA(path.c_str());
    }
  }
}

// Files made to sit on the edges of the tests: missing and empty files, a footer in files
// of 26 to 65 bytes (the probe reads the first and the last 64 bytes), signatures cut one
// byte short, an icon whose second u16 is 2, signatures under other codecs' names.
TEST(FormatManagerChoice, EdgesOfTheTypeTests) {
  QuietLog quiet;
  const char* extensions[] = {".bmp", ".btn", ".dds", ".gif", ".igf", ".ico", ".jpg",
                              ".jpeg", ".pcx", ".png", ".tga", ".xyz", ".TGA", ".jp"};
  for (const char* ext : extensions) {
    ExpectManagerChoice(Scratch(std::string("missing") + ext));  // Scratch deletes it
    const std::string empty = Scratch(std::string("empty") + ext);
    WriteBytes(empty, {});
    ExpectManagerChoice(empty);
    DeleteFileA(empty.c_str());
  }
  std::vector<std::vector<uint8_t>> contents = {
      {'B'}, {'B', 'M'}, {'D', 'D', 'S'}, {'D', 'D', 'S', ' '}, {1}, {5}, {6}, {7}, {2}, {10},
      {0, 0, 1}, {0, 0, 1, 0}, {0, 0, 2, 0}, {0, 0, 1, 0, 1, 0, 16, 16, 0, 0}};
  for (size_t before : {0, 1, 37, 38, 39, 40, 1000}) {
    std::vector<uint8_t> file(before, 0x55);
    const std::vector<uint8_t> footer = Footer();
    file.insert(file.end(), footer.begin(), footer.end());
    contents.push_back(file);
    file.back() = 1;  // a footer that ends wrong still carries the signature at offset 8
    contents.push_back(file);
    file[file.size() - 10] = 'x';  // and one whose signature is spoilt
    contents.push_back(file);
  }
  int index = 0;
  for (const std::vector<uint8_t>& bytes : contents) {
    for (const char* ext : extensions) {
      const std::string path = Scratch("edge" + std::to_string(index) + ext);
      WriteBytes(path, bytes);
      ExpectManagerChoice(path);
      DeleteFileA(path.c_str());
    }
    ++index;
  }
}

// A load's probe reads a small file whole at the opening and a larger one as the tests ask:
// on both sides of that size and right at it, a file known by its first bytes (BMP) and one
// known by its last (a TGA footer under another name) is chosen and loaded alike, to the
// picture of the file without the padding.
TEST(FormatManagerChoice, FilesEitherSideOfTheWholeReadSize) {
  const size_t limit = AbstractImageFileFormat::FileProbe::SmallFileBytes;
  struct Case {
    const char* fixture;
    const char* ext;
    bool padBeforeFooter;  // else after the end
  };
  const Case cases[] = {{"data/bmp_1.bmp", ".bmp", false},
                        {"data/bmp_1.bmp", ".tga", false},
                        {"data/tga_24.tga", ".dat", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " as " + c.ext);
    const std::vector<uint8_t> bytes = ReadBytes(c.fixture);
    ASSERT_GT(bytes.size(), 26u);
    std::unique_ptr<ImageData> want(Manager()->LoadImage(c.fixture));
    ASSERT_TRUE(want);
    for (size_t size : {limit - 1, limit, limit + 1, size_t(1) << 20}) {
      SCOPED_TRACE(size);
      const size_t at = c.padBeforeFooter ? bytes.size() - 26 : bytes.size();
      std::vector<uint8_t> file(bytes.begin(), bytes.begin() + long(at));
      file.resize(size - (bytes.size() - at), 0x5A);
      file.insert(file.end(), bytes.begin() + long(at), bytes.end());
      const std::string path = Scratch(std::string("padded") + c.ext);
      WriteBytes(path, file);
      ExpectManagerChoice(path);
      std::unique_ptr<ImageData> got(Manager()->LoadImage(path.c_str()));
      ASSERT_TRUE(got);
      EXPECT_TRUE(SamePicture(*got, *want));
      EXPECT_TRUE(DeleteFileA(path.c_str())) << "the file is still open";
    }
  }
}

// The streaming codecs judge a file by its size before they read a byte of it: one byte
// over the limit of an image file is refused with a line naming the codec and nothing
// allocated for the load, by the codec's every load and through the manager; a file of
// the limit itself loads as the picture without the padding. The padding is a hole in
// the file, never written.
TEST(CodecFileSizeLimit, OneByteOverIsRefusedBeforeDecodingAndTheLimitItselfLoads) {
  TestSupport::LogCapture log;
  const uint64_t limit = AbstractImageFileFormat::MaxFileBytes;
  struct Case {
    const char* fixture;
    const char* description;
    const char* codec;  // as the log names it
  };
  const Case cases[] = {{"data/igf_t1_d24.igf", "IGF Image", "CFormatIGF"},
                        {"data/jpeg_colour.jpg", "JPEG Image", "CFormatJPG"},
                        {"data/tga_24.tga", "TGA Image", "CFormatTGA"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    auto* codec = dynamic_cast<AbstractImageFileFormat*>(Codec(c.description));
    ASSERT_NE(codec, nullptr);
    std::unique_ptr<ImageData> want(codec->LoadImage(c.fixture));
    ASSERT_TRUE(want);
    const std::string fixture = c.fixture;
    const std::string path = Scratch("limit" + fixture.substr(fixture.rfind('.')));
    const std::string refusal = std::string(c.codec) +
                                "::Load  a file of 268435457 bytes is larger than an image "
                                "file may be.";
    for (uint64_t size : {limit, limit + 1}) {
      const bool over = size > limit;
      SCOPED_TRACE(over ? "one byte over the limit" : "at the limit");
      ASSERT_TRUE(TestSupport::WriteSparseFile(path, ReadBytes(c.fixture), size));

      // What each load gives: a picture (or set) unless over, nothing charged to the
      // load's memory when over, and the refusal logged once for each load over.
      auto expectOutcome = [&](bool loaded, const char* how) {
        EXPECT_EQ(loaded, !over) << how;
        EXPECT_EQ(Zor::Graphic::LoadBudget::Peak() == 0, over) << how;
        EXPECT_EQ(log.Contains("larger than an image file may be"), over) << how;
        EXPECT_EQ(CountLines(log, refusal), over ? 1 : 0) << how;
        log.Clear();
      };
      std::unique_ptr<ImageData> picture(codec->LoadImage(path.c_str()));
      expectOutcome(picture != nullptr, "LoadImage");
      if (picture) {
        EXPECT_TRUE(SamePicture(*picture, *want));
      }
      std::unique_ptr<ImageSet> set(codec->Load(path.c_str()));
      expectOutcome(set != nullptr, "Load");
      std::unique_ptr<ImageData> wide(
          codec->LoadImageAs(path.c_str(), Zor::Graphic::IF_X8R8G8B8));
      expectOutcome(wide != nullptr, "LoadImageAs");
      std::unique_ptr<ImageData> managed(Manager()->LoadImage(path.c_str()));
      expectOutcome(managed != nullptr, "the manager's LoadImage");
      if (managed) {
        EXPECT_TRUE(SamePicture(*managed, *want));
      }
      EXPECT_TRUE(DeleteFileA(path.c_str())) << "the file is still open";
    }
  }
}
