// The record the stand-in plug-ins keep of their calls, and how tests steer their results.
#pragma once

#include <windows.h>

#include <string>

// Both live in environment variables of the process: the stand-ins are loaded, renamed
// copies of each other and freed again, so no module can keep the record itself.
//   FAKE_PLUGIN_LOG   lines "<dll file name>:<call>\n", appended by the stand-ins
//   FAKE_PLUGIN_FAIL  "<dll file name>:<call>;" entries whose call is to fail
namespace FakePlugin {

static void Anchor() {}

// The file name of the module this copy of the header is compiled into.
inline std::string ModuleName() {
  HMODULE module = nullptr;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&Anchor), &module);
  char path[MAX_PATH] = {};
  GetModuleFileNameA(module, path, MAX_PATH);
  std::string name(path);
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

inline std::string Variable(const char* name) {
  char buffer[32767];
  const DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

inline void Log(const std::string& call) {
  std::string record = Variable("FAKE_PLUGIN_LOG") + ModuleName() + ":" + call + "\n";
  // A program that runs for a while logs every frame; the oldest lines go before the record
  // outgrows what an environment variable can hold.
  const size_t kMaxRecord = 24000;
  if (record.size() > kMaxRecord) {
    const size_t cut = record.find('\n', record.size() - kMaxRecord);
    record.erase(0, cut == std::string::npos ? record.size() : cut + 1);
  }
  SetEnvironmentVariableA("FAKE_PLUGIN_LOG", record.c_str());
}

inline bool Fails(const std::string& call) {
  return Variable("FAKE_PLUGIN_FAIL").find(ModuleName() + ":" + call + ";") != std::string::npos;
}

}  // namespace FakePlugin
