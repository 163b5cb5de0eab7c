// Engine render states onto Direct3D 9 states, the state cache and the render-mode presets.
#include "foundation/Log.h"
#include "CDX9RenderClass.h"

namespace {

using R = XRenderer;

// The engine's booleans are inverted: RSV_TRUE is 0.
bool MapBool(uint32_t value, uint32_t& out) {
  // Compare against the names and never test the value for truth: RSV_TRUE is 0 and has to become
  // TRUE, which is 1. Any value other than the two is refused and out stays as it was.
  if (value == R::RSV_TRUE)
    out = TRUE;
  else if (value == R::RSV_FALSE)
    out = FALSE;
  else
    return false;
  return true;
}

// One accepted engine value and its Direct3D counterpart. Both are plain integers so that a single
// lookup serves tables for different Direct3D enums.
struct tValuePair {
  uint32_t Engine;
  uint32_t D3D;
};

// Scans the table and stops at the first match. A value that is not listed returns false and
// leaves out untouched, which is how MapRenderState rejects a value that makes no sense for its
// state.
template <size_t N>
bool MapValue(const tValuePair (&table)[N], uint32_t value, uint32_t& out) {
  for (const tValuePair& pair : table) {
    if (pair.Engine != value) continue;
    out = pair.D3D;
    return true;
  }
  return false;
}

// Source and destination factors have separate tables because they accept different values:
// RSV_SRCALPHA is valid only as a source and RSV_INVSRCALPHA only as a destination.
const tValuePair kSrcBlend[] = {
    {R::RSV_ONE, D3DBLEND_ONE}, {R::RSV_ZERO, D3DBLEND_ZERO}, {R::RSV_SRCALPHA, D3DBLEND_SRCALPHA}};
const tValuePair kDestBlend[] = {{R::RSV_ONE, D3DBLEND_ONE},
                                 {R::RSV_ZERO, D3DBLEND_ZERO},
                                 {R::RSV_INVSRCALPHA, D3DBLEND_INVSRCALPHA}};
// Shared by the color and the alpha operation. RSV_FALSE turns the operation off, so here it
// stands for D3DTOP_DISABLE and not for the number FALSE.
const tValuePair kTextureOp[] = {{R::RSV_FALSE, D3DTOP_DISABLE},
                                 {R::RSV_MODULATE, D3DTOP_MODULATE},
                                 {R::RSV_SELECTARG1, D3DTOP_SELECTARG1},
                                 {R::RSV_SELECTARG2, D3DTOP_SELECTARG2},
                                 {R::RSV_BLENDFACTORALPHA, D3DTOP_BLENDFACTORALPHA}};
const tValuePair kTextureArg[] = {{R::RSV_CURRENT, D3DTA_CURRENT},
                                  {R::RSV_DIFFUSE, D3DTA_DIFFUSE},
                                  {R::RSV_TEXTURE, D3DTA_TEXTURE},
                                  {R::RSV_TFACTOR, D3DTA_TFACTOR}};
const tValuePair kCull[] = {
    {R::RSV_CULL_NONE, D3DCULL_NONE}, {R::RSV_CULL_CCW, D3DCULL_CCW}, {R::RSV_CULL_CW, D3DCULL_CW}};
const tValuePair kCompare[] = {{R::RSV_GREATEREQUAL, D3DCMP_GREATEREQUAL},
                               {R::RSV_LESSEQUAL, D3DCMP_LESSEQUAL},
                               {R::RSV_EQUAL, D3DCMP_EQUAL},
                               {R::RSV_GREATER, D3DCMP_GREATER},
                               {R::RSV_NOTEQUAL, D3DCMP_NOTEQUAL},
                               {R::RSV_LESS, D3DCMP_LESS},
                               {R::RSV_NEVER, D3DCMP_NEVER},
                               {R::RSV_ALWAYS, D3DCMP_ALWAYS}};
const tValuePair kFill[] = {{R::RSV_SOLID, D3DFILL_SOLID},
                            {R::RSV_WIREFRAME, D3DFILL_WIREFRAME},
                            {R::RSV_FILL_POINT, D3DFILL_POINT}};
const tValuePair kShade[] = {{R::RSV_FLAT, D3DSHADE_FLAT}, {R::RSV_GOURAUD, D3DSHADE_GOURAUD}};
// Serves the min, mag and mip filters alike. D3DTEXF_NONE has no entry, so RS_MIPFILTER can choose
// between point and linear but cannot switch mipmapping off.
const tValuePair kFilter[] = {{R::RSV_POINT, D3DTEXF_POINT}, {R::RSV_LINEAR, D3DTEXF_LINEAR}};
const tValuePair kAddress[] = {{R::RSV_WRAP, D3DTADDRESS_WRAP}, {R::RSV_CLAMP, D3DTADDRESS_CLAMP}};
const tValuePair kMaterialSource[] = {{R::RSV_MATERIAL, D3DMCS_MATERIAL},
                                      {R::RSV_COLOR1, D3DMCS_COLOR1},
                                      {R::RSV_COLOR2, D3DMCS_COLOR2}};
const tValuePair kTransformFlags[] = {{R::RSV_FALSE, D3DTTFF_DISABLE},
                                      {R::RSV_COUNT2, D3DTTFF_COUNT2}};
// Used for both table fog and vertex fog, which Direct3D keeps as two separate states.
const tValuePair kFogMode[] = {{R::RSV_FOG_NONE, D3DFOG_NONE},
                               {R::RSV_FOG_EXP, D3DFOG_EXP},
                               {R::RSV_FOG_EXP2, D3DFOG_EXP2},
                               {R::RSV_FOG_LINEAR, D3DFOG_LINEAR}};

// One entry of a render-mode preset; kUnbindTexture stands for SetTexture(0, null).
struct tPresetEntry {
  // Either an RS_ state or kUnbindTexture.
  uint32_t Type;
  // Usually an RSV_ name, but a raw number for states that take one, such as the 8 given to
  // RS_ALPHAREF.
  uint32_t Value;
  // Texture stage for the stage states. Entries for device-wide states keep it at 0, so they share
  // one cache key across all presets.
  uint32_t Stage;
};
constexpr uint32_t kUnbindTexture = 0xFFFFFFFF;

// Multiplies texture by vertex color, in both color and alpha. The arguments are set along with
// the operations because another preset may have left different ones behind.
#define STAGE0_MODULATE                                                          \
  {R::RS_COLOROP, R::RSV_MODULATE, 0}, {R::RS_COLORARG1, R::RSV_TEXTURE, 0},     \
      {R::RS_COLORARG2, R::RSV_DIFFUSE, 0}, {R::RS_ALPHAOP, R::RSV_MODULATE, 0}, \
      {R::RS_ALPHAARG1, R::RSV_TEXTURE, 0}, {                                    \
    R::RS_ALPHAARG2, R::RSV_DIFFUSE, 0                                           \
  }
// Direct3D runs the stages in order until one has its color operation disabled, so this keeps a
// second texture stage left on by earlier drawing out of the result.
#define STAGE1_OFF \
  {R::RS_COLOROP, R::RSV_FALSE, 1}, { R::RS_ALPHAOP, R::RSV_FALSE, 1 }
// Pixels with alpha 8 or more pass: 7 is dropped and 8 is drawn. This sets only the comparison,
// and the preset must also enable RS_ALPHATESTENABLE.
#define ALPHA_TEST_8 \
  {R::RS_ALPHAFUNC, R::RSV_GREATEREQUAL, 0}, { R::RS_ALPHAREF, 8, 0 }

// Opaque drawing. The alpha operation takes the texture's alpha alone, so no second alpha argument
// is set. Blend factors are left as they were, since they have no effect while blending is off.
const tPresetEntry kTextured[] = {
    {R::RS_ALPHATESTENABLE, R::RSV_FALSE, 0}, {R::RS_ALPHABLENDENABLE, R::RSV_FALSE, 0},
    {R::RS_COLOROP, R::RSV_MODULATE, 0},      {R::RS_COLORARG1, R::RSV_TEXTURE, 0},
    {R::RS_COLORARG2, R::RSV_DIFFUSE, 0},     {R::RS_ALPHAOP, R::RSV_SELECTARG1, 0},
    {R::RS_ALPHAARG1, R::RSV_TEXTURE, 0},     STAGE1_OFF};
// Color and alpha come from the vertices alone. The texture is unbound as the last entry, once
// stage 0 no longer refers to it.
const tPresetEntry kColored[] = {{R::RS_ALPHATESTENABLE, R::RSV_FALSE, 0},
                                 {R::RS_ALPHABLENDENABLE, R::RSV_FALSE, 0},
                                 {R::RS_COLOROP, R::RSV_SELECTARG1, 0},
                                 {R::RS_COLORARG1, R::RSV_DIFFUSE, 0},
                                 {R::RS_ALPHAOP, R::RSV_SELECTARG1, 0},
                                 {R::RS_ALPHAARG1, R::RSV_DIFFUSE, 0},
                                 STAGE1_OFF,
                                 {kUnbindTexture, 0, 0}};
const tPresetEntry kTexturedAlphaTest[] = {{R::RS_ALPHATESTENABLE, R::RSV_TRUE, 0},
                                           {R::RS_ALPHABLENDENABLE, R::RSV_FALSE, 0},
                                           STAGE0_MODULATE,
                                           STAGE1_OFF,
                                           ALPHA_TEST_8};
// Source weighted by its alpha over the destination weighted by the rest: at alpha 0.25, a source
// of 200 over 100 gives 50 + 75 = 125.
const tPresetEntry kAlphaBlend[] = {{R::RS_ALPHATESTENABLE, R::RSV_FALSE, 0},
                                    {R::RS_ALPHABLENDENABLE, R::RSV_TRUE, 0},
                                    {R::RS_SRCBLEND, R::RSV_SRCALPHA, 0},
                                    {R::RS_DESTBLEND, R::RSV_INVSRCALPHA, 0},
                                    STAGE0_MODULATE,
                                    STAGE1_OFF};
// Plain sum of source and destination, clamped at white: 200 over 100 gives 255. Alpha has no
// influence on the strength here, unlike in kAdditiveAlpha.
const tPresetEntry kAdditive[] = {{R::RS_ALPHATESTENABLE, R::RSV_FALSE, 0},
                                  {R::RS_ALPHABLENDENABLE, R::RSV_TRUE, 0},
                                  {R::RS_SRCBLEND, R::RSV_ONE, 0},
                                  {R::RS_DESTBLEND, R::RSV_ONE, 0},
                                  STAGE0_MODULATE,
                                  STAGE1_OFF};
// Blends like kAlphaBlend, but pixels below the alpha reference are dropped completely, so they
// write no depth either.
const tPresetEntry kAlphaBlendAlphaTest[] = {{R::RS_ALPHATESTENABLE, R::RSV_TRUE, 0},
                                             {R::RS_ALPHABLENDENABLE, R::RSV_TRUE, 0},
                                             {R::RS_SRCBLEND, R::RSV_SRCALPHA, 0},
                                             {R::RS_DESTBLEND, R::RSV_INVSRCALPHA, 0},
                                             ALPHA_TEST_8,
                                             STAGE0_MODULATE,
                                             STAGE1_OFF};
// The source is scaled by its alpha before it is added: at alpha 0.25, 200 over 100 gives 150, and
// at alpha 0 the destination does not change.
const tPresetEntry kAdditiveAlpha[] = {{R::RS_ALPHATESTENABLE, R::RSV_FALSE, 0},
                                       {R::RS_ALPHABLENDENABLE, R::RSV_TRUE, 0},
                                       {R::RS_SRCBLEND, R::RSV_SRCALPHA, 0},
                                       {R::RS_DESTBLEND, R::RSV_ONE, 0},
                                       STAGE0_MODULATE,
                                       STAGE1_OFF};
// The texture supplies only the shape: color is the vertex color, while alpha is texture times
// vertex alpha. Texture alpha 16 with vertex alpha 128 gives about 8 and passes, but with vertex
// alpha 64 it gives about 4 and is dropped. The texture therefore has to stay bound, unlike in
// kColored.
const tPresetEntry kColoredAlphaTest[] = {{R::RS_ALPHATESTENABLE, R::RSV_TRUE, 0},
                                          {R::RS_ALPHABLENDENABLE, R::RSV_FALSE, 0},
                                          {R::RS_COLOROP, R::RSV_SELECTARG1, 0},
                                          {R::RS_COLORARG1, R::RSV_DIFFUSE, 0},
                                          {R::RS_ALPHAOP, R::RSV_MODULATE, 0},
                                          {R::RS_ALPHAARG1, R::RSV_TEXTURE, 0},
                                          {R::RS_ALPHAARG2, R::RSV_DIFFUSE, 0},
                                          STAGE1_OFF,
                                          ALPHA_TEST_8};

#undef STAGE0_MODULATE
#undef STAGE1_OFF
#undef ALPHA_TEST_8

}  // namespace

