/*
 * Draws square cover pictures from a text and returns them as JPEG bytes. The design text seeds a
 * random generator whose draws choose a palette, a gradient background and then a run of shapes,
 * each painted over what is already on a floating-point canvas larger than the picture asked for.
 * Lettering, banner and border go on that canvas before it is averaged down to 8-bit pixels, while
 * the grey and hue changes work on the pixels afterwards. Palette, background and shapes share one
 * sequence of draws, so an added or removed draw changes what follows it.
 */
#include "artwork.h"

#include <stb_easy_font.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

// Channels run from 0 to 1; canvas__::pixels scales them to 0-255 at the end.
struct colour__ {
  double r = 0, g = 0, b = 0;
};

// Channels come from the high byte down: 0xFF8000 gives 1, 128 / 255 = 0.502 and 0.
colour__ from_rgb(std::uint32_t rgb) {
  return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0};
}

// One channel at position t on the colour wheel: it climbs from p to q over the first sixth, stays
// at q up to one half, falls back to p by two thirds and rests there. One wrap each way is enough,
// because from_hsl passes a hue of 0 to 1 moved by a third at most.
double hue_part(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

// hue in turns (0-1), saturation and lightness 0-1.
colour__ from_hsl(double hue, double saturation, double lightness) {
  // Palette hues can leave the range of one turn; this wraps both ways, so 1.4 becomes 0.4 and
  // -0.03 becomes 0.97.
  hue -= std::floor(hue);
  // q is the highest and p the lowest channel value, evenly spaced about the lightness. Hue 0,
  // saturation 1 and lightness 0.5 give q = 1 and p = 0, so red comes out as 1, green and blue as
  // 0.
  double q = lightness < 0.5 ? lightness * (1 + saturation)
                             : lightness + saturation - lightness * saturation;
  double p = 2 * lightness - q;
  return {hue_part(p, q, hue + 1.0 / 3), hue_part(p, q, hue), hue_part(p, q, hue - 1.0 / 3)};
}

// The generator's sequence is fixed by the standard (and so is seed_seq's mixing), unlike the
// library's distributions, so a design gives the same picture on every system.
class dice__ {
 public:
  explicit dice__(const std::string& text) {
    std::seed_seq seeds(text.begin(), text.end());
    engine_.seed(seeds);
  }
  // Keeps the top 53 of 64 bits, as many as a double holds exactly, and divides by 2 to the power
  // 53, so the result is at least 0 and below 1.
  double unit() { return static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0); }
  double between(double low, double high) { return low + (high - low) * unit(); }
  // Gives 0 to n - 1, which suits a table of n entries; n must be positive, as a remainder by 0 is
  // undefined.
  int below(int n) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(n)); }

 private:
  std::mt19937_64 engine_;
};

// A square canvas drawn at a multiple of the asked size and averaged down at the end, so
// edges are smooth at every size. Coordinates run from 0 to 1 across and down.
class canvas__ {
 public:
  // The canvas starts white. Size 300 with oversample 2 gives 600 samples a side.
  canvas__(int size, int oversample)
      : size_(size),
        oversample_(oversample),
        n_(size * oversample),
        rgb_(3 * static_cast<std::size_t>(n_) * n_, 1.0f) {}

  // Blends colour_at(x, y) with the given opacity into every pixel whose centre lies inside
  // the box (x0, y0)-(x1, y1) and passes inside(x, y).
  template <class Inside, class ColourAt>
  void paint(double x0, double y0, double x1, double y1, double opacity, Inside inside,
             ColourAt colour_at) {
    // The box is rounded outwards to whole samples and cut to the canvas, so a shape may reach
    // past the edges without an index leaving rgb_. With n_ = 600 an x0 of 0.2513 (150.78) starts
    // at column 150, and inside decides about each sample from there.
    int i0 = std::max(0, static_cast<int>(std::floor(x0 * n_)));
    int i1 = std::min(n_, static_cast<int>(std::ceil(x1 * n_)));
    int j0 = std::max(0, static_cast<int>(std::floor(y0 * n_)));
    int j1 = std::min(n_, static_cast<int>(std::ceil(y1 * n_)));
    for (int j = j0; j < j1; ++j) {
      double y = (j + 0.5) / n_;
      for (int i = i0; i < i1; ++i) {
        double x = (i + 0.5) / n_;
        if (!inside(x, y)) continue;
        colour__ c = colour_at(x, y);
        float* p = &rgb_[3 * (static_cast<std::size_t>(j) * n_ + i)];
        // Moves each channel part of the way to the new colour: at opacity 0.75, 0.2 painted over
        // 1.0 gives 1 + (0.2 - 1) * 0.75 = 0.4.
        p[0] += static_cast<float>((c.r - p[0]) * opacity);
        p[1] += static_cast<float>((c.g - p[1]) * opacity);
        p[2] += static_cast<float>((c.b - p[2]) * opacity);
      }
    }
  }

