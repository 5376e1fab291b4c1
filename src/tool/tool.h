// The commands of eqtool. Each takes the arguments after its name and returns
// the exit status: 0 done, 1 refused or failed, 2 bad arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "graphics/pool.h"

namespace eq {

using Args = std::vector<std::string>;

// list, add, edit, remove, clear, undo: the equation store in file. A writer waits for
// another writer's lock up to wait seconds (see open_store).
int tool_store(const std::string& cmd, const std::string& file, const Args& args, double wait);
// eval and test: one side, or one equation, at points.
int tool_eval(const std::string& cmd, const Args& args);
// explain: how an equation text is read, pair by pair, with hints.
int tool_explain(const Args& args);
// render: one redraw of the figure view of the store in file into a PNG, on
// a worker pool made in pool, which the caller keeps until the process ends.
int tool_render(const std::string& file, const Args& args, std::optional<Pool>& pool);

// A wrong command line: says why (naming the argument) and the usage line,
// and returns 2.
int usage_error(const std::string& why, const char* usage_line);

}  // namespace eq
