#include "client/BatchJobs.h"

#include "client/StartupState.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Files.h"
#include "platform/SettingsRegistry.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <array>

namespace korim {

namespace {

constexpr int DefaultNumber = 2;
constexpr int FormatMht = 1;
constexpr int FormatWordDoc = 2;
constexpr int TopicClass = 2;
constexpr int64_t DefaultJobLimitSeconds = 3600;

GuardedSetting<BatchSettings> currentSettings;

// The trimmed text of the only element of that name; "" when there are none
// or several.
std::string OnlyElementText(const XmlDocument& doc, const char* name) {
    const std::vector<XmlNode> found = doc.ElementsByTagName(name);
    return found.size() == 1 ? Trim(found[0].Text()) : std::string();
}

std::string ChildText(const XmlNode& report, const char* name) {
    for (const XmlNode& child : report.ChildNodes())
        if (child.Type() == XmlNodeType::Element && child.NodeName() == name)
            return Trim(child.Text());
    return {};
}

} // namespace

BatchSettings ReadBatchSettings(const std::string& jobText, const std::string& appPath) {
    BatchSettings settings;
    settings.SaveFolder = appPath;
    XmlDocument doc;
    if (!doc.LoadXml(jobText))
        return settings;
    std::string folder = OnlyElementText(doc, "Savepath");
    // File names are appended to the folder directly.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    if (!folder.empty() && DirectoryExists(folder))
        settings.SaveFolder = folder;
    BatchAddressSettings& a = settings.Addresses;
    const std::array<std::pair<const char*, std::string*>, 5> addresses{{
        {"URLStr", &a.URLStr},
        {"INIURLStr", &a.INIURLStr},
        {"kjdtURLStr", &a.kjdtURLStr},
        {"interfaceURLStr", &a.interfaceURLStr},
        {"BBSURLStr", &a.BBSURLStr},
    }};
    for (const auto& [name, value] : addresses)
        *value = OnlyElementText(doc, name);
    return settings;
}

BatchJobFile ReadBatchJobs(const std::string& jobText) {
    BatchJobFile file;
    XmlDocument doc;
    if (!doc.LoadXml(jobText))
        return file;
    file.Loaded = true;
    for (const XmlNode& report : doc.ElementsByTagName("Report")) {
        BatchJob job;
        job.ReportFName = ChildText(report, "ReportFName");
        job.ReportFormat = StrToIntDef(ChildText(report, "ReportFormat"), DefaultNumber);
        job.ReportClass = StrToIntDef(ChildText(report, "ReportClass"), DefaultNumber);
        job.ZT = ChildText(report, "ZT");
        job.RW = ChildText(report, "RW");
        job.JG = ChildText(report, "JG");
        job.JJ = ChildText(report, "JJ");
        job.XK = ChildText(report, "XK");
        file.Jobs.push_back(std::move(job));
    }
    return file;
}

bool IsPlainReportFileName(const std::string& name) {
    // Pos is GBK-aware: a "\" that is the trail byte of a character is no separator.
    return !name.empty() && name.front() != '/' && Pos("/", name) == 0 && Pos("\\", name) == 0 &&
           Pos("..", name) == 0 && Pos(":", name) == 0;
}

BatchJobCheck CheckBatchJob(const BatchJob& job, const std::string& saveFolder) {
    BatchJobCheck check;
    if (job.ReportFormat != FormatMht && job.ReportFormat != FormatWordDoc) {
        check.Reason = "报告格式" + IntToStr(job.ReportFormat) + "不支持，跳过";
        return check;
    }
    if (job.ReportClass >= 0 && job.ReportClass <= 5 && job.ReportClass != TopicClass) {
        check.Reason = "报告类型" + IntToStr(job.ReportClass) + "不是主题报告，跳过";
        return check;
    }
    if (job.ZT.empty()) {
        check.Reason = "主题词为空，跳过";
        return check;
    }
    if (!IsPlainReportFileName(job.ReportFName)) {
        check.Verdict = BatchJobVerdict::Refuse;
        check.Reason = "报告文件名不合法（须在保存目录之内）：" + job.ReportFName;
        return check;
    }
    check.Verdict = BatchJobVerdict::Run;
    check.File = saveFolder + job.ReportFName;
    check.RptFormat = job.ReportFormat == FormatMht ? "4" : "5";
    return check;
}

int64_t BatchJobLimitMs(const std::string& systemIniFile) {
    const int seconds = StrToIntDef(Trim(ReadIniValue(systemIniFile, "Batch", "JobTimeLimit")), 0);
    return (seconds > 0 ? seconds : DefaultJobLimitSeconds) * 1000;
}

void LoadBatchSettings() {
    const std::string appPath = AppPath.Get();
    if (!BatchMode) {
        currentSettings.Set(BatchSettings{appPath, {}});
        return;
    }
    currentSettings.Set(ReadBatchSettings(BatchJobText.Get().Text(), appPath));
}

BatchSettings CurrentBatchSettings() {
    return currentSettings.Get();
}

} // namespace korim
