// CFormatIGF: the codec of the engine's raw IGF pictures ("IGF Image"), types 1 and 5 to 8.
#pragma once

#include "foundation/FileStream.h"
#include "imaging/AbstractImageFileFormat.h"

// IGF: u8 type, u8 depth, u32 count, u16 width, u16 height, u32 colour key, the rows
// without padding, then an extra block (types 5, 7) and a 256-entry palette (types 6, 7).
// Type 8 holds an animation; it is written through Animation::Save and not read here.
class CFormatIGF : public AbstractImageFileFormat {
 public:
  // Registers the codec as "IGF Image" with the format manager.
  CFormatIGF();

  // The file opens and its first byte is 1, 5, 6 or 7 (the name is not looked at).
  bool IsFileOfType(const char* fileName) override;
  bool IsProbeOfType(FileProbe& probe) override;
  bool CanSaveSet(const ImageSet* set) override;  // One frame: that frame's picture as Save writes it; more: a type-8 animation.
  bool SaveSet(const char* fileName, const ImageSet* set) override;
  // Type 6 when the picture has a palette, else 1; the mask is not used. Format 7 is
  // written as depth 32 and reads back as format 6.
  bool Save(const char* fileName, const Zor::Graphic::ImageData* image,
            const Zor::Graphic::ImageData* mask) override;

 protected:
  // any set
  // Only names ending in IGF are read. Null for other types and depths without a pixel
  // format. A file cut short inside the rows leaves the rest of them zero.
  ImageSet* ReadFile(const char* fileName) override;
  bool ReadsProbes() const override { return true; }
  ImageSet* ReadProbed(FileProbe& probe) override;

 private:
  // Reads from the stream's first byte: the open file, or the file's bytes in memory.
  ImageSet* ReadOpen(IIOStream& file) override;
};
