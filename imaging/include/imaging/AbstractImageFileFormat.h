// AbstractImageFileFormat: the base of every codec (parameters, LoadImage, file helpers).
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "foundation/ByteBuffer.h"
#include "imaging/IAbstractFormat.h"

class IIOStream;

class AbstractImageFileFormat : public IAbstractFormat {
 public:
  AbstractImageFileFormat() = default;
  ~AbstractImageFileFormat() override = default;

  // No codec writes sets unless it says so.
  bool CanSaveSet(const ImageSet* set) override;
  // A picture of one of the formats the codec was made with (see FormatSet).
  bool CanSave(const Zor::Graphic::ImageData* image) override;
  const char* GetDescription() override;
  const char* GetFilter() override;
  // Opens the load's memory budget (LoadBudget) around ReadFile.
  ImageSet* Load(const char* fileName) override;
  // Load, then takes frame 0's layer 0 picture; every other picture and every mask is freed.
  // A picture without pixels is not a result: null.
  Zor::Graphic::ImageData* LoadImage(const char* fileName) override;
  // LoadImage's picture in the pixel format asked, as ImageData::ConvertSelfTo without a
  // key would make it (IF_UNKNOWN keeps the file's own format); null when the load or the
  // conversion fails. Codecs whose library can write that layout decode straight into it,
  // the others convert the loaded picture.
  Zor::Graphic::ImageData* LoadImageAs(const char* fileName, uint32_t format);
  bool SaveSet(const char* fileName, const ImageSet* set) override;
  void SetParameter(const std::string& key, const std::string& value) override;
  std::string GetParameter(const std::string& key) override;

  // Image files larger than this are refused before they are read.
  static constexpr uint32_t MaxFileBytes = uint32_t(256) << 20;
  // A file (or a file's bytes in memory) of fileBytes is no larger than MaxFileBytes; a
  // larger one is logged under the codec's name. Streaming codecs ask before their first
  // read, whether the bytes come from the disk or from memory.
  static bool FileFitsTheLimit(const char* codec, uint64_t fileBytes);

  // The name ends in extension (ASCII letters compared without case); the name must be at
  // least as long as the extension.
  static bool NameEndsWith(const char* fileName, const char* extension);
  // The file opens and its first count bytes equal signature.
  static bool FileStartsWith(const char* fileName, const void* signature, uint32_t count);
  // The size of a file open in the C run time, asked of the system without moving the
  // stream (a seek would drop what the run time has read ahead); 0 when it cannot be had.
  static uint64_t SizeOfOpenFile(std::FILE* file);
  // The whole file into bytes; false when it cannot be opened or exceeds MaxFileBytes.
  static bool ReadWholeFile(const char* fileName, ByteBuffer& bytes);
  // A picture that holds pixels (codecs must never report an empty one as loaded).
  static bool HasPixels(const Zor::Graphic::ImageData* image);
  // LoadImage's result from a loaded set: frame 0's layer 0 picture when it holds pixels,
  // else null. The set is destroyed with everything else it holds.
  static Zor::Graphic::ImageData* TakeFirstPicture(ImageSet* set);
  // Creates the file and writes bytes; false when it cannot be created or a write comes
  // up short.
  static bool WriteWholeFile(const char* fileName, const std::vector<uint8_t>& bytes);
  // Header sizes are read before the pixels: a picture of pixelBytes may be allocated for a
  // file of fileBytes only when the file could plausibly describe it (maxExpansion pixel
  // bytes per file byte; small pictures always pass, so short files still load with their
  // missing pixels 0). Logs the refusal under the codec's name.
  static bool SizeFitsFile(const char* codec, int64_t pixelBytes, uint64_t fileBytes,
                           uint32_t maxExpansion);
  static constexpr int64_t AlwaysPlausibleBytes = int64_t(16) << 20;
  // Pixel bytes one file byte can expand to: raw rows, and the run-length schemes.
  static constexpr uint32_t RawExpansion = 4;
  static constexpr uint32_t RunLengthExpansion = 256;

  // One opening of a file for the type tests: the file is opened at the first test that
  // looks inside it and its first bytes read once; the last bytes are read when a test
  // asks for them. Every test sees what it would see opening the file itself (a file that
  // cannot be opened gives false to every test that looks inside it).
  //
  // A probe made for a load reads a small file (SmallFileBytes at most) whole at the
  // opening, in one read: the tests look at its bytes, and the codec that loads it decodes
  // them in memory. Larger files are read only as the tests and the codec ask.
  class FileProbe {
   public:
    static constexpr uint32_t MaxHeadBytes = 64;
    // Small enough that one read of it costs little beside the opening, and that a load
    // never holds much more than its picture; large enough for small pictures and icons.
    static constexpr uint32_t SmallFileBytes = uint32_t(64) << 10;

    explicit FileProbe(const char* fileName, bool forLoad = false)
        : m_pName(fileName), m_ForLoad(forLoad) {}
    ~FileProbe();
    FileProbe(const FileProbe&) = delete;
    FileProbe& operator=(const FileProbe&) = delete;

    const char* Name() const { return m_pName; }
    // The file opens and its first count bytes (at most MaxHeadBytes) equal signature.
    bool StartsWith(const void* signature, uint32_t count);
    // The file opens and holds at least count bytes (at most MaxHeadBytes): the first
    // ones, else null.
    const uint8_t* Head(uint32_t count);
    // The file opens and holds at least count bytes (at most MaxHeadBytes): the last ones,
    // else null.
    const uint8_t* Tail(uint32_t count);