  void fill_rect(double x0, double y0, double x1, double y1, colour__ c, double opacity = 1) {
    paint(
        x0, y0, x1, y1, opacity,
        [&](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; },
        [&](double, double) { return c; });
  }

  // The mean brightness (0-1) of the rows from y0 to y1.
  double brightness(double y0, double y1) const {
    // Only whole rows inside the canvas count; a range without rows gives 0 below instead of
    // dividing by 0.
    int j0 = std::max(0, static_cast<int>(y0 * n_)), j1 = std::min(n_, static_cast<int>(y1 * n_));
    double sum = 0;
    // k steps from sample to sample, three floats each. The weights add up to 1, so white rows
    // give 1.
    for (std::size_t k = 3 * static_cast<std::size_t>(j0) * n_;
         k < 3 * static_cast<std::size_t>(j1) * n_; k += 3)
      sum += 0.299 * rgb_[k] + 0.587 * rgb_[k + 1] + 0.114 * rgb_[k + 2];
    return j1 > j0 ? sum / (static_cast<double>(j1 - j0) * n_) : 0;
  }

  // Averages each oversample x oversample block into one pixel of 8-bit RGB.
  std::vector<unsigned char> pixels() const {
    std::vector<unsigned char> out(3 * static_cast<std::size_t>(size_) * size_);
    std::vector<float> row(3 * static_cast<std::size_t>(size_));
    // Joins the averaging and the scaling to 0-255 in one factor. With oversample 2, four samples
    // of 0.5 add up to 2, times 63.75 is 127.5, and the 0.5 added before the cut to a whole number
    // makes 128.
    const float scale = 255.0f / static_cast<float>(oversample_ * oversample_);
    for (int j = 0; j < size_; ++j) {
      std::fill(row.begin(), row.end(), 0.0f);
      for (int dj = 0; dj < oversample_; ++dj) {
        const float* line = &rgb_[3 * static_cast<std::size_t>(j * oversample_ + dj) * n_];
        // Sample column x belongs to output column x / oversample_, so each output value collects
        // oversample_ samples from each of oversample_ lines.
        for (int x = 0; x < n_; ++x)
          for (int k = 0; k < 3; ++k) row[3 * (x / oversample_) + k] += line[3 * x + k];
      }
      unsigned char* target = &out[3 * static_cast<std::size_t>(j) * size_];
      for (std::size_t k = 0; k < row.size(); ++k)
        target[k] = static_cast<unsigned char>(std::clamp(row[k] * scale, 0.0f, 255.0f) + 0.5f);
    }
    return out;
  }

 private:
  int size_;
  int oversample_;
  // Has to stay declared before rgb_: members are initialised in this order, and rgb_ takes its
  // length from n_.
  int n_;
  std::vector<float> rgb_;  // float: a 640 x 640 cover drawn twice as large is 20 MB
};

// A palette around one hue, with lightness spread wide so the shapes stand apart in
// brightness as well as in colour.
struct palette__ {
  double hue = 0;
  // In turns, added to hue; the sum may pass 1, as from_hsl wraps it.
  double offsets[4] = {0, 0, 0, 0};
  colour__ pick(dice__& d) const {
    double h = hue + offsets[d.below(4)] + d.between(-0.03, 0.03);
    return from_hsl(h, d.between(0.35, 0.95), d.between(0.12, 0.9));
  }
};

