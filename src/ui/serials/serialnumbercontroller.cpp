/*
 * Turns four buttons of the serials page into requests to a module, lists the replies in the
 * observation window and saves the serial numbers read back. A click reads its boxes into whole
 * numbers, sends the request through m_requests and leaves a callback that decodes the reply
 * later. decodeReadBack fills m_readBackSerials and m_readBack, and saveSerials takes its file
 * content and proposed name from these, so a save reflects the replies received so far and not
 * what the channel boxes say now.
 */
#include "ui/serials/serialnumbercontroller.h"

#include "core/common/atomicfile.h"
#include "core/common/boxnames.h"
#include "core/common/boxnumber.h"
#include "core/protocol/frames.h"
#include "core/serials/observationtext.h"
#include "core/serials/serialfilewriter.h"
#include "core/settings/settingsfile.h"
#include "ui/acquisition/temperaturecycles.h"
#include "ui/serials/serialfiledialog.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/requestpreamble.h"
#include "ui/shell/statusview.h"
#include "ui/shell/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace kx {

// The links are copied, but they are mostly references, and the page's controls are plain
// pointers. All of them are used again at later clicks and replies, so they have to outlive this
// controller.
SerialNumberController::SerialNumberController(const SerialNumberLinks& links, const SerialsUi& ui,
                                               QObject* parent)
    : QObject(parent)
    , m_links(links)
    , m_requests(links.link, links.status)
    , m_ui(ui)
{
    connect(m_ui.cmdAutoSearch, &QPushButton::clicked, this, &SerialNumberController::autoSearch);
    connect(m_ui.cmdReadSensorID, &QPushButton::clicked, this, &SerialNumberController::readSerials);
    connect(m_ui.cmdSaveSn, &QPushButton::clicked, this, &SerialNumberController::saveSerials);
    connect(m_ui.cmdAutoInput, &QPushButton::clicked, this, &SerialNumberController::manualReadIn);
}

void SerialNumberController::autoSearch()
{
    // The search and the manual read-in hide the gutter, while readSerials shows it, so each
    // listing starts with the layout it needs whatever ran before.
    m_links.window.setGutterVisible(false);
    if (!m_links.preamble.begin({m_ui.txtSearchChannel, box::Channel()}))
        return;
    // The search rounds its boxes to the nearest whole number.
    const auto bytes = m_links.preamble.requestBytes({NamedBox{m_ui.txtSearchAdd, box::Address()},
                                                      NamedBox{m_ui.txtSearchChannel, box::Channel()},
                                                      NamedBox{m_ui.txtSearchNum, box::ChannelCount()}},
                                                     Rounding::HalfEven);
    if (!bytes)
        return;
    const auto [address, first, count] = *bytes;
    // The callback keeps copies of the address and first channel that were sent, because the reply
    // comes later and the boxes may have been edited by then. The init-captures are needed since
    // structured bindings cannot be captured by name before C++20.
    m_requests.send(SearchRequest(address, first, count),
                    [this, address = address, first = first](const QByteArray& reply) {
                        return decodeSearch(reply, address, first);
                    });
}

void SerialNumberController::readSerials()
{
    m_links.cycles.stopCycles();
    m_links.window.setGutterVisible(true);
    ReadSensorID();
}

// Sends the read-back without stopping the temperature cycles or showing the gutter. readSerials
// does both first, so another caller has to see to them if it needs them.
void SerialNumberController::ReadSensorID()
{
    // Cleared before the boxes are checked, so an old state text does not linger even when no
    // request can be built.
    m_links.status.setStateText(QString());
    const auto bytes = m_links.preamble.requestBytes({NamedBox{m_ui.txtSta, box::Address()},
                                                      NamedBox{m_ui.txtChnId, box::Channel()},
                                                      NamedBox{m_ui.TXTsensorID, box::ReadCount()}},
                                                     Rounding::Floor);
    if (!bytes)
        return;
    const auto [address, channel, count] = *bytes;
    m_requests.send(ReadBackRequest(address, channel, count),
                    [this, address = address, channel = channel](const QByteArray& reply) {
                        return decodeReadBack(reply, address, channel);
                    });
}

