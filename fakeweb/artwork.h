// Made-up album covers. A design is any text (an album id, say): it always gives the same
// picture of gradients, shapes and areas of colour, and two designs give clearly different
// pictures, also to a perceptual hash. A variant changes the picture the way covers of one
// album differ between two services, so that cover comparison can be tried on known pairs.
#pragma once
#include <cstdint>
#include <string>

enum class artwork_variant {
  same,         // the picture itself, drawn at the size and quality asked
  text_line,    // a small line of text near the bottom edge
  banner,       // a band of colour with text over about 15 % of the height
  border,       // the picture inside a white frame (25 px at 500 x 500)
  greyscale,    // brightness only
  hue_shifted,  // colours turned a third of the way round the colour wheel, brightness kept
  plain,        // one colour all over (plain_rgb); the design is not used
};

// The JPEG bytes of the design's picture, size x size pixels (1 to 1000), changed by the
// variant and compressed at quality 1 to 100. plain_rgb is 0xRRGGBB, used by plain only.
// Empty for a size or quality out of range.
std::string artwork_jpeg(const std::string& design, artwork_variant variant, int size, int quality,
                         std::uint32_t plain_rgb = 0);

// The names catalogues use: "same", "text", "banner", "border", "greyscale", "hue", "plain".
const char* artwork_variant_name(artwork_variant variant);
// False for a name that is none of the above.
bool artwork_variant_from_name(const std::string& name, artwork_variant& out);