// The 4 given to below has to match the number of rows in schemes.
palette__ make_palette(dice__& d) {
  static const double schemes[][4] = {
      {0, 0.08, 0.5, 0.58}, {0, 0.33, 0.67, 0.5}, {0, 0.05, 0.1, 0.5}, {0, 0.42, 0.58, 0.15}};
  palette__ p;
  p.hue = d.unit();
  const double* scheme = schemes[d.below(4)];
  std::copy(scheme, scheme + 4, p.offsets);
  return p;
}

void draw_background(canvas__& c, dice__& d, const palette__& p) {
  colour__ from = p.pick(d);
  colour__ to = p.pick(d);
  double angle = d.between(0, 2 * pi);
  double dx = std::cos(angle), dy = std::sin(angle);
  c.paint(
      0, 0, 1, 1, 1, [](double, double) { return true; },
      [&](double x, double y) {
        // Projects the point on the gradient's direction, measured from the centre. The farthest
        // corner lies 0.7071 away, and dividing by the diagonal, 1.4142, keeps t within 0 to 1: at
        // 45 degrees corner (1, 1) gives 0.5 + 0.5 = 1.
        double t = std::clamp(0.5 + ((x - 0.5) * dx + (y - 0.5) * dy) / 1.4142, 0.0, 1.0);
        return colour__{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                        from.b + (to.b - from.b) * t};
      });
}

void draw_disc(canvas__& c, dice__& d, const palette__& p) {
  double cx = d.between(0.15, 0.85), cy = d.between(0.15, 0.85), r = d.between(0.12, 0.38);
  colour__ col = p.pick(d);
  c.paint(
      cx - r, cy - r, cx + r, cy + r, d.between(0.75, 1),
      [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; },
      [=](double, double) { return col; });
}

void draw_ring(canvas__& c, dice__& d, const palette__& p) {
  double cx = d.between(0.2, 0.8), cy = d.between(0.2, 0.8), r = d.between(0.18, 0.45);
  // The radius is at least 0.18 and the ring at most 0.12 thick, so inner stays above 0 and
  // comparing squares in the test below holds.
  double inner = r - d.between(0.03, 0.12);
  colour__ col = p.pick(d);
  c.paint(
      cx - r, cy - r, cx + r, cy + r, 1,
      [=](double x, double y) {
        double q = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return q <= r * r && q >= inner * inner;
      },
      [=](double, double) { return col; });
}

void draw_rect(canvas__& c, dice__& d, const palette__& p) {
  double cx = d.between(0.2, 0.8), cy = d.between(0.2, 0.8);
  double hw = d.between(0.1, 0.35), hh = d.between(0.1, 0.35), angle = d.between(0, pi);
  double ux = std::cos(angle), uy = std::sin(angle);
  // Half the diagonal, so the box holds the rectangle at whatever angle it is turned; hw = hh =
  // 0.3 gives 0.424.
  double reach = std::sqrt(hw * hw + hh * hh);
  colour__ col = p.pick(d);
  c.paint(
      cx - reach, cy - reach, cx + reach, cy + reach, d.between(0.8, 1),
      [=](double x, double y) {
        // Turns the point into the rectangle's own axes, where the test is a plain comparison with
        // half the width and half the height.
        double a = (x - cx) * ux + (y - cy) * uy, b = -(x - cx) * uy + (y - cy) * ux;
        return std::fabs(a) <= hw && std::fabs(b) <= hh;
      },
      [=](double, double) { return col; });
}

// A straight band right across the picture.
void draw_band(canvas__& c, dice__& d, const palette__& p) {
  double angle = d.between(0, pi), offset = d.between(-0.3, 0.3), half = d.between(0.04, 0.15);
  double nx = std::cos(angle), ny = std::sin(angle);
  colour__ col = p.pick(d);
  c.paint(
      0, 0, 1, 1, d.between(0.7, 1),
      [=](double x, double y) {
        // (nx, ny) is the unit vector across the band, so the sum is the distance from a line
        // through the centre; offset shifts the band and half is half its thickness.
        return std::fabs((x - 0.5) * nx + (y - 0.5) * ny - offset) <= half;
      },
      [=](double, double) { return col; });
}