    // The load from the same opening (the codec the tests chose reads what they opened).
    // Null or false when the file does not open: the codec then opens it by name itself.
    bool Opens() { return Open(); }
    // The whole file, as ReadWholeFile reads it and charged to the open load: the probe's
    // own copy when it was read at the opening, else read into bytes. Null when it cannot
    // be read (too large, beyond the load's bound).
    const ByteBuffer* ReadAll(ByteBuffer& bytes);
    // The file opens and was read whole at the opening (a probe for a load, a small file).
    bool HoldsWholeFile() { return Open() && m_Whole; }
    // The open file at its first byte (a Zor::IO::FileStream).
    void* Stream();
    // The open file handed to the C run time at its first byte; the caller closes it, and
    // a test after this one opens the file again.
    std::FILE* TakeCrtFile();

   private:
    bool Open();

    const char* m_pName;
    bool m_ForLoad;
    void* m_pFile = nullptr;  // the open Zor::IO::FileStream
    bool m_Tried = false;
    uint64_t m_Size = 0;
    bool m_SizeKnown = false;
    bool m_Whole = false;  // m_Bytes holds the whole file
    ByteBuffer m_Bytes;
    uint8_t m_Head[MaxHeadBytes];
    uint32_t m_HeadBytes = 0;
    uint8_t m_Tail[MaxHeadBytes];
    uint32_t m_TailBytes = 0;
    bool m_TailRead = false;
  };
  // The type test over a probe the format manager shares between the codecs. Codecs that
  // look inside the file answer from the probe; by default the name alone is tested.
  virtual bool IsProbeOfType(FileProbe& probe) { return IsFileOfType(probe.Name()); }
  // Load and LoadImage from the probe's opening of the file, for the manager. Codecs that
  // read from a probe say so (ReadsProbes); the others load by the name as ever.
  ImageSet* LoadProbed(FileProbe& probe);
  virtual Zor::Graphic::ImageData* LoadImageProbed(FileProbe& probe);
  // LoadImageAs from the probe; by default LoadImageProbed and then the conversion.
  virtual Zor::Graphic::ImageData* LoadImageAsProbed(FileProbe& probe, uint32_t format);

  // Bounded little-endian reads over a file held in memory: nothing is read past the end,
  // missing bytes read as 0 and the shortfall is remembered.
  class Reader {
   public:
    Reader(const uint8_t* data, uint32_t size) : m_pData(data), m_Size(data ? size : 0) {}
    explicit Reader(const ByteBuffer& bytes) : Reader(bytes.Data, bytes.Size) {}

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // Copies up to count bytes and zero-fills the rest of destination; returns bytes read.
    uint32_t Read(void* destination, uint32_t count);
    void Skip(uint64_t count);
    // Positions past the end clamp to the end.
    void SeekTo(uint64_t position);

    uint64_t Position() const { return m_Position; }
    uint64_t Size() const { return m_Size; }
    uint64_t Left() const { return m_Size - m_Position; }
    bool AtEnd() const { return m_Position >= m_Size; }
    // A read came up short since the reader was made.
    bool WasShort() const { return m_Short; }

   private:
    const uint8_t* m_pData;
    uint64_t m_Size;
    uint64_t m_Position = 0;
    bool m_Short = false;
  };

 protected:
  // A codec registered with the one format manager under description, with its file-dialog
  // filter and the pixel formats it writes (a FormatSet, or AnyPicture).
  AbstractImageFileFormat(const char* description, const char* filter, uint32_t saveFormats);

  // The set of the given pixel formats, for the constructor.
  template <class... Formats>
  static constexpr uint32_t FormatSet(Formats... formats) {
    return (0u | ... | (1u << formats));
  }
  // CanSave says yes to every picture, null included, and the codec's Save alone decides.
  static constexpr uint32_t AnyPicture = 0xFFFFFFFFu;

  // Load's work inside the budget. By default the whole file is read into memory (null when
  // it cannot be, see ReadWholeFile) and handed to Decode; codecs that stream override it.
  virtual ImageSet* ReadFile(const char* fileName);
  // The file's bytes as a set, or null when they hold no picture of the codec's format.
  virtual ImageSet* Decode(const char* fileName, const ByteBuffer& bytes);
  // ReadFile's work over a probe, for codecs whose ReadsProbes is true; by default the
  // file is opened by its name.
  virtual bool ReadsProbes() const { return false; }
  virtual ImageSet* ReadProbed(FileProbe& probe) { return ReadFile(probe.Name()); }
  // ReadProbed of the codecs that decode the whole file: the probe's bytes to Decode.
  ImageSet* DecodeProbed(FileProbe& probe);
  // ReadProbed of the codecs that read a stream: ReadOpen over the probe's bytes in memory
  // when it holds the small file whole, else over the open file.
  ImageSet* StreamProbed(FileProbe& probe);
  // Reads from the stream's first byte; by default nothing.
  virtual ImageSet* ReadOpen(IIOStream&) { return nullptr; }

  // Codecs made with the default constructor call this once they can answer GetDescription:
  // the one format manager learns the codec under its description.
  void RegisterSelf();

  std::map<std::string, std::string> m_Parameters;

 private:
  const char* m_Description = "Abstract Image File Format Base";
  const char* m_Filter = "";
  uint32_t m_SaveFormats = 0;
};
