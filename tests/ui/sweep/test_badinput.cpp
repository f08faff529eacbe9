// Every text box of every page, given text that is no number, out of range
// or odd, and then every button of its page clicked: the program goes on,
// no frame goes out with a byte taken from a box that holds no such byte,
// the refusals come where they should, and the settings files change only
// when a save was meant to write them.
#include "core/common/boxnumber.h"
#include "core/protocol/crc16.h"
#include "core/serials/serialwrite.h"
#include "core/settings/settingsfile.h"
#include "core/protocol/linetiming.h"
#include "memorycommport.h"
#include "module.h"
#include "testfiles.h"
#include "toolfixture.h"
#include "ui/shell/tabcontrol.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace kx;

namespace {

bool CrcRight(const QByteArray& frame)
{
    return frame.size() >= 3 && WithCrc(frame.left(frame.size() - 2)) == frame;
}

// The module on the far end of the in-memory line: the simulator's own
// rules, answering as a module does: once the request and its answer have
// had their line time.
class ModuleLinePort : public MemoryCommPort {
public:
    ModuleLinePort()
        : m_line([] {
            kxsim::LineSetup setup;
            setup.modules = {kxsim::ModuleSetup{}};
            setup.fixed = true;
            return setup;
        }())
    {
    }

protected:
    bool writeDevice(const QByteArray& bytes) override
    {
        if (!MemoryCommPort::writeDevice(bytes))
            return false;
        // Whatever address a box gives, a module there answers: a request
        // left to its deadline would only make the sweep slow.
        QByteArray reply;
        if (CrcRight(bytes)) {
            QByteArray asked = bytes.left(bytes.size() - 2);
            asked[0] = char(1);
            reply = m_line.handle(WithCrc(asked), 0);
            if (reply.size() > 2) {
                reply = reply.left(reply.size() - 2);
                reply[0] = bytes.at(0);
                reply = WithCrc(reply);
            }
        }
        if (!reply.isEmpty()) {
            const int ms = int(LineTimeMs(int(bytes.size()), baudRate()) + LineTimeMs(int(reply.size()), baudRate())) + 3;
            QTimer::singleShot(ms, Qt::PreciseTimer, this, [this, reply] { inject(reply); });
        }
        return true;
    }

private:
    kxsim::Line m_line;
};

// What a box feeds: the button that uses it, whether a text is a value the
// box can give, and where its byte stands in the frame that button sends.
struct BoxRule {
    QString button;
    std::function<bool(const QString&)> valid;
    int frameByte = -1;                                // -1: the button sends nothing from it
    std::function<quint8(const QString&)> byteOf = {}; // the byte a valid text gives
};

bool IsByte(const QString& text, Rounding rounding) { return bool(BoxByte(text, rounding, QString())); }
quint8 ByteOf(const QString& text, Rounding rounding) { return BoxByte(text, rounding, QString()).valueOr(0); }

BoxRule ByteRule(const QString& button, int frameByte, Rounding rounding = Rounding::Floor)
{
    return {button, [rounding](const QString& t) { return IsByte(t, rounding); }, frameByte,
            [rounding](const QString& t) { return ByteOf(t, rounding); }};
}

// A guard box: a byte that does not cut to 0.
BoxRule GuardRule(const QString& button, int frameByte, Rounding rounding)
{
    return {button,
            [rounding](const QString& t) {
                return IsByte(t, rounding) && ToWhole(BoxNumber(t).value_or(0), Rounding::Floor) != 0;
            },
            frameByte, [rounding](const QString& t) { return ByteOf(t, rounding); }};
}

BoxRule IntervalRule(const QString& button)
{
    return {button, [](const QString& t) { return bool(BoxInterval(t, QString())); }};
}

const QMap<QString, BoxRule>& Rules()
{
    static const QMap<QString, BoxRule> rules = {
        {"txtStationID", ByteRule("comDoOnce", 0)},
        {"txtFunID", ByteRule("comDoOnce", 1)},
        {"txtChannel", ByteRule("comDoOnce", 2)},
        {"txtStartID", ByteRule("comDoOnce", 3)},
        {"txtDataLength", ByteRule("comDoOnce", 5)},
        {"txtTimerSet(0)", IntervalRule("cmdOneM")},
        {"txtTimerSet(1)", IntervalRule("CmdReadDataCircle")},
        {"txtSearchAdd", ByteRule("cmdAutoSearch", 0, Rounding::HalfEven)},
        {"txtSearchChannel", GuardRule("cmdAutoSearch", 3, Rounding::HalfEven)},
        {"txtSearchNum", ByteRule("cmdAutoSearch", 5, Rounding::HalfEven)},
        {"txtObjStationID", ByteRule("cmdAutoInput", 0)},
        {"txtObjChnid", GuardRule("cmdAutoInput", 3, Rounding::Floor)},
        {"txtSensorReadID", ByteRule("cmdAutoInput", 4)},
        {"txtSta", ByteRule("cmdReadSensorID", 0)},
        {"txtChnId", ByteRule("cmdReadSensorID", 3)},
        {"TXTsensorID", ByteRule("cmdReadSensorID", 5)},
        {"txtInputAddid", ByteRule("cmdFirst", 0)},
        {"txtObjChannelID", ByteRule("cmdFirst", 3)},
        {"txtTimer5", IntervalRule("cmdWriteAllSn")},
    };
    return rules;
}

const QStringList kSettingsBoxes{"txtDoADDress", "txtChnnelNum", "txtMaxofSensor", "txtModuleNum"};

// The texts every box is given: nothing, blanks, letters, forms a careless
// converter takes for numbers, a long text, and one past each end of the
// byte and interval ranges and of the module settings.
QStringList BadTexts()
{
    return {QString(),
            QStringLiteral("   "),
            QStringLiteral("abc"),
            QStringLiteral("1e9"),
            QStringLiteral("-0"),
            QStringLiteral("0x10"),
            QStringLiteral("１２"),
            QString(1000, QLatin1Char('9')),
            QStringLiteral("-1"),
            QStringLiteral("256"),
            QStringLiteral("65536"),
            QStringLiteral("0"),
            QStringLiteral("11"),
            QStringLiteral("161"),
            QStringLiteral("251"),
            QStringLiteral("100")};
}

// The text boxes of a page the operator can type into (the grid's value
// boxes are the tool's output).
QList<QLineEdit*> TextBoxes(QWidget* page)
{
    QList<QLineEdit*> boxes;
    for (QLineEdit* box : page->findChildren<QLineEdit*>()) {
        if (box->isReadOnly() || box->objectName().startsWith(QLatin1String("txtValue")))
            continue;
        boxes << box;
    }
    return boxes;
}

QString BoxName(QLineEdit* box)
{
    if (auto* combo = qobject_cast<QComboBox*>(box->parentWidget()))
        return combo->objectName();
    return box->objectName();
}

// A window on the module line with one channel and a list of three imported
// serial numbers, so that every button has something to do.
struct Rig {
    ModuleLinePort port;
    ToolFixture tool{"1,1,40,1", "4,19200"}; // the fastest line: the sweep clicks thousands of times

