// The arguments several eqtool commands share: whole 32-bit numbers (points,
// camera corners) and colours, given as a code 0 to 15 or by the name the
// menu shows the colour with.
#pragma once

#include <cstdint>
#include <string>

namespace eq {

// The whole argument as a decimal number in the 32-bit range.
bool int32_arg(const std::string& s, std::int32_t& v);
// A colour code 0 to 15, or a colour's name in any case ("LtRed", "ltred").
bool colour_arg(const std::string& s, std::int16_t& v);
// The name of a stored colour code, or its number when it has none.
std::string colour_text(std::int16_t c);
// The names, in code order, for a message: "Black, Blue, ..., White".
std::string colour_names_line();

}  // namespace eq
