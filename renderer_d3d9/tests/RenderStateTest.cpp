// Engine render states onto Direct3D: the mapping table, the cache, the presets and the
// replay after a reset, against a recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestRenderer.h"
#include "testsupport/LogCapture.h"

// ---------------------------------------------------------------------------------------
// Render states

TEST(RenderStates, MappingTable) {
  using C = tD3DStateCall;
  // Pairs an engine state and value with the one Direct3D call expected for it. RS_COLOROP with
  // RSV_MODULATE, for instance, must become texture stage state 1 with value 4. The stage is not
  // part of the mapping, so it has no column here. The RS_LIGHT rows therefore expect State 0, and
  // the light index only comes in through SetState.
  struct Row {
    uint32_t Type, Value;
    C::Kind Call;
    uint32_t State, D3DValue;
  };
  // Direct3D numbers written out: the engine's booleans are inverted, and a swapped pair
  // of codes would show here.
  const Row rows[] = {
      {R::RS_ZENABLE, R::RSV_TRUE, C::RenderState, 7, 1},
      {R::RS_ZENABLE, R::RSV_FALSE, C::RenderState, 7, 0},
      {R::RS_ZWRITEENABLE, R::RSV_TRUE, C::RenderState, 14, 1},
      {R::RS_LIGHTING, R::RSV_FALSE, C::RenderState, 137, 0},
      {R::RS_ALPHABLENDENABLE, R::RSV_TRUE, C::RenderState, 27, 1},
      {R::RS_ALPHATESTENABLE, R::RSV_TRUE, C::RenderState, 15, 1},
      {R::RS_SRCBLEND, R::RSV_ONE, C::RenderState, 19, 2},
      {R::RS_SRCBLEND, R::RSV_ZERO, C::RenderState, 19, 1},
      {R::RS_SRCBLEND, R::RSV_SRCALPHA, C::RenderState, 19, 5},
      {R::RS_DESTBLEND, R::RSV_INVSRCALPHA, C::RenderState, 20, 6},
      {R::RS_DESTBLEND, R::RSV_ONE, C::RenderState, 20, 2},
      {R::RS_COLOROP, R::RSV_FALSE, C::TextureStageState, 1, 1},
      {R::RS_COLOROP, R::RSV_MODULATE, C::TextureStageState, 1, 4},
      {R::RS_ALPHAOP, R::RSV_SELECTARG2, C::TextureStageState, 4, 3},
      {R::RS_ALPHAOP, R::RSV_BLENDFACTORALPHA, C::TextureStageState, 4, 14},
      {R::RS_COLORARG1, R::RSV_TEXTURE, C::TextureStageState, 2, 2},
      {R::RS_COLORARG2, R::RSV_DIFFUSE, C::TextureStageState, 3, 0},
      {R::RS_ALPHAARG1, R::RSV_TFACTOR, C::TextureStageState, 5, 3},
      {R::RS_ALPHAARG2, R::RSV_CURRENT, C::TextureStageState, 6, 1},
      {R::RS_CULLMODE, R::RSV_CULL_NONE, C::RenderState, 22, 1},
      {R::RS_CULLMODE, R::RSV_CULL_CW, C::RenderState, 22, 2},
      {R::RS_CULLMODE, R::RSV_CULL_CCW, C::RenderState, 22, 3},
      {R::RS_ALPHAREF, 200, C::RenderState, 24, 200},
      {R::RS_ALPHAFUNC, R::RSV_GREATEREQUAL, C::RenderState, 25, 7},
      {R::RS_ALPHAFUNC, R::RSV_NEVER, C::RenderState, 25, 1},
      {R::RS_ALPHAFUNC, R::RSV_LESS, C::RenderState, 25, 2},
      {R::RS_ALPHAFUNC, R::RSV_ALWAYS, C::RenderState, 25, 8},
      {R::RS_AMBIENT, 0xFF405060, C::RenderState, 139, 0xFF405060},
      {R::RS_TEXTUREFACTOR, 0x80FFFFFF, C::RenderState, 60, 0x80FFFFFF},
      {R::RS_FILLMODE, R::RSV_WIREFRAME, C::RenderState, 8, 2},
      {R::RS_FILLMODE, R::RSV_FILL_POINT, C::RenderState, 8, 1},
      {R::RS_SHADEMODE, R::RSV_FLAT, C::RenderState, 9, 1},
      {R::RS_NORMALIZENORMALS, R::RSV_TRUE, C::RenderState, 143, 1},
      {R::RS_CLEARCOLOR, 0xFFFFFF00, C::ClearColor, 0, 0xFFFFFF00},
      {R::RS_MINFILTER, R::RSV_LINEAR, C::SamplerState, 6, 2},
      {R::RS_MAGFILTER, R::RSV_POINT, C::SamplerState, 5, 1},
      {R::RS_MIPFILTER, R::RSV_LINEAR, C::SamplerState, 7, 2},
      {R::RS_LIGHT, R::RSV_TRUE, C::LightEnable, 0, 1},
      {R::RS_LIGHT, R::RSV_FALSE, C::LightEnable, 0, 0},
      {R::RS_SPECULARENABLE, R::RSV_TRUE, C::RenderState, 29, 1},
      {R::RS_DITHERENABLE, R::RSV_FALSE, C::RenderState, 26, 0},
      {R::RS_ADDRESSU, R::RSV_CLAMP, C::SamplerState, 1, 3},
      {R::RS_ADDRESSV, R::RSV_WRAP, C::SamplerState, 2, 1},
      {R::RS_DIFFUSEMATERIALSOURCE, R::RSV_COLOR1, C::RenderState, 145, 1},
      {R::RS_AMBIENTMATERIALSOURCE, R::RSV_MATERIAL, C::RenderState, 147, 0},
      {R::RS_SPECULARMATERIALSOURCE, R::RSV_COLOR2, C::RenderState, 146, 2},
      {R::RS_EMISSIVEMATERIALSOURCE, R::RSV_COLOR1, C::RenderState, 148, 1},
      {R::RS_TEXTURETRANSFORMFLAGS, R::RSV_COUNT2, C::TextureStageState, 24, 2},
      {R::RS_TEXTURETRANSFORMFLAGS, R::RSV_FALSE, C::TextureStageState, 24, 0},
      {R::RS_COLORWRITEENABLE, 0x18, C::RenderState, 168, 8},
      {R::RS_FOGCOLOR, 0x00112233, C::RenderState, 34, 0x00112233},
      {R::RS_FOGSTART, 0x3F800000, C::RenderState, 36, 0x3F800000},
      {R::RS_FOGEND, 0x42C80000, C::RenderState, 37, 0x42C80000},
      {R::RS_FOGENABLE, R::RSV_TRUE, C::RenderState, 28, 1},
      {R::RS_FOGDENSITY, 0x3E800000, C::RenderState, 38, 0x3E800000},
      {R::RS_FOGTABLEMODE, R::RSV_FOG_LINEAR, C::RenderState, 35, 3},
      {R::RS_FOGVERTEXMODE, R::RSV_FOG_EXP2, C::RenderState, 140, 2},
  };
  // Value-coded states are translated, while references, colours and the fog start, end and
  // density go through unchanged. RS_COLORWRITEENABLE is a case of its own: 0x18 goes in and 8
  // comes out.
  for (const Row& row : rows) {
    // A new call object for each row keeps fields filled by an earlier row from satisfying the
    // checks of a later one.
    tD3DStateCall call;
    // Asserted rather than expected, because the fields compared below only mean something after a
    // successful mapping.
    ASSERT_TRUE(MapRenderState(row.Type, row.Value, call)) << row.Type << " " << row.Value;
    EXPECT_EQ(call.Call, row.Call) << row.Type << " " << row.Value;
    EXPECT_EQ(call.State, row.State) << row.Type << " " << row.Value;
    EXPECT_EQ(call.Value, row.D3DValue) << row.Type << " " << row.Value;
  }
}

