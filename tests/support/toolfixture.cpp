#include "toolfixture.h"

#include "app/statusview.h"
#include "link/eventwait.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {
void WriteSettings(const QString& path, const QByteArray& line)
{
    if (line.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(line + "\r\n");
}
} // namespace

ToolFixture::ToolFixture(const QByteArray& modSet, const QByteArray& comm)
{
    WriteSettings(m_dir.filePath(QStringLiteral("ModSet.set")), modSet);
    WriteSettings(m_dir.filePath(QStringLiteral("comm.set")), comm);
}

ToolFixture::~ToolFixture()
{
    if (m_window)
        m_window->close();
    m_window.reset();
}

kx::MainWindow& ToolFixture::start(kx::CommPort* port)
{
    // An earlier window of the same test program closed and ended all waits;
    // this one starts afresh.
    kx::EventWait::resetAbort();
    kx::MainWindow::Options options;
    options.programFolder = folder();
    options.port = port;
    options.dialogs = &dialogs;
    m_window = std::make_unique<kx::MainWindow>(options);
    m_window->StartUp();
    return *m_window;
}

QLineEdit* ToolFixture::box(const QString& name) const
{
    auto* found = m_window->findChild<QLineEdit*>(name);
    if (!found)
        qFatal("no text box %s", qPrintable(name));
    return found;
}

QPushButton* ToolFixture::button(const QString& name) const
{
    auto* found = m_window->findChild<QPushButton*>(name);
    if (!found)
        qFatal("no button %s", qPrintable(name));
    return found;
}

void ToolFixture::click(const QString& name)
{
    button(name)->click();
}

void ToolFixture::setText(const QString& name, const QString& text)
{
    box(name)->setText(text);
}

QString ToolFixture::stateText() const
{
    return m_window->context().status->stateText();
}

QString ToolFixture::commandText() const
{
    return m_window->context().status->commandText();
}
