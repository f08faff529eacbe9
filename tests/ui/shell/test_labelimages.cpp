#include "ui/shell/labelimages.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>

using namespace kx;

namespace {

// Two labels alike, side by side on the window's background: one painted
// from kept images, the other painting itself.
struct TwinLabels {
    TwinLabels()
    {
        window.resize(400, 100);
        kept = make(QPoint(10, 10));
        plain = make(QPoint(10, 50));
        images = new LabelImages(kept);
    }
    QLabel* make(const QPoint& at)
    {
        auto* label = new QLabel(&window);
        label->setGeometry(QRect(at, QSize(170, 24)));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setAutoFillBackground(true);
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    void setText(const QString& text)
    {
        kept->setText(text);
        plain->setText(text);
    }
    void setColour(const QColor& colour)
    {
        for (QLabel* label : {kept, plain}) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, colour);
            label->setPalette(palette);
        }
    }
    // Both as the window shows them, painted now.
    std::pair<QImage, QImage> shown()
    {
        QCoreApplication::processEvents(); // images of texts painted before are made
        kept->repaint();
        plain->repaint();
        const QImage all = window.screen()->grabWindow(window.winId()).toImage();
        return {all.copy(kept->geometry()), all.copy(plain->geometry())};
    }
    QWidget window;
    QLabel* kept;
    QLabel* plain;
    LabelImages* images;
};

} // namespace

class TestLabelImages : public QObject {
    Q_OBJECT
private slots:
    void keptLooksAsTheLabelPaintsItself_data();
    void keptLooksAsTheLabelPaintsItself();
    void notOpaqueLabelPaintsItself();
};

void TestLabelImages::keptLooksAsTheLabelPaintsItself_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<qreal>("pointScale");
    // Each text shown in turn, then the first again, from its kept image.
    QTest::newRow("verdicts") << QStringList{"正常 95 ms", "正常 102 ms", "正常 95 ms"} << QColor(0, 128, 0) << 1.0;
    QTest::newRow("faults, smaller") << QStringList{"超时 (未收到应答)", "长度不符 (收到 40/325 字节)", "CRC 错误"}
                                     << QColor(Qt::red) << 0.9;
    QTest::newRow("cleared between") << QStringList{"正常 7 ms", "", "正常 7 ms", ""} << QColor(0, 128, 0) << 1.0;
    QTest::newRow("wider than the label") << QStringList{QString(60, QLatin1Char('W')), "AV To"} << QColor(Qt::black)
                                          << 1.0;
}

void TestLabelImages::keptLooksAsTheLabelPaintsItself()
{
    QFETCH(QStringList, texts);
    QFETCH(QColor, colour);
    QFETCH(qreal, pointScale);
    TwinLabels twins;
    QFont font = twins.kept->font();
    font.setPointSizeF(font.pointSizeF() * pointScale);
    twins.kept->setFont(font);
    twins.plain->setFont(font);
    QVERIFY(twins.show());
    for (int round = 0; round < 2; ++round) {
        // The second round: another colour (a fault after a good reply),
        // then the first again.
        twins.setColour(round == 0 ? colour : QColor(Qt::blue));
        for (const QString& text : texts) {
            twins.setText(text);
            const auto [kept, plain] = twins.shown();
            QCOMPARE(kept, plain);
        }
    }
    // Painted by the label (its colour changed), then from its image.
    twins.setColour(colour);
    twins.setText(texts.first());
    for (int paint = 0; paint < 2; ++paint) {
        const auto [kept, plain] = twins.shown();
        QCOMPARE(kept, plain);
    }
    QCOMPARE(twins.images->keptImages(), 1);
}

// On whatever lies beneath it, a see-through label is painted by itself.
void TestLabelImages::notOpaqueLabelPaintsItself()
{
    TwinLabels twins;
    twins.kept->setAutoFillBackground(false);
    twins.plain->setAutoFillBackground(false);
    QVERIFY(twins.show());
    for (const char* text : {"正常 95 ms", "正常 96 ms", "正常 95 ms"}) {
        twins.setText(QString::fromUtf8(text));
        const auto [kept, plain] = twins.shown();
        QCOMPARE(kept, plain);
    }
    QCOMPARE(twins.images->keptImages(), 0);
}

QTEST_MAIN(TestLabelImages)
#include "test_labelimages.moc"
