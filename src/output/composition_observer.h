#pragma once
#include <cstdint>

// Where the images of a conversion land, for work above the conversion that
// needs its geometry (packing edited pictures back into the archive): each
// step that begins a canvas, copies an image onto it or makes it the page
// tells the observer, when one is set. Nothing is set in a plain run, and
// what is observed never changes what the conversion does.
struct CompositionObserverRecord {
  // The image at Conversion.ImagePosition (ImageHeader) was decoded into the
  // closed PixelFile; the pixel reader still stands where its bytes end.
  void (*ImageDecoded)() = nullptr;
  // A new canvas: every image copied before it is gone.
  void (*CanvasBegun)() = nullptr;
  // The image just decoded (Conversion.ImagePosition, ImageHeader) was
  // copied onto the canvas, its row y at offset + y x stride.
  void (*ImageCopied)(std::uint32_t offset, std::uint32_t stride) = nullptr;
  // The canvas became the page that the next picture shows.
  void (*CanvasPromoted)() = nullptr;
};
extern CompositionObserverRecord CompositionObserver;
