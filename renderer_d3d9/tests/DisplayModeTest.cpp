// Display modes and formats: copying and sorting the mode list, SetMode, format mapping,
// and enumeration and mode choice against an adapter described by a table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestRenderer.h"
#include "testsupport/LogCapture.h"

// ---------------------------------------------------------------------------------------
// Display modes and formats

TEST(DisplayModes, CopyChecksCapacityBeforeEachRecord) {
  // The list holds three records, and the capacities in the table below are byte counts that fall
  // on and around multiples of one record's size.
  TestRenderer r;
  r.Modes() = {Mode(640, 480, 6), Mode(800, 600, 6), Mode(1024, 768, 4)};
  EXPECT_EQ(r.GetDisplayModeCount(), 3);
  struct Row {
    int Capacity;
    bool Result;
    int Copied;
  };
  // A record takes 16 bytes, so 15 admits none, 16 one and 48 all three. With 47 the first two (32
  // bytes) are still copied before the third fails to fit, so a false result can leave a partly
  // filled buffer. Zero and negative capacities copy nothing.
  const Row rows[] = {{15, false, 0},  {16, false, 1}, {47, false, 2}, {48, true, 3},
                      {1000, true, 3}, {0, false, 0},  {-16, false, 0}};
  for (const Row& row : rows) {
    // One slot more than the list has. In the row with capacity 1000, which is larger than this
    // buffer, the copy must end with the list, and the fourth slot shows whether it did.
    tDisplayMode buffer[4];
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(r.GetDisplayModes(buffer, row.Capacity), row.Result) << row.Capacity;
    for (int i = 0; i < 4; ++i) {
      if (i < row.Copied) {
        EXPECT_EQ(0, std::memcmp(&buffer[i], &r.Modes()[i], sizeof(tDisplayMode))) << row.Capacity;
      } else {
        // The 0xEE fill reads back as this value in the 32-bit Width, so a record that was not
        // copied still carries it.
        EXPECT_EQ(buffer[i].Width, 0xEEEEEEEEu) << row.Capacity << " record " << i;
      }
    }
  }
  // With nothing to copy, zero capacity is enough and a null buffer is accepted. The same capacity
  // failed above while three records were listed.
  r.Modes().clear();
  EXPECT_TRUE(r.GetDisplayModes(nullptr, 0));
}

TEST(DisplayModes, SortByWidthHeightFormatWithoutRepeats) {
  TestRenderer r;
  // Eight records with 640 x 480 format 6 given twice, so seven must remain. Two pairs differ in
  // format alone and must both survive.
  r.Modes() = {Mode(800, 600, 6), Mode(640, 480, 6),   Mode(1024, 768, 6), Mode(640, 480, 4),
               Mode(640, 480, 6), Mode(1280, 1024, 6), Mode(800, 600, 15), Mode(640, 400, 6)};
  r.SortDisplayModes();
  // Height decides between equal widths (640 x 400 before 640 x 480), then format as a number: 4
  // before 6, and 6 before 15.
  const tDisplayMode expected[] = {Mode(640, 400, 6),  Mode(640, 480, 4),  Mode(640, 480, 6),
                                   Mode(800, 600, 6),  Mode(800, 600, 15), Mode(1024, 768, 6),
                                   Mode(1280, 1024, 6)};
  // A fatal check, because the loop below indexes the renderer's list up to the expected length.
  ASSERT_EQ(r.Modes().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(r.Modes()[i].Width, expected[i].Width) << i;
    EXPECT_EQ(r.Modes()[i].Height, expected[i].Height) << i;
    EXPECT_EQ(r.Modes()[i].Format, expected[i].Format) << i;
  }
}

