#pragma once
#include <QVector>
#include <QWidget>

class QTabBar;
class QFrame;

namespace kx {

// A tab control whose pages place their controls relative to the control's
// own top-left corner, tab strip included: a control at top 360 sits just
// below the tabs. One row of tabs; the shown page is the current tab.
class TabControl : public QWidget {
    Q_OBJECT
public:
    explicit TabControl(QWidget* parent = nullptr);

    QWidget* addPage(const QString& caption);
    QWidget* page(int index) const { return m_pages.value(index); }
    int count() const { return m_pages.size(); }
    int currentIndex() const;
    void setCurrentIndex(int index);
    QTabBar* tabBar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPage(int index);
    void arrange();

    QTabBar* m_bar;
    QFrame* m_panel;
    QVector<QWidget*> m_pages;
};

} // namespace kx