// A value is accepted per state, not globally. RSV_INVSRCALPHA is refused for the source blend
// here, although the mapping table accepts it for the destination blend. The last two rows use
// state numbers that have no mapping, so the value cannot rescue them.
TEST(RenderStates, UnsupportedPairs) {
  const std::pair<uint32_t, uint32_t> rows[] = {
      {R::RS_SRCBLEND, R::RSV_INVSRCALPHA},
      {R::RS_DESTBLEND, R::RSV_SRCALPHA},
      {R::RS_ZENABLE, R::RSV_ONE},
      {R::RS_LIGHTING, 2},
      {R::RS_COLOROP, R::RSV_TEXTURE},
      {R::RS_COLORARG1, R::RSV_MODULATE},
      {R::RS_CULLMODE, R::RSV_TRUE},
      {R::RS_ALPHAFUNC, R::RSV_POINT},
      {R::RS_MINFILTER, R::RSV_WRAP},
      {R::RS_ADDRESSU, R::RSV_LINEAR},
      {R::RS_TEXTURETRANSFORMFLAGS, R::RSV_TRUE},
      {R::RS_FOGTABLEMODE, R::RSV_TRUE},
      {R::RS_LIGHT, R::RSV_ONE},
      {43, R::RSV_TRUE},
      {0xFFFFFFFF, 0},
  };
  for (const auto& row : rows) {
    tD3DStateCall call;
    // Only the refusal is checked; callers should not rely on the contents of call after false.
    EXPECT_FALSE(MapRenderState(row.first, row.second, call)) << row.first << " " << row.second;
  }
}

