#include "core/protocol/crc16.h"
#include "core/protocol/replycheck.h"
#include "core/monitor/linkrecord.h"
#include "ui/shell/statusview.h"
#include "ui/shell/texts.h"
#include "ui/shell/toolfont.h"
#include "paintcounter.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

using namespace kx;

namespace {

QString LongReply()
{
    QByteArray bytes(325, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 37 + 11);
    return ReplyLine(bytes);
}

// A reply of 40 sensors: it fits txtState without scrolling.
QString ShortReply()
{
    return ReplyLine(QByteArray(85, '\x5a'));
}

// The status frame in a window of the tool's size.
struct StatusWindow {
    StatusWindow()
        : view(&window, new StatusLights(&window))
    {
        window.resize(1100, 800);
    }
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // Shown, txtState holding `text`: txtState (none: not shown).
    QPlainTextEdit* showState(const QString& text)
    {
        if (!show())
            return nullptr;
        view.setStateText(text);
        return view.txtState();
    }
    // Counts every change of txtState's text from now on.
    void countChanges(int* changes)
    {
        QObject::connect(view.txtState()->document(), &QTextDocument::contentsChanged, &window,
                         [changes] { ++*changes; });
    }
    // What the screen shows where `widget` is.
    QImage onScreen(const QWidget* widget)
    {
        const QRect area(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        return window.screen()->grabWindow(window.winId()).toImage().copy(area).convertToFormat(
            QImage::Format_RGB32);
    }

    QWidget window;
    StatusView view;
};

LinkRecord ReplyRecord(ReplyStatus status, int elapsedMs)
{
    LinkRecord r;
    r.type = LinkRecord::Type::Reply;
    r.verdict.status = status;
    r.verdict.received = status == ReplyStatus::Ok ? 85 : 40;
    r.verdict.expected = 85;
    r.elapsedMs = elapsedMs;
    return r;
}

QImage Rendered(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// txtState is filled its own way, to lay a long reply out once; what it
// shows has to be what setPlainText would show.
class TestStatusView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UseToolFont(); }
    void stateTextShowsAsSetPlainTextWould_data();
    void stateTextShowsAsSetPlainTextWould();
    void scrollBarRepaintsWhenItsLookChanges_data();
    void scrollBarRepaintsWhenItsLookChanges();
    void deferredTextsAreInBeforeTheyCanShow_data();
    void deferredTextsAreInBeforeTheyCanShow();
    void heldReplyWaitsForTheRequest_data();
    void heldReplyWaitsForTheRequest();
    void resultLineFollowsEachVerdict();
};

void TestStatusView::stateTextShowsAsSetPlainTextWould_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("operatorDid"); // before the new text came: "scrolled" down, "selected" all
    QTest::newRow("long reply after the waiting text") << WaitingText() << LongReply() << QString();
    QTest::newRow("waiting text after a long reply, scrolled") << LongReply() << WaitingText() << "scrolled";
    QTest::newRow("a long reply again, scrolled") << LongReply() << LongReply() << "scrolled";
    QTest::newRow("a long reply again, selected") << LongReply() << LongReply() << "selected";
    QTest::newRow("the waiting text again") << WaitingText() << WaitingText() << QString();
    QTest::newRow("result lines with CR LF") << QString() << QStringLiteral("第一行\r\n第二行\r\n 01 03") << QString();
    QTest::newRow("the same result lines again") << QStringLiteral("第一行\n 01 03") << QStringLiteral("第一行\r\n 01 03")
                                                 << QString();
    QTest::newRow("empty after a long reply") << LongReply() << QString() << "scrolled";
}

