// How eqtool writes stored equation text, and reads it back from its command
// line: the escapes of os/escape.h, which eqplot's messages use too.
#pragma once

#include "os/escape.h"
