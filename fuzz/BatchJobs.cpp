// The batch job file as korim reads it in batch mode: its settings, its report
// jobs and the check of each job, and the job time limit of system.ini.
// Input: the text of system.ini, then the job file's text.
#include "client/BatchJobs.h"
#include "fuzz/FuzzInput.h"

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
    // A folder that is not there is refused, never swapped for another.
    KORIM_FUZZ_CHECK(settings.SaveFolder == appPath || settings.SaveFolderProblem.empty());

    for (const BatchJob& job : ReadBatchJobs(jobText).Jobs) {
        const BatchJobCheck check = CheckBatchJob(job, settings.SaveFolder);
        if (check.Verdict != BatchJobVerdict::Run)
            continue;
        // A job that runs writes inside the save folder, under its own name,
        // which holds no control character and fits the file system.
        KORIM_FUZZ_CHECK(ReportFileNameProblem(job.ReportFName, settings.SaveFolder).empty());
        for (const char c : job.ReportFName)
            KORIM_FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        KORIM_FUZZ_CHECK(job.ReportFName != "." && job.ReportFName.find('/') == std::string::npos);
        KORIM_FUZZ_CHECK(check.File == settings.SaveFolder + job.ReportFName);
        KORIM_FUZZ_CHECK(check.RptFormat == "4" || check.RptFormat == "5");
    }
    return 0;
}
