// GUIScreen: the component that stands for a game state on screen, with an optional picture.
#pragma once

#include <string>

#include "framework/XHugeTexture.h"
#include "gui/GUIComponent.h"

class GUIScreen : public GUIComponent {
 public:
  // At 0, 0, size 0 x 0, ID 0, without a background box; class name "Screen".
  GUIScreen();
  // The copy keeps the image name but starts with an empty picture: the tiles belong to
  // the picture that loaded them.
  GUIScreen(const GUIScreen& other);
  ~GUIScreen() override = default;

  ICloneAble* Clone() const override;
  // "Image", then the skinned component's attributes (an absent "Edge" gives a background
  // box again).
  void ParseXML(const Zor::Strings::XMLElement* element, Zor::IEnvironment* environment) override;
  // Background and edge; then, for a screen in the tree that is not the root's first
  // top-level component, the picture at (x, y), loaded on first use.
  void DisplayOnPage(GUIComponentDisplayer* displayer, int32_t x, int32_t y) override;

  const std::string& GetImage() const { return m_Image; }
  void SetImage(const std::string& image) { m_Image = image; }
  const XHugeTexture& GetPicture() const { return m_Picture; }
  // The tiles go back to the renderer and the picture forgets renderer and framework.
  void ReleasePicture();

 private:
  std::string m_Image;
  XHugeTexture m_Picture;
  // The file the picture was last loaded from.
  std::string m_PictureFile;
};
