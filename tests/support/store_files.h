// Helpers for tests of the equation store and the menu: a temporary folder
// per test, whole-file reads and writes, and the 207 bytes of a record built
// by hand (independently of pack_record) for comparisons.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace eqtest {

// A fresh empty folder, removed with everything in it at the end.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return (path / name).string(); }
  // The names in the folder, sorted.
  std::vector<std::string> names() const;
  std::filesystem::path path;
};

std::string read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::string& bytes);

// A name for the file `name` in a chain of new folders under d so deep that
// the whole path has just `room` bytes left of the 4095 a path may have: a
// file beside it with a name longer by more than room cannot be opened, even
// by root.
std::string deep_name(const TempDir& d, const std::string& name, std::size_t room);

// A record as it lies in the file: text, NUL, zero bytes up to offset 200
// (or `fill` after the NUL), colour low byte first, float bits low byte first.
std::string record_bytes(const std::string& text, std::int16_t color, float blur, char fill = '\0');

}  // namespace eqtest
