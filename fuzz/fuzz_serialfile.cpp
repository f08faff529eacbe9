// The serial-number file: count, items, import listing and the check window,
// and the save's plan for any count box.
#include "core/serials/importlisting.h"
#include "core/serials/observationtext.h"
#include "core/serials/serialfilereader.h"
#include "core/serials/serialfilewriter.h"

#include <cstdlib>

using namespace kx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    ImportedList list;
    ObservationText window;
    (void)ImportSerialFile(QStringLiteral("/f/list.txt"), SerialFileText(bytes), list, window);
    for (int k = 0; k <= kImportedSerialsMax + 1; ++k)
        (void)CheckWindowGroups(list, k);
    // The window's text and its formats always agree in length.
    int covered = 0;
    for (const ObservationText::Run& run : window.runs())
        covered += run.length;
    if (covered != window.length())
        std::abort();

    const Result<SerialSavePlan> plan = PlanSerialSave(QString::fromLatin1(bytes.left(64)));
    if (plan) {
        ReadBackTable table;
        const QByteArray file = SerialFileBytes(*plan, table);
        if (plan->lines < 0 || plan->lines > kReadBackEntries || !file.endsWith("\r\n"))
            std::abort();
    }
    return 0;
}
