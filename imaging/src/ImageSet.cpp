// ImageSet: frames of layers returned by the codecs.
#include "imaging/ImageSet.h"

#include "imaging/ImageData.h"

// A set owns its frames, a frame its layers and a layer its picture and mask. Deleting the set
// therefore frees the images handed to AddFrame, which callers must not delete themselves.
ImageSet::Layer::~Layer() {
  delete m_pImage;
  delete m_pMask;
}

ImageSet::Frame::~Frame() {
  for (Layer* layer : m_Layers) delete layer;
}

ImageSet::~ImageSet() {
  for (Frame* frame : m_Frames) delete frame;
}

ImageSet::Frame* ImageSet::AddFrame(Zor::Graphic::ImageData* image,
                                    Zor::Graphic::ImageData* mask) {
  Frame* frame = new Frame;
  frame->m_Layers.push_back(new Layer(image, mask));
  m_Frames.push_back(frame);
  return frame;
}