TEST(DisplayModes, SetModeRejectsModesNotListed) {
  TestSupport::LogCapture log;
  TestRenderer r;
  RecordingDevice device;
  r.Attach(&device, 640, 480);
  r.Modes() = {Mode(640, 480, 6)};
  tDisplayMode wanted = Mode(800, 600, 6);
  // Asking for full screen lets the IsFullscreen check below show that a refused request leaves
  // the renderer's state alone.
  wanted.FullScreen = 1;
  EXPECT_FALSE(r.SetMode(&wanted));
  EXPECT_TRUE(log.Contains("CDX9RenderClass::SetMode Try to set invalid mode 800x600,6"));
  EXPECT_FALSE(r.IsFullscreen());
  // The mode is looked up before the device is used, so a refusal reaches the device with no call
  // at all.
  EXPECT_TRUE(device.Calls.empty());
  EXPECT_FALSE(r.SetMode(nullptr));
}

TEST(Formats, MapBothWays) {
  using namespace Zor::Graphic;
  const std::pair<ImageFormat, D3DFORMAT> rows[] = {
      {IF_INDEXED8, D3DFORMAT(41)}, {IF_A1R5G5B5, D3DFORMAT(25)}, {IF_X1R5G5B5, D3DFORMAT(24)},
      {IF_R5G6B5, D3DFORMAT(23)},   {IF_R8G8B8, D3DFORMAT(20)},   {IF_X8R8G8B8, D3DFORMAT(22)},
      {IF_A8R8G8B8, D3DFORMAT(21)}, {IF_A8, D3DFORMAT(28)},       {IF_A4R4G4B4, D3DFORMAT(26)}};
  for (const auto& row : rows) {
    // The argument type picks the overload: an ImageFormat gives a D3DFORMAT, and the reverse.
    // Each pair must survive the trip in both directions.
    EXPECT_EQ(CDX9RenderClass::MapFormat(row.first), row.second) << row.first;
    EXPECT_EQ(CDX9RenderClass::MapFormat(row.second), row.first) << row.first;
  }
  // The two 10-bit formats are recognised when they come from Direct3D. IF_A2R10G10B10 has no way
  // back, as the lookup below shows, so these rows cannot join the two-way table.
  EXPECT_EQ(CDX9RenderClass::MapFormat(D3DFORMAT(31)), IF_A2B10G10R10);
  EXPECT_EQ(CDX9RenderClass::MapFormat(D3DFORMAT(35)), IF_A2R10G10B10);
  // Capture starts here so that the log holds just the three failed lookups that follow.
  TestSupport::LogCapture log;
  EXPECT_EQ(CDX9RenderClass::MapFormat(IF_A2R10G10B10), D3DFMT_UNKNOWN);
  EXPECT_EQ(CDX9RenderClass::MapFormat(IF_INDEXED4), D3DFMT_UNKNOWN);
  EXPECT_EQ(CDX9RenderClass::MapFormat(D3DFMT_DXT1), IF_UNKNOWN);
  // Comparing the complete list requires exactly one line for each failed lookup, in call order.
  // The numbers printed are the enum values of the rejected formats.
  EXPECT_EQ(log.Lines(), (Strings{"CDX9RenderClass::MapFormat Unsupported format 15\n",
                                  "CDX9RenderClass::MapFormat Unsupported format 11\n",
                                  Fmt("CDX9RenderClass::MapFormat Unsupported D3D format %d\n",
                                      static_cast<unsigned>(D3DFMT_DXT1))}));
}

TEST(Formats, ModeOrderIsFormatDescendingThenSize) {
  // R5G6B5 (23) sorts before X8R8G8B8 (22) whatever the sizes.
  D3DDISPLAYMODE a{640, 480, 60, D3DFMT_R5G6B5};
  D3DDISPLAYMODE b{320, 200, 60, D3DFMT_X8R8G8B8};
  D3DDISPLAYMODE c{640, 400, 75, D3DFMT_R5G6B5};
  // Format outranks size: a comes first although 640 x 480 is larger than 320 x 200, because 23 is
  // above 22.
  EXPECT_LT(CDX9RenderClass::CompareModes(a, b), 0);
  // With equal formats the smaller size comes first: height 480 against 400 puts a after c, even
  // though c has the higher refresh rate.
  EXPECT_GT(CDX9RenderClass::CompareModes(a, c), 0);
  EXPECT_EQ(CDX9RenderClass::CompareModes(a, a), 0);
}

