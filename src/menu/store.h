// The equation store: "eqns.dat", a plain sequence of 207-byte records with no
// header, kept open for reading and update for the whole run and locked
// against a second writer; readers open it read-only and take no lock. Records are packed and
// unpacked byte by byte, little-endian, so the file's layout never depends on the host's.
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

// What Append, Remove one or Remove all did with a trailing piece shorter
// than a record, which each would cut off: its bytes are first kept in a file
// of their own.
struct Piece {
  std::int64_t bytes = 0;  // 0: the file ended on a record boundary
  std::string file;        // where they were kept, or the name that could not be made
  bool kept = false;
};

// The open store. `f` is the stream the records are read and written through;
// opened for update it also holds the advisory lock, which excludes every
// other writer of the same file.
struct Store {
  Store() = default;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store();

  std::FILE* f = nullptr;  // none for a store opened for reading that does not exist
  std::string path;        // as given: "eqns.dat"
  std::string file;        // the regular file behind path: path, or where its link leads
  std::string temp_path;   // the last Remove one's work file, or its pattern when none was made
  std::string kind;        // what path names, when Open refused it as no regular file
  std::string link_to;     // failed: a writer's path is a link to nothing, which leads here
  std::string why;         // the reason Open failed or refused: "Permission denied"
  Piece piece;             // of the last Append, Remove one or Remove all
};

enum class Access {
  update,  // a writer: created when missing, locked against every other writer
  read,    // a reader: no lock, nothing created; a missing store reads as empty
};
enum class OpenResult {
  ok,
  failed,
  in_use,       // another writer holds the lock
  not_regular,  // a folder, a FIFO, a device...: Store::kind says which
};
enum class RemoveResult {
  ok,            // gone; the next read yields the record that followed it
  no_temp,       // the work file could not be created: nothing removed
  no_piece,      // a trailing piece could not be kept: nothing removed
  write_failed,  // the new file could not be written in full: nothing removed
  no_undo,       // the undo file could not be made: nothing removed
};
enum class ClearResult {
  ok,           // empty, and still open and locked
  not_emptied,  // the file could not be emptied
  no_piece,     // a trailing piece could not be kept: nothing removed
  no_undo,      // the undo file could not be made: nothing removed
};
enum class UndoResult {
  ok,           // the store and its undo file have swapped their bytes
  nothing,      // there is no undo file
  not_regular,  // a link, FIFO, folder... stands at its name: Store::kind says which
  failed,       // it could not be read, or the store not rewritten: nothing changed
};

// How long a writer's Open waits for another writer to let go of the lock
// before it is refused as in use: 0 not at all, or a number of seconds.
inline constexpr double wait_forever = -1;  // as long as it takes

// The names of the work files of the store whose regular file is `file`: a
// new file in the same folder, ".<name>.XXXXXX" with six random characters
// in place of the X's ("d/.eqns.dat.k3Zq0a" for "d/eqns.dat"). Each is made
// under a name nothing else has, so no store and no file of anyone's is ever
// taken for one.
std::string work_file(const std::string& file);
// The line that tells the user about a piece:
// "N bytes after the last whole record were kept in F".
std::string piece_line(const Piece& p);

// Opens the regular file at path (or where a link at path leads). For update
// the file is created when nothing stands at path, and the lock is taken,
// waiting for it as `wait` says; a link to nothing fails (see Store::link_to),
// never followed to make its target. A FIFO, folder or device is refused at once, never
// waited on.
OpenResult open_store(Store& st, std::string path, Access a = Access::update, double wait = 0);
// Writes ss after the last whole record; true once the record is on disk. A
// trailing piece is kept in a file first (see Store::piece) and cut off; when
// it cannot be kept, nothing is written. On a failure the file is cut back to
// its old length.
bool append_record(Store& st, const eqns& ss);
// Writes the n records recs[0..n) after the last whole record, as
// append_record does one: true once all are on disk; on a failure the file
// is cut back to its old length, so either all of them are stored or none.
bool append_records(Store& st, const eqns* recs, std::size_t n);
// Sets the read position to the first record.
void rewind_store(Store& st);
// Reads the next record into ss: true for one whole record; false at the
// end, at a trailing piece shorter than a record, or on a read error (the
// bytes that were read still land in ss).
bool read_record(Store& st, eqns& ss);
// Removes the record read last, rewriting the file through a new work file
// that is renamed over it (ss is the working buffer of the copy); the
// store's bytes are kept in its undo file and a trailing piece in a file of
// its own first. On ok the store is positioned where the
// removed record began.
RemoveResult remove_one(Store& st, eqns& ss);
// Replaces the record read last by `with`, in its place, as remove_one
// removes it: through a new work file renamed over the store, the store's
// bytes kept in its undo file and a trailing piece in a file of its own
// first. On ok the store is positioned where the record begins.
RemoveResult replace_one(Store& st, eqns& ss, const eqns& with);
// Empties the file through the open, locked stream; its bytes are kept in
// the undo file (unless it is empty already) and a trailing piece in a file
// first, and when either cannot be, nothing is removed.
ClearResult remove_all(Store& st);
// The file that keeps the bytes a removal changed, beside the store's
// regular file: "<file>.undo" ("d/eqns.dat.undo").
std::string undo_file(const Store& st);
// Puts the undo file's bytes back as the store and keeps the bytes it
// replaces as the new undo file, so a second undo redoes. The store is
// replaced by a rename, never lost: a stop half way leaves it before or after.
UndoResult undo_store(Store& st);
// Closes the store and gives up the lock; safe to call twice.
void close_store(Store& st);

}  // namespace eq
