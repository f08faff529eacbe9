/*
 * Reads the two settings files field by field, puts designed values where a field is unusable, and
 * builds the lines to be saved. A load goes from the file's bytes through the field splitter to a
 * table of rules, one rule per field in file order, and the resulting numbers fill the settings
 * struct by position. The rule tables, the struct members and the saved line must therefore keep
 * the same order. The check before a save is stricter than a load: it refuses bad input instead of
 * replacing it.
 */
#include "core/settings/settingsfile.h"

#include "core/common/boxnumber.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <optional>

namespace kx {

namespace {

// The bounds are inclusive and lie within int, which keeps the narrowing cast in ParseField
// lossless.
struct FieldRule {
    QString name;
    int designed;
    long long low;
    long long high;
};

std::optional<int> ParseField(const QString& field, const FieldRule& rule)
{
    // Ten digits at most always fit a long long, so a value such as 9999999999 is read correctly
    // and then fails the range test instead of overflowing.
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d{1,10}$"));
    if (!whole.match(field).hasMatch())
        return std::nullopt;
    const long long value = field.toLongLong();
    if (value < rule.low || value > rule.high)
        return std::nullopt;
    return static_cast<int>(value);
}

// Takes the first rules.size() fields; each unusable one gets its designed
// value and a line in `replaced`.
QVector<int> ApplyRules(const QByteArray& content, const QVector<FieldRule>& rules,
                        QStringList* replaced)
{
    const QStringList fields = SettingsFields(content);
    QVector<int> values;
    for (int i = 0; i < rules.size(); ++i) {
        std::optional<int> value;
        // A missing field and an unusable one end the same way: "4,abc" and "4" both give 4 and
        // 9600 with one line for the baud rate. Fields beyond the rules are ignored.
        if (i < fields.size())
            value = ParseField(fields.at(i), rules.at(i));
        if (!value)
            replaced->append(QStringLiteral("%1：%2").arg(rules.at(i).name).arg(rules.at(i).designed));
        values.append(value.value_or(rules.at(i).designed));
    }
    return values;
}

const QVector<FieldRule>& CommRules()
{
    // The designed values come from the structs' default members, so a default is changed there
    // and not here.
    static const QVector<FieldRule> rules = {
        {QStringLiteral("串口号"), CommSettings().PortNumber, -32768, 32767},
        {QStringLiteral("波特率"), CommSettings().BaudRate, 1, 4000000},
    };
    return rules;
}

const QVector<FieldRule>& ModuleRules()
{
    static const QVector<FieldRule> rules = {
        {QStringLiteral("默认操作设备地址"), ModuleSettings().DefaultAddress, 1, 250},
        {QStringLiteral("通道数"), ModuleSettings().ChannelCount, 1, 10},
        {QStringLiteral("每个通道支持传感器数"), ModuleSettings().SensorsPerChannel, 1, 160},
        {QStringLiteral("模块总数"), ModuleSettings().ModuleCount, -32768, 32767},
    };
    return rules;
}

template <typename T>
SettingsLoad<T> LoadFile(const QString& path, const std::function<SettingsLoad<T>(const QByteArray&)>& parse,
                         const QVector<FieldRule>& rules)
{
    // A missing file returns before `present` is set and with nothing in `replaced`, so it causes
    // no message.
    if (!QFileInfo::exists(path))
        return SettingsLoad<T>{};
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        SettingsLoad<T> load;
        load.present = true;
        load.reason = QFileInfo(path).isFile() ? file.errorString() : QStringLiteral("不是一个文件");
        // Every field is listed because needsMessage() looks only at `replaced`; with `reason`
        // alone the failure would go unreported.
        for (const FieldRule& rule : rules)
            load.replaced.append(QStringLiteral("%1：%2").arg(rule.name).arg(rule.designed));
        return load;
    }
    // A settings file is one short line; anything far longer is not one.
    SettingsLoad<T> load = parse(file.read(4096));
    load.present = true;
    return load;
}

} // namespace

