// XHugeTexture: a picture larger than one texture, cut into 256 x 256 tiles drawn side by side.
#pragma once

#include <vector>

#include "foundation/EventListener.h"
#include "foundation/EventProducer.h"
#include "framework/NorvikEvent.h"
#include "interfaces/XTextureSection.h"

class XRenderer;
namespace Zor::Graphic {
class ImageData;
}

// The tile textures belong to the renderer; this object only asks for them and destroys
// them again. It listens to the framework's events and lets go of everything when the
// application quits, so it never outlives its renderer's textures.
class XHugeTexture : public EventListener<Zor::Gamebase::tNorvikEvent> {
 public:
  using Producer = IEventProducer<Zor::Gamebase::tNorvikEvent>;

  static const int kTileSize = 256;

  XHugeTexture() = default;
  XHugeTexture(const XHugeTexture&) = delete;
  XHugeTexture& operator=(const XHugeTexture&) = delete;
  // Destroys the tile textures while a renderer is set and leaves the producer.
  ~XHugeTexture() override;

  // Leaves the old producer, keeps both and joins the new producer (when not null).
  void SetRenderer(XRenderer* renderer, Producer* producer);
  // Loads the picture through the "ImageLoader" and tiles it; false without a renderer or
  // when the picture does not load.
  bool Load(const char* fileName);
  // Replaces the tiles with new ones over the picture; false (no tiles) without a renderer,
  // for an empty picture or when a texture cannot be made.
  bool Create(Zor::Graphic::ImageData* picture);
  // Copies the picture's pixels into the tile textures; false without a renderer.
  bool Upload(Zor::Graphic::ImageData* picture);
  // Destroys the tile textures and empties the tiles; nothing without a renderer.
  void Release();
  // Every tile at its full size, the top-left corner at (x, y).
  void Draw(XRenderer* renderer, int x, int y);

  // Display changes are answered (true) without a change; the quitting event releases
  // the tiles and forgets renderer and producer.
  bool ProcessEvent(const Zor::Gamebase::tNorvikEvent& event) override;

  const std::vector<XTextureSection>& Tiles() const { return m_Tiles; }
  int Columns() const { return m_Columns; }
  int Rows() const { return m_Rows; }
  XRenderer* Renderer() const { return m_Renderer; }

 private:
  void DestroyTiles();
  void LeaveProducer();

  std::vector<XTextureSection> m_Tiles;  // column-major: column i, row j at i * rows + j
  XRenderer* m_Renderer = nullptr;
  Producer* m_Producer = nullptr;
  int m_TileWidth = kTileSize;
  int m_TileHeight = kTileSize;
  int m_Columns = 0;
  int m_Rows = 0;
};