void TestStatusView::stateTextShowsAsSetPlainTextWould()
{
    QFETCH(QString, before);
    QFETCH(QString, text);
    QFETCH(QString, operatorDid);
    StatusWindow status;
    StatusView& view = status.view;
    QPlainTextEdit* box = status.showState(before);
    QVERIFY(box);
    if (operatorDid == QLatin1String("scrolled"))
        box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    if (operatorDid == QLatin1String("selected"))
        box->selectAll();
    view.setStateText(text);

    // A new box as designed, given the text by setPlainText. (setPlainText
    // on a box the operator had scrolled down shows the new text a pixel too
    // high; txtState shows it as a new box does.)
    QPlainTextEdit reference(box->parentWidget());
    reference.setReadOnly(true);
    reference.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reference.setGeometry(box->geometry());
    reference.show();
    reference.setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));

    QCOMPARE(view.stateText(), reference.toPlainText());
    QCOMPARE(box->verticalScrollBar()->value(), 0);
    QCOMPARE(box->verticalScrollBar()->maximum(), reference.verticalScrollBar()->maximum());
    QCOMPARE(box->textCursor().position(), 0);
    QVERIFY(!box->textCursor().hasSelection());
    QVERIFY(!box->document()->isUndoAvailable());
    QCOMPARE(box->grab().toImage(), reference.grab().toImage());
}

void TestStatusView::scrollBarRepaintsWhenItsLookChanges_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("repainted");
    QTest::newRow("texts that fit") << QStringList{WaitingText(), ShortReply(), WaitingText(), ShortReply()} << false;
    QTest::newRow("a reply to scroll") << QStringList{WaitingText(), LongReply()} << true;
    QTest::newRow("a text that fits after one to scroll") << QStringList{LongReply(), WaitingText()} << true;
}

// Each text sets the scroll bar's page step to the lines it shows. With
// nothing to scroll the slider fills the groove whatever the page step, and
// the scroll bar is not repainted; with something to scroll it is, and the
// screen always shows it as it now is.
void TestStatusView::scrollBarRepaintsWhenItsLookChanges()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, repainted);
    StatusWindow status;
    StatusView& view = status.view;
    QScrollBar* bar = view.txtState()->verticalScrollBar();
    QVERIFY(status.show());
    view.setStateText(ShortReply());
    status.window.repaint(); // nothing left to paint from before

    PaintCounter counter;
    counter.watch(bar);
    for (const QString& text : std::as_const(texts)) {
        view.setStateText(text);
        QCoreApplication::processEvents();
    }
    QCOMPARE(counter.paints > 0, repainted);
    QCOMPARE(status.onScreen(bar), Rendered(bar));

    // What the skipped repaints rest on: with an empty range the scroll bar
    // looks the same at any page step.
    if (bar->maximum() == bar->minimum()) {
        const QImage seen = bar->grab().toImage();
        for (int step : {0, 1, 3, 20}) {
            bar->setPageStep(step);
            QCOMPARE(bar->grab().toImage(), seen);
        }
    }
}

void TestStatusView::deferredTextsAreInBeforeTheyCanShow_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("loopTurns"); // else deferring ends before the event loop turns
    QTest::newRow("a reply, then the loop turns") << QStringList{LongReply()} << true;
    QTest::newRow("a reply replaced before the loop turns") << QStringList{ShortReply(), WaitingText()} << true;
    QTest::newRow("replies replaced, deferring ends") << QStringList{ShortReply(), WaitingText(), LongReply()}
                                                     << false;
}

// While texts are deferred, only the last one set before the event loop
// turns is put in the box, and it is in before the window paints or when
// deferring ends: the screen never shows a text replaced in the box alone.
void TestStatusView::deferredTextsAreInBeforeTheyCanShow()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, loopTurns);
    StatusWindow status;
    StatusView& view = status.view;
    QPlainTextEdit* box = status.showState(QStringLiteral("before"));
    QVERIFY(box);
    status.window.repaint();

    int changes = 0;
    status.countChanges(&changes);
    // The window waits to be painted when the texts come.
    status.window.update();
    view.deferStateTexts(true);
    for (const QString& text : std::as_const(texts))
        view.setStateText(text);
    QCOMPARE(view.stateText(), texts.last());
    QCOMPARE(box->toPlainText(), QStringLiteral("before"));
    if (!loopTurns)
        view.deferStateTexts(false);
    QCoreApplication::processEvents(); // the window painted once
    QCOMPARE(box->toPlainText(), texts.last());
    QCOMPARE(changes, 1);
    QCOMPARE(status.onScreen(box), Rendered(box));
    view.deferStateTexts(false);
}

