#pragma once
// Registers a report builder under its class name for one scope: the builder
// is removed however the scope ends (an ASSERT that returns early included),
// so a later test never meets a builder that captured an ended test's locals.
#include "reportengine/run/ReportDispatch.h"

#include <string>
#include <utility>

namespace korim::test {

class ScopedReportBuilder {
public:
    ScopedReportBuilder(std::string className, ReportBuilder builder)
        : className_(std::move(className)) {
        RegisterReportBuilder(className_, std::move(builder));
    }
    ~ScopedReportBuilder() { RegisterReportBuilder(className_, nullptr); }
    ScopedReportBuilder(const ScopedReportBuilder&) = delete;
    ScopedReportBuilder& operator=(const ScopedReportBuilder&) = delete;

private:
    std::string className_;
};

} // namespace korim::test
