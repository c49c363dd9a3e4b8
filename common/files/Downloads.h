#pragma once
// Downloads of files and pages: the configuration files at start-up, the
// update's files, the speed probe and report.
#include <atomic>
#include <string>

namespace korim {

class HttpClient;

// Longest wait, in ms, without a byte arriving before a download or a page
// fetch gives up (0: no limit); 60 s, so a stalled server cannot hang the
// start-up for ever.
extern std::atomic<int> DownloadReadTimeout;

// Prepares a client for a download: the proxy settings and DownloadReadTimeout.
void PrepareDownloadClient(HttpClient& client);

// GET of the address (redirects followed) into the file, replacing it. Up to
// MaxErrCount + 1 attempts, at least one; an attempt that fails (no connection,
// error status, time-out) is repeated at once. The file is written under a
// temporary name and renamed only when complete, so a failed or cut-short
// download never leaves a partial file under its name; the folder must exist.
// True when the file was written. Never throws.
bool DownloadToFile(const std::string& url, const std::string& fileName);

// One GET of the address; the reply decoded from UTF-8 into program text, ""
// on any failure. Never throws.
std::string HttpGetText(const std::string& url);

} // namespace korim
