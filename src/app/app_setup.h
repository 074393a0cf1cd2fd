#pragma once
// What the application sets up before its window: its names for the desktop, its icon,
// Qt's own Simplified Chinese texts for the dialogs and buttons that Qt draws, and no
// settings file: Qt's dialogs keep nothing between runs either.

class QApplication;
class QString;

namespace kelpo {

// The desktop entry's and icon's name (org.example.kelpo.desktop, hicolor icon).
inline constexpr const char* kDesktopName = "org.example.kelpo";

void set_up_application(QApplication& app);

// Installs qtbase_zh_CN.qm from Qt's translations folder; false when it is not there (the
// dialogs then stay in English).
bool load_qt_translations(QApplication& app);

// Where a run's own temporary folder ("Kelpo-PID-XXXXXX") goes: $XDG_RUNTIME_DIR, else the
// temporary directory.
QString run_folder_base();
// Removes the run folders in base of processes that are gone; returns how many.
int remove_stale_run_folders(const QString& base);

}  // namespace kelpo
