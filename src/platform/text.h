#pragma once

#include <string>
#include <string_view>

#include <QString>

#include "platform/gbk.h"

// GBK text (the data's encoding) where it meets Qt. Bytes that do not decode become U+FFFD;
// characters that GBK cannot hold become '?'.
QString GbkToQString(std::string_view gbk);
std::string QStringToGbk(const QString& text);
