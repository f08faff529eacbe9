#pragma once
#include "core/monitor/linkrecord.h"

#include <QFont>
#include <QHash>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kx {

enum class Light { Green, Yellow, Red };

// Where the link shows itself: the status frame and the status lights.
class LinkView {
public:
    virtual ~LinkView() = default;
    virtual void setCommandText(const QString& text) = 0; // txtCommand
    virtual void setStateText(const QString& text) = 0;   // txtState
    virtual void showWaiting() = 0;                       // txtState: the request is out
    virtual void showLight(Light light) = 0;              // brought to the front
    // The result line: the verdict on the reply to the request last
    // written (nullptr: that request waits for its reply).
    virtual void showLinkResult(const LinkRecord* reply) { Q_UNUSED(reply); }
};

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
// result, and the result line of the reply check; together with the lights
// it is where the transaction shows itself. In the frame's free space right
// of txtCommand stand the button that opens the link monitor and the result
// line.
class StatusView : public LinkView {
public:
    StatusView(QWidget* window, StatusLights* lights);

    void setCommandText(const QString& text) override;
    void setStateText(const QString& text) override;
    void showWaiting() override;
    void showLight(Light light) override;
    void showLinkResult(const LinkRecord* reply) override;
    // A text of the tool's own in the result line (the line's state, an
    // operation's outcome), red when it tells of a fault.
    void showResultLine(const QString& text, bool fault);
    // More said after the result line's text (the verdict just shown).
    void addToResultLine(const QString& text, bool fault);
    // A note that stands before every text of the result line until it is
    // taken back (empty): "循环已停止" while a cycle a sender stopped is off.
    void setResultNote(const QString& note);
    QString resultNote() const { return m_note; }

    // While on, a text for txtState is put in the box at the next turn of
    // the event loop, before anything is painted, or when deferring ends; a
    // text set before then replaces it without ever being laid out. The
    // replies of a pass come one after the other, and most are replaced by
    // the next request's waiting text before the window could show them.
    void deferStateTexts(bool on);
    // While on (a request of the pass waits for the line to fall quiet
    // before it goes out), the deferred text is not put in even when the
    // event loop turns; it is at the first turn after. The request's waiting
    // text mostly replaces it first, as it would with no wait in between. A
    // text set meanwhile (another request's) ends the hold.
    void holdStateTexts(bool on);

    QString commandText() const;
    QString stateText() const;
    QString linkResultText() const;
    QLineEdit* txtCommand() const { return m_command; }
    QPlainTextEdit* txtState() const { return m_state; }
    StatusLights* lights() const { return m_lights; }
    QLabel* lblLinkResult() const { return m_result; }
    QPushButton* cmdMonitor() const { return m_monitor; }

private:
    void putStateText(const QString& plain);
    bool showsFromTheTop(const QString& plain) const;
    void putPendingStateText();
    void postPendingStateText();
    QString elidedResult(const QString& text);
    void putResultLine();

    QLineEdit* m_command;
    QPlainTextEdit* m_state;
    QPushButton* m_monitor;
    QLabel* m_result;
    StatusLights* m_lights;
    QString m_pending;          // the text txtState is to show, not yet put in
    bool m_hasPending = false;
    bool m_pendingPosted = false;
    bool m_deferring = false;
    bool m_holding = false;
    QString m_resultText;                // the result line's text, without the note
    bool m_resultTextFault = false;
    QString m_note;
    int m_resultFault = -1;              // lblLinkResult's colour as set: 1 red, 0 green, -1 none yet
    QHash<QString, QString> m_elided;    // verdict texts as elided to lblLinkResult's width and font
    std::pair<int, QFont> m_elidedFor;   // that width and font
};

} // namespace kx
