#pragma once
// The file named on the command line, read on a thread of its own while Qt starts (the window
// system, fonts and plugins take about as long as reading 100 MB), then handed to the
// window's first load of that very path.

#include <cstddef>
#include <optional>
#include <string>

#include "text/bytes/bytes.h"
#include "text/files/text_file.h"

namespace kelpo {

struct EarlyFile {
    Bytes bytes;     // as load_text_file gives them: normalised, within the capacity
    FileStamp seen;  // the file as it was opened
};

// Starts load_text_file(path, max_bytes) on a thread; a read already started is dropped.
void start_early_read(const std::string& path, std::size_t max_bytes);
// The early read, waited for, when it was started for exactly this path and capacity: its
// bytes, or its error thrown here. Any other early read is dropped. After the first call there
// is none.
std::optional<EarlyFile> take_early_read(const std::string& path, std::size_t max_bytes);

}  // namespace kelpo
