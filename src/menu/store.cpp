// The equation store over stdio streams. The store's stream is unbuffered, so
// every record goes straight to the file and a failed write leaves nothing
// behind to be flushed later; the lock lives on a handle of its own.
#include "menu/store.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/files.h"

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

std::string beside(const std::string& path, const char* name) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return name;
  return path.substr(0, slash + 1) + name;
}

// Opens the file for reading and update, unbuffered.
std::FILE* open_update(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb+");
  if (f) std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

// Locks the file that path names now: a lock won on a file that another
// program has just replaced by a rename is let go and tried again.
OpenResult take_lock(Store& st) {
  for (int tries = 0; tries < 16; ++tries) {
    std::FILE* l = std::fopen(st.path.c_str(), "rb");
    if (!l) return OpenResult::failed;
    LockResult r = lock_file(l);
    if (r != LockResult::ok) {
      std::fclose(l);
      return r == LockResult::busy ? OpenResult::in_use : OpenResult::failed;
    }
    if (same_file(l, st.path)) {
      st.lock = l;
      return OpenResult::ok;
    }
    std::fclose(l);
  }
  return OpenResult::failed;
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

OpenResult open_store(Store& st, std::string path) {
  close_store(st);
  st.path = std::move(path);
  st.temp_path = beside(st.path, "tempfile.dat");
  if (std::FILE* a = std::fopen(st.path.c_str(), "ab+")) std::fclose(a);  // creates it if missing
  OpenResult r = take_lock(st);
  if (r != OpenResult::ok) return r;
  st.f = open_update(st.path);
  if (!st.f) {
    close_store(st);
    return OpenResult::failed;
  }
  return OpenResult::ok;
}

bool append_record(Store& st, const eqns& ss) {
  if (!st.f || std::fseek(st.f, 0, SEEK_END) != 0) return false;
  long end = std::ftell(st.f);
  if (end < 0) return false;
  long at = end - end % rec;  // a trailing piece shorter than a record is cut off, so
  if (at != end) {            // the new record starts on a record boundary
    if (!truncate_file(st.f, at) || std::fseek(st.f, at, SEEK_SET) != 0) return false;
  }
  unsigned char b[record_size];
  pack_record(ss, b);
  bool ok = std::fwrite(b, 1, record_size, st.f) == record_size && sync_file(st.f);
  if (!ok) {
    std::clearerr(st.f);
    truncate_file(st.f, at);  // a half-written record would shift every later one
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

RemoveResult remove_one(Store& st, eqns& ss) {
  if (!st.f) return RemoveResult::write_failed;
  long pos = std::ftell(st.f);
  if (pos < rec) return RemoveResult::write_failed;  // no record has been read
  long filepos = pos - rec;
  std::FILE* t = std::fopen(st.temp_path.c_str(), "wb");
  if (!t) return RemoveResult::no_temp;
  copy_mode(st.f, t);

  // Copy every record but the one that ends where the last read ended.
  std::rewind(st.f);
  bool ok = true;
  while (ok && read_record(st, ss)) {
    if (std::ftell(st.f) == filepos + rec) continue;
    unsigned char b[record_size];
    pack_record(ss, b);
    ok = std::fwrite(b, 1, record_size, t) == record_size;
  }
  ok = ok && !std::ferror(st.f) && sync_file(t);
  // The new file takes the lock before it takes the old one's name, so the
  // store is never unlocked under its name.
  ok = ok && lock_file(t) == LockResult::ok;
  ok = ok && std::rename(st.temp_path.c_str(), st.path.c_str()) == 0;
  if (!ok) {
    std::fclose(t);
    std::remove(st.temp_path.c_str());
    std::clearerr(st.f);
    std::fseek(st.f, pos, SEEK_SET);
    return RemoveResult::write_failed;
  }
  sync_dir(st.path);
  std::fclose(st.f);
  std::fclose(st.lock);
  st.lock = t;
  st.f = open_update(st.path);
  if (!st.f) return RemoveResult::reopen_failed;
  std::fseek(st.f, filepos, SEEK_SET);
  return RemoveResult::ok;
}

ClearResult remove_all(Store& st) {
  if (st.f) std::fclose(st.f);
  st.f = nullptr;
  bool emptied = false;
  if (std::FILE* w = std::fopen(st.path.c_str(), "wb")) {  // same file, so the lock stays
    emptied = sync_file(w);
    std::fclose(w);
  }
  st.f = open_update(st.path);
  if (!st.f) return ClearResult::reopen_failed;
  return emptied ? ClearResult::ok : ClearResult::not_emptied;
}

void close_store(Store& st) {
  if (st.f) std::fclose(st.f);
  if (st.lock) std::fclose(st.lock);
  st.f = nullptr;
  st.lock = nullptr;
}

}  // namespace eq
