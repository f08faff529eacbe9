#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The modules on the line: the addresses a bus scan found and the operator
// chose to use. They are kept in a file of their own beside ModSet.set, one
// line of addresses in the form of the settings files ("1,5,9" and CR LF),
// so that ModSet.set keeps its own four fields.
namespace kx {

inline const char* ModuleListFileName() { return "ModList.set"; }

// What reading the module list gave: the addresses that are module
// addresses (1 to 249), each once, in file order; and the fields passed over.
struct ModuleListLoad {
    QList<int> addresses;
    QStringList rejected; // fields that are no module address, as written
    QString reason;       // why the file could not be read at all, if so
    bool needsMessage() const { return !rejected.isEmpty() || !reason.isEmpty(); }
};

ModuleListLoad ParseModuleList(const QByteArray& content);
// A missing file is an empty list, without a message.
ModuleListLoad LoadModuleList(const QString& path);
// The message shown when a present file could not be used as it stands.
QString ModuleListLoadMessage(const ModuleListLoad& load);

// "1,5,9\r\n"
QByteArray ModuleListLine(const QList<int>& addresses);

// The list in use for the run: loaded at start-up, replaced when the
// operator takes the modules a scan found.
class ModuleList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QList<int>& addresses() const { return m_addresses; }
    void setAddresses(const QList<int>& addresses);

signals:
    void changed();

private:
    QList<int> m_addresses;
};

} // namespace kx