// Translates one engine state and value into a description of a single device call, without making
// it. The stage is not part of the result: SetState adds it when it sends the call. When this
// returns false, call has not been written.
bool MapRenderState(uint32_t type, uint32_t value, tD3DStateCall& call) {
  using C = tD3DStateCall;
  // The three helpers return true so that they can follow a lookup after &&: a failed lookup skips
  // the helper and makes the whole case false.
  auto render = [&](D3DRENDERSTATETYPE state, uint32_t v) {
    call = C{C::RenderState, static_cast<uint32_t>(state), v};
    return true;
  };
  auto stageState = [&](D3DTEXTURESTAGESTATETYPE state, uint32_t v) {
    call = C{C::TextureStageState, static_cast<uint32_t>(state), v};
    return true;
  };
  auto sampler = [&](D3DSAMPLERSTATETYPE state, uint32_t v) {
    call = C{C::SamplerState, static_cast<uint32_t>(state), v};
    return true;
  };
  uint32_t v = 0;
  switch (type) {
    case R::RS_ZENABLE:
      if (value == R::RSV_TRUE) return render(D3DRS_ZENABLE, D3DZB_TRUE);
      if (value == R::RSV_FALSE) return render(D3DRS_ZENABLE, D3DZB_FALSE);
      return false;
    case R::RS_ZWRITEENABLE: return MapBool(value, v) && render(D3DRS_ZWRITEENABLE, v);
    case R::RS_LIGHTING: return MapBool(value, v) && render(D3DRS_LIGHTING, v);
    case R::RS_ALPHABLENDENABLE: return MapBool(value, v) && render(D3DRS_ALPHABLENDENABLE, v);
    case R::RS_ALPHATESTENABLE: return MapBool(value, v) && render(D3DRS_ALPHATESTENABLE, v);
    case R::RS_SRCBLEND: return MapValue(kSrcBlend, value, v) && render(D3DRS_SRCBLEND, v);
    case R::RS_DESTBLEND: return MapValue(kDestBlend, value, v) && render(D3DRS_DESTBLEND, v);
    case R::RS_COLOROP: return MapValue(kTextureOp, value, v) && stageState(D3DTSS_COLOROP, v);
    case R::RS_ALPHAOP: return MapValue(kTextureOp, value, v) && stageState(D3DTSS_ALPHAOP, v);
    case R::RS_COLORARG1: return MapValue(kTextureArg, value, v) && stageState(D3DTSS_COLORARG1, v);
    case R::RS_COLORARG2: return MapValue(kTextureArg, value, v) && stageState(D3DTSS_COLORARG2, v);
    case R::RS_ALPHAARG1: return MapValue(kTextureArg, value, v) && stageState(D3DTSS_ALPHAARG1, v);
    case R::RS_ALPHAARG2: return MapValue(kTextureArg, value, v) && stageState(D3DTSS_ALPHAARG2, v);
    case R::RS_CULLMODE: return MapValue(kCull, value, v) && render(D3DRS_CULLMODE, v);
    // Passed through unmapped, like the colors below, so the caller gives the number Direct3D
    // expects and no value is refused.
    case R::RS_ALPHAREF: return render(D3DRS_ALPHAREF, value);
    case R::RS_ALPHAFUNC: return MapValue(kCompare, value, v) && render(D3DRS_ALPHAFUNC, v);
    case R::RS_AMBIENT: return render(D3DRS_AMBIENT, value);
    case R::RS_TEXTUREFACTOR: return render(D3DRS_TEXTUREFACTOR, value);
    case R::RS_FILLMODE: return MapValue(kFill, value, v) && render(D3DRS_FILLMODE, v);
    case R::RS_SHADEMODE: return MapValue(kShade, value, v) && render(D3DRS_SHADEMODE, v);
    case R::RS_NORMALIZENORMALS: return MapBool(value, v) && render(D3DRS_NORMALIZENORMALS, v);
    // Clear color is not a device render state. SetState keeps it in a member, and the 0 is just a
    // filler.
    case R::RS_CLEARCOLOR: call = C{C::ClearColor, 0, value}; return true;
    case R::RS_MINFILTER: return MapValue(kFilter, value, v) && sampler(D3DSAMP_MINFILTER, v);
    case R::RS_MAGFILTER: return MapValue(kFilter, value, v) && sampler(D3DSAMP_MAGFILTER, v);
    case R::RS_MIPFILTER: return MapValue(kFilter, value, v) && sampler(D3DSAMP_MIPFILTER, v);
    case R::RS_LIGHT:
      if (!MapBool(value, v)) return false;
      // The light's index is not known here; SetState passes its stage argument as that index.
      call = C{C::LightEnable, 0, v};
      return true;
    case R::RS_SPECULARENABLE: return MapBool(value, v) && render(D3DRS_SPECULARENABLE, v);
    case R::RS_DITHERENABLE: return MapBool(value, v) && render(D3DRS_DITHERENABLE, v);
    case R::RS_ADDRESSU: return MapValue(kAddress, value, v) && sampler(D3DSAMP_ADDRESSU, v);
    case R::RS_ADDRESSV: return MapValue(kAddress, value, v) && sampler(D3DSAMP_ADDRESSV, v);
    case R::RS_DIFFUSEMATERIALSOURCE:
      return MapValue(kMaterialSource, value, v) && render(D3DRS_DIFFUSEMATERIALSOURCE, v);
    case R::RS_AMBIENTMATERIALSOURCE:
      return MapValue(kMaterialSource, value, v) && render(D3DRS_AMBIENTMATERIALSOURCE, v);
    case R::RS_SPECULARMATERIALSOURCE:
      return MapValue(kMaterialSource, value, v) && render(D3DRS_SPECULARMATERIALSOURCE, v);
    case R::RS_EMISSIVEMATERIALSOURCE:
      return MapValue(kMaterialSource, value, v) && render(D3DRS_EMISSIVEMATERIALSOURCE, v);
    case R::RS_TEXTURETRANSFORMFLAGS:
      return MapValue(kTransformFlags, value, v) && stageState(D3DTSS_TEXTURETRANSFORMFLAGS, v);
    // Only the four channel bits are kept, red 1, green 2, blue 4 and alpha 8: 0x17 becomes 7,
    // which writes color but not alpha.
    case R::RS_COLORWRITEENABLE: return render(D3DRS_COLORWRITEENABLE, value & 0xF);
    case R::RS_FOGCOLOR: return render(D3DRS_FOGCOLOR, value);
    // Direct3D takes fog start, end and density as the bits of a float in a DWORD, so the caller
    // must pass those bits: 1.0f is 0x3F800000, not 1.
    case R::RS_FOGSTART: return render(D3DRS_FOGSTART, value);
    case R::RS_FOGEND: return render(D3DRS_FOGEND, value);
    case R::RS_FOGENABLE: return MapBool(value, v) && render(D3DRS_FOGENABLE, v);
    case R::RS_FOGDENSITY: return render(D3DRS_FOGDENSITY, value);
    case R::RS_FOGTABLEMODE: return MapValue(kFogMode, value, v) && render(D3DRS_FOGTABLEMODE, v);
    case R::RS_FOGVERTEXMODE: return MapValue(kFogMode, value, v) && render(D3DRS_FOGVERTEXMODE, v);
    default: return false;
  }
}