void draw_triangle(canvas__& c, dice__& d, const palette__& p) {
  double xs[3], ys[3];
  for (int k = 0; k < 3; ++k) {
    // Corners may lie a little outside the picture; paint cuts the box to the canvas.
    xs[k] = d.between(-0.1, 1.1);
    ys[k] = d.between(-0.1, 1.1);
  }
  colour__ col = p.pick(d);
  // The sign tells on which side of the line from corner a to corner b the point lies; 0 means on
  // the line.
  auto side = [&](int a, int b, double x, double y) {
    return (xs[b] - xs[a]) * (y - ys[a]) - (ys[b] - ys[a]) * (x - xs[a]);
  };
  c.paint(
      *std::min_element(xs, xs + 3), *std::min_element(ys, ys + 3), *std::max_element(xs, xs + 3),
      *std::max_element(ys, ys + 3), d.between(0.75, 1),
      [&](double x, double y) {
        double s0 = side(0, 1, x, y), s1 = side(1, 2, x, y), s2 = side(2, 0, x, y);
        // The corners come in random order, clockwise or not, so inside means that all three signs
        // agree, whichever sign it is.
        return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
      },
      [=](double, double) { return col; });
}

// A disc cut by horizontal gaps that widen towards its foot, as on a sunset poster.
void draw_sunset(canvas__& c, dice__& d, const palette__& p) {
  double cx = d.between(0.25, 0.75), cy = d.between(0.3, 0.7), r = d.between(0.18, 0.35);
  colour__ top = p.pick(d), foot = p.pick(d);
  int gaps = 3 + d.below(4);
  c.paint(
      cx - r, cy - r, cx + r, cy + r, 1,
      [=](double x, double y) {
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) return false;
        double t = (y - cy) / r;  // -1 at the top, 1 at the foot
        if (t < 0) return true;
        double stripe = t * gaps;
        // The cut-out share of each stripe grows from 15 % at the middle to 55 % at the foot. With
        // 4 gaps, t = 0.5 gives stripe 2.0, whose fraction 0 falls in a gap; t = 0.6 gives 2.4,
        // and 0.4 is above 0.39, so it is painted.
        return stripe - std::floor(stripe) > 0.15 + 0.4 * t;
      },
      [=](double, double y) {
        // Unlike t in the test above, this runs from 0 at the top of the disc to 1 at its foot.
        double t = std::clamp((y - (cy - r)) / (2 * r), 0.0, 1.0);
        return colour__{top.r + (foot.r - top.r) * t, top.g + (foot.g - top.g) * t,
                        top.b + (foot.b - top.b) * t};
      });
}

// A block of small dots in rows: fine structure inside a larger area.
void draw_dots(canvas__& c, dice__& d, const palette__& p) {
  double x0 = d.between(0, 0.6), y0 = d.between(0, 0.6);
  double x1 = x0 + d.between(0.25, 0.4), y1 = y0 + d.between(0.25, 0.4);
  double step = d.between(0.03, 0.06), r = step * d.between(0.2, 0.4);
  colour__ col = p.pick(d);
  c.paint(
      x0, y0, x1, y1, 1,
      [=](double x, double y) {
        // The position within a cell of step x step, measured from the cell's centre. The radius
        // is at most 0.4 of a step, so neighbouring dots do not touch.
        double fx = std::fmod(x - x0, step) - step / 2, fy = std::fmod(y - y0, step) - step / 2;
        return fx * fx + fy * fy <= r * r;
      },
      [=](double, double) { return col; });
}

void draw_design(canvas__& c, const std::string& design) {
  dice__ d(design);
  palette__ p = make_palette(d);
  draw_background(c, d, p);
  static void (*const shapes[])(canvas__&, dice__&, const palette__&) = {
      draw_disc, draw_ring, draw_rect, draw_band, draw_triangle, draw_sunset, draw_dots};
  // 4 to 7 shapes on top of the first band, repeats allowed, later ones covering earlier ones. The
  // 7 given to below has to match the length of shapes.
  int count = 4 + d.below(4);
  // Large areas first, so the picture's broad layout comes from them.
  draw_band(c, d, p);
  for (int k = 0; k < count; ++k) shapes[d.below(7)](c, d, p);
}

