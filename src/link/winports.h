#pragma once
#include "link/commport.h"

#include <QList>
#include <QString>

// The serial ports as Windows knows them. Built on Windows only.
namespace kx {

// The COM ports the system lists (the device map and the adapters' drivers),
// each with its adapter's maker and name as Device Manager shows them, in
// number order: COM2 before COM10.
QList<SystemPort> ListWindowsPorts();

// Why `device` (COMn) could not be opened, as Windows says it: opened once
// more for the system's own error, sorted into in use, no such port and no
// access, with its words in the system's language in `words`. A port that
// another program holds and one the user may not open both answer "access
// denied"; only the held one also refuses an open that asks for no access.
// When it opens this time, Other, and `words` stay as given.
CommPort::OpenFailure WindowsOpenFailure(const QString& device, QString* words);

} // namespace kx
