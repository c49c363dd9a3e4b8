#pragma once
// Faults of the stand-in that leave a topic report without some of its parts,
// the way a user meets them: one database's every request refused, one
// clustering refused, one database's ranking refused, two sections whose requests are never
// answered, the chart host refusing to draw.
#include "testservice/TestService.h"

#include <memory>

namespace korim::test {

enum class PartsFault {
    None,
    // Every request for the conference papers (dbType 103): HTTP 500.
    CountFails,
    // The journals' distribution over journals (k3.1.3): HTTP 500.
    ClusterFails,
    // The conference papers' ranking of organisations and persons (the
    // clustering of database 303 by its ranking fields): HTTP 500.
    RankingFails,
    // The topic's experts (k9.1) and its media reports (k10.2): held
    // unanswered while the fault lasts.
    SectionsHang,
    // The chart host refuses every picture (HTTP 500).
    ChartsRefused,
};

// The fault on the service while it lives; held requests are answered when
// it goes, so the service can stop.
class ScopedPartsFault {
public:
    ScopedPartsFault(TestService& service, PartsFault fault);
    ~ScopedPartsFault();
    ScopedPartsFault(const ScopedPartsFault&) = delete;
    ScopedPartsFault& operator=(const ScopedPartsFault&) = delete;

private:
    struct Hold;
    std::shared_ptr<Hold> hold_;
};

// The chart host takes every chart request; the picture it names is
// published with these bytes, or never (null).
void ChartPictures(TestService& service, const char* bytes);

} // namespace korim::test
