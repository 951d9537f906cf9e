#pragma once
// The maker's contact texts the help page shows.
#include <QString>

namespace HelpTexts {
inline const QString kWebAddress = QStringLiteral("https://www.nerova-instruments.example");
inline const QString kMailAddress = QStringLiteral("service@nerova-instruments.example");
inline const QString kRightsLine = QStringLiteral("Copyright (C) Nerova Instruments. All rights reserved.");
}  // namespace HelpTexts
