#pragma once
// The least a PDF of the program's pages costs the toolkit: a bare PDF writer that draws each
// page's texts, lines, boxes and pictures as they are, in the same fonts, on pages of the same
// size, with nothing cut and nothing saved or put back around a text; each font is made once and
// each picture parsed once for the whole file.

#include <string>
#include <vector>

namespace bench {

// Writes the page files `pages` (read as any program must) as a PDF at `path`; false when a page
// could not be read or the file not written.
bool writeFloorPdf(const std::vector<std::string>& pages, const std::string& path);

}  // namespace bench
