#pragma once
// A skip for a test whose service CI provides: the PostgreSQL test cluster,
// the X server and the installed faces the pixel references need.  Under
// CI=true (as CI runs the suite) a missing service fails the test instead of
// being counted as a pass; elsewhere the test is skipped and says why
// (scripts/test lists every skip with its reason at the end of the run).
#include <QString>
#include <QTest>

#define QELTO_SKIP_OR_FAIL_IN_CI(reason)                                                          \
  do {                                                                                            \
    const QString qeltoWhy = (reason);                                                            \
    if (qEnvironmentVariable("CI") == QLatin1String("true"))                                      \
      QFAIL(qPrintable(qeltoWhy + QStringLiteral(" (CI provides this; there a skip fails the run)"))); \
    QSKIP(qPrintable(qeltoWhy));                                                                  \
  } while (false)
