#pragma once
// The one crossing between program text (CP936) and Qt's strings.
#include <QString>

#include <string>
#include <string_view>

namespace korim {

QString ToQString(std::string_view programText);
// Characters CP936 lacks become "?".
std::string FromQString(const QString& text);

} // namespace korim
