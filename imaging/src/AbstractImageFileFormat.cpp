// AbstractImageFileFormat: parameters, LoadImage and the file helpers shared by the codecs.
#include "imaging/AbstractImageFileFormat.h"

#include <fcntl.h>
#include <io.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "foundation/MemoryStream.h"
#include "imaging/ImageData.h"
#include "imaging/ImageFormatManager.h"
#include "imaging/ImageSet.h"
#include "imaging/LoadBudget.h"

// The description is stored before RegisterSelf runs in the body, because registration passes
// GetDescription(), which reads it.
AbstractImageFileFormat::AbstractImageFileFormat(const char* description, const char* filter,
                                                 uint32_t saveFormats)
    : m_Description(description), m_Filter(filter), m_SaveFormats(saveFormats) {
  RegisterSelf();
}

bool AbstractImageFileFormat::CanSaveSet(const ImageSet*) { return false; }

// m_SaveFormats is a bit mask indexed by format number: format 5 is accepted when bit 5 (value 32)
// is set. Formats of 32 and above are refused before the shift, since shifting a 32-bit value that
// far is undefined. AnyPicture answers before the null test.
bool AbstractImageFileFormat::CanSave(const Zor::Graphic::ImageData* image) {
  if (m_SaveFormats == AnyPicture) return true;
  if (!image) return false;
  const uint32_t format = image->GetImageFormat();
  return format < 32 && ((m_SaveFormats >> format) & 1u) != 0;
}

const char* AbstractImageFileFormat::GetDescription() { return m_Description; }

const char* AbstractImageFileFormat::GetFilter() { return m_Filter; }

// The budget object stays in scope until ReadFile returns, so charges made further down, such as
// the one in ReadWholeFile, fall within its lifetime.
ImageSet* AbstractImageFileFormat::Load(const char* fileName) {
  Zor::Graphic::LoadBudget budget;
  return ReadFile(fileName);
}

// The default way to load: the whole file goes into memory and then to Decode. The Decode defined
// here returns null, so a codec using this path has to supply its own.
ImageSet* AbstractImageFileFormat::ReadFile(const char* fileName) {
  ByteBuffer bytes;
  if (!ReadWholeFile(fileName, bytes)) return nullptr;
  return Decode(fileName, bytes);
}

ImageSet* AbstractImageFileFormat::Decode(const char*, const ByteBuffer&) { return nullptr; }

Zor::Graphic::ImageData* AbstractImageFileFormat::LoadImage(const char* fileName) {
  return TakeFirstPicture(Load(fileName));
}

// Consumes the set in every case and hands the first layer of the first frame to the caller, who
// then owns it. A null set, a set without frames or a first frame without layers gives null.
Zor::Graphic::ImageData* AbstractImageFileFormat::TakeFirstPicture(ImageSet* set) {
  if (!set) return nullptr;
  Zor::Graphic::ImageData* result = nullptr;
  if (!set->m_Frames.empty() && !set->m_Frames[0]->m_Layers.empty()) {
    ImageSet::Layer* layer = set->m_Frames[0]->m_Layers[0];
    result = layer->m_pImage;
    // Detaches the picture from its layer, so that deleting the set below cannot take it along.
    layer->m_pImage = nullptr;
  }
  delete set;
  // A picture without a buffer or with an empty side counts as a failed load, so callers need only
  // test for null.
  if (result && !HasPixels(result)) {
    delete result;
    result = nullptr;
  }
  return result;
}

Zor::Graphic::ImageData* AbstractImageFileFormat::LoadImageAs(const char* fileName,
                                                              uint32_t format) {
  if (!fileName) return nullptr;
  FileProbe probe(fileName, true);
  return LoadImageAsProbed(probe, format);
}

// IF_UNKNOWN keeps whatever format the decoder produced. A failed conversion deletes the picture
// and returns null, so the caller never gets one in an unexpected format.
Zor::Graphic::ImageData* AbstractImageFileFormat::LoadImageAsProbed(FileProbe& probe,
                                                                    uint32_t format) {
  Zor::Graphic::ImageData* image = LoadImageProbed(probe);
  if (image && format != Zor::Graphic::IF_UNKNOWN && !image->ConvertSelfTo(format)) {
    delete image;
    return nullptr;
  }
  return image;
}

