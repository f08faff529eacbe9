/*
 * Lays out a grid of text boxes for the upper and lower alarm limits and moves limits between
 * those boxes and a file. A box's place in m_upper and m_lower is its scope, 0 for the
 * installation and c for channel c, and the constructor, open() and save() all count on that.
 * open() fills the boxes from the limits it is given; save() goes the other way, from text to an
 * AlarmLimits, then to the file, and last to the saved signal.
 */
#include "ui/data/limitswindow.h"

#include "ui/shell/controls.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/texts.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx {

namespace {
QString ScopeName(int scope)
{
    return scope == 0 ? QStringLiteral("全部通道") : QStringLiteral("通道%1").arg(scope);
}

QString LimitBoxText(const std::optional<double>& limit)
{
    // No limit gives an empty text. Two decimals are what save() gets back when the box is left
    // alone: 23.5 is shown as 23.50.
    return limit ? QString::number(*limit, 'f', 2) : QString();
}

QLineEdit* LimitBox(QWidget* parent, const QString& array, int scope)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(ArrayName(array, scope));
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-125.000")) + 16);
    return box;
}
} // namespace

QString LimitsWindow::filePath(const QString& settingsFolder)
{
    return QDir(settingsFolder).filePath(QString::fromLatin1(AlarmLimitsFileName()));
}

LimitsWindow::LimitsWindow(Dialogs& dialogs, const QString& settingsFolder, int shownChannels, QWidget* owner)
    : QWidget(owner, Qt::Window)
    , m_dialogs(dialogs)
    , m_folder(settingsFolder)
{
    setObjectName(QStringLiteral("frmLimits"));
    setWindowTitle(QStringLiteral("报警限值"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("上限（℃）"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("下限（℃）"), this), 0, 2);
    // Runs up to shownChannels itself, as scope 0 comes on top of the channels: 4 shown channels
    // give 5 rows. Grid row 0 holds the headings, so a scope sits in row scope + 1.
    for (int scope = 0; scope <= shownChannels; ++scope) {
        grid->addWidget(new QLabel(ScopeName(scope), this), scope + 1, 0);
        m_upper.append(LimitBox(this, QStringLiteral("txtUpperLimit"), scope));
        m_lower.append(LimitBox(this, QStringLiteral("txtLowerLimit"), scope));
        grid->addWidget(m_upper.last(), scope + 1, 1);
        grid->addWidget(m_lower.last(), scope + 1, 2);
    }
    auto* note = new QLabel(QStringLiteral("留空为不设限值；通道的限值留空时用全部通道的限值。"), this);
    note->setWordWrap(true);
    QPushButton* saveButton = MakeButton(this, QStringLiteral("cmdSaveLimits"), QStringLiteral("保存"));
    QPushButton* closeButton = MakeButton(this, QStringLiteral("cmdCloseLimits"), QStringLiteral("关闭"));
    connect(saveButton, &QPushButton::clicked, this, &LimitsWindow::save);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addLayout(buttons);
}

void LimitsWindow::open(const AlarmLimits& limits)
{
    for (int scope = 0; scope < m_upper.size(); ++scope) {
        // A channel without limits of its own has no entry, and value() then gives a default pair,
        // which leaves its boxes empty.
        const LimitPair pair = scope == 0 ? limits.all : limits.channels.value(scope);
        m_upper.at(scope)->setText(LimitBoxText(pair.upper));
        m_lower.at(scope)->setText(LimitBoxText(pair.lower));
    }
    show();
    raise();
    activateWindow();
}

bool LimitsWindow::save()
{
    // Starts empty and takes its limits from the boxes alone, so a limit goes away when its box is
    // cleared.
    AlarmLimits limits;
    for (int scope = 0; scope < m_upper.size(); ++scope) {
        const Result<std::optional<double>> upper =
            LimitFromText(m_upper.at(scope)->text(), ScopeName(scope) + QStringLiteral("上限"));
        const Result<std::optional<double>> lower =
            LimitFromText(m_lower.at(scope)->text(), ScopeName(scope) + QStringLiteral("下限"));
        for (const auto* limit : {&upper, &lower}) {
            // The first refusal ends the save before the file is touched; past this loop both
            // results hold a value and may be dereferenced.
            if (!*limit) {
                m_dialogs.tell(limit->refusal());
                return false;
            }
        }
        const LimitPair pair{*upper, *lower};
        // The installation's pair is stored even when it is empty; a channel gets an entry only
        // when at least one of its boxes is filled.
        if (scope == 0)
            limits.all = pair;
        else if (pair.upper || pair.lower)
            limits.channels.insert(scope, pair);
    }
    if (const Status written = SaveAlarmLimits(filePath(m_folder), limits); !written) {
        m_dialogs.tell(written.refusal());
        return false;
    }
    m_dialogs.message(QStringLiteral("报警限值保存成功"), SystemNoticeTitle());
    emit saved(limits);
    return true;
}

} // namespace kx
