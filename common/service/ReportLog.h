#pragma once
// The report log on the account service: one entry per report run, opened when
// the run starts and closed when it has finished.
#include <string>

namespace korim {

struct TSysUserInfoRec;

// Opens a log entry for the account with the run's description (program
// text); the entry's id, 0 when the service gave no number.
int PostReportLogCreate(const TSysUserInfoRec& record, const std::string& sconf);
// Closes the entry; the service's answer as a number, 0 when it is none.
int PostReportLogUpdate(int sid);

} // namespace korim
