#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Who the commissioning report is for and who made it: the operator gives
// them when making a report, and they are kept for the next one in the
// settings folder, in ReportInfo.set: UTF-8, one line each (site,
// installation, technician), CR LF line ends.
namespace kx {

struct ReportDetails {
    QString site;         // "现场"
    QString installation; // "安装位置": the silo, the cold room
    QString technician;   // "调试人员"

    bool operator==(const ReportDetails& other) const
    {
        return site == other.site && installation == other.installation && technician == other.technician;
    }
};

// The file the details are kept in, in the settings folder.
QString ReportDetailsFileName();

// The labels of the three fields, in the order of the file: "现场",
// "安装位置（料仓、冷库）", "调试人员".
QStringList ReportDetailsLabels();
QStringList ReportDetailsValues(const ReportDetails& details);
// The fields from texts in that order; line breaks in a text become blanks,
// blanks around it go.
ReportDetails ReportDetailsFrom(const QStringList& values);

QByteArray ReportDetailsBytes(const ReportDetails& details);
// Missing lines are empty fields; a file that is not UTF-8 is read as far as it goes.
ReportDetails ParseReportDetails(const QByteArray& bytes);

} // namespace kx
