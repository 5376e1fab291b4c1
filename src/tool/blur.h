// A blur as eqtool reads it from its command line and writes it in a
// listing: read exactly as the menu's blur prompt reads one, and written so
// that reading it back gives the same four bytes, so that list piped into
// add copies any store.
#pragma once

#include <string>

namespace eq {

// The whole argument as the menu reads a blur ("nan", "inf", "1e400" as inf
// included); false when it is not one number.
bool blur_arg(const std::string& s, float& v);
// What add tells of a blur read from s that no point or every point passes
// whatever its equation ("" for any other blur): NaN, an infinity, or a
// value beyond the float range.
std::string blur_warning(const std::string& s, float v);
// The blur as list writes it: as the menu shows it ("%f", six decimals) when
// that reads back as the same four bytes, else the shortest text that does
// ("1e-45", "nan(0x1234)"). A signalling NaN, which no text reads as, is
// written as the quiet NaN of the same payload.
std::string blur_text(float v);

}  // namespace eq
