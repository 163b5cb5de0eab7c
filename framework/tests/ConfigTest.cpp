// The configuration file "trevane.cfg": its bytes, damaged files and the safe rewrite.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/FileStream.h"
#include "foundation/MemoryStream.h"
#include "framework/Framework.h"
#include "testsupport/LogCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A framework that loads no renderer and whose save can be made to fail on request.
class TestFramework : public Zor::Gamebase::Framework {
 public:
  bool LoadRenderer(const char*) override { return false; }
  // A save that stops halfway, as a full disk would.
  bool SaveConfig(IIOStream& stream) override {
    if (!FailSave) return Framework::SaveConfig(stream);
    // The two bytes of the chunk id go out before the failure, so a partly written file is what
    // the caller has to deal with.
    stream.WriteU16(0xF100);
    return false;
  }
  bool FailSave = false;
};

// The file's fields in file order, written independently of the code under test.
struct FileWriter {
  Bytes Payload;
  // Low byte first: 640 is 0x280 and becomes 80 02 00 00.
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) Payload.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  // A length and then the bytes, with no terminator: "Tindral.dll" takes 4 + 11 = 15 bytes.
  void Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    Payload.insert(Payload.end(), s.begin(), s.end());
  }
  // Puts the 6-byte header before the payload: the id in two bytes and the payload's length in
  // four, both low byte first. The length leaves the header itself out. Another id makes a
  // well-formed chunk of a foreign kind.
  Bytes File(uint16_t id = 0xF100) const {
    Bytes file = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
    const uint32_t n = static_cast<uint32_t>(Payload.size());
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(n >> (8 * i)));
    file.insert(file.end(), Payload.begin(), Payload.end());
    return file;
  }
};

// Opened without a buffer in mode 2, the stream collects the output in its OwnBuffer. The bytes
// are copied out because the stream ends with this function.
Bytes Save(Zor::Gamebase::Framework& framework) {
  MemoryStream stream;
  stream.Open(nullptr, 0, 2);
  EXPECT_TRUE(framework.SaveConfig(stream));
  return Bytes(stream.OwnBuffer.Data, stream.OwnBuffer.Data + stream.OwnBuffer.Size);
}

// Mode 1 reads. The cast is there because Open takes a non-const pointer.
bool Load(Zor::Gamebase::Framework& framework, const Bytes& bytes) {
  MemoryStream stream;
  stream.Open(const_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), 1);
  return framework.LoadConfig(stream);
}

// The file order is the pair count, the pairs of action and key, the effects and music volumes,
// the names of input, sound, music and renderer, then width, height, format and two more values,
// both 0 here. Any change to the saved layout must be made here by hand, which is what makes the
// comparison worth something.
Bytes FirstRunFile() {
  FileWriter w;
  const uint32_t keys[9] = {203, 205, 200, 208, 2, 3, 29, 1, 19};
  w.U32(9);
  for (uint32_t action = 0; action < 9; ++action) {
    w.U32(action);
    w.U32(keys[action]);
  }
  w.U32(100);
  w.U32(80);
  w.Str("Harrowgate.dll");
  w.Str("Tindral.dll");
  w.Str("Vesperon.dll");
  w.Str("Pentarch.dll");
  for (uint32_t v : {640u, 480u, 4u, 0u, 0u}) w.U32(v);
  return w.File();
}

// Sets the same values through the framework. The volumes are left alone because a new framework
// already has 100 and 80.
void FillFirstRun(Zor::Gamebase::Framework& f) {
  const uint32_t keys[9] = {203, 205, 200, 208, 2, 3, 29, 1, 19};
  for (uint32_t action = 0; action < 9; ++action) f.SetKeyBinding(action, keys[action]);
  f.m_SoundName = "Tindral.dll";
  f.m_InputName = "Harrowgate.dll";
  f.m_MusicName = "Vesperon.dll";
  f.m_RendererName = "Pentarch.dll";
  f.m_Frame.Width = 640;
  f.m_Frame.Height = 480;
  f.m_Frame.Format = 4;
}

