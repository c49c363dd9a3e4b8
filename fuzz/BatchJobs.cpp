// The batch job file as korim reads it in batch mode: its settings, its report
// jobs and the check of each job, and the job time limit of system.ini.
// Input: the text of system.ini, then the job file's text.
#include "client/BatchJobs.h"
#include "fuzz/FuzzInput.h"
#include "platform/Text.h"

#include <fstream>
#include <string>

using namespace korim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::string ini = input.Text();
    const std::string jobText = input.Rest();
    const std::string iniFile = fuzz::ScratchFile("system.ini");
    std::ofstream(iniFile, std::ios::binary | std::ios::trunc) << ini;
    KORIM_FUZZ_CHECK(BatchJobLimitMs(iniFile) > 0);

    const std::string appPath = "/nonexistent-program-folder/";
    const BatchSettings settings = ReadBatchSettings(jobText, appPath);
    KORIM_FUZZ_CHECK(!settings.SaveFolder.empty() && settings.SaveFolder.back() == '/');
    // The job file's folder takes the reports only when it is one; otherwise
    // the program folder does, and the reason is told on one line.
    KORIM_FUZZ_CHECK(settings.SaveFolder == appPath || settings.SaveFolderFallback.empty());
    KORIM_FUZZ_CHECK(SaveFolderLine(settings).find_first_of("\r\n") == std::string::npos);

    for (const BatchJob& job : ReadBatchJobs(jobText).Jobs) {
        const BatchJobCheck check = CheckBatchJob(job, settings.SaveFolder);
        if (check.Verdict != BatchJobVerdict::Run)
            continue;
        // A job that runs writes inside the save folder, under its own name,
        // which holds no control character and fits the file system.
        KORIM_FUZZ_CHECK(ReportFileNameProblem(job.ReportFName, settings.SaveFolder).empty());
        for (const char c : job.ReportFName)
            KORIM_FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        const std::string relative = ReportFilePath(job.ReportFName, {});
        KORIM_FUZZ_CHECK(!relative.empty() && relative.front() != '/' && relative.back() != '/');
        for (const std::string& part : Split(relative, "/"))
            KORIM_FUZZ_CHECK(part != "..");
        KORIM_FUZZ_CHECK(check.File == settings.SaveFolder + relative);
        KORIM_FUZZ_CHECK(check.RptFormat == "4" || check.RptFormat == "5");
    }
    return 0;
}
