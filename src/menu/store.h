// The equation store: "eqns.dat", a plain sequence of 207-byte records with no
// header, kept open for reading and update for the whole run and locked
// against a second program. Records are packed and unpacked byte by byte,
// little-endian, so the file's layout never depends on the host's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace eq {

// One equation: the text ended by a NUL, its colour code and its tolerance.
struct eqns {
  char eqn[201];
  std::int16_t color;
  float blur;
};

inline constexpr std::size_t eqn_size = sizeof(eqns::eqn);
inline constexpr std::size_t record_size = 207;  // eqn, then color at 201, blur at 203
static_assert(eqn_size == 201);
static_assert(eqn_size + sizeof(std::int16_t) + sizeof(float) == record_size);
static_assert(sizeof(float) == 4 && sizeof(std::uint32_t) == 4);

// The 207 bytes of a record as they lie in the file.
void pack_record(const eqns& ss, unsigned char (&b)[record_size]);
// Fills ss from the first n bytes of a record (n <= 207): a short piece lands
// in the record as far as it goes, as a short fread would leave it.
void unpack_record(const unsigned char* b, std::size_t n, eqns& ss);

// The open store. `f` is the stream the records are read and written through;
// `lock` is a second handle that only holds the advisory lock, so the lock
// stays held while `f` is closed and reopened.
struct Store {
  Store() = default;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store();

  std::FILE* f = nullptr;
  std::FILE* lock = nullptr;
  std::string path;       // "eqns.dat"
  std::string temp_path;  // "tempfile.dat", in the same folder
};

enum class OpenResult { ok, failed, in_use };
enum class RemoveResult {
  ok,             // gone; the next read yields the record that followed it
  no_temp,        // "tempfile.dat" could not be created: nothing removed
  write_failed,   // the new file could not be written in full: nothing removed
  reopen_failed,  // the record is gone but the store could not be opened again
};
enum class ClearResult {
  ok,             // empty and open again
  not_emptied,    // the file could not be emptied; the store is open as it was
  reopen_failed,  // the store is not open any more
};

// Creates the file when there is none ("ab+"), opens it for update ("rb+")
// and takes the lock; "tempfile.dat" lives beside path.
OpenResult open_store(Store& st, std::string path);
// Writes ss after the last record; true once the record is on disk. On a
// failure the file is cut back to its old length.
bool append_record(Store& st, const eqns& ss);
// Sets the read position to the first record.
void rewind_store(Store& st);
// Reads the next record into ss: true for one whole record; false at the
// end, at a trailing piece shorter than a record, or on a read error (the
// bytes that were read still land in ss).
bool read_record(Store& st, eqns& ss);
// Removes the record read last, rewriting the file through "tempfile.dat"
// (ss is the working buffer of the copy). On ok the store is positioned
// where the removed record began.
RemoveResult remove_one(Store& st, eqns& ss);
// Empties the file and opens it again.
ClearResult remove_all(Store& st);
// Closes the store and gives up the lock; safe to call twice.
void close_store(Store& st);

}  // namespace eq
