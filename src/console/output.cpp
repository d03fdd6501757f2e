// Standard output gathered in a buffer, on top of the platform's raw write.
#include <cstring>

#include "console/console.hpp"

namespace console {

void write(output& out, std::string_view text) {
  if (text.size() > out.buffer.size() - out.size) {
    flush(out);
    if (text.size() > out.buffer.size()) {
      write_output(text);
      return;
    }
  }
  std::memcpy(out.buffer.data() + out.size, text.data(), text.size());
  out.size += text.size();
}

void flush(output& out) {
  write_output({out.buffer.data(), out.size});
  out.size = 0;
}

}  // namespace console