// Returns true if the value is already cached or was accepted now. Without a device it returns
// false even though the value is remembered.
bool CDX9RenderClass::SetState(eState type, eStateValue value, uint32_t stage) {
  // The stage is part of the key even for states the device keeps only once. Such a state should
  // be set with the same stage everywhere, as the presets do with 0, or an entry under one stage
  // may look current after a change made through another.
  const StateKey key(static_cast<uint32_t>(type), stage);
  auto cached = m_StateCache.find(key);
  // Leaving before FlushQuads matters for speed as well: repeating a state does not break up the
  // batch of queued quads.
  if (cached != m_StateCache.end() && cached->second == static_cast<uint32_t>(value)) return true;

  // E_FAIL remains only if no translation was found or the device itself returns it, and the log
  // message below depends on that.
  HRESULT result = E_FAIL;
  tD3DStateCall call;
  if (MapRenderState(type, value, call)) {
    if (call.Call == tD3DStateCall::ClearColor) {
      m_ClearColor = call.Value;
      result = S_OK;
    } else if (!m_pd3dDevice) {
      // Kept in the cache and sent when the device is created.
      result = D3DERR_INVALIDCALL;
    } else {
      // Queued quads belong to the old state, so they must be drawn before it changes.
      FlushQuads();
      switch (call.Call) {
        case tD3DStateCall::RenderState:
          result =
              m_pd3dDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(call.State), call.Value);
          break;
        case tD3DStateCall::TextureStageState:
          result = m_pd3dDevice->SetTextureStageState(
              stage, static_cast<D3DTEXTURESTAGESTATETYPE>(call.State), call.Value);
          break;
        case tD3DStateCall::SamplerState:
          result = m_pd3dDevice->SetSamplerState(
              stage, static_cast<D3DSAMPLERSTATETYPE>(call.State), call.Value);
          break;
        case tD3DStateCall::LightEnable:
          result = m_pd3dDevice->LightEnable(stage, call.Value);
          break;
        default: break;
      }
    }
  }
  // Stored whatever the result, which is what keeps states set before the device exists. It also
  // means an unsupported value is logged once and not on each repeat.
  m_StateCache[key] = static_cast<uint32_t>(value);
  // Follows the requested value even when there is no device yet, so it agrees with the cache.
  if (type == RS_FILLMODE) m_SolidFill = value == RSV_SOLID;
  if (result == E_FAIL)
    DebugLog("CDX9RenderClass::SetState not supported (%d - %d - Stage %d)", static_cast<int>(type),
             static_cast<int>(value), static_cast<int>(stage));
  return SUCCEEDED(result);
}

