// Animation: frame list and the IGF type-8 writer.
#include "imaging/Animation.h"

#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "imaging/Image.h"

Animation::~Animation() { Clear(); }

// The animation takes ownership of the image, since Clear deletes it. The same image must not be
// added twice.
void Animation::AddFrame(Image* image, float delay) { m_Frames.push_back({image, delay}); }

void Animation::Clear() {
  for (Frame& frame : m_Frames) delete frame.m_pImage;
  m_Frames.clear();
  m_Reserved = 0;
  m_Flags = 0;
}

// Writes a 10-byte header (type, depth, frame count, flags), then for each frame its delay, a zero
// word and the image. The depth comes from the first frame and is 0 when there is none.
bool Animation::Save(const char* fileName) const {
  const char* name = fileName ? fileName : "";
  uint8_t depth = 0;
  if (!m_Frames.empty() && m_Frames.front().m_pImage) depth = m_Frames.front().m_pImage->m_Depth;
  Zor::IO::FileStream file;
  if (!fileName || !file.Open(fileName, 2)) {
    DebugLog("Fehler: Animation.Save Could'nt save %s.", name);
    return false;
  }
  unsigned long frames = static_cast<unsigned long>(m_Frames.size());
  bool ok = file.WriteU8(8) == 1;
  // The write stands before ok, so it is carried out even if an earlier one failed.
  ok = file.WriteU8(depth) == 1 && ok;
  ok = file.WriteU32(static_cast<uint32_t>(frames)) == 4 && ok;
  ok = file.WriteU32(m_Flags) == 4 && ok;
  unsigned long saved = 0;
  if (ok) {
    for (const Frame& frame : m_Frames) {
      // A missing image ends the loop early; the count mismatch below then turns the save into a
      // failure.
      if (!frame.m_pImage) break;
      bool written = file.WriteF32(frame.m_Delay) == 4;
      written = file.WriteU32(0) == 4 && written;
      if (!written || !frame.m_pImage->SaveAt(file)) break;
      ++saved;
    }
  }
  file.Close();
  if (!ok || saved != frames) {
    DebugLog("Fehler: Animation.Save %lu Images saved out of %lu.", saved, frames);
    DebugLog("Note: Animation.Save Please delete the File %s. It may contain errors now.",
             name);
    return false;
  }
  return true;
}
