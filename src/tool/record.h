// A record as eqtool add makes one from its three fields, whether they came
// from the command line or from a line of standard input: the checks and
// the messages are the same, so add and add - store alike and refuse alike.
#pragma once

#include <string>
#include <vector>

#include "eqn/infix.h"
#include "menu/store.h"

namespace eq {

// What making a record said: the refusal (the record is not made) or the
// warnings of a record that is stored anyway. Each is one line, without
// the "eqtool: " in front.
struct Said {
  std::vector<std::string> refusal;
  std::vector<std::string> warnings;
};

// The equation as typed on a command line into its bytes: not empty, no raw
// control byte, the escapes \\, \t, \n, \xHH read back. False with why in
// said.refusal when it is not one.
bool typed_equation(const std::string& arg, std::string& bytes, Said& said);
// Makes ss of the equation's bytes (its superscripts as sup says they come),
// the blur's text and the colour's text (a code 0 to 15 or a name): the
// bytes must fit the record and be drawable as they are or read as
// arithmetic, the blur one number, the colour one of sixteen. False when
// refused. stored: the fields are a record as list --json shows one, and a
// text the figure view can draw is kept byte for byte, even where it would
// read otherwise as arithmetic (an old record such as (x^2)+(y^2)=(100),
// which draws x^2=100): a listed store is given back as it was.
bool make_record(const std::string& bytes, Superscripts sup, const std::string& blur,
                 const std::string& colour, eqns& ss, Said& said, bool stored = false);

}  // namespace eq
