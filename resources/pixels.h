#pragma once
// Drawings rendered when the program is built (see prerender.cpp), compiled in beside the
// drawings themselves as ":/pixels/<name>@1.px" (the drawing's own size) and
// ":/pixels/<name>@2.px" (twice that).
//
// A pixels file is a 16-byte header, "SVLPX1" and two zero bytes, then the width and the
// height as 32-bit little-endian numbers, followed by the rows top to bottom, each pixel four
// bytes: red, green, blue and alpha, the colours premultiplied by the alpha.

#include <cstddef>
#include <string>

namespace res {

inline constexpr char kPixelsMagic[8] = {'S', 'V', 'L', 'P', 'X', '1', '\0', '\0'};
inline constexpr std::size_t kPixelsWidthAt = 8;
inline constexpr std::size_t kPixelsHeightAt = 12;
inline constexpr std::size_t kPixelsHeaderSize = 16;

// The resource path of the pixels of the drawing at `drawingPath` (":/images/la.svg") at
// `scale` (1 or 2): ":/pixels/la@1.px".
std::string pixelsPath(const std::string& drawingPath, int scale);

}  // namespace res
