/*
 * Reads, reports and writes the list of module addresses, and holds the list in use. Loading
 * splits the file with the field splitter of the settings files and sorts the fields into usable
 * addresses and rejected texts, so one bad field does not cost the others. The held list is
 * separate from the file: setting it writes nothing and only signals the change.
 */
#include "core/settings/modulelist.h"

#include "core/protocol/replycheck.h"
#include "core/settings/settingsfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace kx {

namespace {
// The addresses that name one module; 250 is every module's, 0 nobody's.
constexpr int kLowestAddress = 1;
constexpr int kHighestAddress = kWildcardAddress - 1;
// A list of every address is far shorter than this.
constexpr qint64 kLongestFile = 4096;
} // namespace

ModuleListLoad ParseModuleList(const QByteArray& content)
{
    static const QRegularExpression whole(QStringLiteral("^\\+?\\d{1,3}$"));
    ModuleListLoad load;
    for (const QString& field : SettingsFields(content)) {
        if (field.isEmpty())
            continue;
        const int address = field.toInt();
        // The pattern limits the form and the range the value: "+5" and "005" both give 5, while
        // "-5", "5.0" and "250" are rejected.
        if (!whole.match(field).hasMatch() || address < kLowestAddress || address > kHighestAddress) {
            load.rejected.append(field);
            continue;
        }
        // A repeated address is dropped without a message and keeps its first place: "5,1,5" gives
        // 5, 1.
        if (!load.addresses.contains(address))
            load.addresses.append(address);
    }
    return load;
}

ModuleListLoad LoadModuleList(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        ModuleListLoad load;
        load.reason = QFileInfo(path).isFile() ? file.errorString() : QStringLiteral("不是一个文件");
        return load;
    }
    return ParseModuleList(file.read(kLongestFile));
}

QString ModuleListLoadMessage(const ModuleListLoad& load)
{
    const QString name = QString::fromLatin1(ModuleListFileName());
    if (!load.reason.isEmpty())
        return QStringLiteral("模块列表文件“%1”无法读取（%2），本次运行不使用模块列表。").arg(name, load.reason);
    return QStringLiteral("模块列表文件“%1”中有无效的设备地址，已略过：%2\n\n其余地址照常使用；扫描总线后“使用这些模块”将替换该文件。")
        .arg(name, load.rejected.join(QStringLiteral(", ")));
}

QByteArray ModuleListLine(const QList<int>& addresses)
{
    QVector<double> numbers;
    for (int address : addresses)
        numbers.append(address);
    return SettingsLine(numbers);
}

void ModuleList::setAddresses(const QList<int>& addresses)
{
    // Order counts in this comparison, so the same addresses in another order do emit the signal.
    if (addresses == m_addresses)
        return;
    m_addresses = addresses;
    emit changed();
}

} // namespace kx