std::string ReadFile(const std::string& path) {
  Zor::IO::FileStream file;
  // The marker keeps a missing file apart from an empty one, which gives "".
  if (!file.Open(path, 1)) return "<missing>";
  std::string bytes(static_cast<size_t>(file.GetSize()), '\0');
  file.ReadBlock(&bytes[0], static_cast<uint32_t>(bytes.size()));
  return bytes;
}

// ASSERT_TRUE returns from the function it stands in, so a failed open ends this helper but not
// the test that called it. It also requires the void return type.
void WriteFile(const std::string& path, const std::string& bytes) {
  Zor::IO::FileStream file;
  ASSERT_TRUE(file.Open(path, 2));
  file.WriteBlock(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// True for a folder as well as for a file.
bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// 6 bytes of header, 4 for the pair count, 8 for the volumes, 16 for four empty names and 20 for
// the last five values make 54.
TEST(ConfigFile, MinimalFileIs54Bytes) {
  TestFramework framework;
  const Bytes bytes = Save(framework);
  FileWriter w;
  w.U32(0);
  w.U32(100);
  w.U32(80);
  for (int i = 0; i < 4; ++i) w.Str("");
  for (int i = 0; i < 5; ++i) w.U32(0);
  EXPECT_EQ(bytes.size(), 54u);
  EXPECT_EQ(bytes, w.File());

  TestFramework reader;
  reader.m_Frame.Width = 1;  // replaced by the file's 0
  ASSERT_TRUE(Load(reader, bytes));
  EXPECT_TRUE(reader.GetKeyBindings().empty());
  EXPECT_EQ(reader.m_SoundName, "");
  EXPECT_EQ(reader.m_RendererName, "");
  EXPECT_EQ(reader.m_Frame.Width, 0);
}

// The payload is 4 + 9 * 8 for the pairs, 8 for the volumes, 18 + 15 + 16 + 16 for the names and
// 20 for the last values: 169 bytes, or 0xA9 in the length field. With the header that makes 175.
TEST(ConfigFile, FirstRunFileIs175BytesInFileOrder) {
  TestFramework framework;
  FillFirstRun(framework);
  const Bytes bytes = Save(framework);
  ASSERT_EQ(bytes.size(), 175u);
  EXPECT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[1], 0xF1);
  EXPECT_EQ(bytes[2], 0xA9);
  EXPECT_EQ(bytes, FirstRunFile());
}

TEST(ConfigFile, FirstRunFileLoads) {
  TestFramework framework;
  ASSERT_TRUE(Load(framework, FirstRunFile()));
  EXPECT_EQ(framework.GetKeyBindings().size(), 9u);
  EXPECT_EQ(framework.GetKeyBinding(0), 203u);
  EXPECT_EQ(framework.GetKeyBinding(8), 19u);
  // Action 9 has no binding, and 0 is the answer for that.
  EXPECT_EQ(framework.GetKeyBinding(9), 0u);
  EXPECT_EQ(framework.m_InputName, "Harrowgate.dll");
  EXPECT_EQ(framework.m_SoundName, "Tindral.dll");
  EXPECT_EQ(framework.m_MusicName, "Vesperon.dll");
  EXPECT_EQ(framework.m_RendererName, "Pentarch.dll");
  EXPECT_EQ(framework.m_Frame.Width, 640);
  EXPECT_EQ(framework.m_Frame.Height, 480);
  EXPECT_EQ(framework.m_Frame.Format, 4);
  EXPECT_FALSE(framework.m_Frame.FullScreen);
  // The volumes reach the registry, and through it the framework's setting handler.
  EXPECT_EQ(framework.Get("FX.Volume"), "100");
  EXPECT_EQ(framework.Get("Music.Volume"), "80");
  EXPECT_EQ(framework.GetSoundVolume(), 100);
  EXPECT_EQ(framework.GetMusicVolume(), 80);
}

TEST(ConfigFile, RoundTripKeepsEveryField) {
  TestFramework framework;
  framework.SetKeyBinding(7, 1);
  // The largest key value shows that all 32 bits survive.
  framework.SetKeyBinding(2, 0xFFFFFFFFu);
  framework.SetKeyBinding(0, 57);
  framework.m_SoundVolume = 13;
  framework.m_MusicVolume = 0;
  framework.m_InputName = "i.dll";
  framework.m_SoundName = "";
  // The explicit length keeps the zero byte inside the name. Code that treated names as C strings
  // would bring back "m" alone.
  framework.m_MusicName = std::string("m\0x", 3);
  framework.m_RendererName = "Quillet.dll";
  framework.m_Frame.Width = 1920;
  framework.m_Frame.Height = 1080;
  framework.m_Frame.Format = 6;
  framework.m_Frame.FullScreen = true;
  framework.m_ConfigFlag = true;

  TestFramework reader;
  ASSERT_TRUE(Load(reader, Save(framework)));
  EXPECT_EQ(reader.GetKeyBindings(), framework.GetKeyBindings());
  EXPECT_EQ(reader.GetSoundVolume(), 13);
  EXPECT_EQ(reader.GetMusicVolume(), 0);
  EXPECT_EQ(reader.m_InputName, "i.dll");
  EXPECT_EQ(reader.m_SoundName, "");
  EXPECT_EQ(reader.m_MusicName, std::string("m\0x", 3));
  EXPECT_EQ(reader.m_RendererName, "Quillet.dll");
  EXPECT_EQ(reader.m_Frame.Width, 1920);
  EXPECT_EQ(reader.m_Frame.Height, 1080);
  EXPECT_EQ(reader.m_Frame.Format, 6);
  EXPECT_TRUE(reader.m_Frame.FullScreen);
  EXPECT_TRUE(reader.m_ConfigFlag);
  // Saving what was read gives the same bytes.
  EXPECT_EQ(Save(reader), Save(framework));
}

// A refused file does not leave the framework untouched: the bindings are emptied and the volumes
// go back to 100 and 80, while the renderer name and frame size set beforehand stay. The values
// set below differ from the defaults so that the two outcomes can be told apart.
TEST(ConfigFile, OtherChunksAndShortFilesKeepTheDefaults) {
  FileWriter w;
  w.U32(0);
  const std::vector<Bytes> cases = {
      {},                                    // empty
      {0x00, 0xF1, 0x04},                    // header cut
      w.File(0xF101),                        // another chunk
      {0x00, 0xF1, 0xFF, 0xFF, 0xFF, 0x7F},  // length the data cannot back
  };
  for (const Bytes& bytes : cases) {
    TestFramework framework;
    framework.SetKeyBinding(1, 2);
    framework.m_SoundVolume = 5;
    framework.m_RendererName = "Keep.dll";
    framework.m_Frame.Width = 800;
    EXPECT_FALSE(Load(framework, bytes));
    EXPECT_TRUE(framework.GetKeyBindings().empty());
    EXPECT_EQ(framework.GetSoundVolume(), 100);
    EXPECT_EQ(framework.GetMusicVolume(), 80);
    EXPECT_EQ(framework.m_RendererName, "Keep.dll");
    EXPECT_EQ(framework.m_Frame.Width, 800);
  }
}

TEST(ConfigFile, HugeBindingCountEndsWithTheData) {
  // N says four thousand million pairs; one full pair and half of one follow.
  FileWriter w;
  w.U32(0xFFFFFFFFu);
  w.U32(3);
  w.U32(7);
  w.U32(5);
  TestFramework framework;
  ASSERT_TRUE(Load(framework, w.File()));
  // {3, 7} is the full pair. Action 5 has lost its key and reads 0, and {0, 0} comes from a pair
  // read after the data ran out. There the loop must stop, whatever the count says.
  const Zor::Gamebase::Framework::KeyBindings expected = {{0, 0}, {3, 7}, {5, 0}};
  EXPECT_EQ(framework.GetKeyBindings(), expected);
  // Everything after the pairs is cut off.
  EXPECT_EQ(framework.GetSoundVolume(), 0);
  EXPECT_EQ(framework.GetMusicVolume(), 0);
  EXPECT_EQ(framework.m_InputName, "");
  EXPECT_EQ(framework.m_Frame.Width, 0);
  EXPECT_FALSE(framework.m_Frame.FullScreen);
}

TEST(ConfigFile, LaterPairForAnActionWins) {
  FileWriter w;
  w.U32(2);
  for (uint32_t v : {4u, 10u, 4u, 11u}) w.U32(v);
  TestFramework framework;
  ASSERT_TRUE(Load(framework, w.File()));
  EXPECT_EQ(framework.GetKeyBinding(4), 11u);
  EXPECT_EQ(framework.GetKeyBindings().size(), 1u);
}

TEST(ConfigFile, TruncatedPayloadReadsZerosAndStaysBounded) {
  // The chunk keeps a payload cut by the end of the file with a zero tail: every field from
  // the cut on reads as 0, false or "".
  const Bytes full = FirstRunFile();
  for (size_t cut = 0; cut < full.size(); ++cut) {
    const Bytes bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
    TestFramework framework;
    const bool loaded = Load(framework, bytes);
    // Below 6 bytes the header itself is incomplete, and the load is refused.
    if (cut < 6) {
      EXPECT_FALSE(loaded) << cut;
      continue;
    }
    EXPECT_LE(framework.GetKeyBindings().size(), 9u) << cut;
    // The last 20 bytes hold width, height and three more values. A cut below 155 removes the
    // height whole, so it must be 0; a later cut may leave some of its bytes, so nothing is
    // checked there.
    if (cut < full.size() - 20) {
      EXPECT_EQ(framework.m_Frame.Height, 0) << cut;
    }
  }
}

TEST(ConfigFile, ByteFlipsNeverRunAway) {
  const Bytes full = FirstRunFile();
  for (size_t at = 0; at < full.size(); ++at) {
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      Bytes bytes = full;
      bytes[at] ^= flip;
      TestFramework framework;
      // The result is not checked: a flip in a key or a volume still leaves a file that loads.
      Load(framework, bytes);
      EXPECT_LE(framework.m_RendererName.size(), full.size());
      // A pair takes 8 bytes, and one more may be read as the data runs out: 175 / 8 + 1 allows 22
      // bindings, even when the flip has made the count huge.
      EXPECT_LE(framework.GetKeyBindings().size(), full.size() / 8 + 1);
    }
  }
}