// A codec that does not read probes goes through Load by name, which sets up its own budget; only
// the probe path needs one made here.
ImageSet* AbstractImageFileFormat::LoadProbed(FileProbe& probe) {
  if (!ReadsProbes()) return Load(probe.Name());
  Zor::Graphic::LoadBudget budget;
  return ReadProbed(probe);
}

Zor::Graphic::ImageData* AbstractImageFileFormat::LoadImageProbed(FileProbe& probe) {
  if (!ReadsProbes()) return LoadImage(probe.Name());
  return TakeFirstPicture(LoadProbed(probe));
}

// ReadAll may answer with the local buffer or with the probe's own, so the pointer is good only
// while both live. Decode therefore runs before either goes away.
ImageSet* AbstractImageFileFormat::DecodeProbed(FileProbe& probe) {
  if (!probe.Opens()) return ReadFile(probe.Name());
  ByteBuffer bytes;
  const ByteBuffer* whole = probe.ReadAll(bytes);
  return whole ? Decode(probe.Name(), *whole) : nullptr;
}

// A small file, read whole at the opening, is read in memory; a larger one streams.
ImageSet* AbstractImageFileFormat::StreamProbed(FileProbe& probe) {
  if (probe.HoldsWholeFile()) {
    // ReadAll returns the probe's own buffer for a file held whole, so this one stays empty. The
    // call is still needed, because it charges the bytes to the load budget.
    ByteBuffer unused;
    const ByteBuffer* bytes = probe.ReadAll(unused);
    if (!bytes) return nullptr;
    MemoryStream memory;
    DataSpan span;
    span.Data = bytes->Data;
    span.Size = bytes->Size;
    memory.Open(span, 1);
    return ReadOpen(memory);
  }
  // Stream() has already rewound the file, so ReadOpen starts at byte 0 even though the probe has
  // read the head. The probe keeps ownership of the stream.
  auto* file = static_cast<Zor::IO::FileStream*>(probe.Stream());
  return file ? ReadOpen(*file) : nullptr;
}

bool AbstractImageFileFormat::SaveSet(const char*, const ImageSet*) { return false; }

void AbstractImageFileFormat::SetParameter(const std::string& key, const std::string& value) {
  m_Parameters[key] = value;
}

std::string AbstractImageFileFormat::GetParameter(const std::string& key) {
  auto it = m_Parameters.find(key);
  return it == m_Parameters.end() ? std::string() : it->second;
}