// While the pass's next request waits for the line to fall quiet, the
// reply before it stays out of the box as the event loop turns; a text set
// meanwhile (another request's) is put in as ever.
void TestStatusView::heldReplyWaitsForTheRequest_data()
{
    QTest::addColumn<QString>("duringHold"); // another request's text ("": none)
    QTest::addColumn<QString>("afterHold");  // set once the hold ends ("": none)
    QTest::addColumn<QString>("shown");
    QTest::newRow("replaced by the waiting text") << QString() << WaitingText() << WaitingText();
    QTest::newRow("nothing replaces it") << QString() << QString() << LongReply();
    QTest::newRow("another request's text") << ShortReply() << QString() << ShortReply();
}

void TestStatusView::heldReplyWaitsForTheRequest()
{
    QFETCH(QString, duringHold);
    QFETCH(QString, afterHold);
    QFETCH(QString, shown);
    StatusWindow status;
    StatusView& view = status.view;
    QPlainTextEdit* box = status.showState(QStringLiteral("before"));
    QVERIFY(box);
    int changes = 0;
    status.countChanges(&changes);

    view.deferStateTexts(true);
    view.setStateText(LongReply());
    view.holdStateTexts(true);
    if (!duringHold.isEmpty())
        view.setStateText(duringHold);
    status.window.update();
    QCoreApplication::processEvents(); // the window painted while the request waits
    QCOMPARE(box->toPlainText(), duringHold.isEmpty() ? QStringLiteral("before") : duringHold);
    view.holdStateTexts(false);
    if (!afterHold.isEmpty())
        view.setStateText(afterHold);
    status.window.update();
    QCoreApplication::processEvents();
    QCOMPARE(box->toPlainText(), shown);
    QCOMPARE(changes, 1);
    QCOMPARE(status.onScreen(box), Rendered(box));
    view.deferStateTexts(false);
}

// lblLinkResult: green for a good reply, red for a fault, in turn; its text
// elided to the label as it is now, the whole text in the tool tip.
void TestStatusView::resultLineFollowsEachVerdict()
{
    StatusWindow w;
    QLabel* label = w.view.lblLinkResult();
    const QColor green(0, 128, 0);
    const QColor red(Qt::red);
    const struct {
        ReplyStatus status;
        int ms;
        QColor colour;
    } replies[] = {{ReplyStatus::Ok, 85, green},         {ReplyStatus::CrcError, 86, red},
                   {ReplyStatus::CrcError, 87, red},       {ReplyStatus::Ok, 85, green},
                   {ReplyStatus::WrongLength, 90, red}, {ReplyStatus::Ok, 88, green}};
    for (const auto& reply : replies) {
        const LinkRecord r = ReplyRecord(reply.status, reply.ms);
        w.view.showLinkResult(&r);
        const QString text = VerdictText(r.verdict, r.elapsedMs);
        QCOMPARE(label->palette().color(QPalette::WindowText), reply.colour);
        QCOMPARE(label->toolTip(), text);
        QCOMPARE(label->text(), label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
    }
    // Narrower, then in a larger font: elided anew.
    const LinkRecord fault = ReplyRecord(ReplyStatus::WrongLength, 90);
    const QString text = VerdictText(fault.verdict, fault.elapsedMs);
    label->setFixedSize(label->fontMetrics().horizontalAdvance(text) / 2, label->height());
    w.view.showLinkResult(&fault);
    QVERIFY(label->text() != text);
    QCOMPARE(label->text(), label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
    QFont larger = label->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    label->setFont(larger);
    w.view.showLinkResult(&fault);
    QCOMPARE(label->text(), label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
    // Cleared when the next request goes out.
    w.view.showLinkResult(nullptr);
    QCOMPARE(label->toolTip(), QString());
}

QTEST_MAIN(TestStatusView)
#include "test_statusview.moc"
