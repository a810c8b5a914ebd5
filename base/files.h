// Reading the program's own files safely: only regular files are opened, and never by a call
// that could block. A FIFO named like a data file would otherwise hang the program until some
// writer came, and a link to a device (/dev/zero, a terminal) would feed it without end.
#pragma once

#include <cstddef>
#include <string>

namespace base {

// Opens `path` read-only when it is a regular file (a symbolic link to one is followed) and
// returns the descriptor, with blocking reads. -1 otherwise, `error` set to an errno value:
// EINVAL for a FIFO or a device, EISDIR for a folder, the open's own error when it failed.
int open_regular(const std::string& path, int& error);

// Reads the whole of a regular file into `text`. False with `error` set when open_regular
// refuses it, a read fails, or it holds more than `max_bytes` (EFBIG); `text` then holds at
// most max_bytes + 1 bytes of it.
bool read_regular_file(const std::string& path, std::size_t max_bytes, std::string& text,
                       int& error);

}  // namespace base
