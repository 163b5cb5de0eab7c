// GUIFrame: the painters of the game's GUI frames, from the nine "GUI.*" sections.
#pragma once

class XRenderer;

// A nine-piece frame of the sections "GUI.TL" .. "GUI.BR", w x h tiles of 32 pixels, with
// its top left at (x, y). Missing sections draw nothing.
void DrawGUIFrame(XRenderer* renderer, int x, int y, int widthTiles, int heightTiles);
// A two-row strip of 16-pixel steps, w steps wide, the sections at their own size.
void DrawGUIFrameSmall(XRenderer* renderer, int x, int y, int widthTiles);
