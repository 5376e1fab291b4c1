// Bytes the user or a file gave, written where a terminal may show them:
// eqtool's listing of stored text and the messages of both programs that
// echo an argument, a variable or a file name. Only printable ASCII goes out
// as it is, so no byte acts as a control; what list prints, add takes back
// byte for byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eq {

// Tab as \t, line feed as \n, a backslash as \\, and every other byte below
// 0x21 (the blank too: a listed text stays one word) or from 0x7F up as \xHH.
std::string escape_text(std::string_view bytes);

// Reads the escapes of escape_text back (\xHH with either case of hex digit).
// On a backslash that starts none of them, returns false with its 0-based
// position in bad_at.
bool unescape_text(std::string_view s, std::string& out, std::size_t& bad_at);

}  // namespace eq
