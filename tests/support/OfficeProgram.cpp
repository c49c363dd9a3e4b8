#include "tests/support/OfficeProgram.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <map>

namespace korim::test {

std::string OfficeProgram() {
    for (const char* name : {"libreoffice", "soffice"})
        if (std::string path = ProgramOnPath(name); !path.empty())
            return path;
    return {};
}

namespace {

// LibreOffice gives the transformation that imports a Word XML document a
// fixed minute of real time and drops the document past it.
constexpr auto ImportMinute = std::chrono::seconds(60);
// Tries of a conversion whose import was dropped at that minute: the minute
// measures the machine's load, not the document.
constexpr int ImportTries = 3;
// How long a conversion waits for the other conversions of its run to end.
constexpr auto TurnLimit = std::chrono::minutes(5);

// The priority of the calling thread, which the programs it starts inherit,
// raised while it lives where this process may raise it (root, CAP_SYS_NICE);
// elsewhere nothing changes. LibreOffice's import minute is real time: with
// sixteen tests on two cores a conversion of 20 s of processor time got a
// twentieth of a core and ran for minutes.
class RaisedPriority {
public:
    RaisedPriority() {
        errno = 0;
        before_ = ::getpriority(PRIO_PROCESS, 0);
        raised_ = errno == 0 && before_ > -10 && ::setpriority(PRIO_PROCESS, 0, -10) == 0;
    }
    ~RaisedPriority() {
        if (raised_)
            ::setpriority(PRIO_PROCESS, 0, before_);
    }
    RaisedPriority(const RaisedPriority&) = delete;
    RaisedPriority& operator=(const RaisedPriority&) = delete;

private:
    int before_ = 0;
    bool raised_ = false;
};

std::string SecondsOf(std::chrono::steady_clock::duration took) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(took).count()) + " s";
}

} // namespace

int RunOffice(const std::vector<std::string>& args, const std::string& logFile,
              std::chrono::seconds allowed) {
    // The lock of this build folder's tests: another checkout's suite, or a
    // second build folder's, converts beside them without waiting for them.
    const std::string lockFile = KORIM_TEST_BUILD_DIR "/office-conversions.lock";
    const int lock = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    const auto asked = std::chrono::steady_clock::now();
    bool turn = lock < 0;
    while (!turn && std::chrono::steady_clock::now() - asked < TurnLimit) {
        turn = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        if (!turn)
            Sleep(100);
    }
    if (!turn) {
        ::close(lock);
        [[maybe_unused]] const bool written =
            WriteFileBytes(logFile, "(no turn within " + SecondsOf(TurnLimit) + ": " + lockFile +
                                        " stayed held by this build folder's other tests)\n");
        return -1;
    }
    const auto turnAfter = std::chrono::steady_clock::now() - asked;
    std::string earlier; // the logs of the tries LibreOffice dropped
    int status = -1;
    for (int tries = 1;; ++tries) {
        const auto began = std::chrono::steady_clock::now();
        {
            const RaisedPriority ahead;
            status = RunProgram(args, logFile, allowed);
        }
        const auto ran = std::chrono::steady_clock::now() - began;
        // How the time went, for the failure message of a test that reads the log.
        const std::string log = ReadFileBytes(logFile).value_or("") + "\n(turn after " +
                                SecondsOf(turnAfter) + "; ran " + SecondsOf(ran) + "; status " +
                                std::to_string(status) + ")\n";
        const bool dropped =
            ran >= ImportMinute && log.find("source file could not be loaded") != std::string::npos;
        if (!dropped || tries == ImportTries) {
            [[maybe_unused]] const bool written = WriteFileBytes(logFile, earlier + log);
            break;
        }
        earlier += log + "(dropped at LibreOffice's import minute: tried again)\n";
    }
    if (lock >= 0)
        ::close(lock); // ends the turn
    return status;
}

OfficeText DocumentText(const std::string& office, const std::string& file,
                        const std::string& workFolder) {
    OfficeText result;
    const std::string logFile = workFolder + "office.log";
    const int status = RunOffice(
        {office, "-env:UserInstallation=file://" + workFolder + "office-profile", "--headless",
         "--convert-to", "txt:Text (encoded):UTF8", "--outdir", workFolder + "txt", file},
        logFile, std::chrono::minutes(5));
    result.log = ReadFileBytes(logFile).value_or("");
    const std::string name = ExtractFileName(file);
    const std::string txt = workFolder + "txt/" + name.substr(0, name.rfind('.')) + ".txt";
    result.text = Utf8Decode(ReadFileBytes(txt).value_or(""));
    result.ok = status == 0 && !result.text.empty();
    return result;
}

namespace {

// A length of ODF ("0.64in", "1.6cm", "12pt", "16mm") in inches; -1 when the
// text is no such length.
double Inches(const std::string& length) {
    const std::pair<const char*, double> units[] = {
        {"in", 1.0}, {"cm", 1 / 2.54}, {"mm", 1 / 25.4}, {"pt", 1 / 72.0}};
    for (const auto& [unit, factor] : units) {
        if (length.size() > 2 && length.ends_with(unit)) {
            char* end = nullptr;
            const std::string number = length.substr(0, length.size() - 2);
            const double value = std::strtod(number.c_str(), &end);
            if (end && *end == '\0')
                return value * factor;
        }
    }
    return -1;
}

} // namespace

