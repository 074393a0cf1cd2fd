#pragma once
// Where 关于加密解密 finds Readme.txt.

#include <QString>
#include <QStringList>

namespace kelpo {

inline const QString kReadmeName = QStringLiteral("Readme.txt");

// The places looked at, in order: beside the program (a build folder), the program's data
// folder as installed relative to it, then the current folder.
QStringList readme_candidates(const QString& program_dir, const QString& current_dir);

// The first candidate that is a file; the bare name when none is, which the desktop then
// looks for in the current folder and, not finding it, opens nothing.
QString find_readme(const QString& program_dir, const QString& current_dir);

}  // namespace kelpo
