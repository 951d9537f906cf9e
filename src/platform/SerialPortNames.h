#pragma once
// Logical serial port names and their device paths.
//
// Files, settings and messages name ports "COM1" ... "COM256".  A name maps
// to a device through the mapping installed by the settings (the
// "[SerialPorts]" section: COM1=/dev/ttyUSB0); without an entry, COMn is
// /dev/ttyS<n-1>.
#include <QMap>
#include <QString>

namespace SerialPortNames {

// Port number of a logical name: "COM7" -> 7; 0 when the name is not
// "COM" followed by a number from 1 to 256.
int PortNumber(const QString& logicalName);

// The logical name as files and settings store it: "com3", " COM03 " ->
// "COM3"; empty when the text is no logical name (a device path, "COM0",
// "COM257", other text).
QString Normalize(const QString& name);

// Device path of a logical name; empty when the name is not a valid logical
// name.
QString DevicePath(const QString& logicalName);

// Installs the explicit entries (logical name -> device path).  Names are
// compared in upper case; entries with an invalid name or an empty path are
// ignored.  Replaces any earlier mapping.
void SetMapping(const QMap<QString, QString>& entries);
QMap<QString, QString> Mapping();

}  // namespace SerialPortNames
