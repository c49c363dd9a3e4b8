#pragma once
// Downloads of files and pages: the configuration files at start-up, the
// update's files, the speed probe and report.
#include "platform/Http.h"
#include "platform/SettingsRegistry.h"

#include <string>

namespace korim {

// Longest wait, in ms, without a byte arriving before a download or a page
// fetch gives up (0: no limit); 60 s, so a stalled server cannot hang the
// start-up for ever.
extern AtomicSetting<int> DownloadReadTimeout;

// Prepares a client for a download: DownloadReadTimeout, the connect time-out
// and reply size limit of the settings, the proxy settings and the budget (by
// default RequestDeadline of its own).
void PrepareDownloadClient(HttpClient& client);
void PrepareDownloadClient(HttpClient& client, const RequestBudget& budget);

// GET of the address (redirects followed) into the file, replacing it. Up to
// MaxErrCount + 1 attempts, at least one, while a budget of RequestDeadline
// lasts; `stop` ends them at once. An attempt that fails (no connection,
// error status, time-out, a reply above the size limit, an empty reply where
// the file exists) is repeated at once. The file is written under a
// temporary name and renamed only when complete, so a failed or cut-short
// download never leaves a partial or emptied file under its name; the folder
// must exist. True when the file was written; a failure (not a stop) tells
// the status sink. Never throws.
bool DownloadToFile(const std::string& url, const std::string& fileName, StopPredicate stop = {});

// One GET of the address; the reply decoded from UTF-8 into program text, ""
// on any failure, a reply that is not UTF-8 included (those tell the status
// sink). Never throws.
std::string HttpGetText(const std::string& url, StopPredicate stop = {});

} // namespace korim
