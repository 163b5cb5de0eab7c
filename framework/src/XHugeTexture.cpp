// XHugeTexture: tiling a picture into renderer textures, uploading and drawing the tiles.
#include "framework/XHugeTexture.h"

#include "foundation/Log.h"
#include "imaging/ContextDescriptor.h"
#include "imaging/ImageData.h"
#include "imaging/ImageFormatManager.h"
#include "interfaces/XRenderer.h"

XHugeTexture::~XHugeTexture() {
  if (m_Renderer) DestroyTiles();
  LeaveProducer();
}

void XHugeTexture::LeaveProducer() {
  // The producer keeps a plain pointer to its listeners; a removal during its delivery
  // waits until the delivery ends, so this is safe from inside ProcessEvent.
  if (m_Producer) m_Producer->RemoveListener(this);
  m_Producer = nullptr;
}

void XHugeTexture::SetRenderer(XRenderer* renderer, Producer* producer) {
  m_Renderer = renderer;
  if (producer == m_Producer) return;
  LeaveProducer();
  m_Producer = producer;
  if (m_Producer) m_Producer->AddListener(this);
}

bool XHugeTexture::Load(const char* fileName) {
  if (!m_Renderer) return false;
  Zor::Graphic::ImageData* picture = ImageFormatManager::Instance()->LoadImage(fileName);
  if (!picture) {
    DebugLog("XHugeTexture::Load Cannot load %s", fileName ? fileName : "");
    return false;
  }
  const bool created = Create(picture);
  delete picture;
  return created;
}

void XHugeTexture::DestroyTiles() {
  for (XTextureSection& tile : m_Tiles) m_Renderer->DestroyTexture(tile.Texture);
  m_Tiles.clear();
  m_Columns = 0;
  m_Rows = 0;
}

void XHugeTexture::Release() {
  if (!m_Renderer) return;
  DestroyTiles();
}

bool XHugeTexture::Create(Zor::Graphic::ImageData* picture) {
  if (!m_Renderer) return false;
  // A second picture replaces the first: its textures go back to the renderer.
  DestroyTiles();
  if (!picture || picture->Width() <= 0 || picture->Height() <= 0 || !picture->m_pData) {
    DebugLog("XHugeTexture::Create Empty picture");
    return false;
  }
  const int width = picture->Width();
  const int height = picture->Height();
  const auto format = static_cast<Zor::Graphic::ImageFormat>(picture->GetImageFormat());
  const int columns = (width - 1) / m_TileWidth + 1;
  const int rows = (height - 1) / m_TileHeight + 1;
  m_Tiles.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) {
      const int w = (i == columns - 1 && width - m_TileWidth * i < m_TileWidth)
                        ? width - m_TileWidth * i
                        : m_TileWidth;
      const int h = (j == rows - 1 && height - m_TileHeight * j < m_TileHeight)
                        ? height - m_TileHeight * j
                        : m_TileHeight;
      XTexture* texture = m_Renderer->CreateTexture(w, h, format, 0, false);
      if (!texture || texture->Width <= 0 || texture->Height <= 0) {
        if (texture) m_Renderer->DestroyTexture(texture);
        DebugLog("XHugeTexture::Create Cannot create a %d x %d texture", w, h);
        DestroyTiles();
        return false;
      }
      XTextureSection tile;
      tile.Texture = texture;
      tile.Width = w;
      tile.Height = h;
      tile.U0 = 0.0f;
      tile.U1 = static_cast<float>(w) / static_cast<float>(texture->Width);
      tile.V0 = 0.0f;
      tile.V1 = static_cast<float>(h) / static_cast<float>(texture->Height);
      m_Tiles.push_back(tile);
    }
  m_Columns = columns;
  m_Rows = rows;
  // Tiles whose pages could not be made would draw as empty boxes: no picture is better.
  if (!Upload(picture)) {
    DebugLog("XHugeTexture::Create Cannot fill the %d x %d tiles", columns, rows);
    DestroyTiles();
    return false;
  }
  return true;
}

bool XHugeTexture::Upload(Zor::Graphic::ImageData* picture) {
  if (!m_Renderer || !picture) return false;
  const uint32_t format = picture->GetImageFormat();
  Zor::Graphic::ContextDescriptor source;
  source.SetData(picture->Width(), picture->Height(), picture->m_BytesPerLine, format,
                 picture->m_pData);
  for (int i = 0; i < m_Columns; ++i)
    for (int j = 0; j < m_Rows; ++j) {
      const size_t index = static_cast<size_t>(i) * static_cast<size_t>(m_Rows) + static_cast<size_t>(j);
      if (index >= m_Tiles.size()) continue;
      const XTextureSection& tile = m_Tiles[index];
      // The whole texture, zero-filled, so the parts outside the tile stay 0.
      Zor::Graphic::ContextDescriptor page;
      if (!page.CreateData(tile.Texture->Width, tile.Texture->Height, format)) return false;
      source.CopyArea(m_TileWidth * i, m_TileHeight * j, tile.Width, tile.Height, 0, 0, &page);
      m_Renderer->CopyDataToTexture(tile.Texture, &page, 0, 0);
    }
  return true;
}

void XHugeTexture::Draw(XRenderer* renderer, int x, int y) {
  if (!renderer) return;
  for (int i = 0; i < m_Columns; ++i)
    for (int j = 0; j < m_Rows; ++j) {
      const size_t index = static_cast<size_t>(i) * static_cast<size_t>(m_Rows) + static_cast<size_t>(j);
      if (index >= m_Tiles.size()) continue;
      renderer->RenderSection2d(x + m_TileWidth * i, y + m_TileHeight * j, &m_Tiles[index],
                                0xFFFFFFFFu, -1, -1, -1, 0.0f);
    }
}

bool XHugeTexture::ProcessEvent(const Zor::Gamebase::tNorvikEvent& event) {
  switch (event.Type) {
    case Zor::Gamebase::NE_DISPLAY_CHANGED:
      return true;
    case Zor::Gamebase::NE_RENDERER_CHANGED:
      // The old renderer was released before this is sent, and its textures with it: the
      // tiles are dropped without a call into it.
      m_Tiles.clear();
      m_Columns = m_Rows = 0;
      m_Renderer = nullptr;
      return false;
    case Zor::Gamebase::NE_SHUTDOWN:
      Release();
      m_Renderer = nullptr;
      LeaveProducer();
      return false;
    default:
      return false;
  }
}