// Applies a preset entry by entry. States a preset does not list, such as depth, culling and
// filters, keep their current values.
void CDX9RenderClass::SetRenderMode(eRenderMode mode) {
  const tPresetEntry* begin = nullptr;
  size_t count = 0;
  // The table is taken by reference to keep its array type; as a pointer, sizeof would no longer
  // give the entry count. kTextured has 9 entries of 12 bytes, so 108 / 12 = 9.
  auto pick = [&](const auto& table) {
    begin = table;
    count = sizeof(table) / sizeof(table[0]);
  };
  switch (mode) {
    case RM_TEXTURED: pick(kTextured); break;
    case RM_COLORED: pick(kColored); break;
    case RM_TEXTURED_ALPHATEST: pick(kTexturedAlphaTest); break;
    case RM_ALPHABLEND: pick(kAlphaBlend); break;
    case RM_ADDITIVE: pick(kAdditive); break;
    case RM_ALPHABLEND_ALPHATEST: pick(kAlphaBlendAlphaTest); break;
    case RM_ADDITIVE_ALPHA: pick(kAdditiveAlpha); break;
    case RM_COLORED_ALPHATEST: pick(kColoredAlphaTest); break;
    // An unknown mode changes nothing.
    default: return;
  }
  // Entries go through the cache, so only differences reach the device: from RM_ALPHABLEND to
  // RM_ADDITIVE_ALPHA, with no other changes between, just the destination blend is sent.
  for (size_t i = 0; i < count; ++i) {
    const tPresetEntry& entry = begin[i];
    if (entry.Type == kUnbindTexture)
      SetTexture(0, nullptr);
    else
      SetState(static_cast<eState>(entry.Type), static_cast<eStateValue>(entry.Value), entry.Stage);
  }
}
