#pragma once
// Where the program's images and help document are found among the compiled-in resources.
// Windows and reports name their images the way the program always has ("LA.ICO", "book2.ICO",
// "rozev.bmp", "BOOK3.BMP"); each is one SVG drawing of that name.

#include <string>
#include <string_view>

namespace res {

// The resource path of the image a window or report names: the name without any folder and
// without its extension, lower-cased, under ":/images/" with ".svg" appended. "LA.ICO" gives
// ":/images/la.svg", "BOOK3.BMP" gives ":/images/book3.svg". Whether the image exists is not
// checked; a blank name gives "".
std::string imagePath(std::string_view name);

// The help document, shown for the help file "ROZEV.HLP": one HTML page whose contents section
// at the top links to named anchors further down.
inline constexpr const char* helpDocument = ":/help/scrivelander.html";

}  // namespace res
