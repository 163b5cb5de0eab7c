// The configuration file "trevane.cfg", the command line and the display-mode check.
#include <windows.h>

#include "foundation/ByteBuffer.h"
#include "foundation/Chunk.h"
#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "foundation/MemoryStream.h"
#include "foundation/StringUtil.h"
#include "framework/Framework.h"
#include "imaging/ImageData.h"

namespace Zor::Gamebase {

namespace {

void AppendString(ByteBuffer& buffer, const std::string& text) {
  buffer.AppendU32(static_cast<uint32_t>(text.size()));
  if (!text.empty()) buffer.AppendData(text.data(), static_cast<uint32_t>(text.size()));
}

}  // namespace

bool Framework::SaveConfig(IIOStream& stream) {
  ByteBuffer payload;
  payload.AppendU32(static_cast<uint32_t>(m_KeyBindings.size()));
  for (const auto& binding : m_KeyBindings) {
    payload.AppendU32(binding.first);
    payload.AppendU32(binding.second);
  }
  payload.AppendU32(static_cast<uint32_t>(ClampVolume(m_SoundVolume)));
  payload.AppendU32(static_cast<uint32_t>(ClampVolume(m_MusicVolume)));
  // The file's order of the names differs from the members' order.
  AppendString(payload, m_InputName);
  AppendString(payload, m_SoundName);
  AppendString(payload, m_MusicName);
  AppendString(payload, m_RendererName);
  payload.AppendU32(static_cast<uint32_t>(m_Frame.Width));
  payload.AppendU32(static_cast<uint32_t>(m_Frame.Height));
  payload.AppendU32(static_cast<uint32_t>(m_Frame.Format));
  payload.AppendU32(m_Frame.FullScreen ? 1 : 0);
  payload.AppendU32(m_ConfigFlag ? 1 : 0);

  bool written = stream.WriteU16(ConfigChunkId) == 2;
  written = stream.WriteU32(payload.Size) == 4 && written;
  if (payload.Size)
    written = stream.WriteBlock(payload.Data, payload.Size) == payload.Size && written;
  return written;
}

bool Framework::LoadConfig(IIOStream& stream) {
  m_KeyBindings.clear();
  m_MusicVolume = 80;
  m_SoundVolume = 100;
  Chunk chunk;
  if (!chunk.Read(stream) || chunk.Id != ConfigChunkId) return false;
  MemoryStream data = chunk.GetMemoryStream();

  const uint32_t count = data.ReadU32();
  // A damaged count must not make the load run long: once the payload is used up every
  // further pair reads as action 0 to key 0, so one such store stands for all of them.
  for (uint32_t i = 0; i < count; ++i) {
    if (data.Position >= data.Size) {
      m_KeyBindings[0] = 0;
      break;
    }
    const uint32_t action = data.ReadU32();
    const uint32_t key = data.ReadU32();
    m_KeyBindings[action] = key;
  }
  // Stored as u32: a negative volume of an older file reads as a huge number.
  m_SoundVolume = ClampVolume(static_cast<int32_t>(data.ReadU32()));
  m_MusicVolume = ClampVolume(static_cast<int32_t>(data.ReadU32()));
  data.ReadString(m_InputName);
  data.ReadString(m_SoundName);
  data.ReadString(m_MusicName);
  data.ReadString(m_RendererName);
  m_Frame.Width = static_cast<int>(data.ReadU32());
  m_Frame.Height = static_cast<int>(data.ReadU32());
  m_Frame.Format = static_cast<int>(data.ReadU32());
  m_Frame.FullScreen = data.ReadU32() == 1;
  m_ConfigFlag = data.ReadU32() == 1;

  SetInt("FX.Volume", m_SoundVolume);
  SetInt("Music.Volume", m_MusicVolume);
  return true;
}

bool Framework::ReadConfigFile(const std::string& path) {
  Zor::IO::FileStream file;
  file.Open(path, 1);
  // An unopened stream reads nothing, so a missing file leaves the defaults.
  const bool loaded = LoadConfig(file);
  file.Close();
  return loaded;
}

bool Framework::WriteConfigFile(const std::string& path) {
  // The old file is replaced only by a complete new one: a failed or cut write leaves it.
  const std::string temporary = path + ".tmp";
  Zor::IO::FileStream file;
  if (!file.Open(temporary, 2)) {
    DebugError("Framework: cannot write the configuration file %s", temporary.c_str());
    return false;
  }
  bool written = SaveConfig(file);
  written = file.Flush() && written;
  file.Close();
  // Named as the file stream names them.
  const std::wstring from = Utf8ToUtf16(temporary);
  if (written && MoveFileExW(from.c_str(), Utf8ToUtf16(path).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  DebugError("Framework: the configuration file %s was not written (error %lu)", path.c_str(),
             GetLastError());
  DeleteFileW(from.c_str());
  return false;
}

bool Framework::IsUsableDisplayMode(int width, int height, int format) {
  // Renderers take the colour depth of the format; only true-colour back buffers exist.
  const int depth = Zor::Graphic::ImageData::DepthFromFormat(static_cast<uint32_t>(format));
  return width >= 64 && width <= 16384 && height >= 64 && height <= 16384 &&
         (depth == 16 || depth == 24 || depth == 32);
}

void Framework::ParseCommandLine() {
  const wchar_t* line = GetCommandLineW();
  ParseCommandLineText(line ? Utf16ToUtf8(line) : std::string());
}

void Framework::ParseCommandLineText(const std::string& commandLine) {
  m_CommandLine = commandLine;
  m_Arguments.clear();
  std::string current;
  for (size_t i = 0; i < commandLine.size(); ++i) {
    const char c = commandLine[i];
    if (c == '"') {
      const size_t close = commandLine.find('"', i + 1);
      if (close == std::string::npos) {
        // An open quote runs to the end of the line and stays in the current argument.
        current += commandLine.substr(i + 1);
        break;
      }
      current += commandLine.substr(i + 1, close - i - 1);
      m_Arguments.push_back(current);
      current.clear();
      i = close;
    } else if (c == ' ') {
      // Only the blank separates; a tab is part of the argument.
      if (!current.empty()) m_Arguments.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) m_Arguments.push_back(current);
}

bool Framework::HasSwitch(const char* name) const {
  if (!name) return false;
  for (const std::string& argument : m_Arguments) {
    if (argument.empty() || (argument[0] != '-' && argument[0] != '/')) continue;
    if (argument.compare(1, std::string::npos, name) == 0) return true;
  }
  return false;
}

}  // namespace Zor::Gamebase
