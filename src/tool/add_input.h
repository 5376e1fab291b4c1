// What eqtool add - reads from standard input, turned into records before
// any is stored: lines "EQN BLUR COLOUR" (as add takes its arguments),
// lines of one JSON object each in the shape of list --json's objects, or
// the whole of list --json's output, an array of them. Nothing here reads
// or writes a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "menu/store.h"

namespace eq {

struct AddInput {
  std::vector<eqns> recs;             // in the order given
  std::vector<std::string> refused;   // "line N: why", one a line; none: every record is good
  std::vector<std::string> warnings;  // "line N: ...", of records stored anyway
};

AddInput read_add_input(std::string_view text);

}  // namespace eq
