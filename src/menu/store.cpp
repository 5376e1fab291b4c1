// The equation store over stdio streams. The store's stream is unbuffered, so
// every record goes straight to the file and a failed write leaves nothing
// behind to be flushed later. A writer's one stream also holds the lock; files
// made beside the store (the work file, a kept piece) are always new ones, so
// nothing that stood beside it is ever replaced or removed.
#include "menu/store.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>

#include "os/files.h"

namespace eq {

namespace {

constexpr std::size_t color_at = 201;
constexpr std::size_t blur_at = 203;
constexpr long rec = static_cast<long>(record_size);

// Replaces those bytes of a little-endian field at offset `at` that lie
// within the first n bytes of the record.
template <class U>
U merge_le(U old, const unsigned char* b, std::size_t n, std::size_t at) {
  for (std::size_t j = 0; j < sizeof(U) && at + j < n; ++j) {
    U mask = static_cast<U>(U{0xFF} << (8 * j));
    old = static_cast<U>((old & static_cast<U>(~mask)) | static_cast<U>(U{b[at + j]} << (8 * j)));
  }
  return old;
}

// The first free name of "<file>.piece", "<file>.piece.1", ".2", ...: a
// piece kept before is never overwritten.
std::FILE* create_piece_file(Store& st) {
  const std::string base = st.file + ".piece";
  for (int i = 0; i < 1000; ++i) {
    st.piece.file = i == 0 ? base : base + "." + std::to_string(i);
    bool taken = false;
    if (std::FILE* p = create_new(st.piece.file, file_mode(st.f), &taken)) return p;
    if (!taken) return nullptr;
  }
  return nullptr;
}

// Copies the bytes from `at` to the end `end` into a new file beside the
// store and puts them on the disk, so that cutting them off loses nothing.
// True when they are kept, or there are none.
bool keep_piece(Store& st, long at, long end) {
  if (at == end) return true;
  st.piece.bytes = end - at;
  unsigned char b[record_size];
  auto n = static_cast<std::size_t>(end - at);  // shorter than a record
  std::FILE* p = create_piece_file(st);
  if (!p) return false;
  bool ok = std::fseek(st.f, at, SEEK_SET) == 0 && std::fread(b, 1, n, st.f) == n &&
            std::fwrite(b, 1, n, p) == n && sync_file(p);
  if (!ok) {
    std::clearerr(st.f);
    drop_made(p, st.piece.file);  // ours: made new above
    return false;
  }
  std::fclose(p);
  sync_dir(st.piece.file);
  st.piece.kept = true;
  return true;
}

// Copies every whole record from the store to t, but the one at filepos:
// that one is left out, or replaced by *with when there is one.
bool copy_others(Store& st, std::FILE* t, long filepos, eqns& ss, const eqns* with) {
  std::rewind(st.f);
  while (read_record(st, ss)) {
    const bool that = std::ftell(st.f) == filepos + rec;  // it ends where the last read ended
    if (that && with == nullptr) continue;
    unsigned char b[record_size];
    pack_record(that ? *with : ss, b);
    if (std::fwrite(b, 1, record_size, t) != record_size) return false;
  }
  return !std::ferror(st.f);
}

// Opens for update and locks the file that path names now: a lock won on a
// file that another program has just replaced by a rename is let go and
// tried again. A try that had to wait does not count against the tries: the
// file was replaced by the writer waited for, and the next try waits anew
// for the remaining time.
OpenResult open_writer(Store& st, double wait) {
  using clock = std::chrono::steady_clock;
  const clock::time_point start = clock::now();
  for (int tries = 0; tries < 16;) {
    FileKind kind = FileKind::regular;
    int error = 0;
    std::FILE* f = open_regular(st.path, true, kind, &error);
    if (!f) {
      if (kind == FileKind::dangling) {
        st.link_to = dangling_target(st.path);
        st.why = "a symbolic link to " + st.link_to + ", which does not exist";
        return OpenResult::failed;
      }
      if (kind == FileKind::regular || kind == FileKind::missing) {
        st.why = error_text(error);
        return OpenResult::failed;
      }
      st.kind = kind_name(kind);
      st.why = "not a regular file (" + st.kind + ")";
      return OpenResult::not_regular;
    }
    double left = wait;
    if (wait > 0)
      left = std::max(0.0, wait - std::chrono::duration<double>(clock::now() - start).count());
    bool waited = false;
    LockResult r = lock_file(f, left, &waited);
    if (r != LockResult::ok) {
      std::fclose(f);
      st.why = r == LockResult::busy ? "in use by another eqplot or eqtool" : "cannot be locked";
      return r == LockResult::busy ? OpenResult::in_use : OpenResult::failed;
    }
    st.file = link_target(st.path);
    if (same_file(f, st.path) && !st.file.empty() && same_file(f, st.file)) {
      st.f = f;
      return OpenResult::ok;
    }
    std::fclose(f);
    if (!waited) ++tries;
  }
  st.why = "replaced again and again while it was opened";
  return OpenResult::failed;
}

// Opens for reading only, without a lock: a writer only appends a record in
// one write, cuts the file, or renames a whole new file over it, so a reader
// sees whole records and at most a piece at the end, which it never reads as
// a record.
OpenResult open_reader(Store& st) {
  FileKind kind = FileKind::regular;
  int error = 0;
  st.f = open_regular(st.path, false, kind, &error);
  if (st.f) return OpenResult::ok;
  if (kind == FileKind::missing) return OpenResult::ok;  // nothing stored yet
  if (kind == FileKind::regular) {
    st.why = error_text(error);
    return OpenResult::failed;
  }
  st.kind = kind_name(kind);
  st.why = "not a regular file (" + st.kind + ")";
  return OpenResult::not_regular;
}

// All the bytes of the file behind f, read from its start.
bool read_all(std::FILE* f, std::string& out) {
  out.clear();
  if (std::fseek(f, 0, SEEK_SET) != 0) return false;
  char b[4096];
  for (std::size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;) out.append(b, n);
  return !std::ferror(f);
}

// Writes bytes to a new file beside the store, made as the work file is (a
// fresh name, O_EXCL, the store's mode), and puts them on the disk; temp is
// its name. nullptr when it cannot.
std::FILE* write_beside(Store& st, const std::string& bytes, std::string& temp) {
  std::FILE* t = create_beside(st.file, file_mode(st.f), temp);
  if (!t) return nullptr;
  if (std::fwrite(bytes.data(), 1, bytes.size(), t) != bytes.size() || !sync_file(t)) {
    drop_made(t, temp);
    return nullptr;
  }
  return t;
}

// Keeps the store's bytes as they are now in its undo file: a new file,
// synced, then renamed over the undo file's name, so whatever stood there (a
// link, a FIFO) is replaced, never followed or written through. Only then
// may the store change. The position of st.f is left anywhere.
bool keep_undo(Store& st) {
  std::string bytes, temp;
  if (!read_all(st.f, bytes)) {
    std::clearerr(st.f);
    return false;
  }
  std::FILE* u = write_beside(st, bytes, temp);
  if (!u) return false;
  if (std::rename(temp.c_str(), undo_file(st).c_str()) != 0) {
    drop_made(u, temp);
    return false;
  }
  std::fclose(u);
  sync_dir(st.file);
  return true;
}

// Sets aside a trailing piece before a change that would cut it off: true
// when there is none or it is kept. The position of st.f is left anywhere.
bool keep_trailing_piece(Store& st) {
  if (std::fseek(st.f, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(st.f);
  return end >= 0 && keep_piece(st, end - end % rec, end);
}

}  // namespace

void pack_record(const eqns& ss, unsigned char (&b)[record_size]) {
  std::memcpy(b, ss.eqn, eqn_size);
  auto color = std::bit_cast<std::uint16_t>(ss.color);
  auto blur = std::bit_cast<std::uint32_t>(ss.blur);
  for (std::size_t j = 0; j < 2; ++j)
    b[color_at + j] = static_cast<unsigned char>(color >> (8 * j));
  for (std::size_t j = 0; j < 4; ++j) b[blur_at + j] = static_cast<unsigned char>(blur >> (8 * j));
}

void unpack_record(const unsigned char* b, std::size_t n, eqns& ss) {
  n = std::min(n, record_size);
  std::memcpy(ss.eqn, b, std::min(n, eqn_size));
  ss.color =
      std::bit_cast<std::int16_t>(merge_le(std::bit_cast<std::uint16_t>(ss.color), b, n, color_at));
  ss.blur = std::bit_cast<float>(merge_le(std::bit_cast<std::uint32_t>(ss.blur), b, n, blur_at));
}

Store::~Store() {
  close_store(*this);
}

std::string work_file(const std::string& file) {
  return beside_pattern(file);
}

std::string piece_line(const Piece& p) {
  std::string n = std::to_string(p.bytes);
  std::string how = p.kept ? "kept in " : "cannot be kept in ";
  if (p.bytes == 1)
    return n + " byte after the last whole record " + (p.kept ? "was " : "") + how + p.file;
  return n + " bytes after the last whole record " + (p.kept ? "were " : "") + how + p.file;
}

OpenResult open_store(Store& st, std::string path, Access a, double wait) {
  close_store(st);
  st.path = std::move(path);
  st.file.clear();
  st.temp_path.clear();
  st.kind.clear();
  st.link_to.clear();
  st.why.clear();
  st.piece = {};
  return a == Access::update ? open_writer(st, wait) : open_reader(st);
}

bool append_record(Store& st, const eqns& ss) {
  return append_records(st, &ss, 1);
}

bool append_records(Store& st, const eqns* recs, std::size_t n) {
  st.piece = {};
  if (!st.f || std::fseek(st.f, 0, SEEK_END) != 0) return false;
  long end = std::ftell(st.f);
  if (end < 0) return false;
  long at = end - end % rec;  // a trailing piece is kept and cut off, so the
  if (at != end) {            // new records start on a record boundary
    if (!keep_piece(st, at, end) || !truncate_file(st.f, at)) return false;
  }
  if (std::fseek(st.f, at, SEEK_SET) != 0) return false;
  // A few records a write: a reader meanwhile sees whole records and at most
  // a piece after them, which it never takes for one.
  constexpr std::size_t batch = 64;
  unsigned char b[batch * record_size];
  bool ok = true;
  for (std::size_t i = 0; ok && i < n; i += batch) {
    const std::size_t k = std::min(batch, n - i);
    for (std::size_t j = 0; j < k; ++j) {
      unsigned char one[record_size];
      pack_record(recs[i + j], one);
      std::memcpy(b + j * record_size, one, record_size);
    }
    ok = std::fwrite(b, record_size, k, st.f) == k;
  }
  ok = ok && sync_file(st.f);
  if (!ok) {
    std::clearerr(st.f);
    truncate_file(st.f, at);  // all or none, and no half-written record to shift later ones
    std::fseek(st.f, at, SEEK_SET);
  }
  return ok;
}

void rewind_store(Store& st) {
  if (st.f) std::rewind(st.f);
}

bool read_record(Store& st, eqns& ss) {
  if (!st.f) return false;
  unsigned char b[record_size];
  std::size_t n = std::fread(b, 1, record_size, st.f);
  unpack_record(b, n, ss);
  return n == record_size;
}

namespace {

// remove_one, or replace_one when with is not nullptr.
RemoveResult rewrite_one(Store& st, eqns& ss, const eqns* with) {
  st.piece = {};
  st.temp_path.clear();
  if (!st.f) return RemoveResult::write_failed;
  long pos = std::ftell(st.f);
  if (pos < rec) return RemoveResult::write_failed;  // no record has been read
  long filepos = pos - rec;

  // The work file is always new, under a name that nothing had: whatever
  // stands beside the store stays as it is.
  std::FILE* t = create_beside(st.file, file_mode(st.f), st.temp_path);
  if (!t) return RemoveResult::no_temp;
  auto give_up = [&](RemoveResult r) {
    drop_made(t, st.temp_path);
    std::clearerr(st.f);
    std::fseek(st.f, pos, SEEK_SET);
    return r;
  };

  // The copy takes whole records only, so a trailing piece is kept first.
  if (!keep_trailing_piece(st))
    return give_up(st.piece.bytes > 0 ? RemoveResult::no_piece : RemoveResult::write_failed);

  if (!keep_undo(st)) return give_up(RemoveResult::no_undo);
  bool ok = copy_others(st, t, filepos, ss, with) && sync_file(t);
  // The new file takes the lock before it takes the old one's name, so the
  // store is never unlocked under its name. It replaces the file behind a
  // link, never the link.
  ok = ok && lock_file(t) == LockResult::ok && same_file(st.f, st.file);
  ok = ok && std::rename(st.temp_path.c_str(), st.file.c_str()) == 0;
  if (!ok) return give_up(RemoveResult::write_failed);
  sync_dir(st.file);
  std::fclose(st.f);  // and with it the old file's lock
  st.f = t;
  std::fseek(st.f, filepos, SEEK_SET);
  return RemoveResult::ok;
}

}  // namespace

RemoveResult remove_one(Store& st, eqns& ss) {
  return rewrite_one(st, ss, nullptr);
}

RemoveResult replace_one(Store& st, eqns& ss, const eqns& with) {
  return rewrite_one(st, ss, &with);
}

ClearResult remove_all(Store& st) {
  st.piece = {};
  if (!st.f) return ClearResult::not_emptied;
  if (!keep_trailing_piece(st)) {
    std::clearerr(st.f);
    std::rewind(st.f);
    return st.piece.bytes > 0 ? ClearResult::no_piece : ClearResult::not_emptied;
  }
  const bool empty = std::fseek(st.f, 0, SEEK_END) == 0 && std::ftell(st.f) == 0;
  if (!empty && !keep_undo(st)) {  // an empty store keeps the undo of what emptied it
    std::clearerr(st.f);
    std::rewind(st.f);
    return ClearResult::no_undo;
  }
  // Through the locked stream, never by name: a file swapped in under the
  // store's name meanwhile is not touched.
  bool ok = truncate_file(st.f, 0) && sync_file(st.f);
  std::rewind(st.f);
  return ok ? ClearResult::ok : ClearResult::not_emptied;
}

std::string undo_file(const Store& st) {
  return st.file + ".undo";
}

namespace {

// The undo by one swap of the two names, where the file system offers it:
// the undo file becomes the store and the store the undo file at one moment,
// so a stop at any point leaves both states on the disk. Only an undo file
// of our own is taken as the store (a stranger's file in the folder would
// become a store its owner can write); failed when the swap cannot be made
// or not checked, and the copies below are made instead.
UndoResult swap_undo(Store& st, const std::string& name) {
  FileKind kind = FileKind::regular;
  std::FILE* u = open_own(name, kind, true);
  if (!u) return UndoResult::failed;
  if (!own_file(u) || lock_file(u) != LockResult::ok || !same_file(st.f, st.file) ||
      !swap_names(name, st.file)) {
    std::fclose(u);
    return UndoResult::failed;
  }
  if (!same_file(u, st.file)) {
    // Something else stood at the undo name by the time of the swap: put it
    // back where it was, and the store with it.
    swap_names(name, st.file);
    std::fclose(u);
    return UndoResult::failed;
  }
  sync_dir(st.file);
  std::fclose(st.f);  // and with it the old file's lock
  st.f = u;
  return UndoResult::ok;
}

}  // namespace

UndoResult undo_store(Store& st) {
  if (!st.f) return UndoResult::failed;
  const std::string name = undo_file(st);
  FileKind kind = FileKind::regular;
  std::FILE* u = open_own(name, kind);
  if (!u) {
    if (kind == FileKind::missing) return UndoResult::nothing;
    if (kind == FileKind::regular) return UndoResult::failed;
    st.kind = kind_name(kind);
    return UndoResult::not_regular;
  }
  std::fclose(u);
  if (UndoResult r = swap_undo(st, name); r != UndoResult::failed) return r;
  u = open_own(name, kind);
  if (!u) return UndoResult::failed;
  std::string before, now;
  const bool read = read_all(u, before);
  std::fclose(u);
  if (!read || !read_all(st.f, now)) {
    std::clearerr(st.f);
    return UndoResult::failed;
  }
  std::string stemp, utemp;
  std::FILE* t = write_beside(st, before, stemp);
  if (!t) return UndoResult::failed;
  std::FILE* k = write_beside(st, now, utemp);
  if (!k) {
    drop_made(t, stemp);
    return UndoResult::failed;
  }
  // The store is renamed first: a stop between the renames leaves it after
  // the undo, with the undo file still holding the same bytes.
  bool ok = lock_file(t) == LockResult::ok && same_file(st.f, st.file) &&
            std::rename(stemp.c_str(), st.file.c_str()) == 0;
  if (!ok) {
    drop_made(t, stemp);
    drop_made(k, utemp);
    return UndoResult::failed;
  }
  std::fclose(st.f);
  st.f = t;
  std::rewind(st.f);
  if (std::rename(utemp.c_str(), name.c_str()) != 0) {
    drop_made(k, utemp);
  } else {
    std::fclose(k);
  }
  sync_dir(st.file);
  return UndoResult::ok;
}

void close_store(Store& st) {
  if (st.f) std::fclose(st.f);
  st.f = nullptr;
}

}  // namespace eq
