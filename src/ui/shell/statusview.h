#pragma once
#include "link/transaction.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kx {

// Three 16 x 16 lights stacked at one place; the one in front is the light shown.
class StatusLights : public QWidget {
    Q_OBJECT
public:
    explicit StatusLights(QWidget* parent);
    void bringToFront(Light light);
    Light front() const { return m_front; }
    QLabel* image(Light light) const;

private:
    QLabel* m_green;
    QLabel* m_yellow;
    QLabel* m_red;
    Light m_front = Light::Red;
};

// The status frame below the pages: the last request and the last reply or
// result; together with the lights it is where the transaction shows itself.
class StatusView : public LinkView {
public:
    StatusView(QWidget* window, StatusLights* lights);

    void setCommandText(const QString& text) override;
    void setStateText(const QString& text) override;
    void showWaiting() override;
    void showLight(Light light) override;

    QString commandText() const;
    QString stateText() const;
    QLineEdit* txtCommand() const { return m_command; }
    QPlainTextEdit* txtState() const { return m_state; }
    StatusLights* lights() const { return m_lights; }

private:
    QLineEdit* m_command;
    QPlainTextEdit* m_state;
    StatusLights* m_lights;
};

} // namespace kx
