#include "fakedialogs.h"

void FakeDialogs::message(const QString& text, const QString& title, Buttons buttons, Icon icon)
{
    messages.append(Shown{text, title, buttons, icon});
}

QString FakeDialogs::saveFileName(const FileRequest& request)
{
    fileRequests.append(request);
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
