/*
 * Defines the storage behind each category; QtWarningMsg is the lowest level it passes unless a
 * logging rule says otherwise.
 */
#include "foundation/LogCategories.h"

Q_LOGGING_CATEGORY(lcLink, "qelto.link", QtWarningMsg)
Q_LOGGING_CATEGORY(lcShell, "qelto.shell", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMeasure, "qelto.measure", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSetup, "qelto.setup", QtWarningMsg)
Q_LOGGING_CATEGORY(lcReport, "qelto.report", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCore, "qelto.core", QtWarningMsg)
