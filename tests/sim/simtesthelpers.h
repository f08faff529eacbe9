#pragma once

// Small helpers shared by the simulator's tests.

#include "crc.h"
#include "module.h"
#include "options.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

namespace simtest {

// "01 03 00 01" -> bytes
inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// How many lines of a log match `pattern`.
inline int countLines(const QStringList& lines, const QString& pattern)
{
    return int(lines.filter(QRegularExpression(pattern)).size());
}

inline QString hexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// A frame with its CRC appended.
inline QByteArray frame(const char* bytesWithoutCrc)
{
    return kxsim::withCrc(hex(bytesWithoutCrc));
}

// The line a command line describes.
inline kxsim::LineSetup setupFor(const QStringList& args)
{
    kxsim::SimConfig config;
    QString error;
    if (!kxsim::parseCommandLine(QStringList{QStringLiteral("kx7300e-sim")} + args, &config, &error))
        qFatal("bad test command line: %s", qPrintable(error));
    return config.line;
}

// The register the module gives for `hundredths`, high byte first.
inline QByteArray reg(int hundredths)
{
    const quint16 value = kxsim::temperatureRegister(hundredths);
    QByteArray bytes;
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
    return bytes;
}

inline QByteArray serialBytes(const kxsim::Serial& serial)
{
    return QByteArray(reinterpret_cast<const char*>(serial.data()), int(serial.size()));
}

} // namespace simtest
