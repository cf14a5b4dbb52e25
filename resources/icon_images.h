// The pixels of the desktop client's icons, drawn from their SVG drawings by
// the build (tools/render_icons writes icon_images.cpp), so that the programs
// neither render nor decode an image to show one.
#pragma once

#include <cstdint>

struct IconImage {
    int id;
    int size;                  // size x size pixels
    const std::uint32_t* argb; // premultiplied ARGB, row by row
};

extern const IconImage kIconImages[];
extern const int kIconImageCount;
