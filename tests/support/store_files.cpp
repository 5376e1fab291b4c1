// Temporary folders and file helpers for the store and menu tests.
#include "support/store_files.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace eqtest {

TempDir::TempDir() {
  // mkdtemp writes the name it picks over the six X's, so the template has to be a writable
  // string, and path is set only after the call.
  std::string tmpl = (std::filesystem::temp_directory_path() / "eqtest-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path = tmpl;
}

std::vector<std::string> TempDir::names() const {
  std::vector<std::string> n;
  for (const auto& e : std::filesystem::directory_iterator(path))
    n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Gives the owner back the rights a test may have taken from the folder, without which its
  // entries could not be removed; ec keeps the destructor from throwing.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path, ec);
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string deep_name(const TempDir& d, const std::string& name, std::size_t room) {
  constexpr std::size_t path_max = 4095;
  std::filesystem::path p = d.path;
  // Each folder costs its name and one slash; the 1 is the slash before name. room must leave this
  // above zero, since size_t wraps.
  std::size_t n = path_max - room - p.string().size() - 1 - name.size();  // for the folders
  // With n = 202, a folder of 200 would leave 1 byte, a slash without a name; 100 leaves 101,
  // which one more folder of 100 fills.
  while (n > 0) {
    // Folders of 200 bytes, then one that fills the rest; never one of 0.
    const std::size_t c = n > 203 ? 200 : n > 201 ? 100 : n - 1;
    p /= std::string(c, 'd');
    n -= c + 1;
  }
  std::filesystem::create_directories(p);
  return (p / name).string();
}

std::string record_bytes(const std::string& text, std::int16_t color, float blur, char fill) {
  std::string b = text;
  b.push_back('\0');
  // Cuts as well as pads, so the colour starts at offset 201 even after overlong text.
  b.resize(201, fill);
  auto u = static_cast<std::uint16_t>(color);
  b.push_back(static_cast<char>(u & 0xFF));
  b.push_back(static_cast<char>(u >> 8));
  // 1.0f is 0x3F800000, stored as 00 00 80 3F.
  auto f = std::bit_cast<std::uint32_t>(blur);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((f >> (8 * i)) & 0xFF));
  return b;
}

}  // namespace eqtest