QStringList SettingsFields(const QByteArray& content)
{
    QString text = QString::fromLatin1(content);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList fields;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        QString fieldsOfLine = line.trimmed();
        if (fieldsOfLine.isEmpty())
            continue;
        // A comma at the end of a line and the line end are one separator.
        if (fieldsOfLine.endsWith(QLatin1Char(',')))
            fieldsOfLine.chop(1);
        // Empty fields inside a line are kept so that later ones hold their position: "1,,40"
        // gives three fields, and only the second falls back to its designed value. "1," followed
        // by a line "40" gives just two.
        for (const QString& field : fieldsOfLine.split(QLatin1Char(',')))
            fields.append(field.trimmed());
    }
    return fields;
}

SettingsLoad<CommSettings> ParseCommSettings(const QByteArray& content)
{
    SettingsLoad<CommSettings> load;
    load.present = true;
    const QVector<int> v = ApplyRules(content, CommRules(), &load.replaced);
    load.values = CommSettings{v[0], v[1]};
    return load;
}

SettingsLoad<ModuleSettings> ParseModuleSettings(const QByteArray& content)
{
    SettingsLoad<ModuleSettings> load;
    load.present = true;
    const QVector<int> v = ApplyRules(content, ModuleRules(), &load.replaced);
    load.values = ModuleSettings{v[0], v[1], v[2], v[3]};
    return load;
}

SettingsLoad<CommSettings> LoadCommSettings(const QString& path)
{
    return LoadFile<CommSettings>(path, ParseCommSettings, CommRules());
}

SettingsLoad<ModuleSettings> LoadModuleSettings(const QString& path)
{
    return LoadFile<ModuleSettings>(path, ParseModuleSettings, ModuleRules());
}

QString SettingsLoadMessage(const QString& fileName, const QString& reason,
                            const QStringList& replaced)
{
    QString text = reason.isEmpty()
        ? QStringLiteral("设置文件“%1”的内容不完整或有误，").arg(fileName)
        : QStringLiteral("设置文件“%1”无法读取（%2），").arg(fileName, reason);
    text += QStringLiteral("以下各项已改用默认值：\n");
    text += replaced.join(QLatin1Char('\n'));
    text += QStringLiteral("\n\n文件未被修改；在“仪器设置”页保存设置后，它将被新的设置替换。");
    return text;
}

QByteArray SettingsLine(const QVector<double>& wholeNumbers)
{
    QByteArray line;
    for (int i = 0; i < wholeNumbers.size(); ++i) {
        if (i > 0)
            line += ',';
        line += QByteArray::number(wholeNumbers.at(i) + 0.0, 'f', 0); // + 0.0: no "-0"
    }
    return line + "\r\n";
}

Result<QByteArray> CheckModuleSettings(const QString& address, const QString& channels,
                                       const QString& sensors, const QString& modules)
{
    // The order in which the boxes are checked, which differs from both the parameters and the
    // saved line. The text members are references to the caller's strings.
    const struct {
        const QString& text;
        const char* name;
    } boxes[] = {
        {channels, "通道数"},
        {address, "默认操作设备地址"},
        {sensors, "每个通道支持传感器数"},
        {modules, "模块总数"},
    };
    for (const auto& box : boxes) {
        // The first box without a number ends the check, so the values read below can be
        // dereferenced.
        if (!BoxNumber(box.text))
            return Refuse(QStringLiteral("“%1”中的内容不是有效的数字，请检查后再保存").arg(QString::fromUtf8(box.name)));
    }
    const double c = *BoxNumber(channels);
    const double a = *BoxNumber(address);
    const double s = *BoxNumber(sensors);
    const double m = *BoxNumber(modules);
    // Range faults are collected, so one save attempt can report several. The bounds are tested
    // before rounding down: 10.5 channels are refused, although the floor would be 10.
    QStringList refusals;
    if (c < 1 || c > 10)
        refusals.append(QStringLiteral("模块通道数最大为1，最大为10，请检查后再保存"));
    if (a < 1 || a > 250)
        refusals.append(QStringLiteral("设备地址最小值为1，最大为250，请检查后再保存"));
    if (s < 1 || s > 160)
        refusals.append(QStringLiteral("一个通道最多接传感器数为160，最少为1，请检查后再保存"));
    if (!refusals.isEmpty())
        return Refuse(refusals);
    // File order, as in ModuleRules: address, channels, sensors, modules.
    return SettingsLine({ToWhole(a, Rounding::Floor), ToWhole(c, Rounding::Floor), ToWhole(s, Rounding::Floor),
                         ToWhole(m, Rounding::Floor)});
}

} // namespace kx