void SerialNumberController::saveSerials()
{
    m_links.cycles.stopCycles();
    Dialogs& dialogs = m_links.preamble.dialogs();
    const QString countText = m_ui.TXTsensorID->text();
    // The count is checked before the file dialog opens, so a bad count is refused before the
    // operator has picked a name.
    const Result<SerialSavePlan> plan = PlanSerialSave(countText);
    if (!plan)
        return dialogs.tell(plan.refusal());

    // Until a read-back has been listed both numbers are 0, and the proposed name then carries
    // just the time.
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
    // A failed write reports its reason and ends here, so the notice about a clipped count appears
    // only once the file has been written.
    if (const Status written = WriteFileReplacing(path, SerialFileBytes(*plan, m_readBackSerials)); !written)
        return dialogs.tell(written.refusal());
    if (plan->clipped)
        dialogs.tell(SaveClippedMessage(countText));
}

void SerialNumberController::manualReadIn()
{
    m_links.window.setGutterVisible(false);
    if (!m_links.preamble.begin({m_ui.txtObjChnid, box::Channel()}))
        return;
    const auto bytes = m_links.preamble.requestBytes({NamedBox{m_ui.txtObjStationID, box::Address()},
                                                      NamedBox{m_ui.txtObjChnid, box::Channel()},
                                                      NamedBox{m_ui.txtSensorReadID, box::ReadPosition()}},
                                                     Rounding::Floor);
    if (!bytes)
        return;
    const auto [address, channel, position] = *bytes;
    // The position is fixed here because the box moves on to the next one below. Decoding from the
    // box could name the wrong position for this reply.
    const ManualReadRequest asked{address, channel, position};
    m_requests.send(ReadInRequest(address, channel, position),
                    [this, asked](const QByteArray& reply) { return decodeManualRead(reply, asked); });

    // The next sensor goes to the next position, whether or not this request
    // went out; the number is taken as written, not cut.
    const double written = BoxNumber(m_ui.txtSensorReadID->text()).value_or(0);
    m_ui.txtSensorReadID->setText(NextReadPosition(written, m_links.module.SensorsPerChannel));
}

// Lists the reply, then compares the counts per channel with the plan. If 40 sensors are set and
// channel 3 reports 39, the mismatch text goes to the result line. With no mismatch that line is
// left alone, but searchCounted is emitted either way, with an empty text.
bool SerialNumberController::decodeSearch(const QByteArray& reply, int address, int firstChannel)
{
    WriteSearchListing(m_links.window,
                       SearchBoxes{m_ui.txtSearchAdd->text(), m_ui.txtSearchChannel->text(),
                                   m_ui.txtSearchNum->text()},
                       firstChannel, reply);
    // A count other than the plan's is said at once: a sensor off the bus
    // moves every one after it up by a position.
    const QList<ChannelCount> counts = SearchCounts(reply, firstChannel);
    const QString mismatch = PlanMismatchText(counts, m_links.module.SensorsPerChannel);
    if (!mismatch.isEmpty())
        m_links.status.addToResultLine(mismatch, true);
    emit searchCounted(address, counts, mismatch);
    return true;
}

bool SerialNumberController::decodeReadBack(const QByteArray& reply, int address, int channel)
{
    QStringList listed;
    const bool whole = WriteReadBackListing(
        m_links.window, ReadBackBoxes{m_ui.txtSta->text(), m_ui.txtChnId->text(), m_ui.TXTsensorID->text()}, reply,
        m_readBackSerials, &listed);
    // The address and channel are recorded even when the listing was not whole, and before the
    // signal, so a slot that leads to a save finds them matching the serials just listed.
    m_readBack = {address, channel};
    emit serialsReadBack(address, channel, listed);
    return whole;
}

bool SerialNumberController::decodeManualRead(const QByteArray& reply, const ManualReadRequest& asked)
{
    WriteManualReadListing(m_links.window, asked, reply);
    return true;
}

} // namespace kx