// Compares without regard to ASCII case, folding by hand so that the locale has no say. For
// "a.TGA" and ".tga" the lengths are 5 and 4, so the tail starts at index 1. An empty extension
// matches every name.
bool AbstractImageFileFormat::NameEndsWith(const char* fileName, const char* extension) {
  if (!fileName || !extension) return false;
  size_t nameLength = std::strlen(fileName);
  size_t extLength = std::strlen(extension);
  // Without this test the tail pointer would start before the name.
  if (nameLength < extLength) return false;
  const char* tail = fileName + nameLength - extLength;
  for (size_t i = 0; i < extLength; ++i) {
    unsigned char a = static_cast<unsigned char>(tail[i]);
    unsigned char b = static_cast<unsigned char>(extension[i]);
    if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

bool AbstractImageFileFormat::FileStartsWith(const char* fileName, const void* signature,
                                             uint32_t count) {
  FileProbe probe(fileName);
  return probe.StartsWith(signature, count);
}

// m_pFile is an untyped pointer, so it must be cast back for the stream's destructor to run. It is
// null after a failed open or after TakeCrtFile, which delete accepts.
AbstractImageFileFormat::FileProbe::~FileProbe() {
  delete static_cast<Zor::IO::FileStream*>(m_pFile);
}

// Opens the file on first use and remembers the attempt, so a file that cannot be opened is not
// tried again by each test. TakeCrtFile resets m_Tried to allow a fresh opening; bytes already
// held whole are then reused instead of being read again.
bool AbstractImageFileFormat::FileProbe::Open() {
  if (m_Tried) return m_pFile != nullptr;
  m_Tried = true;
  if (!m_pName) return false;
  auto* file = new Zor::IO::FileStream;
  if (!file->Open(m_pName, 1)) {
    delete file;
    return false;
  }
  m_pFile = file;
  if (m_ForLoad && !m_Whole) {
    m_Size = file->GetSize();
    m_SizeKnown = true;
    if (m_Size <= SmallFileBytes) {
      // One read for the tests and the load: the opening costs far more than the bytes.
      const uint32_t count = uint32_t(m_Size);
      m_Bytes.Truncate(count);
      // The size is checked after Truncate to see whether the buffer really got its memory. If
      // not, the probe carries on with just the head, as for a large file.
      if (m_Bytes.Size == count) {
        // A short read shrinks both the buffer and m_Size to what arrived, so Tail measures from
        // the real end of the data.
        m_Bytes.Truncate(count ? file->ReadBlock(m_Bytes.Data, count) : 0);
        m_Size = m_Bytes.Size;
        m_Whole = true;
      } else {
        m_Bytes.Clear();
      }
    }
  }
  if (m_Whole) {
    m_HeadBytes = m_Bytes.Size < MaxHeadBytes ? m_Bytes.Size : MaxHeadBytes;
    if (m_HeadBytes) std::memcpy(m_Head, m_Bytes.Data, m_HeadBytes);
    return true;
  }
  // This leaves the file position at m_HeadBytes, which ReadAll later checks to decide whether it
  // can carry on from there.
  m_HeadBytes = file->ReadBlock(m_Head, MaxHeadBytes);
  return true;
}

// Returns the probe's own buffer when the file is held whole, otherwise the caller's buffer,
// filled here. Callers must use the returned pointer and not assume it is their argument. An empty
// file gives an empty buffer, not null; null means failure.
const ByteBuffer* AbstractImageFileFormat::FileProbe::ReadAll(ByteBuffer& bytes) {
  bytes.Clear();
  if (!Open()) return nullptr;
  if (m_Whole) {
    // Bytes read by Open are charged here, when they are handed over for a load, so mere signature
    // tests cost no budget.
    return Zor::Graphic::LoadBudget::Charge(int64_t(m_Bytes.Size), "ReadWholeFile") ? &m_Bytes
                                                                                   : nullptr;
  }
  auto* file = static_cast<Zor::IO::FileStream*>(m_pFile);
  const uint64_t size = file->GetSize();
  // The limit is tested on the 64-bit size, before it is narrowed to 32 bits for the buffer.
  if (size > MaxFileBytes || !Zor::Graphic::LoadBudget::Charge(int64_t(size), "ReadWholeFile"))
    return nullptr;
  uint32_t count = static_cast<uint32_t>(size);
  if (!count) return &bytes;
  bytes.Truncate(count);
  if (bytes.Size != count) {
    bytes.Clear();
    return nullptr;
  }
  // The first bytes are in hand when nothing else was read since.
  uint32_t got = 0;
  // With 16 head bytes in hand of a 100-byte file, those 16 are copied and the remaining 84 read
  // behind them. If Tail has moved the file position, the test fails and the file is read again
  // from the start.
  if (file->Tell() == m_HeadBytes && m_HeadBytes <= count) {
    std::memcpy(bytes.Data, m_Head, m_HeadBytes);
    got = m_HeadBytes + file->ReadBlock(bytes.Data + m_HeadBytes, count - m_HeadBytes);
  } else if (file->Seek(0, 0, 0)) {
    got = file->ReadBlock(bytes.Data, count);
  }
  bytes.Truncate(got);
  return &bytes;
}

// Open has moved past the head, so the stream is rewound before it is lent out. The caller must
// not delete it.
void* AbstractImageFileFormat::FileProbe::Stream() {
  if (!Open()) return nullptr;
  auto* file = static_cast<Zor::IO::FileStream*>(m_pFile);
  return file->Seek(0, 0, 0) ? file : nullptr;
}

// Moves the open file from the probe to a C run-time stream that the caller must close. Up to the
// point where a descriptor exists, a failure leaves the handle with the probe.
std::FILE* AbstractImageFileFormat::FileProbe::TakeCrtFile() {
  if (!Open()) return nullptr;
  auto* file = static_cast<Zor::IO::FileStream*>(m_pFile);
  HANDLE handle = file->GetHandle();
  LARGE_INTEGER start;
  start.QuadPart = 0;
  // The run time continues from the handle's own position, which lies behind the head after Open,
  // so it is set back to the start first.
  if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) return nullptr;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd == -1) return nullptr;
  // The run time owns the handle from here on; the next test opens the file afresh.
  file->Impl->Handle = INVALID_HANDLE_VALUE;
  delete file;
  m_pFile = nullptr;
  m_Tried = false;
  std::FILE* crt = _fdopen(fd, "rb");
  // The descriptor owns the handle by now, so closing it also closes the file.
  if (!crt) _close(fd);
  return crt;
}

