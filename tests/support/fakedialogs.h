#pragma once
#include "ui/shell/dialogs.h"

#include <QList>
#include <QStringList>

// Answers the tool's dialogs in tests and records every message shown.
class FakeDialogs : public kx::Dialogs {
public:
    struct Shown {
        QString text;
        QString title;
        Buttons buttons;
        Icon icon;
    };

    void message(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
    bool confirm(const QString& text, const QString& title) override;
    QString saveFileName(const FileRequest& request) override;
    QString openFileName(const FileRequest& request) override;

    QList<Shown> messages;
    QStringList texts() const;
    void clear() { messages.clear(); }

    // Answers of the next questions, taken in order; OK when none are left.
    // Each question is recorded in `messages` with OkCancel buttons.
    QList<bool> confirmAnswers;

    // Answers of the next file dialogs, taken in order; an empty answer
    // (or none left) is a cancel.
    QStringList saveAnswers;
    QStringList openAnswers;
    QList<FileRequest> fileRequests;
};
