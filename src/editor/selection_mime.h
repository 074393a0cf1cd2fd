#pragma once
// What a copy or a selection offers: the selected bytes as a snapshot of the document's
// pieces, turned into text only when a program asks for it. Owning the clipboard or the X
// selection so costs O(pieces) at the copy, whatever the size of the selection.

#include <QMimeData>
#include <QString>

#include "document/text_snapshot.h"

namespace kelpo {

// The exact bytes of a copy, beside its Unicode text.
inline const QString kGbkBytesMime = QStringLiteral("application/x-kelpo-gbk");

// The text of bytes for other programs, linear in the bytes, read where they lie: each
// character as the view shows it, CR LF as LF (this desktop's line end), a lone CR or LF and
// each byte that is no character as U+FFFD. A character may run across slices. The UTF-8 form
// is made in parts of about part_bytes that start after a CR LF, on threads.
inline constexpr std::size_t kTextPartBytes = 4 << 20;
QByteArray utf8_text_of(const TextSnapshot& bytes, std::size_t part_bytes = kTextPartBytes);
QString unicode_text_of(const TextSnapshot& bytes);

class SelectionMime : public QMimeData {
    Q_OBJECT
public:
    explicit SelectionMime(TextSnapshot bytes) : m_bytes(std::move(bytes)) {}
    // The bytes as they were at the copy.
    const TextSnapshot& bytes() const { return m_bytes; }

    // "text/plain" and the private type.
    QStringList formats() const override;
    bool hasFormat(const QString& mime) const override;

protected:
    // The private type's bytes from the pieces; the text as UTF-8 bytes when bytes are asked
    // for (another program reading the X selection), as a QString when a string is.
    QVariant retrieveData(const QString& mime, QMetaType type) const override;

private:
    TextSnapshot m_bytes;
};

}  // namespace kelpo