// ---------------------------------------------------------------------------------------
// Enumeration and mode choice, against an adapter described by a table

namespace {

// One adapter with a desktop of 800 x 600 (X8R8G8B8 unless changed). HAL devices render
// every listed format full screen; windowed rendering, rendering with the desktop's format
// and the reference device are switchable. Depth buffers: D16 is refused, so the choice
// falls to D24X8.
class TableDirect3D : public StubDirect3D9 {
 public:
  std::vector<D3DDISPLAYMODE> Modes;
  // Despite the name, CheckDeviceType applies this to the reference device as well when that is
  // switched on.
  bool HalWindowed = true;
  bool HasReference = false;
  D3DFORMAT DesktopFormat = D3DFMT_X8R8G8B8;
  // Refused as a display format both in a window and full screen. The default, D3DFMT_UNKNOWN,
  // matches no mode in the table, so nothing is turned down.
  D3DFORMAT RefusedDisplayFormat = D3DFMT_UNKNOWN;

  UINT STDMETHODCALLTYPE GetAdapterCount() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT, D3DDISPLAYMODE* mode) override {
    *mode = D3DDISPLAYMODE{800, 600, 60, DesktopFormat};
    return D3D_OK;
  }
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT, D3DFORMAT format) override {
    // Count and enumeration both go through Of, so index k of EnumAdapterModes counts within one
    // format's modes, in table order, and not within the whole table.
    return static_cast<UINT>(Of(format).size());
  }
  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT, D3DFORMAT format, UINT k,
                                             D3DDISPLAYMODE* mode) override {
    std::vector<D3DDISPLAYMODE> list = Of(format);
    if (k >= list.size()) return D3DERR_INVALIDCALL;
    *mode = list[k];
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT, D3DDEVTYPE type, D3DCAPS9* caps) override {
    *caps = D3DCAPS9{};
    // Other device types keep zeroed caps but still get D3D_OK. Whether the reference device
    // exists is answered by CheckDeviceType.
    if (type == D3DDEVTYPE_HAL)
      caps->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT,
                                            WINBOOL windowed) override {
    if (type == D3DDEVTYPE_REF && !HasReference) return D3DERR_NOTAVAILABLE;
    if (display == RefusedDisplayFormat) return D3DERR_NOTAVAILABLE;
    if (windowed && !HalWindowed) return D3DERR_NOTAVAILABLE;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE,
                                              D3DFORMAT check) override {
    return check == D3DFMT_D16 ? D3DERR_NOTAVAILABLE : D3D_OK;
  }

 private:
  std::vector<D3DDISPLAYMODE> Of(D3DFORMAT format) const {
    std::vector<D3DDISPLAYMODE> out;
    for (const D3DDISPLAYMODE& m : Modes)
      if (m.Format == format) out.push_back(m);
    return out;
  }
};

std::vector<D3DDISPLAYMODE> SampleModes() {
  // Deliberately unsorted. X8R8G8B8 has three sizes, with 640 x 480 at two refresh rates; R5G6B5
  // has just 640 x 480 and A1R5G5B5 just 800 x 600, so size and format together single out a
  // device record.
  return {{1024, 768, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_X8R8G8B8},
          {640, 480, 75, D3DFMT_X8R8G8B8},  {800, 600, 60, D3DFMT_X8R8G8B8},
          {640, 480, 60, D3DFMT_R5G6B5},    {800, 600, 60, D3DFMT_A1R5G5B5}};
}

}  // namespace

