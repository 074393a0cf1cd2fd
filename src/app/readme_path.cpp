/*
 * Lists the Readme paths in order of preference and picks the first that exists as a file.
 */
#include "app/readme_path.h"

#include <QDir>
#include <QFileInfo>

namespace kelpo {

QStringList readme_candidates(const QString& program_dir, const QString& current_dir) {
    const QDir program(program_dir);
    return {program.filePath(kReadmeName),
            QDir::cleanPath(program.filePath(QStringLiteral(KELPO_DATA_FROM_BIN "/") + kReadmeName)),
            QDir(current_dir).filePath(kReadmeName)};
}

QString find_readme(const QString& program_dir, const QString& current_dir) {
    // A folder of that name fails isFile, so the search moves on to the next place.
    for (const QString& path : readme_candidates(program_dir, current_dir))
        if (QFileInfo(path).isFile()) return path;
    return kReadmeName;
}

}  // namespace kelpo
