#pragma once
// The program's settings, kept in one place.

#include <QString>
#include <cstddef>

#include "text/bytes/capacity.h"

namespace kelpo {

struct AppSettings {
    // The largest text the editor takes; past it a file is refused, and a command's result
    // too, with "Text exceeds memo capacity" before anything changes; typing and pasting past
    // it beep.
    std::size_t max_document_bytes = kMemoCapacity;
    // Print goes to this PDF file instead of the default printer when it is set.
    QString print_to_pdf;
    // The maker as the About box names it, the home page that 访问主页 opens and the address
    // that 给我Email writes to (UTF-8). The project has no public site yet: these are names
    // under a reserved domain until it has one.
    const char* maker = "Kelpo developers";
    const char* home_page = "https://kelpo.example.org/";
    const char* mail_address = "developers@kelpo.example.org";
};

}  // namespace kelpo
