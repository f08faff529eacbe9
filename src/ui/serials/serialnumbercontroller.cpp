#include "ui/serials/serialnumbercontroller.h"

#include "core/common/atomicfile.h"
#include "core/common/boxnames.h"
#include "core/common/boxnumber.h"
#include "core/protocol/frames.h"
#include "core/serials/observationtext.h"
#include "core/serials/serialfilewriter.h"
#include "core/settings/settingsfile.h"
#include "link/transaction.h"
#include "ui/acquisition/temperaturecycles.h"
#include "ui/serials/serialfiledialog.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/requestpreamble.h"
#include "ui/shell/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace kx {

SerialNumberController::SerialNumberController(const SerialNumberLinks& links, const SerialsUi& ui,
                                               QObject* parent)
    : QObject(parent)
    , m_links(links)
    , m_ui(ui)
{
    connect(m_ui.cmdAutoSearch, &QPushButton::clicked, this, &SerialNumberController::autoSearch);
    connect(m_ui.cmdReadSensorID, &QPushButton::clicked, this, &SerialNumberController::readSerials);
    connect(m_ui.cmdSaveSn, &QPushButton::clicked, this, &SerialNumberController::saveSerials);
    connect(m_ui.cmdAutoInput, &QPushButton::clicked, this, &SerialNumberController::manualReadIn);

    Transaction& transaction = m_links.transaction;
    transaction.setDecoder(PendingSearch, [this](const QByteArray& reply) { return decodeSearch(reply); });
    transaction.setDecoder(PendingReadBack, [this](const QByteArray& reply) { return decodeReadBack(reply); });
    transaction.setDecoder(PendingManualRead,
                           [this](const QByteArray& reply) { return decodeManualRead(reply); });
}

void SerialNumberController::autoSearch()
{
    m_links.window.setGutterVisible(false);
    if (!m_links.preamble.begin(PendingSearch, {m_ui.txtSearchChannel, box::Channel()}))
        return;
    // The search rounds its boxes to the nearest whole number.
    const auto bytes = m_links.preamble.requestBytes({NamedBox{m_ui.txtSearchAdd, box::Address()},
                                                      NamedBox{m_ui.txtSearchChannel, box::Channel()},
                                                      NamedBox{m_ui.txtSearchNum, box::ChannelCount()}},
                                                     Rounding::HalfEven);
    if (!bytes)
        return;
    const auto [address, first, count] = *bytes;
    m_searchFirstChannel = first;
    const int replyLength = SearchReplyLength(count);
    m_links.transaction.send(SearchFrame(address, first, count), replyLength, replyLength);
}

void SerialNumberController::readSerials()
{
    m_links.transaction.PendingRequest = PendingReadBack;
    m_links.cycles.stopCycles();
    m_links.window.setGutterVisible(true);
    ReadSensorID();
}

void SerialNumberController::ReadSensorID()
{
    Transaction& transaction = m_links.transaction;
    m_links.status.setStateText(QString());
    transaction.RequestHexText.clear();
    const auto bytes = m_links.preamble.requestBytes({NamedBox{m_ui.txtSta, box::Address()},
                                                      NamedBox{m_ui.txtChnId, box::Channel()},
                                                      NamedBox{m_ui.TXTsensorID, box::ReadCount()}},
                                                     Rounding::Floor);
    if (!bytes)
        return;
    const auto [address, channel, count] = *bytes;
    m_readBack = {address, channel};
    transaction.resetPort();
    const int replyLength = ReadBackReplyLength(count);
    transaction.send(ReadBackFrame(address, channel, count), replyLength, replyLength,
                     Transaction::InputLenRule::ReplyLength);
}

void SerialNumberController::saveSerials()
{
    m_links.cycles.stopCycles();
    Dialogs& dialogs = m_links.preamble.dialogs();
    const QString countText = m_ui.TXTsensorID->text();
    const Result<SerialSavePlan> plan = PlanSerialSave(countText);
    if (!plan)
        return dialogs.tell(plan.refusal());

    const QString chosen = m_links.fileDialog.askSave(m_readBack.address, m_readBack.channel);
    if (chosen.isEmpty())
        return;
    // The dialog asked before replacing the name it returned; a name that
    // only now gets its ".txt" may stand for another file that exists.
    const QString path = WithTxtSuffix(chosen);
    if (path != chosen && QFileInfo::exists(path)
        && !dialogs.confirm(QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QDir::toNativeSeparators(path)),
                            AppTitle()))
        return;
    if (const Status written = WriteFileReplacing(path, SerialFileBytes(*plan, m_readBackSerials)); !written)
        return dialogs.tell(written.refusal());
    if (plan->clipped)
        dialogs.tell(SaveClippedMessage(countText));
}

void SerialNumberController::manualReadIn()
{
    m_links.window.setGutterVisible(false);
    if (!m_links.preamble.begin(PendingManualRead, {m_ui.txtObjChnid, box::Channel()}))
        return;
    const auto bytes = m_links.preamble.requestBytes({NamedBox{m_ui.txtObjStationID, box::Address()},
                                                      NamedBox{m_ui.txtObjChnid, box::Channel()},
                                                      NamedBox{m_ui.txtSensorReadID, box::ReadPosition()}},
                                                     Rounding::Floor);
    if (!bytes)
        return;
    const auto [address, channel, position] = *bytes;
    m_manualRead = ManualReadRequest{address, channel, position};
    m_links.transaction.send(ManualReadFrame(address, channel, position), kManualReadReplyLength,
                             kManualReadReplyLength);

    // The next sensor goes to the next position, whether or not this request
    // went out; the number is taken as written, not cut.
    const double written = BoxNumber(m_ui.txtSensorReadID->text()).value_or(0);
    m_ui.txtSensorReadID->setText(NextReadPosition(written, m_links.module.SensorsPerChannel));
}

bool SerialNumberController::decodeSearch(const QByteArray& reply)
{
    WriteSearchListing(m_links.window,
                       SearchBoxes{m_ui.txtSearchAdd->text(), m_ui.txtSearchChannel->text(),
                                   m_ui.txtSearchNum->text()},
                       m_searchFirstChannel, reply);
    return true;
}

bool SerialNumberController::decodeReadBack(const QByteArray& reply)
{
    QStringList listed;
    const bool whole = WriteReadBackListing(
        m_links.window, ReadBackBoxes{m_ui.txtSta->text(), m_ui.txtChnId->text(), m_ui.TXTsensorID->text()}, reply,
        m_readBackSerials, &listed);
    emit serialsReadBack(m_readBack.address, m_readBack.channel, listed);
    return whole;
}

bool SerialNumberController::decodeManualRead(const QByteArray& reply)
{
    WriteManualReadListing(m_links.window, m_manualRead, reply);
    return true;
}

} // namespace kx
