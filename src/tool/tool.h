// The commands of eqtool. Each takes the arguments after its name and returns
// the exit status: 0 done, 1 refused or failed, 2 bad arguments.
#pragma once

#include <string>
#include <vector>

namespace eq {

using Args = std::vector<std::string>;

// list, add, remove, clear: the equation store.
int tool_store(const std::string& cmd, const Args& args);
// eval and test: one side, or one equation, at points.
int tool_eval(const std::string& cmd, const Args& args);
// render: one redraw of the figure view into a PNG.
int tool_render(const Args& args);

}  // namespace eq
