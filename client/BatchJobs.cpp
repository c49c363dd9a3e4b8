#include "client/BatchJobs.h"

#include "client/StartupState.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Files.h"
#include "platform/SettingsRegistry.h"
#include "platform/StallLimit.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace korim {

namespace {

namespace fs = std::filesystem;

constexpr int DefaultNumber = 2;
constexpr int FormatMht = 1;
constexpr int FormatWordDoc = 2;
constexpr int TopicClass = 2;
constexpr int64_t DefaultJobLimitSeconds = 3600;
// The longest file name of the usual Linux file systems, in bytes.
constexpr size_t DefaultNameLimit = 255;
// A report is written through a temporary file beside it whose name adds at
// most this many bytes to the report's (WriteFileBytes: ".tmp", the process
// id, "-" and a counter), so a report's name leaves that room.
constexpr size_t TemporaryNameRoom = 24;

GuardedSetting<BatchSettings> currentSettings;

// Blanks the job file's layout puts around a text: XML's white space. Any
// other control character stays, so that a name refuses it wherever it
// stands, first or inside.
std::string TrimLayout(std::string_view text) {
    const auto layout = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && layout(text[begin]))
        ++begin;
    while (end > begin && layout(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// The trimmed text of the only element of that name; "" when there are none
// or several.
std::string OnlyElementText(const XmlDocument& doc, const char* name) {
    const std::vector<XmlNode> found = doc.ElementsByTagName(name);
    return found.size() == 1 ? Trim(found[0].Text()) : std::string();
}

// A name as a reason shows it: its control characters as "\xNN", so that the
// standard-error line that tells of it stays one line.
std::string ShownName(std::string_view name) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
            shown += std::string("\\x") + hex[b >> 4] + hex[b & 15];
        else
            shown += c;
    }
    return shown;
}

// A C1 control character (U+0080 to U+009F) has no place in program text,
// which would hold it as "?": a name that has one is shown as the job file
// gives it, each such character as "\xNN" like the other control characters.
// "" when the text holds none.
std::string ShownC1Controls(std::string_view utf8) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string marked;
    bool found = false;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0u;
        if (static_cast<unsigned char>(utf8[i]) == 0xC2 && next >= 0x80 && next <= 0x9F) {
            marked += std::string("\\x") + hex[next >> 4] + hex[next & 15];
            found = true;
            ++i;
        } else {
            marked += utf8[i];
        }
    }
    return found ? ShownName(Utf8Decode(marked)) : std::string();
}

XmlNode FirstChild(const XmlNode& report, const char* name) {
    for (const XmlNode& child : report.ChildNodes())
        if (child.Type() == XmlNodeType::Element && child.NodeName() == name)
            return child;
    return {};
}

std::string RawChildText(const XmlNode& report, const char* name) {
    const XmlNode child = FirstChild(report, name);
    return child ? child.Text() : std::string();
}

std::string ChildText(const XmlNode& report, const char* name) {
    return Trim(RawChildText(report, name));
}

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
    });
}

// Why the folder the job file names does not take the reports; "" when it
// does. Whether it can be written is each job's own concern.
std::string SaveFolderProblem(const std::string& folder) {
    if (HasControlCharacter(folder))
        return "保存目录含有控制字符：" + ShownName(folder);
    if (DirectoryExists(folder))
        return {};
    if (FileExists(folder.substr(0, folder.size() - 1)))
        return "保存目录不是文件夹：" + folder;
    return "保存目录不存在：" + folder;
}

// Where the path leads once the symbolic links on its way are followed, also
// a link whose target is not there yet (a write through it would make the
// target). Empty for links that go round in a circle.
fs::path FollowedPath(fs::path path) {
    constexpr int MaxLinks = 40;
    std::error_code error;
    for (int link = 0; link < MaxLinks; ++link) {
        const fs::path real = fs::weakly_canonical(path, error);
        if (error)
            return path.lexically_normal();
        if (!fs::is_symlink(real, error))
            return real;
        const fs::path target = fs::read_symlink(real, error);
        if (error)
            return real;
        path = target.is_absolute() ? target : real.parent_path() / target;
    }
    return {};
}