// Eight SetState calls must yield seven device calls, because the repeated RSV_TRUE is answered
// from the cache and still returns true.
TEST(RenderStates, SetStateSendsOnlyChangesAndStages) {
  TestRenderer r;
  RecordingDevice device;
  r.Attach(&device, 800, 600);
  EXPECT_TRUE(r.SetState(R::RS_ZENABLE, R::RSV_TRUE, 0));
  EXPECT_TRUE(r.SetState(R::RS_ZENABLE, R::RSV_TRUE, 0));
  EXPECT_TRUE(r.SetState(R::RS_ZENABLE, R::RSV_FALSE, 0));
  // The cache is keyed by state and stage together. The same filter value on stage 1 and then on
  // stage 0 must therefore reach the device twice.
  EXPECT_TRUE(r.SetState(R::RS_MINFILTER, R::RSV_LINEAR, 1));
  EXPECT_TRUE(r.SetState(R::RS_MINFILTER, R::RSV_LINEAR, 0));
  EXPECT_TRUE(r.SetState(R::RS_COLOROP, R::RSV_SELECTARG1, 2));
  // For RS_LIGHT the stage argument carries the light index, so stage 3 appears as LIGHTENABLE 3.
  EXPECT_TRUE(r.SetState(R::RS_LIGHT, R::RSV_TRUE, 3));
  // The value is a raw number, not an enumerator, hence the cast. It is mapped on the way, so the
  // device sees 8 and not 24.
  EXPECT_TRUE(r.SetState(R::RS_COLORWRITEENABLE, static_cast<R::eStateValue>(0x18), 0));
  EXPECT_EQ(device.Calls, (Strings{"RS 7 1", "RS 7 0", "SAMP 1 6 2", "SAMP 0 6 2", "TSS 2 1 2",
                                   "LIGHTENABLE 3 1", "RS 168 8"}));
}

// The clear colour is renderer state: SetState stores it, and it first reaches the device as an
// argument of Clear.
TEST(RenderStates, ClearColourTouchesNoDevice) {
  TestRenderer r;
  RecordingDevice device;
  r.Attach(&device, 800, 600);
  EXPECT_TRUE(r.SetState(R::RS_CLEARCOLOR, static_cast<R::eStateValue>(0xFFFFFF00), 0));
  EXPECT_TRUE(device.Calls.empty());
  EXPECT_EQ(r.GetClearColor(), 0xFFFFFF00u);
  // The two flags become Direct3D's clear bits, 1 for the target and 2 for the depth buffer. The
  // first call sends 1 and the last sends 1 + 2 = 3. The middle one asks for nothing and must not
  // reach the device, so two calls are recorded for three clears.
  r.Clear(true, false);
  r.Clear(false, false);
  r.Clear(true, true);
  EXPECT_EQ(device.Calls, (Strings{"CLEAR 1 FFFFFF00", "CLEAR 3 FFFFFF00"}));
}

// A refused pair is still written to the cache. The first call returns false and logs; an
// identical second call finds its value cached, returns true and stays silent. A true result
// therefore means that nothing was left to do, not that the device accepted the state.
TEST(RenderStates, UnsupportedIsLoggedOnceAndCached) {
  TestSupport::LogCapture log;
  TestRenderer r;
  RecordingDevice device;
  r.Attach(&device, 800, 600);
  EXPECT_FALSE(r.SetState(R::RS_SRCBLEND, R::RSV_INVSRCALPHA, 0));
  // The two fives come from separate enumerations: state 5 is RS_SRCBLEND and value 5 is
  // RSV_INVSRCALPHA.
  EXPECT_EQ(log.Lines(), (Strings{"CDX9RenderClass::SetState not supported (5 - 5 - Stage 0)\n"}));
  EXPECT_TRUE(r.SetState(R::RS_SRCBLEND, R::RSV_INVSRCALPHA, 0));
  EXPECT_EQ(log.Lines().size(), 1u);
  // A state number outside the table takes the same path. RSV_TRUE is printed as 0 because that is
  // its engine value.
  EXPECT_FALSE(r.SetState(static_cast<R::eState>(57), R::RSV_TRUE, 2));
  EXPECT_TRUE(log.Contains("CDX9RenderClass::SetState not supported (57 - 0 - Stage 2)"));
  EXPECT_TRUE(device.Calls.empty());
  // The key is state first, then stage, so {5, 0} is the source blend on stage 0.
  EXPECT_EQ(r.GetStateCache().count({5u, 0u}), 1u);
}

