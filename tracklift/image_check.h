// Whether downloaded bytes are a whole cover image: a JPEG or a PNG whose structure holds
// from its first byte to its end marker. A cheap check of the layout (the image is not
// decoded): an error page, the body of a redirect and a cut transfer all fail it.
#pragma once
#include <string>

// JPEG: SOI, segments whose lengths fit, a frame header and a scan, then EOI (bytes after
// EOI are ignored). PNG: the signature, IHDR first, at least one IDAT, chunks whose lengths
// fit, then IEND.
bool whole_image(const std::string& bytes);