bool Inside(const fs::path& path, const fs::path& folder) {
    if (path.empty())
        return false;
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

// The first character reference of the text to a character that XML allows
// nowhere (a NUL, most control characters, a surrogate, beyond Unicode); ""
// when there is none. A reader would take it as is, or cut the text at a NUL.
std::string ForbiddenCharacterReference(std::string_view text) {
    for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
        const bool hex = at + 2 < text.size() && (text[at + 2] == 'x' || text[at + 2] == 'X');
        const size_t digits = at + (hex ? 3 : 2);
        const size_t end = text.find(';', digits);
        if (end == std::string_view::npos || end == digits || end - digits > 12)
            continue;
        unsigned long long value = 0;
        bool number = true;
        for (size_t i = digits; i < end && number; ++i) {
            const char c = text[i];
            const int digit = c >= '0' && c <= '9'          ? c - '0'
                              : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                            : -1;
            number = digit >= 0;
            value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
        }
        const bool allowed =
            value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value <= 0xD7FF) ||
            (value >= 0xE000 && value <= 0xFFFD) || (value >= 0x10000 && value <= 0x10FFFF);
        if (number && !allowed)
            return std::string(text.substr(at, end + 1 - at));
    }
    return {};
}

} // namespace

BatchSettings ReadBatchSettings(const std::string& jobText, const std::string& appPath) {
    BatchSettings settings;
    settings.SaveFolder = appPath;
    XmlDocument doc;
    if (!doc.LoadXml(jobText))
        return settings;
    const std::vector<XmlNode> named = doc.ElementsByTagName("Savepath");
    std::string folder = named.size() == 1 ? TrimLayout(named[0].Text()) : std::string();
    // File names are appended to the folder directly.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    if (named.empty())
        settings.SaveFolderFallback = "任务文件未指定保存目录";
    else if (named.size() > 1)
        settings.SaveFolderFallback =
            "任务文件指定了" + IntToStr(static_cast<long long>(named.size())) + "个保存目录";
    else if (folder.empty())
        settings.SaveFolderFallback = "任务文件的保存目录为空";
    else if (const std::string c1 = ShownC1Controls(TrimLayout(named[0].TextUtf8())); !c1.empty())
        settings.SaveFolderFallback = "保存目录含有控制字符：" + c1;
    else
        settings.SaveFolderFallback = SaveFolderProblem(folder);
    if (!folder.empty() && settings.SaveFolderFallback.empty())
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

std::string SaveFolderLine(const BatchSettings& settings) {
    if (settings.SaveFolderFallback.empty())
        return "报告保存目录：" + ShownName(settings.SaveFolder);
    return settings.SaveFolderFallback + "，报告保存到程序目录：" + ShownName(settings.SaveFolder);
}

BatchJobFile ReadBatchJobs(const std::string& jobText) {
    BatchJobFile file;
    if (const std::string reference = ForbiddenCharacterReference(jobText); !reference.empty()) {
        file.Problem = "任务文件含有XML不允许的字符引用" + reference;
        return file;
    }
    XmlDocument doc;
    if (!doc.LoadXml(jobText))
        return file;
    file.Loaded = true;
    for (const XmlNode& report : doc.ElementsByTagName("Report")) {
        BatchJob job;
        const XmlNode name = FirstChild(report, "ReportFName");
        if (name) {
            job.ReportFName = TrimLayout(name.Text());
            job.ShownC1Name = ShownC1Controls(TrimLayout(name.TextUtf8()));
        }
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

std::string ReportFileNameProblem(const std::string& name, const std::string& folder) {
    if (name.empty())
        return "报告文件名为空";
    if (HasControlCharacter(name))
        return "报告文件名含有控制字符：" + ShownName(name);
    const std::string notInside = "报告文件名不合法（须为保存目录之内的文件）：" + name;
    const std::string relative = ReportFilePath(name, {});
    const bool drive = relative.size() >= 2 && relative[1] == ':' &&
                       std::isalpha(static_cast<unsigned char>(relative[0]));
    if (relative.front() == '/' || drive)
        return notInside;
    const std::vector<std::string> parts = Split(relative, "/");
    if (parts.back().empty() || parts.back() == "." ||
        std::find(parts.begin(), parts.end(), "..") != parts.end())
        return notInside;
    // The file system counts the bytes of a name as it stores it (UTF-8).
    const long folderLimit =
        folder.empty() ? -1 : ::pathconf(ToSystemPath(folder).c_str(), _PC_NAME_MAX);
    const size_t nameLimit = folderLimit > 0 ? static_cast<size_t>(folderLimit) : DefaultNameLimit;
    for (size_t i = 0; i < parts.size(); ++i) {
        const size_t stored = ToSystemPath(parts[i]).size();
        const size_t limit = nameLimit - (i + 1 == parts.size() ? TemporaryNameRoom : 0);
        if (stored > limit)
            return "报告文件名过长（" + IntToStr(static_cast<long long>(stored)) + "字节，最多" +
                   IntToStr(static_cast<long long>(limit)) + "字节）：" + name;
    }
    if (ToSystemPath(folder).size() + ToSystemPath(relative).size() + TemporaryNameRoom >= PATH_MAX)
        return "报告文件的路径过长：" + folder + name;
    // Each step of the way, followed through its symbolic links, stays inside
    // the folder.
    std::error_code error;
    const fs::path base = fs::canonical(ToSystemPath(folder), error);
    if (error)
        return {};
    fs::path step = base;
    for (const std::string& part : parts) {
        step /= ToSystemPath(part);
        if (!Inside(FollowedPath(step), base))
            return notInside;
    }
    if (fs::is_directory(step, error))
        return "报告文件名是保存目录中的文件夹：" + name;
    return {};
}

std::string ReportFilePath(const std::string& name, const std::string& folder) {
    // ReplaceAll is GBK-aware: a "\" that is the trail byte of a character is no separator.
    return folder + ReplaceAll(name, "\\", "/");
}

std::string ReportFolderProblem(const std::string& file) {
    std::error_code error;
    fs::path at = fs::path(ToSystemPath(file)).parent_path();
    while (!fs::exists(at, error) && at.has_relative_path())
        at = at.parent_path();
    const std::string shown = FromSystemPath(at.string()) + "/";
    if (!fs::is_directory(at, error))
        return "报告文件所在的路径不是文件夹：" + ShownName(shown);
    // With the rights the report is written with: the effective ones.
    if (::faccessat(AT_FDCWD, at.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return "保存目录不可写：" + ShownName(shown);
    return {};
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
    if (std::string problem = job.ShownC1Name.empty()
                                  ? ReportFileNameProblem(job.ReportFName, saveFolder)
                                  : "报告文件名含有控制字符：" + job.ShownC1Name;
        !problem.empty()) {
        check.Verdict = BatchJobVerdict::Refuse;
        check.Reason = std::move(problem);
        return check;
    }
    std::string file = ReportFilePath(job.ReportFName, saveFolder);
    if (std::string problem = ReportFolderProblem(file); !problem.empty()) {
        check.Verdict = BatchJobVerdict::Refuse;
        check.Reason = std::move(problem);
        return check;
    }
    check.Verdict = BatchJobVerdict::Run;
    check.File = std::move(file);
    check.RptFormat = job.ReportFormat == FormatMht ? "4" : "5";
    return check;
}

int64_t BatchJobLimitMs(const std::string& systemIniFile) {
    const int seconds = StrToIntDef(Trim(ReadIniValue(systemIniFile, "Batch", "JobTimeLimit")), 0);
    return (seconds > 0 ? seconds : DefaultJobLimitSeconds) * 1000;
}

int64_t ArchiveSaveLimitMs(int64_t jobLimitMs, uint64_t spentMs) {
    if (jobLimitMs <= 0 || spentMs >= static_cast<uint64_t>(jobLimitMs))
        return 0;
    return std::min<int64_t>(PageStallLimitMs, jobLimitMs - static_cast<int64_t>(spentMs));
}

void LoadBatchSettings() {
    const std::string appPath = AppPath.Get();
    if (!BatchMode) {
        BatchSettings settings;
        settings.SaveFolder = appPath;
        currentSettings.Set(settings);
        return;
    }
    currentSettings.Set(ReadBatchSettings(BatchJobText.Get().Text(), appPath));
}

BatchSettings CurrentBatchSettings() {
    return currentSettings.Get();
}

} // namespace korim