// The value is cached even when the device refuses it. The first call returns false; the second
// matches the cache and returns true without trying the device again, which leaves one recorded
// call. Unlike an unsupported pair, a device failure writes no log line.
TEST(RenderStates, FailingDeviceCallIsCachedWithoutLog) {
  TestSupport::LogCapture log;
  TestRenderer r;
  RecordingDevice device;
  device.RenderStateResult = D3DERR_INVALIDCALL;
  r.Attach(&device, 800, 600);
  EXPECT_FALSE(r.SetState(R::RS_FOGENABLE, R::RSV_TRUE, 0));
  EXPECT_TRUE(r.SetState(R::RS_FOGENABLE, R::RSV_TRUE, 0));
  EXPECT_EQ(device.Calls.size(), 1u);
  EXPECT_TRUE(log.Lines().empty());
}

// The recorded calls are compared as ordered lists, so changing the order inside a preset fails
// this test even if the resulting states are the same.
TEST(RenderStates, PresetsSendTheirSequence) {
  const Strings modulate = {"TSS 0 1 4", "TSS 0 2 2", "TSS 0 3 0",
                            "TSS 0 4 4", "TSS 0 5 2", "TSS 0 6 0"};
  // Operation 1 disables a stage. Both the colour and the alpha operation of stage 1 are switched
  // off, so that a second texture left from earlier drawing does not take part.
  const Strings stage1Off = {"TSS 1 1 1", "TSS 1 4 1"};
  // Comparison 7 is greater-or-equal and the reference is 8, so a pixel with alpha 8 passes and
  // one with alpha 7 is dropped.
  const Strings alphaTest = {"RS 25 7", "RS 24 8"};
  // Concatenates the parts in the order given.
  auto join = [](std::initializer_list<Strings> parts) {
    Strings all;
    for (const Strings& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // The position of the shared parts matters. RM_TEXTURED_ALPHATEST sends the alpha test last,
  // while RM_ALPHABLEND_ALPHATEST sends it before the stage 0 states. RM_COLORED is the one preset
  // here that also unbinds the texture.
  const std::pair<R::eRenderMode, Strings> rows[] = {
      {R::RM_TEXTURED, join({{"RS 15 0", "RS 27 0", "TSS 0 1 4", "TSS 0 2 2", "TSS 0 3 0",
                              "TSS 0 4 2", "TSS 0 5 2"},
                             stage1Off})},
      {R::RM_COLORED,
       join({{"RS 15 0", "RS 27 0", "TSS 0 1 2", "TSS 0 2 0", "TSS 0 4 2", "TSS 0 5 0"},
             stage1Off,
             {"TEXTURE 0 null"}})},
      {R::RM_TEXTURED_ALPHATEST, join({{"RS 15 1", "RS 27 0"}, modulate, stage1Off, alphaTest})},
      {R::RM_ALPHABLEND, join({{"RS 15 0", "RS 27 1", "RS 19 5", "RS 20 6"}, modulate, stage1Off})},
      {R::RM_ADDITIVE, join({{"RS 15 0", "RS 27 1", "RS 19 2", "RS 20 2"}, modulate, stage1Off})},
      {R::RM_ALPHABLEND_ALPHATEST,
       join({{"RS 15 1", "RS 27 1", "RS 19 5", "RS 20 6"}, alphaTest, modulate, stage1Off})},
      {R::RM_ADDITIVE_ALPHA,
       join({{"RS 15 0", "RS 27 1", "RS 19 5", "RS 20 2"}, modulate, stage1Off})},
      {R::RM_COLORED_ALPHATEST, join({{"RS 15 1", "RS 27 0", "TSS 0 1 2", "TSS 0 2 0", "TSS 0 4 4",
                                       "TSS 0 5 2", "TSS 0 6 0"},
                                      stage1Off,
                                      alphaTest})},
  };
  for (const auto& row : rows) {
    // Each mode needs a renderer with an empty cache; otherwise states shared with the previous
    // mode would be suppressed and missing from the list.
    TestRenderer r;
    RecordingDevice device;
    r.Attach(&device, 800, 600);
    r.SetRenderMode(row.first);
    EXPECT_EQ(device.Calls, row.second) << "mode " << row.first;
  }
}

// Presets go through the same cache as single states. The 12 calls are four render states, six for
// stage 0 and two for stage 1.
TEST(RenderStates, RepeatedPresetReachesDeviceOnce) {
  TestRenderer r;
  RecordingDevice device;
  r.Attach(&device, 800, 600);
  r.SetRenderMode(R::RM_ALPHABLEND);
  EXPECT_EQ(device.Calls.size(), 12u);
  // Forget clears what the device recorded, not what the renderer has cached, so an empty list
  // afterwards proves that the cache held everything back.
  device.Forget();
  r.SetRenderMode(R::RM_ALPHABLEND);
  EXPECT_TRUE(device.Calls.empty());
  // Switching sends only what differs.
  r.SetRenderMode(R::RM_ADDITIVE_ALPHA);
  // The two presets differ only in the destination blend, 6 against 2.
  EXPECT_EQ(device.Calls, (Strings{"RS 20 2"}));
}

// Neither number names a preset. The cache must stay empty too, since an entry left there would be
// sent by a later RestoreStates.
TEST(RenderStates, UnknownPresetDoesNothing) {
  TestRenderer r;
  RecordingDevice device;
  r.Attach(&device, 800, 600);
  r.SetRenderMode(static_cast<R::eRenderMode>(0));
  r.SetRenderMode(static_cast<R::eRenderMode>(9));
  EXPECT_TRUE(device.Calls.empty());
  EXPECT_TRUE(r.GetStateCache().empty());
}

// Seven SetState calls leave five cache entries, because the three RS_LIGHTING calls share one key
// and the last value wins. The replay follows the key order, not the order of setting: RS_ZENABLE
// was set near the end but comes first, and RS_MINFILTER for stage 0 precedes stage 1.
TEST(RenderStates, RestoreReplaysCacheInKeyOrderThenTransformsMaterialAndUsedLights) {
  TestRenderer r;
  RecordingDevice device;
  r.Attach(&device, 800, 600);
  r.SetState(R::RS_MINFILTER, R::RSV_LINEAR, 1);
  r.SetState(R::RS_LIGHTING, R::RSV_TRUE, 0);
  r.SetState(R::RS_LIGHTING, R::RSV_FALSE, 0);
  r.SetState(R::RS_LIGHTING, R::RSV_TRUE, 0);
  r.SetState(R::RS_MINFILTER, R::RSV_POINT, 0);
  r.SetState(R::RS_ZENABLE, R::RSV_FALSE, 0);
  r.SetState(R::RS_SRCBLEND, R::RSV_INVSRCALPHA, 0);  // unsupported, still replayed
  tLight light{};
  light.Type = LIGHT_DIRECTIONAL;
  r.SetLight(2, &light);
  // A zero-initialised light has type 0, which marks the slot as unused. It is stored, but the
  // replay skips it, so LIGHT 5 is absent from the expected calls.
  tLight unused{};
  r.SetLight(5, &unused);
  // Drops the calls made during setup so that only the replay is compared.
  device.Forget();
  r.RestoreStates();
  // The five transforms are sent although none was set here, in the engine's order: world (256),
  // projection (3), view (2), then the two texture matrices (16 and 17).
  EXPECT_EQ(device.Calls,
            (Strings{"RS 7 0", "RS 137 1", "SAMP 0 6 1", "SAMP 1 6 2", "XFORM 256", "XFORM 3",
                     "XFORM 2", "XFORM 16", "XFORM 17", "MATERIAL", "LIGHT 2"}));
  // Five entries gave only four state calls: the unsupported source blend stays cached but has no
  // Direct3D call to send.
  EXPECT_EQ(r.GetStateCache().size(), 5u);
}

// States set before the device exists are kept and reach it at start-up.
TEST(RenderStates, StatesWithoutDeviceAreReplayedLater) {
  TestRenderer r;
  // Without a device the call reports false, yet the value must still enter the cache.
  EXPECT_FALSE(r.SetState(R::RS_CULLMODE, R::RSV_CULL_NONE, 0));
  RecordingDevice device;
  r.Attach(&device, 800, 600);
  r.RestoreStates();
  ASSERT_FALSE(device.Calls.empty());
  // Only the first call is checked, since transforms and the material follow the cached states in
  // a replay.
  EXPECT_EQ(device.Calls[0], "RS 22 1");
}
