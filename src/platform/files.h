// The few file services the equation store needs beyond the standard library:
// an advisory lock on an open stream, pushing a stream's data to the disk, and
// cutting a file back. The store stays free of OS headers by calling these.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace eq {

enum class LockResult { ok, busy, failed };

// Takes an exclusive advisory lock on the file behind f without waiting. It
// is held until f is closed.
LockResult lock_file(std::FILE* f);
// True when f is still the file that path names (not replaced or removed).
bool same_file(std::FILE* f, const std::string& path);
// Writes f's buffer and asks the system to put the file's data on the disk.
bool sync_file(std::FILE* f);
// Makes a rename or creation in the folder of path last (best effort).
void sync_dir(const std::string& path);
// Gives `to` the permission bits of `from` (best effort), so a file that
// replaces another keeps its modes.
void copy_mode(std::FILE* from, std::FILE* to);
// Cuts the file behind f to size bytes (after flushing f).
bool truncate_file(std::FILE* f, std::int64_t size);

}  // namespace eq
