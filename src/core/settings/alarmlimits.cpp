/*
 * Keeps temperature limits as text lines and judges readings against them. Loading passes the
 * file's bytes to the parser, which checks each line by itself and then the merged limits of every
 * channel. Saving runs the same merged check before it formats the lines and replaces the file.
 * Channel 0 means the whole installation in the text and in messages, but its pair is held apart
 * from the map of channels.
 */
#include "core/settings/alarmlimits.h"

#include "core/common/atomicfile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace kx {

namespace {
constexpr double kLowest = -55.0; // the sensors' range
constexpr double kHighest = 125.0;

QString LimitText(const std::optional<double>& limit)
{
    return limit ? QString::number(*limit, 'f', 2) : QString();
}

Refusal BadLine(int line, const QString& why)
{
    return Refuse(QStringLiteral("报警限值文件 %1 第 %2 行%3。").arg(QLatin1String(AlarmLimitsFileName())).arg(line).arg(why));
}

Refusal Crossed(const QString& scope)
{
    return Refuse(QStringLiteral("%1的上限低于下限。").arg(scope));
}

QString Scope(int channel)
{
    return channel == 0 ? QStringLiteral("全部通道") : QStringLiteral("通道%1").arg(channel);
}
} // namespace

LimitPair AlarmLimits::forChannel(int channel) const
{
    // Upper and lower are inherited separately. With 35 and -5 for the installation and only an
    // upper limit of 30 for channel 3, channel 3 gets 30 and -5.
    LimitPair limits = all;
    const auto own = channels.constFind(channel);
    if (own != channels.cend()) {
        if (own->upper)
            limits.upper = own->upper;
        if (own->lower)
            limits.lower = own->lower;
    }
    return limits;
}

LimitState AlarmLimits::classify(int channel, double celsius) const
{
    const LimitPair limits = forChannel(channel);
    // Both comparisons are strict, so a reading exactly on a limit is still within.
    if (limits.upper && celsius > *limits.upper)
        return LimitState::Above;
    if (limits.lower && celsius < *limits.lower)
        return LimitState::Below;
    return LimitState::Within;
}

bool AlarmLimits::isEmpty() const
{
    if (all.upper || all.lower)
        return false;
    for (const LimitPair& pair : channels)
        if (pair.upper || pair.lower)
            return false;
    return true;
}

QByteArray AlarmLimitsBytes(const AlarmLimits& limits)
{
    // The installation's line is written even without limits, as "0,,"; a channel with neither
    // limit gets no line, since it inherits both anyway.
    QStringList lines{QStringLiteral("0,%1,%2").arg(LimitText(limits.all.upper), LimitText(limits.all.lower))};
    for (auto it = limits.channels.cbegin(); it != limits.channels.cend(); ++it) {
        if (it->upper || it->lower)
            lines.append(QStringLiteral("%1,%2,%3").arg(it.key()).arg(LimitText(it->upper), LimitText(it->lower)));
    }
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

Result<std::optional<double>> LimitFromText(const QString& text, const QString& name)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::optional<double>();
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !(value >= kLowest && value <= kHighest))
        return Refuse(QStringLiteral("%1必须是 -55 到 125 之间的温度，或留空。").arg(name));
    return std::optional<double>(value);
}

Result<AlarmLimits> ParseAlarmLimits(const QByteArray& bytes)
{
    AlarmLimits limits;
    const QStringList lines = QString::fromLatin1(bytes).split(QRegularExpression(QStringLiteral("\r?\n")));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        // Blank lines are skipped but still counted, so i + 1 in a message is the line's place in
        // the file.
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(','));
        bool ok = false;
        const int channel = fields.value(0).trimmed().toInt(&ok);
        if (fields.size() != 3 || !ok || channel < 0 || channel > 10)
            return BadLine(i + 1, QStringLiteral("不是“通道,上限,下限”"));
        const Result<std::optional<double>> upper = LimitFromText(fields.at(1), QStringLiteral("上限"));
        const Result<std::optional<double>> lower = LimitFromText(fields.at(2), QStringLiteral("下限"));
        if (!upper || !lower)
            return BadLine(i + 1, QStringLiteral("的限值不是 -55 到 125 之间的温度"));
        // A later line for the same scope replaces the whole earlier pair, empty fields included.
        const LimitPair pair{*upper, *lower};
        if (channel == 0)
            limits.all = pair;
        else
            limits.channels.insert(channel, pair);
    }
    // Crossing can only be judged after the last line, because a channel may inherit one side.
    // "0,35,-5" and "3,,40" are each in order, yet channel 3 ends with 35 over 40 and is refused.
    // Scope 0 comes first, so a crossed installation pair is reported as such and not as channel
    // 1.
    for (int channel = 0; channel <= 10; ++channel) {
        const LimitPair pair = channel == 0 ? limits.all : limits.forChannel(channel);
        if (pair.upper && pair.lower && *pair.upper < *pair.lower)
            return Crossed(Scope(channel));
    }
    return limits;
}

Result<AlarmLimits> LoadAlarmLimits(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return AlarmLimits{};
    if (!file.open(QIODevice::ReadOnly))
        return Refuse(QStringLiteral("无法读取报警限值文件 %1：%2").arg(path, file.errorString()));
    return ParseAlarmLimits(file.readAll());
}

Status SaveAlarmLimits(const QString& path, const AlarmLimits& limits)
{
    // The same check as after parsing, made before the file is touched, so a refused save leaves
    // the old file in place.
    for (int channel = 0; channel <= 10; ++channel) {
        const LimitPair pair = channel == 0 ? limits.all : limits.forChannel(channel);
        if (pair.upper && pair.lower && *pair.upper < *pair.lower)
            return Crossed(Scope(channel));
    }
    return WriteFileReplacing(path, AlarmLimitsBytes(limits));
}

} // namespace kx