    Rig()
    {
        tool.start(&port);
        QDir(tool.folder()).mkpath(QStringLiteral("txt"));
        const QString list = tool.folder() + QStringLiteral("/txt/list.txt");
        WriteFileBytes(list, "3\r\n\"28 FF 12 34 56 00 00 AB\"\r\n\"28 01 12 34 56 00 00 0C\"\r\n"
                             "\"28 02 12 34 56 00 00 0D\"\r\n");
        tool.dialogs.openAnswers << list;
        tool.click(QStringLiteral("cmdOpenFile"));
        tool.dialogs.clear();
    }

    QWidget* pageOf(QWidget* widget)
    {
        TabControl* tabs = tool.window().tabs();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->page(i)->isAncestorOf(widget))
                return tabs->page(i);
        }
        return nullptr;
    }

    void stopEverything()
    {
        for (const char* stop : {"cmdStopOnce", "cmdStopCircle", "cmdStopWrite"})
            tool.press(QLatin1String(stop));
        QVERIFY(tool.settle());
    }
};

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void everyBoxOfEveryPage_data();
    void everyBoxOfEveryPage();
};

void TestBadInput::everyBoxOfEveryPage_data()
{
    QTest::addColumn<QString>("box");
    Rig rig;
    TabControl* tabs = rig.tool.window().tabs();
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i) {
        for (QLineEdit* box : TextBoxes(tabs->page(i)))
            names << BoxName(box);
    }
    // Every box with a rule is on a page; a box the rules do not know is
    // still swept for the program going on, the frames and the files.
    for (const QString& name : Rules().keys())
        QVERIFY2(names.contains(name), qPrintable(name));
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void TestBadInput::everyBoxOfEveryPage()
{
    QFETCH(QString, box);
    Rig rig;
    QLineEdit* edit = nullptr;
    for (QLineEdit* candidate : rig.tool.window().findChildren<QLineEdit*>()) {
        if (BoxName(candidate) == box && !candidate->isReadOnly())
            edit = candidate;
    }
    QVERIFY(edit);
    QWidget* page = rig.pageOf(edit);
    QVERIFY(page);
    const QString modSetPath = rig.tool.filePath(QStringLiteral("ModSet.set"));
    const QString commSetPath = rig.tool.filePath(QStringLiteral("comm.set"));
    const QByteArray commSet = ReadFileBytes(commSetPath);

    for (const QString& text : BadTexts()) {
        const QString row = QStringLiteral("%1 = \"%2\"").arg(box, text.left(12));
        rig.tool.dialogs.clear();
        rig.port.written.clear();
        const QByteArray modSetBefore = ReadFileBytes(modSetPath);
        edit->setText(text);

        // The button that uses the box refuses a text that gives no value,
        // and a frame it sends carries the box's value.
        if (Rules().contains(box)) {
            const BoxRule& rule = Rules()[box];
            const bool valid = rule.valid(text);
            QVERIFY2(rig.tool.click(rule.button), qPrintable(row)); // with the module's answer, if any
            if (!valid) {
                QVERIFY2(!rig.tool.dialogs.messages.isEmpty(), qPrintable(row));
                QVERIFY2(rig.port.written.isEmpty(), qPrintable(row));
            } else {
                QVERIFY2(rig.tool.dialogs.messages.isEmpty(),
                         qPrintable(row + ": " + rig.tool.dialogs.texts().join('|')));
                if (rule.frameByte >= 0) {
                    QVERIFY2(!rig.port.written.isEmpty(), qPrintable(row));
                    QCOMPARE(quint8(rig.port.written.first().at(rule.frameByte)), rule.byteOf(text));
                }
            }
            rig.stopEverything();
        }
        if (kSettingsBoxes.contains(box)) {
            const auto line = CheckModuleSettings(rig.tool.box("txtDoADDress")->text(),
                                                  rig.tool.box("txtChnnelNum")->text(),
                                                  rig.tool.box("txtMaxofSensor")->text(),
                                                  rig.tool.box("txtModuleNum")->text());
            rig.tool.click(QStringLiteral("cmdSaveSet"));
            QCOMPARE(ReadFileBytes(modSetPath), line ? *line : modSetBefore);
            QCOMPARE(rig.tool.dialogs.messages.isEmpty(), false); // refusal or success
        }

        // Then every button of the page, the box still holding the text.
        const QByteArray modSetNow = ReadFileBytes(modSetPath);
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            if (!button->objectName().isEmpty()) {
                button->click();
                QVERIFY2(rig.tool.settle(), qPrintable(row + ": " + button->objectName()));
            }
        }
        rig.stopEverything();
        for (const QByteArray& frame : rig.port.written)
            QVERIFY2(CrcRight(frame), qPrintable(row + ": " + RequestLine(frame)));
        // A save meant to write writes the boxes as they stand; nothing else
        // touches the settings files.
        if (!kSettingsBoxes.contains(box))
            QCOMPARE(ReadFileBytes(modSetPath), modSetNow);
        QCOMPARE(ReadFileBytes(commSetPath), commSet);
        QVERIFY(rig.tool.window().isEnabled());
    }
}

QTEST_MAIN(TestBadInput)
#include "test_badinput.moc"
