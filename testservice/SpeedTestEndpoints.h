#pragma once
// The speed test's two addresses: the probe file "korimt" in the configuration
// folder (".htm", ".cab" and ".ini" alike) and the report page of the service
// web site, which answers "ok" to every report.
#include "testservice/TestService.h"

#include <string>

namespace korim::standin {

inline constexpr const char* SpeedReportPath = "/admin/info_Insert.aspx";
inline constexpr size_t SpeedProbeSize = 2208;

// The probe's bytes: SpeedProbeSize of them.
std::string SpeedProbeBody();
// Answers the probe after a pause of delayMs of the platform clock, so a
// test with a sped-up clock measures a known download time.
ServiceHandler SpeedProbeHandler(int delayMs);

} // namespace korim::standin
