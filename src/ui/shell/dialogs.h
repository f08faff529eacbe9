#pragma once
#include <QString>
#include <QStringList>

class QWidget;

namespace kx {

// Every message box and file dialog of the tool goes through this seam, so
// tests can answer them without a person; the program uses WidgetDialogs.
class Dialogs {
public:
    enum class Buttons { Ok, OkCancel };
    enum class Icon { None, Information, Exclamation, Critical };

    struct FileRequest {
        QString title;       // empty: the platform's own
        QString folder;      // initial folder
        QString fileName;    // initial file name (the last one chosen)
        QString filter;      // Qt filter text, e.g. "txt (*.txt)"
        bool confirmOverwrite = true;
    };

    virtual ~Dialogs() = default;
    virtual void message(const QString& text, const QString& title,
                         Buttons buttons = Buttons::Ok, Icon icon = Icon::None) = 0;
    // A question with OK and Cancel buttons; true when the operator chose OK.
    virtual bool confirm(const QString& text, const QString& title) = 0;
    // The chosen file, or an empty text when the operator cancelled.
    virtual QString saveFileName(const FileRequest& request) = 0;
    virtual QString openFileName(const FileRequest& request) = 0;
    // A form of one-line texts under `title`, a label each, filled with
    // `values`; true, with the texts as the operator left them, when the
    // operator chose OK. Without a person to ask (tests) the texts are taken
    // as they are.
    virtual bool askTexts(const QString& title, const QStringList& labels, QStringList& values);

    // A message box with an OK button and the application title.
    void tell(const QString& text);
};

class WidgetDialogs : public Dialogs {
public:
    explicit WidgetDialogs(QWidget* parent) : m_parent(parent) {}
    void message(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
    bool confirm(const QString& text, const QString& title) override;
    QString saveFileName(const FileRequest& request) override;
    QString openFileName(const FileRequest& request) override;
    bool askTexts(const QString& title, const QStringList& labels, QStringList& values) override;

private:
    QWidget* m_parent;
};

} // namespace kx