OfficeTables DocumentTables(const std::string& office, const std::string& file,
                            const std::string& workFolder, double minTableInches,
                            double minColumnInches) {
    OfficeTables result;
    const std::string logFile = workFolder + "office-fodt.log";
    const int status =
        RunOffice({office, "-env:UserInstallation=file://" + workFolder + "office-profile",
                   "--headless", "--convert-to", "fodt", "--outdir", workFolder + "fodt", file},
                  logFile, std::chrono::minutes(5));
    result.log = ReadFileBytes(logFile).value_or("");
    const std::string name = ExtractFileName(file);
    const std::string fodt = workFolder + "fodt/" + name.substr(0, name.rfind('.')) + ".fodt";
    XmlDocument doc;
    if (status != 0 || !doc.LoadXmlUtf8(ReadFileBytes(fodt).value_or(""))) {
        result.log += doc.ErrorText();
        return result;
    }
    // Widths by automatic style: of tables and of table columns.
    std::map<std::string, double> tableWidths, columnWidths;
    for (const XmlNode& style : doc.ElementsByTagName("style:style")) {
        const std::string family = style.Attribute("style:family");
        const std::string styleName = style.Attribute("style:name");
        for (const XmlNode& child : style.ChildNodes()) {
            if (family == "table" && child.NodeName() == "style:table-properties" &&
                child.HasAttribute("style:width"))
                tableWidths[styleName] = Inches(child.Attribute("style:width"));
            if (family == "table-column" && child.NodeName() == "style:table-column-properties" &&
                child.HasAttribute("style:column-width"))
                columnWidths[styleName] = Inches(child.Attribute("style:column-width"));
        }
    }
    for (const XmlNode& paragraph : doc.ElementsByTagName("*"))
        if (paragraph.NodeName() == "text:p" || paragraph.NodeName() == "text:h")
            result.text += paragraph.Text() + "\n";
    for (const XmlNode& frame : doc.ElementsByTagName("draw:frame")) {
        bool picture = false;
        for (const XmlNode& child : frame.ChildNodes())
            picture = picture || child.NodeName() == "draw:image";
        if (picture)
            result.pictures.push_back({frame.Attribute("draw:name"),
                                       Inches(frame.Attribute("svg:width")),
                                       Inches(frame.Attribute("svg:height"))});
    }
    for (const XmlNode& table : doc.ElementsByTagName("table:table")) {
        ++result.tables;
        const std::string tableName = table.Attribute("table:name");
        const auto width = tableWidths.find(table.Attribute("table:style-name"));
        if (width != tableWidths.end() && width->second < minTableInches)
            result.problems.push_back(tableName + " is " + FloatToStr(width->second) + " in wide");
        for (const XmlNode& column : table.ChildNodes()) {
            if (column.NodeName() != "table:table-column")
                continue;
            const auto found = columnWidths.find(column.Attribute("table:style-name"));
            if (found != columnWidths.end() && found->second < minColumnInches)
                result.problems.push_back(tableName + " has a column " + FloatToStr(found->second) +
                                          " in wide");
        }
    }
    result.ok = true;
    return result;
}

std::vector<std::string> PictureSizeProblems(const std::string& wordmlFile,
                                             const OfficeTables& laidOut) {
    XmlDocument doc;
    if (!doc.LoadXmlUtf8(ReadFileBytes(wordmlFile).value_or("")))
        return {wordmlFile + " is no XML: " + doc.ErrorText()};
    const std::vector<XmlNode> shapes = doc.ElementsByTagName("v:shape");
    std::vector<std::string> problems;
    if (shapes.size() != laidOut.pictures.size())
        problems.push_back(IntToStr(static_cast<long long>(shapes.size())) + " picture shapes, " +
                           IntToStr(static_cast<long long>(laidOut.pictures.size())) +
                           " pictures laid out");
    for (size_t i = 0; i < shapes.size() && i < laidOut.pictures.size(); ++i) {
        // Declarations as a style sheet reads them: the last of a name holds.
        std::map<std::string, std::string> style;
        for (const std::string& declaration : Split(shapes[i].Attribute("style"), ";")) {
            const size_t colon = declaration.find(':');
            if (colon != std::string::npos)
                style[Trim(declaration.substr(0, colon))] = Trim(declaration.substr(colon + 1));
        }
        const OfficePicture& shown = laidOut.pictures[i];
        const double width = Inches(style["width"]), height = Inches(style["height"]);
        auto near = [](double laid, double given) {
            return given > 0 && std::abs(laid - given) <= given / 100;
        };
        if (!near(shown.widthInches, width) || !near(shown.heightInches, height))
            problems.push_back(shown.name + " is " + FloatToStr(shown.widthInches) + " x " +
                               FloatToStr(shown.heightInches) + " in, its shape " +
                               FloatToStr(width) + " x " + FloatToStr(height) + " in");
    }
    return problems;
}

} // namespace korim::test
