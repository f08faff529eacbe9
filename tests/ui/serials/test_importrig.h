#pragma once
#include "moduleanswer.h"
#include "testfiles.h"
#include "toolfixture.h"

#include "core/protocol/crc16.h"
#include "core/protocol/frames.h"
#include "ui/serials/importcontroller.h"
#include "core/serials/observationtext.h"
#include "ui/serials/observationwindow.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

// A window on a memory port (COM4, open), with helpers for serial-number
// files and the write request of the import frame. The module on the line
// stores every write and says so (answerWrites), unless a test silences it.
struct ImportRig {
    AnsweringPort port; // outlives the window
    ToolFixture tool;

    explicit ImportRig(const QByteArray& modSet = "1,10,40,1")
        : tool(modSet)
    {
        tool.start(&port);
        QDir(tool.folder()).mkpath(QStringLiteral("txt"));
        answerWrites(true);
    }

    // The module answers every write, stored or not.
    void answerWrites(bool stored)
    {
        port.answer = [this, stored](const QByteArray& request) { AnswerAsModule(port, WriteReply(request, stored)); };
    }
    // The module says nothing.
    void silence() { port.answer = nullptr; }
    // The answer to the last write, as the module sends it.
    void answerLast(bool stored) { AnswerAsModule(port, WriteReply(port.written.last(), stored)); }

    // Waits until no write of the import frame waits or is on the line.
    bool writesDone(int timeoutMs = 5000)
    {
        return QTest::qWaitFor([this] { return !importer().writing(); }, timeoutMs);
    }
    // One step of the automatic import, and its write's verdict.
    bool tick()
    {
        importer().Timer5Tick();
        return writesDone();
    }

    // `count` distinct serial numbers, valid by the text rules.
    static QStringList Serials(int count)
    {
        QStringList serials;
        for (int k = 1; k <= count; ++k)
            serials.append(QStringLiteral("28 %1 %2 34 56 00 00 %3")
                               .arg(k % 256, 2, 16, QLatin1Char('0'))
                               .arg(k / 256 + 0xA0, 2, 16, QLatin1Char('0'))
                               .arg((k * 7) % 256, 2, 16, QLatin1Char('0'))
                               .toUpper());
        return serials;
    }

    QString writeFile(const QString& path, const QByteArray& content)
    {
        if (!WriteFileBytes(path, content))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // A list file as the save writes it, in the txt folder.
    QString writeList(const QString& name, const QStringList& serials, int count = -1)
    {
        QByteArray content = QByteArray::number(count < 0 ? serials.size() : count) + "\r\n";
        for (const QString& serial : serials)
            content += '"' + serial.toLatin1() + "\"\r\n";
        return writeFile(tool.folder() + QStringLiteral("/txt/") + name, content);
    }

    // Chooses the file in the open dialog (an empty path cancels it).
    void importFile(const QString& path)
    {
        tool.dialogs.openAnswers.append(path);
        tool.click(QStringLiteral("cmdOpenFile"));
    }

    kx::ObservationText& window() { return tool.observation()->text(); }
    kx::ImportController& importer() { return *tool.window().importer(); }

    QStringList checkWindow() const
    {
        QStringList texts;
        for (int i = 0; i < 8; ++i)
            texts.append(tool.box(QStringLiteral("txtSenseSn(%1)").arg(i))->text());
        return texts;
    }

    // The write request for position k on address 1, channel 1.
    static QByteArray WriteFrame(int position, const QString& serial, int channel = 1)
    {
        kx::SerialBytes bytes{};
        const QStringList groups = serial.split(QLatin1Char(' '));
        for (int i = 0; i < 8; ++i)
            bytes[size_t(i)] = quint8(groups.at(i).toUInt(nullptr, 16));
        return kx::WriteSerialFrame(1, quint8(channel), quint8(position), bytes);
    }

    // The module's answer to a write: address, 22, 0C, status, the 8 bytes, CRC.
    static QByteArray WriteReply(const QByteArray& request, bool stored)
    {
        QByteArray reply = request.left(3);
        reply.append(char(stored ? 0x28 : 0x00));
        reply.append(request.mid(5, 8));
        return kx::WithCrc(reply);
    }
};
