#pragma once
#include <QFile>
#include <QString>

#include <sys/types.h>
#include <unistd.h>

// Lets every identity read and pass through a folder (a temporary folder
// is its owner's alone), so that a ReadOnlyFolder below it is met for its
// own rights, not for the way to it. The group too: a test run as root
// keeps root's group when it takes another identity.
inline void OpenTheWayThrough(const QString& path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                    | QFile::ExeOther);
}

// Makes a folder unwritable for the duration of a scope. A test running as
// root would write anyway, so the process then also takes the identity of
// an unprivileged user until the scope ends.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path)
        : m_path(path)
        , m_permissions(QFile::permissions(path))
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                        | QFile::ReadOther | QFile::ExeOther);
        if (geteuid() == 0)
            m_droppedRoot = seteuid(65534) == 0; // nobody
    }
    ~ReadOnlyFolder()
    {
        if (m_droppedRoot && seteuid(0) != 0)
            qFatal("cannot take back the root identity");
        QFile::setPermissions(m_path, m_permissions);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    QString m_path;
    QFile::Permissions m_permissions;
    bool m_droppedRoot = false;
};
