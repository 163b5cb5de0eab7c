// The "Logger" service: channels, window lines and "log.txt" in the application folder.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <windows.h>

#include "foundation/DebugService.h"
#include "foundation/Environment.h"
#include "foundation/Paths.h"
#include "foundation/StringUtil.h"
#include "testsupport/LogCapture.h"

namespace {

// Every helper and test takes the path from here, so the file that is deleted, read and checked
// for is the same one.
std::string LogFilePath() { return AppPath("log.txt"); }

// The result is ignored because a missing file is the usual case. DeleteFileW does not delete a
// directory, so a test that creates a folder of this name has to remove it itself.
void RemoveLogFile() { DeleteFileW(Utf8ToUtf16(LogFilePath()).c_str()); }

bool LogFileExists() {
  // The attributes of a directory are returned too, so true means that the name exists, not that
  // it is a regular file.
  return GetFileAttributesW(Utf8ToUtf16(LogFilePath()).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadLogFile() {
  // Binary mode keeps "\r\n" as two bytes; text mode would fold it into "\n" and hide the line
  // ending under test. A file that cannot be opened reads as an empty string.
  std::ifstream in(Utf8ToUtf16(LogFilePath()).c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the command line's switches do for one channel name.
void LogSwitch(DebugService& service, const char* name) { service.SetLogToWindow(name, true); }
void LogToFileSwitch(DebugService& service, const char* name) {
  service.SetLogToWindow(name, true);
  service.SetLogToFile(name, true);
}

class DebugServiceTest : public ::testing::Test {
 protected:
  // Cleared before each test as well as after it, because a file left by an aborted run would be
  // appended to and spoil the exact comparisons.
  void SetUp() override { RemoveLogFile(); }
  void TearDown() override { RemoveLogFile(); }
  DebugService service;
};

}  // namespace

TEST_F(DebugServiceTest, ChannelFlagsAreIndependent) {
  EXPECT_FALSE(service.IsLoggingToWindow("Render"));
  EXPECT_FALSE(service.IsLoggingToFile("Render"));
  service.SetLogToFile("Render", true);
  EXPECT_FALSE(service.IsLoggingToWindow("Render"));
  EXPECT_TRUE(service.IsLoggingToFile("Render"));
  service.SetLogToWindow("Sound", true);
  EXPECT_TRUE(service.IsLoggingToWindow("Sound"));
  EXPECT_FALSE(service.IsLoggingToFile("Sound"));
  service.SetLogToFile("Render", false);
  EXPECT_FALSE(service.IsLoggingToFile("Render"));
  EXPECT_FALSE(service.IsLoggingToWindow("render"));  // names are case-sensitive
  EXPECT_FALSE(service.IsLoggingToWindow(nullptr));
}

TEST_F(DebugServiceTest, WindowLineIsTheTextNotAFormat) {
  TestSupport::LogCapture capture;
  LogSwitch(service, "Net");
  // The text holds conversion specifiers but no arguments come with it, so using it as a format
  // anywhere on the way would read arguments that do not exist.
  service.Log("Net", "100% %d %s done");
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0], "100% %d %s done\n");
  // The line has 16 characters with its newline, so the expected size is 17, which leaves room for
  // a terminating zero.
  EXPECT_EQ(capture.Sizes()[0], std::string("100% %d %s done\n").size() + 1);
  EXPECT_FALSE(LogFileExists());  // window only
}

TEST_F(DebugServiceTest, LogToFileAppendsCrLfToLogTxtInTheApplicationFolder) {
  TestSupport::LogCapture capture;
  LogToFileSwitch(service, "S");
  service.Log("S", "ab");
  // The file is read while the service is still alive, so the line must have reached it by the
  // time Log returns.
  EXPECT_EQ(ReadLogFile(), "ab\r\n");
  service.Log("S", "cd");
  EXPECT_EQ(ReadLogFile(), "ab\r\ncd\r\n");
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"ab\n", "cd\n"}));

  // The same folder the executable runs from (tests run beside their executable).
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::string exe = Utf16ToUtf8(module);
  // The + 1 keeps the backslash: for "C:\bin\t.exe" it is found at index 6, and the first 7
  // characters give "C:\bin\".
  EXPECT_EQ(LogFilePath(), exe.substr(0, exe.find_last_of('\\') + 1) + "log.txt");
}