// One line of capitals in the picture: left at x, top at y, capital height h (all picture
// coordinates).
void draw_text(canvas__& c, const std::string& text, double x, double y, double h, colour__ col) {
  // Room for the font's rectangles: each is four corners of 16 bytes (three floats and a colour),
  // 64 bytes in all.
  std::vector<char> buffer(text.size() * 300 + 300);
  std::string copy = text;
  int quads =
      stb_easy_font_print(0, 0, &copy[0], nullptr, buffer.data(), static_cast<int>(buffer.size()));
  const double unit = h / 7;  // the font's capitals are 7 units tall
  for (int q = 0; q < quads; ++q) {
    // The first and third corners lie diagonally opposite, so together they give the rectangle;
    // the third starts at 2 * 16 = 32 bytes.
    const float* first = reinterpret_cast<const float*>(&buffer[q * 64]);
    const float* third = reinterpret_cast<const float*>(&buffer[q * 64 + 32]);
    c.fill_rect(x + first[0] * unit, y + first[1] * unit, x + third[0] * unit, y + third[1] * unit,
                col);
  }
}

// Uses the same h / 7 scale as draw_text, so draw_banner can centre a line by it.
double text_width(const std::string& text, double h) {
  std::string copy = text;
  return stb_easy_font_width(&copy[0]) * h / 7;
}

const char* const edition_lines[] = {"DELUXE EDITION", "REMASTERED", "EXPANDED EDITION",
                                     "ANNIVERSARY EDITION", "LIVE SESSIONS"};
const char* const banner_lines[] = {"NEW RELEASE", "OUT NOW", "EXCLUSIVE", "TOP 50"};

void draw_text_line(canvas__& c, const std::string& design) {
  // A generator of its own, seeded with a suffix, leaves the draws of the picture underneath
  // alone. The 5 below has to match the length of edition_lines.
  dice__ d(design + "#text");
  std::string line = edition_lines[d.below(5)];
  const double h = 0.03;
  // A dark copy, shifted slightly down and right, goes first, so the light letters on top stay
  // readable over a bright picture.
  draw_text(c, line, 0.05 + 0.004, 0.92 + 0.004, h, {0.05, 0.05, 0.05});
  draw_text(c, line, 0.05, 0.92, h, {0.97, 0.97, 0.97});
}

void draw_banner(canvas__& c, const std::string& design) {
  // The brightness is measured before the band is filled in; afterwards it would describe the band
  // instead of the picture.
  dice__ d(design + "#banner");
  // A banner stands out from the picture it covers: dark over a light foot, light over a dark.
  bool light = c.brightness(0.85, 1) < 0.5;
  colour__ band = from_hsl(d.unit(), 0.85, light ? 0.8 : 0.22);
  c.fill_rect(0, 0.85, 1, 1, band);
  std::string line = banner_lines[d.below(4)];
  const double h = 0.06;
  colour__ ink = light ? colour__{0.1, 0.1, 0.1} : colour__{1, 1, 1};
  // Centred both ways: the band's middle is (0.85 + 1) / 2 = 0.925, and half the letter height is
  // taken off to get the top.
  draw_text(c, line, 0.5 - text_width(line, h) / 2, 0.925 - h / 2, h, ink);
}

// 25 px of white at 500 x 500, over the picture's edges.
void draw_border(canvas__& c) {
  const colour__ white{1, 1, 1};
  c.fill_rect(0, 0, 1, 0.05, white);
  c.fill_rect(0, 0.95, 1, 1, white);
  c.fill_rect(0, 0, 0.05, 1, white);
  c.fill_rect(0.95, 0, 1, 1, white);
}

std::vector<unsigned char> greyscale(std::vector<unsigned char> rgb) {
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    // The weights add up to 1, so the rounded result stays within 255.
    auto y = static_cast<unsigned char>(
        std::lround(0.299 * rgb[i] + 0.587 * rgb[i + 1] + 0.114 * rgb[i + 2]));
    rgb[i] = rgb[i + 1] = rgb[i + 2] = y;
  }
  return rgb;
}