bool AbstractImageFileFormat::FileProbe::StartsWith(const void* signature, uint32_t count) {
  const uint8_t* head = Head(count);
  return head && std::memcmp(head, signature, count) == 0;
}

// Gives the first count bytes, or null when the file cannot be opened, is shorter than that, or
// count exceeds MaxHeadBytes. A non-null result therefore always has count readable bytes, which
// StartsWith relies on for its compare.
const uint8_t* AbstractImageFileFormat::FileProbe::Head(uint32_t count) {
  if (count > MaxHeadBytes || !Open()) return nullptr;
  return m_HeadBytes >= count ? m_Head : nullptr;
}

// Gives the last count bytes. The end of the file is read once into m_Tail and later calls,
// whatever their count, are answered from there.
const uint8_t* AbstractImageFileFormat::FileProbe::Tail(uint32_t count) {
  if (count > MaxHeadBytes || !Open()) return nullptr;
  auto* file = static_cast<Zor::IO::FileStream*>(m_pFile);
  if (!m_TailRead) {
    m_TailRead = true;
    if (!m_SizeKnown) m_Size = file->GetSize();
    m_SizeKnown = true;
    // A file that fits in the first read needs no second one.
    if (m_Whole) {
      m_TailBytes = m_HeadBytes;
      if (m_TailBytes) {
        std::memcpy(m_Tail, m_Bytes.Data + (m_Bytes.Size - m_TailBytes), m_TailBytes);
      }
    } else if (m_Size == m_HeadBytes) {
      m_TailBytes = m_HeadBytes;
      std::memcpy(m_Tail, m_Head, m_HeadBytes);
    } else if (m_Size >= MaxHeadBytes &&
               file->Seek(uint32_t(m_Size - MaxHeadBytes), int32_t((m_Size - MaxHeadBytes) >> 32), 0)) {
      // The seek takes the 64-bit offset as a low and a high half. It moves the file away from the
      // head, which is why ReadAll and Stream check or reset the position.
      m_TailBytes = file->ReadBlock(m_Tail, MaxHeadBytes);
    }
  }
  // A full window can serve any permitted count. A shorter one must be the whole file and hold
  // enough bytes: with 10 bytes kept and count 4, the result points at m_Tail + 6.
  return m_TailBytes == MaxHeadBytes || (m_TailBytes == m_Size && m_TailBytes >= count)
             ? m_Tail + (m_TailBytes - count)
             : nullptr;
}

// Asks the system through the handle, so the stream's read position is not disturbed. Failure
// gives 0, the same as an empty file.
uint64_t AbstractImageFileFormat::SizeOfOpenFile(std::FILE* file) {
  if (!file) return 0;
  const intptr_t handle = _get_osfhandle(_fileno(file));
  LARGE_INTEGER size;
  if (handle == -1 || !GetFileSizeEx(reinterpret_cast<HANDLE>(handle), &size) ||
      size.QuadPart < 0)
    return 0;
  return uint64_t(size.QuadPart);
}

// An empty file is a success with empty bytes. A short read also succeeds, with the buffer cut to
// what arrived, so decoders must go by its size.
bool AbstractImageFileFormat::ReadWholeFile(const char* fileName, ByteBuffer& bytes) {
  bytes.Clear();
  if (!fileName) return false;
  Zor::IO::FileStream file;
  if (!file.Open(fileName, 1)) return false;
  uint64_t size = file.GetSize();
  // The copy in memory is part of the load's memory.
  if (size > MaxFileBytes || !Zor::Graphic::LoadBudget::Charge(int64_t(size), "ReadWholeFile")) {
    file.Close();
    return false;
  }
  uint32_t count = static_cast<uint32_t>(size);
  if (count) {
    bytes.Truncate(count);
    count = file.ReadBlock(bytes.Data, count);
    bytes.Truncate(count);
  }
  file.Close();
  return true;
}