TEST_F(DebugServiceTest, UnopenableLogFileIsSkippedSilently) {
  std::wstring path = Utf8ToUtf16(LogFilePath());
  // A directory cannot be opened as a file for writing, which forces the failure without touching
  // access rights.
  ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));  // a folder named log.txt
  TestSupport::LogCapture capture;
  LogToFileSwitch(service, "S");
  service.Log("S", "ab");
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"ab\n"}));  // the window line only
  // TearDown cannot remove a folder, and one left here would block the log file for later tests.
  RemoveDirectoryW(path.c_str());
}

TEST_F(DebugServiceTest, FileOnlyChannelWritesNoWindowLine) {
  TestSupport::LogCapture capture;
  service.SetLogToFile("F", true);
  service.Log("F", "x%sy");
  EXPECT_EQ(ReadLogFile(), "x%sy\r\n");
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(DebugServiceTest, LogfNeedsTheWindowFlag) {
  TestSupport::LogCapture capture;
  service.SetLogToFile("F", true);
  // Log writes to the file with the file flag alone, but Logf produces nothing at all unless the
  // window flag is set.
  service.Logf("F", "%d", 1);
  EXPECT_FALSE(LogFileExists());
  EXPECT_TRUE(capture.Lines().empty());

  LogToFileSwitch(service, "B");
  // The "%d" arrives inside an argument, so it must survive: formatting the finished text a second
  // time would try to expand it.
  service.Logf("B", "%d-%s", 7, "x%d");
  EXPECT_EQ(ReadLogFile(), "7-x%d\r\n");
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"7-x%d\n"}));
}

TEST_F(DebugServiceTest, LogfCutsLongTextAt4999Characters) {
  TestSupport::LogCapture capture;
  LogSwitch(service, "L");
  std::string longText(6000, 'q');
  service.Logf("L", "%s", longText.c_str());
  ASSERT_EQ(capture.Lines().size(), 1u);
  // The newline is added after the cut, so the line has 5000 characters in total.
  EXPECT_EQ(capture.Lines()[0], std::string(4999, 'q') + "\n");
}

TEST_F(DebugServiceTest, UnknownChannelsAndNullArgumentsDoNothing) {
  TestSupport::LogCapture capture;
  service.Log("Nobody", "text");
  service.Logf("Nobody", "%s", "text");
  service.Log(nullptr, "text");
  // Both outputs are switched on for "S", so the null text alone is what keeps the next two calls
  // silent.
  LogToFileSwitch(service, "S");
  service.Log("S", nullptr);
  service.Logf("S", nullptr);
  service.SetLogToWindow(nullptr, true);
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_FALSE(LogFileExists());
}

TEST_F(DebugServiceTest, RegistersAsLoggerAndIsReachedThroughItsInterface) {
  auto* registry = Zor::Service::Environment::Instance();
  registry->SetService("Logger", &service);
  EXPECT_EQ(service.GetEnvironment(), registry);
  auto* logger = dynamic_cast<IDebugService*>(registry->GetService("Logger"));
  ASSERT_EQ(logger, &service);
  logger->SetLogToWindow("Plugin", true);
  EXPECT_TRUE(service.IsLoggingToWindow("Plugin"));
  EXPECT_FALSE(service.OnNotify("x.y", nullptr));  // the service defaults
  // The registry outlives this test while the service dies with the fixture, so leaving it
  // registered would leave a dangling pointer.
  registry->RemoveService("Logger");
  EXPECT_EQ(service.GetEnvironment(), nullptr);
}
