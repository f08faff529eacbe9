#pragma once
#include "core/common/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The two settings files in the program's folder: one line of comma-separated
// decimal whole numbers ending in CR LF.
namespace kx {

struct CommSettings {
    int PortNumber = 4;    // n of COMn
    int BaudRate = 9600;   // 8 data bits, no parity, 1 stop bit
};

struct ModuleSettings {
    int DefaultAddress = 1;     // 1 to 250
    int ChannelCount = 1;       // 1 to 10
    int SensorsPerChannel = 40; // 1 to 160
    int ModuleCount = 1;        // any 16-bit value
};

inline const char* CommSettingsFileName() { return "comm.set"; }
inline const char* ModuleSettingsFileName() { return "ModSet.set"; }

// What reading a settings file gave: the values to use (designed values for
// every field the file could not supply) and, when the file is present but
// not wholly usable, one line per replaced field.
template <typename T>
struct SettingsLoad {
    T values;
    bool present = false;
    QStringList replaced; // e.g. "通道数：1"
    QString reason;       // why the file as a whole could not be read, if so
    bool needsMessage() const { return !replaced.isEmpty(); }
};

// Splits the content into fields: a comma or a line end separates them,
// blanks around a field are skipped, blank lines are skipped.
QStringList SettingsFields(const QByteArray& content);

SettingsLoad<CommSettings> ParseCommSettings(const QByteArray& content);
SettingsLoad<ModuleSettings> ParseModuleSettings(const QByteArray& content);

// Reads the file; a missing file gives the designed values without a message.
SettingsLoad<CommSettings> LoadCommSettings(const QString& path);
SettingsLoad<ModuleSettings> LoadModuleSettings(const QString& path);

// The single message shown when a present file could not be used as it stands.
QString SettingsLoadMessage(const QString& fileName, const QString& reason,
                            const QStringList& replaced);

// "4,9600\r\n": whole numbers, no blanks, a minus sign for negatives.
QByteArray SettingsLine(const QVector<double>& wholeNumbers);

// The module-settings save: the four box texts checked as the save checks
// them. Gives the line ModSet.set receives, or the refusal whose reasons are
// shown in order (one message box each) when nothing may be written.
Result<QByteArray> CheckModuleSettings(const QString& address, const QString& channels,
                                       const QString& sensors, const QString& modules);

} // namespace kx
