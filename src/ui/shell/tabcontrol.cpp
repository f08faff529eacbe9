/*
 * Builds a tab control from a tab bar, a framed panel and stacked pages as large as the whole
 * control; the bar's currentChanged signal picks the visible page, and the bar is raised after
 * each change so that no page covers it.
 */
#include "ui/shell/tabcontrol.h"

#include <QFrame>
#include <QTabBar>

namespace kx {

TabControl::TabControl(QWidget* parent)
    : QWidget(parent)
    , m_bar(new QTabBar(this))
    , m_panel(new QFrame(this))
{
    m_bar->setObjectName(QStringLiteral("SSTab1Tabs"));
    m_bar->setDrawBase(false);
    m_bar->setExpanding(true);
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panel->lower();
    connect(m_bar, &QTabBar::currentChanged, this, &TabControl::showPage);
}

QWidget* TabControl::addPage(const QString& caption)
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("SSTab1Page%1").arg(m_pages.size()));
    m_pages.append(page);
    m_bar->addTab(caption);
    arrange();
    // A second tab leaves the current index as it is, so no signal comes and this call is what
    // hides the new page.
    showPage(m_bar->currentIndex());
    return page;
}

int TabControl::currentIndex() const
{
    return m_bar->currentIndex();
}

void TabControl::setCurrentIndex(int index)
{
    m_bar->setCurrentIndex(index);
    showPage(index);
}

void TabControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void TabControl::showPage(int index)
{
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i == index);
    m_bar->raise();
}

void TabControl::arrange()
{
    const int barHeight = m_bar->sizeHint().height();
    m_bar->setGeometry(0, 0, width(), barHeight);
    // One pixel under the tabs: a bar 25 high puts the panel's top at 24.
    m_panel->setGeometry(0, barHeight - 1, width(), height() - barHeight + 1);
    for (QWidget* page : m_pages)
        page->setGeometry(0, 0, width(), height());
    m_bar->raise();
}

} // namespace kx
