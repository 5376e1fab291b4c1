// The warnings of eqtool add and explain about an equation that is legal but
// draws other than a person would expect: its blur or its colour.
#pragma once

#include <string>
#include <vector>

namespace eq {

// The lines (without "eqtool: " and line feed), in the order they are told,
// for the blur as typed (s), as read (v), and the colour code.
std::vector<std::string> add_warnings(const std::string& s, float v, long long color);

}  // namespace eq