bool AbstractImageFileFormat::HasPixels(const Zor::Graphic::ImageData* image) {
  return image && image->m_pData && image->Width() > 0 && image->Height() > 0;
}

void AbstractImageFileFormat::RegisterSelf() {
  ImageFormatManager::Instance()->RegisterFormat(GetDescription(), this);
}

bool AbstractImageFileFormat::WriteWholeFile(const char* fileName,
                                             const std::vector<uint8_t>& bytes) {
  // WriteBlock takes a 32-bit count, so a larger buffer is refused before the file is opened and
  // an existing file is left alone.
  if (!fileName || bytes.size() > UINT32_MAX) return false;
  Zor::IO::FileStream file;
  if (!file.Open(fileName, 2)) return false;
  uint32_t count = static_cast<uint32_t>(bytes.size());
  bool written = count == 0 || file.WriteBlock(bytes.data(), count) == count;
  // Flush stands first so that it runs even after a failed write; its own failure also makes the
  // result false.
  written = file.Flush() && written;
  file.Close();
  return written;
}

bool AbstractImageFileFormat::FileFitsTheLimit(const char* codec, uint64_t fileBytes) {
  if (fileBytes <= MaxFileBytes) return true;
  DebugLog("%s::Load  a file of %llu bytes is larger than an image file may be.", codec,
           static_cast<unsigned long long>(fileBytes));
  return false;
}

// Rejects a claimed picture size that the file could not hold even at its best compression. With
// maxExpansion 100, a 1000-byte file may yield up to 100000 pixel bytes; sizes up to
// AlwaysPlausibleBytes pass unchecked. maxExpansion must not be 0, since it is a divisor.
bool AbstractImageFileFormat::SizeFitsFile(const char* codec, int64_t pixelBytes,
                                           uint64_t fileBytes, uint32_t maxExpansion) {
  if (pixelBytes <= AlwaysPlausibleBytes) return true;
  // Dividing first keeps the product in the next line from overflowing.
  if (fileBytes <= uint64_t(INT64_MAX) / maxExpansion &&
      uint64_t(pixelBytes) <= fileBytes * maxExpansion)
    return true;
  DebugLog("%s::Load  %lld pixel bytes cannot come from a file of %llu bytes.", codec,
           static_cast<long long>(pixelBytes), static_cast<unsigned long long>(fileBytes));
  return false;
}

// Reading past the end gives 0 and sets m_Short instead of failing, so a parser can read a run of
// fields and test the flag once.
uint8_t AbstractImageFileFormat::Reader::U8() {
  if (m_Position >= m_Size) {
    m_Short = true;
    return 0;
  }
  return m_pData[m_Position++];
}

// Little-endian: bytes 0x34 0x12 give 0x1234. Read fills missing bytes with zero, so b is defined
// even at the end of the data.
uint16_t AbstractImageFileFormat::Reader::U16() {
  uint8_t b[2];
  Read(b, 2);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t AbstractImageFileFormat::Reader::U32() {
  uint8_t b[4];
  Read(b, 4);
  // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
  // would run into the sign bit.
  return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
         (uint32_t(b[3]) << 24);
}

// Always fills count bytes of the destination. With 3 bytes left and count 4 it copies 3, zeroes
// the last, sets m_Short and returns 3.
uint32_t AbstractImageFileFormat::Reader::Read(void* destination, uint32_t count) {
  uint64_t available = Left();
  uint32_t got = available < count ? static_cast<uint32_t>(available) : count;
  if (got) std::memcpy(destination, m_pData + m_Position, got);
  if (got < count) {
    std::memset(static_cast<uint8_t*>(destination) + got, 0, count - got);
    m_Short = true;
  }
  m_Position += got;
  return got;
}

void AbstractImageFileFormat::Reader::Skip(uint64_t count) {
  // Compared with what is left rather than by adding to the position, as a huge count could wrap
  // the sum.
  if (count > Left()) {
    m_Short = true;
    m_Position = m_Size;
  } else {
    m_Position += count;
  }
}

// A position past the end is clamped without setting m_Short; the flag is set by the next read
// that finds no bytes.
void AbstractImageFileFormat::Reader::SeekTo(uint64_t position) {
  m_Position = position > m_Size ? m_Size : position;
}
