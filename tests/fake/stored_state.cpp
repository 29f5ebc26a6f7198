/*
 * Plants and reads back files in the test's directory byte for byte, without the program's own
 * state functions, so tests can also store content the program would not write.
 */
#include "tests/fake/stored_state.h"

#include <fstream>
#include <iterator>

namespace tavoru::fake {

void StoredStateTest::store(std::string_view name, std::string_view bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string StoredStateTest::stored(std::string_view name) const {
  std::ifstream in(dir / name, std::ios::binary);
  // A missing file reads as empty, just like an empty one.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tavoru::fake