TEST(Enumeration, DeviceRecordsFollowTheDisplayFormatOrder) {
  // Declared before the renderer, so it is destroyed after it; the renderer holds a pointer to
  // this stack object.
  TableDirect3D d3d;
  d3d.Modes = SampleModes();
  TestRenderer r;
  r.Request(&d3d, 800, 600, 32, true);
  r.BuildDeviceList();
  ASSERT_EQ(r.Adapters().size(), 1u);
  const std::vector<tD3DDeviceInfo>& devices = r.Adapters()[0].Devices;
  // A1R5G5B5, R5G6B5 and X8R8G8B8 have modes; no reference device here.
  ASSERT_EQ(devices.size(), 3u);
  // Records follow descending format value, the order CompareModes gives: 25, then 23, then 22.
  EXPECT_EQ(devices[0].Modes[0].Format, D3DFMT_A1R5G5B5);
  EXPECT_EQ(devices[1].Modes[0].Format, D3DFMT_R5G6B5);
  ASSERT_EQ(devices[2].Modes.size(), 3u);  // the 75 Hz repeat is dropped
  const uint32_t widths[] = {640, 800, 1024};
  for (size_t i = 0; i < 3; ++i) {
    const tD3DModeInfo& m = devices[2].Modes[i];
    EXPECT_EQ(m.Width, widths[i]);
    EXPECT_EQ(m.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(m.DepthStencilFormat, D3DFMT_D24X8);  // D16 refused
    EXPECT_EQ(m.BehaviorFlags,
              uint32_t(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE));
  }
  for (const tD3DDeviceInfo& d : devices) {
    EXPECT_EQ(d.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(d.CanDoWindowed, 1);
  }
  // A window was requested and the desktop format is accepted for rendering, so the request
  // stands.
  EXPECT_FALSE(r.IsFullscreen());

  r.SortDisplayModes();
  // The three device records contribute 1 + 1 + 3 modes. Here 2 stands for A1R5G5B5, 4 for R5G6B5
  // and 6 for X8R8G8B8.
  const tDisplayMode expected[] = {Mode(640, 480, 4), Mode(640, 480, 6), Mode(800, 600, 2),
                                   Mode(800, 600, 6), Mode(1024, 768, 6)};
  ASSERT_EQ(r.Modes().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(r.Modes()[i].Width, expected[i].Width) << i;
    EXPECT_EQ(r.Modes()[i].Height, expected[i].Height) << i;
    EXPECT_EQ(r.Modes()[i].Format, expected[i].Format) << i;
    EXPECT_EQ(r.Modes()[i].FullScreen, 0) << i;
  }
  r.SetDirect3D(nullptr);
}

TEST(Enumeration, ReferenceDeviceListsItsModesAgainWithoutRepeatsAfterSorting) {
  TableDirect3D d3d;
  d3d.Modes = SampleModes();
  d3d.HasReference = true;
  TestRenderer r;
  r.Request(&d3d, 640, 480, 16, true);
  r.BuildDeviceList();
  // Three formats for each of two device types. Both types list the same five modes, giving the
  // ten entries below, and sorting removes the second copy of each.
  EXPECT_EQ(r.Adapters()[0].Devices.size(), 6u);
  EXPECT_EQ(r.Modes().size(), 10u);
  r.SortDisplayModes();
  EXPECT_EQ(r.Modes().size(), 5u);
  r.SetDirect3D(nullptr);
}

TEST(Enumeration, FullScreenDepth32TakesTheFirstFormatOfTheRightSize) {
  TableDirect3D d3d;
  d3d.Modes = SampleModes();
  TestRenderer r;
  r.Request(&d3d, 800, 600, 32, false);
  r.BuildDeviceList();
  ASSERT_TRUE(r.FindMode(800, 600, 32, false));
  // The A1R5G5B5 record is visited before X8R8G8B8 and is accepted at any depth.
  EXPECT_EQ(r.CurrentMode().Width, 800u);
  EXPECT_EQ(r.CurrentMode().Height, 600u);
  EXPECT_EQ(r.CurrentMode().Format, uint32_t(Zor::Graphic::IF_A1R5G5B5));
  EXPECT_EQ(r.CurrentMode().FullScreen, 1);
  // The search also stores the index of the chosen record; 0 is the A1R5G5B5 one.
  EXPECT_EQ(r.Adapters()[0].CurrentDevice, 0u);
  // R5G6B5 needs depth 16: at 640 x 480 and depth 32 the X8R8G8B8 record wins.
  ASSERT_TRUE(r.FindMode(640, 480, 32, false));
  // The A1R5G5B5 record is passed over here because it has no 640 x 480 mode.
  EXPECT_EQ(r.CurrentMode().Format, uint32_t(Zor::Graphic::IF_X8R8G8B8));
  ASSERT_TRUE(r.FindMode(640, 480, 16, false));
  // At depth 16 the R5G6B5 record qualifies, and it is visited before X8R8G8B8.
  EXPECT_EQ(r.CurrentMode().Format, uint32_t(Zor::Graphic::IF_R5G6B5));
  // Full screen needs an exact size from the list; there is no fallback to a nearby one.
  EXPECT_FALSE(r.FindMode(1280, 1024, 32, false));
  r.SetDirect3D(nullptr);
}

TEST(Enumeration, DesktopFormatNoDeviceRendersInStartsFullScreen) {
  TableDirect3D d3d;
  d3d.Modes = SampleModes();
  // Both settings are needed: the adapter reports this desktop format, and the device check then
  // refuses it. No sample mode uses it, so full-screen modes are unaffected.
  d3d.DesktopFormat = D3DFMT_R8G8B8;
  d3d.RefusedDisplayFormat = D3DFMT_R8G8B8;
  TestRenderer r;
  r.Request(&d3d, 640, 480, 32, true);
  r.BuildDeviceList();
  // The request asked for a window, but enumeration switches it to full screen.
  EXPECT_TRUE(r.IsFullscreen());
  EXPECT_TRUE(r.FindMode(640, 480, 32, false));
  r.SetDirect3D(nullptr);
}

TEST(Enumeration, WindowedSearchSkipsRecordsThatCannotRenderInAWindow) {
  TableDirect3D d3d;
  d3d.Modes = SampleModes();
  d3d.HalWindowed = false;
  TestRenderer r;
  r.Request(&d3d, 640, 480, 32, true);
  r.BuildDeviceList();
  // Same size and depth as the next call; the window flag alone makes the difference.
  EXPECT_FALSE(r.FindMode(640, 480, 32, true));
  EXPECT_TRUE(r.FindMode(640, 480, 32, false));
  r.SetDirect3D(nullptr);
}

TEST(Enumeration, WindowedSearchTakesTheFirstWindowedRecordAtItsOwnDepth) {
  TableDirect3D d3d;
  d3d.Modes = SampleModes();
  TestRenderer r;
  // 320 x 200 is absent from the sample modes, so a search that compared sizes would fail.
  r.Request(&d3d, 320, 200, 32, true);
  r.BuildDeviceList();
  // The size is not compared in a window; the A1R5G5B5 record comes first.
  ASSERT_TRUE(r.FindMode(320, 200, 32, true));
  EXPECT_EQ(r.Adapters()[0].CurrentDevice, 0u);
  // A windowed match moves CurrentDevice but not the current mode, which keeps the depth 32
  // default set while the list was built. It therefore need not agree with the chosen record's
  // A1R5G5B5.
  EXPECT_EQ(r.CurrentMode().Format, uint32_t(Zor::Graphic::IF_X8R8G8B8));  // unchanged default
  r.SetDirect3D(nullptr);
}

TEST(Enumeration, DefaultModeIsSixFortyByFourEightyOfTheRequestedDepth) {
  TableDirect3D d3d;
  d3d.Modes = SampleModes();
  TestRenderer r;
  r.Request(&d3d, 1024, 768, 16, true);
  r.BuildDeviceList();
  // 1024 x 768 was requested, yet the default keeps its fixed size and takes only the depth from
  // the request: 16 gives R5G6B5, where 32 gives X8R8G8B8.
  EXPECT_EQ(r.CurrentMode().Width, 640u);
  EXPECT_EQ(r.CurrentMode().Format, uint32_t(Zor::Graphic::IF_R5G6B5));
  // The default mode carries the full-screen flag even though a window was requested.
  EXPECT_EQ(r.CurrentMode().FullScreen, 1);
  r.SetDirect3D(nullptr);
}
