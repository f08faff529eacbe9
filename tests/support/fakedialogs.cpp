/*
 * Plays the user in front of the dialogs: each call is recorded first, then answered from the
 * front of a list the test filled beforehand.
 */
#include "fakedialogs.h"

void FakeDialogs::message(const QString& text, const QString& title, Buttons buttons, Icon icon)
{
    messages.append(Shown{text, title, buttons, icon});
}

bool FakeDialogs::confirm(const QString& text, const QString& title)
{
    messages.append(Shown{text, title, Buttons::OkCancel, Icon::None});
    return confirmAnswers.isEmpty() ? true : confirmAnswers.takeFirst();
}

QString FakeDialogs::saveFileName(const FileRequest& request)
{
    fileRequests.append(request);
    // File names share one record list, fileRequests, but saving and opening take answers from
    // separate lists, so neither uses up the other's.
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

QString FakeDialogs::openFileName(const FileRequest& request)
{
    fileRequests.append(request);
    return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
}

QStringList FakeDialogs::texts() const
{
    QStringList result;
    for (const Shown& shown : messages)
        result.append(shown.text);
    return result;
}
