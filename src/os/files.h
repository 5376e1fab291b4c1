// The few file services the equation store needs beyond the standard library:
// opens that never wait and never leak into child programs, new files that are
// never made through a planted name, an advisory lock, syncing and cutting.
// The store stays free of OS headers by calling these.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace eq {

enum class LockResult { ok, busy, failed };

// What stands at a name, as far as the store cares. `dangling` is a symbolic
// link (or a chain of them) that ends at a name where nothing stands.
enum class FileKind {
  missing,
  regular,
  folder,
  fifo,
  char_device,
  block_device,
  socket,
  dangling,
  link,  // a symbolic link where none is followed
  other
};

// The kind as a person would name it: "FIFO", "folder", "character device", ...
const char* kind_name(FileKind k);

// Opens the regular file at path (a symbolic link to one is followed) as an
// unbuffered binary stream whose descriptor is close-on-exec: for reading and
// update, created with mode 0666 less the umask when nothing stands at path,
// or for reading only. A file is never created through a link: for update, a
// dangling link is refused (kind dangling). The open never waits on a FIFO or
// a device: such a name is refused with nullptr, and kind says what it is
// (missing or regular when the open failed for another reason); *error (when
// given) is then the system's error number, or 0 for a refused kind.
std::FILE* open_regular(const std::string& path, bool update, FileKind& kind, int* error = nullptr);
// Makes a new file at path with the permission bits mode, for reading and
// update, close-on-exec: never through a link and never over a name that is
// already taken. nullptr when it cannot; then *taken (when given) says
// whether the name was already taken.
std::FILE* create_new(const std::string& path, unsigned mode, bool* taken = nullptr);
// The names of the files create_beside makes for path: in path's folder, a
// dot, path's last component (cut to leave room for the rest within 255
// bytes), a dot and six characters, written here as "XXXXXX":
// "d/eqns.dat" gives "d/.eqns.dat.XXXXXX".
std::string beside_pattern(const std::string& path);
// Makes a new file beside path to be renamed over it later, as mkstemp does:
// named by beside_pattern with the X's replaced by random letters and digits,
// tried under fresh names while a name is taken, made with O_EXCL and
// O_NOFOLLOW so that nothing standing beside path is ever opened, replaced or
// removed. Its permission bits are mode, or without mode those of the regular
// file at path, or those of a new file under the umask when there is none.
// nullptr when no such file can be made (temp is then the pattern); temp is
// its name otherwise.
std::FILE* create_beside(const std::string& path, unsigned mode, std::string& temp);
std::FILE* create_beside(const std::string& path, std::string& temp);
// Gives the new file f room for n bytes before they are written, where the
// file system can (nothing happens where it cannot): ext4 then has no
// delayed blocks to write out when the file is renamed over an older one,
// which it otherwise does within the rename. The file's size stays as it is.
void reserve_space(std::FILE* f, std::size_t n);
// Opens the regular file at path itself for reading, unbuffered and
// close-on-exec, never through a symbolic link and never waiting on a FIFO
// or a device: nullptr otherwise, with kind saying what stands there
// (missing, link, fifo...; regular when the open failed for another reason).
// With update, open for reading and writing.
std::FILE* open_own(const std::string& path, FileKind& kind, bool update = false);
// Swaps what the names a and b stand for in one step, where the system can
// (renameat2's RENAME_EXCHANGE, on most local file systems): no moment shows
// either name missing or both naming one file. False, with nothing changed,
// where it cannot.
bool swap_names(const std::string& a, const std::string& b);
// True when the file behind f belongs to the user this process runs as.
bool own_file(std::FILE* f);
// What stands at path, a symbolic link followed (missing when nothing does).
FileKind kind_at(const std::string& path);
// Removes the file f made by create_new or create_beside, by its name temp,
// but only while that name is still f's: a file someone put in its place is
// left alone. f is closed.
void drop_made(std::FILE* f, const std::string& temp);
// The regular file behind path: where a symbolic link finally leads, as an
// absolute path, or path itself when it is no link. Empty when a link cannot
// be followed.
std::string link_target(const std::string& path);
// Where the dangling symbolic link at path leads: the name, after every link
// of a chain, at which nothing stands (relative to path's folder when the
// link holds a relative name).
std::string dangling_target(const std::string& path);
// The system's text for an error number: "Permission denied" ("cannot be
// opened" for 0, when the system gave none).
std::string error_text(int error);

// Takes an exclusive advisory lock on the file behind f. It is held until f
// is closed. Held by another, it is waited for up to wait seconds: 0 not at
// all, a negative wait as long as it takes. *waited (when given) says whether
// the lock was held by another at first.
LockResult lock_file(std::FILE* f, double wait = 0, bool* waited = nullptr);
// True when f is still the file that path names (not replaced or removed).
bool same_file(std::FILE* f, const std::string& path);
// Writes f's buffer and asks the system to put the file's data on the disk.
bool sync_file(std::FILE* f);
// Makes a rename or creation in the folder of path last (best effort).
void sync_dir(const std::string& path);
// The permission bits of the file behind f (0666 when they cannot be read).
unsigned file_mode(std::FILE* f);
// Cuts the file behind f to size bytes (after flushing f).
bool truncate_file(std::FILE* f, std::int64_t size);
// Makes a write past the file size limit (ulimit -f) fail as a full disk
// does, instead of ending the program with SIGXFSZ in the middle of a record.
void ignore_size_limit_signal();

}  // namespace eq

namespace eq {

// Where a program that writes a whole file at path (a picture) puts it, a
// symbolic link followed to where it finally leads.
enum class OutKind {
  replace,   // a regular file or nothing: a new file made beside path is renamed over it
  in_place,  // no regular file (a pipe, a terminal, a device, /proc/self/fd/N): written as is
  dangling,  // a link that leads to nothing: path is the missing name it leads to
  failed,    // the links cannot be followed: err says why
};
struct OutPlace {
  OutKind kind = OutKind::failed;
  std::string path;  // replace: the file itself, its links resolved; in_place: the name given
  int err = 0;
};
OutPlace out_place(const std::string& path);
// Opens path, which is no regular file, for writing in place: never created,
// cut or replaced, and a terminal never becomes this program's. nullptr when
// it cannot be opened (errno says why), or, with regular set, when a regular
// file stands there after all.
std::FILE* open_in_place(const std::string& path, bool& regular);

}  // namespace eq
