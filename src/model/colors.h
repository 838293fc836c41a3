#pragma once
// Display colours from OKLCH (lightness, chroma, hue). Categories, shops and reps carry their
// colour as an OKLCH triple, the design system uses a fixed palette, and the window accent is
// computed at run time; all of them become sRGB through oklchColor. Safe from any thread.
namespace dz::model {

// An sRGB colour, each channel and the opacity from 0 to 1.
struct DisplayColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double opacity = 1;

  friend bool operator==(const DisplayColor&, const DisplayColor&) = default;
};

// The sRGB colour of OKLCH lightness `l` (0–1), chroma `c` and hue `h` in degrees: the Oklab to
// linear-sRGB conversion, each channel clamped to [0, 1] (NaN counts as 1), then the sRGB
// transfer function. The opacity passes through unchanged. Pure; never fails.
DisplayColor oklchColor(double l, double c, double h, double opacity = 1);

// The design system's 23 fully opaque colours. Neutrals are warm greys (hue 80); green, amber,
// red and blue each have a strong tone and a light tint, amber also a dark tone. Each is
// computed once, on first use.
namespace palette {
const DisplayColor& neutral100();
const DisplayColor& neutral99();
const DisplayColor& neutral985();
const DisplayColor& neutral96();
const DisplayColor& neutral96b();
const DisplayColor& neutral93();
const DisplayColor& neutral91();
const DisplayColor& neutral88();
const DisplayColor& neutral78();
const DisplayColor& neutral72();
const DisplayColor& neutral62();
const DisplayColor& neutral50();
const DisplayColor& neutral28();
const DisplayColor& neutral18();
const DisplayColor& green50();
const DisplayColor& green95();
const DisplayColor& amber72();
const DisplayColor& amber96();
const DisplayColor& amber22();
const DisplayColor& red55();
const DisplayColor& red95();
const DisplayColor& blue55();
const DisplayColor& blue95();
}  // namespace palette

}  // namespace dz::model
