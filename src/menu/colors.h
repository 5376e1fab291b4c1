// The names of the sixteen colour codes as the menu shows them, one table for
// the menu's listings and for eqtool, which reads and writes the same names.
#pragma once

namespace eq {

inline constexpr char color_names[16][10] = {
    "Black",  "Blue",   "Green",   "Cyan",   "Red",   "Magenta",   "Brown",  "LtGray",
    "DkGray", "LtBlue", "LtGreen", "LtCyan", "LtRed", "LtMagenta", "Yellow", "White"};

}  // namespace eq
