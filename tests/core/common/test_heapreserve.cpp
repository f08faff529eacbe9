#include "core/common/heapreserve.h"

#include <QTest>

#include <cstdlib>
#include <vector>

#include <sys/resource.h>

using namespace kx;

namespace {
long PageFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}
} // namespace

class TestHeapReserve : public QObject {
    Q_OBJECT
private slots:
    void reservedMemoryIsUsedWithoutFaults();
    void onlyWhatIsMissingIsTaken();
};

// Thousands of small blocks made after the reservation touch no page the
// system has not backed yet: the reserved memory stayed with the heap (was
// neither handed back when freed nor mapped apart from it).
void TestHeapReserve::reservedMemoryIsUsedWithoutFaults()
{
    constexpr std::size_t kBlocks = 1000;
    constexpr std::size_t kBlockBytes = 4000;
    if (ReserveHeap(2 * kBlocks * kBlockBytes) == 0)
        QSKIP("this allocator or system cannot reserve heap memory");
    std::vector<char*> blocks;
    blocks.reserve(kBlocks);
    const long before = PageFaults();
    for (std::size_t i = 0; i < kBlocks; ++i) {
        auto* block = static_cast<char*>(std::malloc(kBlockBytes));
        QVERIFY(block);
        block[0] = 1;
        block[kBlockBytes - 1] = 1;
        blocks.push_back(block);
    }
    const long faults = PageFaults() - before;
    for (char* block : blocks)
        std::free(block);
    // Without the reservation: about one fault per block.
    QVERIFY2(faults < 50, qPrintable(QStringLiteral("%1 page faults").arg(faults)));
}

void TestHeapReserve::onlyWhatIsMissingIsTaken()
{
    QCOMPARE(ReserveHeap(0), std::size_t(0));
    // More than any test before has left free in the heap.
    constexpr std::size_t kBytes = std::size_t(20) << 20;
    if (ReserveHeap(kBytes) == 0)
        QSKIP("this allocator or system cannot reserve heap memory");
    // Already at hand, free in the heap: nothing more is taken.
    QCOMPARE(ReserveHeap(kBytes), std::size_t(0));
    QCOMPARE(ReserveHeap(kBytes / 2), std::size_t(0));
}

QTEST_GUILESS_MAIN(TestHeapReserve)
#include "test_heapreserve.moc"
