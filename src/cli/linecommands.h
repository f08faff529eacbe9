#pragma once
#include "cli/session.h"
#include "ops/busscan.h"

#include <memory>

// The commands of single requests and of the bus: ports, scan, address,
// search.
namespace kx::cli {

class PortsCommand : public Run {
public:
    using Run::Run;
    void start() override;

protected:
    void stop() override {}
};

class ScanCommand : public Run {
public:
    using Run::Run;
    void start() override;

protected:
    void stop() override;

private:
    std::unique_ptr<BusScan> m_scan;
    int m_found = 0;
};

// One request, its answer decoded: the address read and the search.
class RequestCommand : public Run {
public:
    using Run::Run;
    void start() override;

protected:
    void stop() override {}

private:
    void decodeAddress(const QByteArray& reply);
    void decodeSearch(const QByteArray& reply);
};

} // namespace kx::cli