// Turns the colour round its brightness axis (YIQ), so brightness stays as it was.
std::vector<unsigned char> hue_shifted(std::vector<unsigned char> rgb) {
  const double turn = 2 * pi / 3, cs = std::cos(turn), sn = std::sin(turn);
  for (std::size_t k = 0; k + 2 < rgb.size(); k += 3) {
    double r = rgb[k], g = rgb[k + 1], b = rgb[k + 2];
    double y = 0.299 * r + 0.587 * g + 0.114 * b;
    double i = 0.596 * r - 0.274 * g - 0.322 * b;
    double q = 0.211 * r - 0.523 * g + 0.312 * b;
    // Turns the colour part (i, q) by 120 degrees and leaves y alone. A grey has i = q = 0 and
    // comes out unchanged.
    double i2 = i * cs - q * sn, q2 = i * sn + q * cs;
    double out[3] = {y + 0.956 * i2 + 0.621 * q2, y - 0.272 * i2 - 0.647 * q2,
                     y - 1.106 * i2 + 1.703 * q2};
    // A turned strong colour can fall outside 0-255 and is cut to the range before it is rounded.
    for (int c = 0; c < 3; ++c)
      rgb[k + c] = static_cast<unsigned char>(std::lround(std::clamp(out[c], 0.0, 255.0)));
  }
  return rgb;
}

// The JPEG writer's callback: it can be called many times for one picture, so each piece is
// appended to the string behind context.
void append_bytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<std::size_t>(size));
}

}  // namespace

std::string artwork_jpeg(const std::string& design, artwork_variant variant, int size, int quality,
                         std::uint32_t plain_rgb) {
  // The upper bound on size also bounds memory: 1000 pixels at oversample 2 take 2000 x 2000
  // samples of three floats, 48 MB.
  if (size < 1 || size > 1000 || quality < 1 || quality > 100) return "";
  // Small covers need more samples per pixel for their thin parts to come out right.
  int oversample = size >= 300 ? 2 : size >= 100 ? 3 : 4;
  canvas__ c(size, oversample);
  switch (variant) {
    case artwork_variant::plain:
      c.fill_rect(0, 0, 1, 1, from_rgb(plain_rgb));
      break;
    default:
      draw_design(c, design);
      break;
  }
  // These three paint on the large canvas, so their edges are averaged along with the picture's.
  if (variant == artwork_variant::text_line) draw_text_line(c, design);
  if (variant == artwork_variant::banner) draw_banner(c, design);
  if (variant == artwork_variant::border) draw_border(c);
  std::vector<unsigned char> rgb = c.pixels();
  // These two need finished pixels and therefore run after the averaging.
  if (variant == artwork_variant::greyscale) rgb = greyscale(std::move(rgb));
  if (variant == artwork_variant::hue_shifted) rgb = hue_shifted(std::move(rgb));
  std::string jpeg;
  if (!stbi_write_jpg_to_func(append_bytes, &jpeg, size, size, 3, rgb.data(), quality)) return "";
  return jpeg;
}

namespace {

struct variant_name__ {
  artwork_variant variant;
  const char* name;
};

// Both lookups below go through this table, so a new variant needs one row here.
const variant_name__ variant_names[] = {
    {artwork_variant::same, "same"},           {artwork_variant::text_line, "text"},
    {artwork_variant::banner, "banner"},       {artwork_variant::border, "border"},
    {artwork_variant::greyscale, "greyscale"}, {artwork_variant::hue_shifted, "hue"},
    {artwork_variant::plain, "plain"},
};

}  // namespace

const char* artwork_variant_name(artwork_variant variant) {
  for (const variant_name__& v : variant_names)
    if (v.variant == variant) return v.name;
  return "";
}

// Upper and lower case differ, and out keeps its value when no name matches.
bool artwork_variant_from_name(const std::string& name, artwork_variant& out) {
  for (const variant_name__& v : variant_names)
    if (name == v.name) {
      out = v.variant;
      return true;
    }
  return false;
}