TEST(ConfigFile, FailedWritesAreReported) {
  // A stream that takes fewer bytes than it is given.
  class ShortStream : public MemoryStream {
   public:
    // Drops the last byte of each block and reports the smaller count; a block of one byte is
    // refused with 0. The save has to notice the count and return false.
    uint32_t WriteBlock(const void* source, uint32_t count) override {
      return count > 1 ? MemoryStream::WriteBlock(source, count - 1) : 0;
    }
  };
  TestFramework framework;
  ShortStream stream;
  stream.Open(nullptr, 0, 2);
  EXPECT_FALSE(framework.SaveConfig(stream));
}

TEST(ConfigFile, DisplayModeCheck) {
  // Formats 4 to 7 are accepted here, while 0, 1, 14 and 99 are refused. The sizes include zero, a
  // negative width and values far too large.
  struct Case {
    int width, height, format;
    bool usable;
  } cases[] = {
      {640, 480, 4, true},         {800, 600, 6, true},   {1920, 1080, 7, true},
      {1024, 768, 5, true},        {640, 0, 4, false},    {0, 480, 4, false},
      {-640, 480, 4, false},       {640, 480, 0, false},  {640, 480, 1, false},
      {640, 480, 14, false},       {640, 480, 99, false}, {100000, 480, 4, false},
      {640, 0x7FFFFFFF, 4, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Zor::Gamebase::Framework::IsUsableDisplayMode(c.width, c.height, c.format), c.usable)
        << c.width << "x" << c.height << " format " << c.format;
}

// Each side from 64 to 16384 pixels, the other side at a usual size: both limits taken, one
// past either refused, on either axis.
TEST(ConfigFile, DisplayModeSizeLimitsOnBothAxes) {
  struct Case {
    int size;
    bool usable;
  } cases[] = {{63, false}, {64, true}, {16384, true}, {16385, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Zor::Gamebase::Framework::IsUsableDisplayMode(c.size, 480, 4), c.usable)
        << "width " << c.size;
    EXPECT_EQ(Zor::Gamebase::Framework::IsUsableDisplayMode(640, c.size, 4), c.usable)
        << "height " << c.size;
  }
}

class ConfigFileOnDisk : public ::testing::Test {
 protected:
  // Clears what an aborted run may have left. The temporary name can belong to a file or to a
  // folder, as one test creates a folder there, so both ways of deleting are tried. Calls that
  // find nothing to do fail, and their results are ignored.
  void SetUp() override {
    CreateDirectoryA(m_Folder.c_str(), nullptr);
    DeleteFileA(m_Path.c_str());
    DeleteFileA((m_Path + ".tmp").c_str());
    RemoveDirectoryA((m_Path + ".tmp").c_str());
  }
  // Runs after each test, also after a failed one. The folder itself stays.
  void TearDown() override {
    DeleteFileA(m_Path.c_str());
    RemoveDirectoryA((m_Path + ".tmp").c_str());
  }
  std::string m_Folder = "config_on_disk";
  std::string m_Path = "config_on_disk\\trevane.cfg";
};

TEST_F(ConfigFileOnDisk, WriteReplacesTheOldFileAndLeavesNoTemporary) {
  WriteFile(m_Path, "old contents");
  TestFramework framework;
  FillFirstRun(framework);
  ASSERT_TRUE(framework.WriteConfigFile(m_Path));
  const Bytes expected = FirstRunFile();
  EXPECT_EQ(ReadFile(m_Path), std::string(expected.begin(), expected.end()));
  EXPECT_FALSE(Exists(m_Path + ".tmp"));

  TestFramework reader;
  EXPECT_TRUE(reader.ReadConfigFile(m_Path));
  EXPECT_EQ(reader.m_RendererName, "Pentarch.dll");
}

TEST_F(ConfigFileOnDisk, FailedSaveKeepsTheOldFile) {
  WriteFile(m_Path, "old contents");
  TestFramework framework;
  // The save now fails after two bytes. The old file survives because the output goes to the
  // ".tmp" file first.
  framework.FailSave = true;
  TestSupport::LogCapture log;
  EXPECT_FALSE(framework.WriteConfigFile(m_Path));
  EXPECT_EQ(ReadFile(m_Path), "old contents");
  EXPECT_FALSE(Exists(m_Path + ".tmp"));
  EXPECT_TRUE(log.Contains("was not written"));
}

TEST_F(ConfigFileOnDisk, UnwritableTemporaryKeepsTheOldFile) {
  WriteFile(m_Path, "old contents");
  // A folder under the temporary name keeps a file from being created there. TearDown can remove
  // it because it is empty.
  ASSERT_TRUE(CreateDirectoryA((m_Path + ".tmp").c_str(), nullptr));
  TestFramework framework;
  EXPECT_FALSE(framework.WriteConfigFile(m_Path));
  EXPECT_EQ(ReadFile(m_Path), "old contents");
}

// A missing file acts like a refused one: the binding set here is emptied and the music volume is
// the default, but the renderer name stays.
TEST_F(ConfigFileOnDisk, MissingFileLeavesTheDefaults) {
  TestFramework framework;
  framework.SetKeyBinding(1, 1);
  framework.m_RendererName = "Keep.dll";
  EXPECT_FALSE(framework.ReadConfigFile(m_Path));
  EXPECT_TRUE(framework.GetKeyBindings().empty());
  EXPECT_EQ(framework.GetMusicVolume(), 80);
  EXPECT_EQ(framework.m_RendererName, "Keep.dll");
}
