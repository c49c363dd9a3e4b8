/*
 * Converts between program text and QString through UTF-8: Utf8Encode and Utf8Decode handle the
 * program side, and the sizes are passed explicitly, so embedded NUL bytes are kept.
 */
#include "platform/gui/QtText.h"

#include "platform/Text.h"

#include <QByteArray>

namespace korim {

QString ToQString(std::string_view programText) {
    const std::string utf8 = Utf8Encode(programText);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromQString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return Utf8Decode(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

} // namespace korim
