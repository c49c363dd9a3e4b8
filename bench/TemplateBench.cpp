// The filling of a whole topic report's template, HTML and Word, with
// sections the size of a real report's: every block or key of the template
// filled once, as the report builders do after their sections came in.
#include "common/settings/ReportCodes.h"
#include "reportengine/html/HtmlReportTables.h"
#include "reportengine/html/HtmlReportTemplate.h"
#include "wordreports/WordReportTables.h"
#include "wordreports/WordReportTemplate.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace {

const std::string ModelFolder = std::string(KORIM_PROGRAM_DIR) + "projmodel/";

// About `bytes` of rows of a ranking table, as a section brings them.
std::string HtmlSection(size_t bytes) {
    std::string rows = "<table class=\"table2\">";
    for (int row = 1; rows.size() < bytes; ++row)
        rows += "<tr><td>" + std::to_string(row) + "</td><td><a href=\"http://x/?q=储能" +
                std::to_string(row) + "\" target=_blank>储能材料研究所" + std::to_string(row) +
                "</a></td><td>" + std::to_string(400 - row) + "</td></tr>";
    return rows + "</table>";
}

// The same in WordML paragraphs, behind the service's reply header.
std::string WordSection(size_t bytes) {
    std::string text = "<?xml version=\"1.0\"?><w:body>";
    for (int row = 1; text.size() < bytes; ++row)
        text += "<w:p><w:r><w:t>" + std::to_string(row) + " 储能材料研究所" + std::to_string(row) +
                "（" + std::to_string(400 - row) + "）</w:t></w:r></w:p>";
    return text;
}

// A chart's picture paragraph with its picture inline, as base64.
std::string WordChartPicture(size_t pictureBytes) {
    return "<w:p><w:r><w:pict><w:binData w:name=\"wordml://chart.png\">" +
           std::string(pictureBytes / 3 * 4, 'Q') +
           "</w:binData><v:shape><v:imagedata src=\"wordml://chart.png\"/></v:shape></w:pict>"
           "</w:r></w:p>";
}

constexpr size_t SectionBytes = 4096;
constexpr size_t PictureBytes = 24 * 1024;

void FillHtmlTopicReport(benchmark::State& state) {
    const korim::THtmlReportTemplate loaded =
        korim::THtmlReportTemplate::Load(ModelFolder + korim::TopicHtmlTemplate);
    const std::string section = HtmlSection(SectionBytes);
    size_t bytes = 0;
    for (auto _ : state) {
        korim::THtmlReportTemplate page = loaded;
        for (const std::string& code : page.BlockCodes())
            page.FillBlock(code, section);
        const std::string text = page.Text();
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["blocks"] = static_cast<double>(loaded.BlockCodes().size());
}
BENCHMARK(FillHtmlTopicReport)->Unit(benchmark::kMillisecond);

void FillWordTopicReport(benchmark::State& state) {
    const korim::WordReportKind& kind = korim::TopicWordReport();
    const korim::TWordReportTemplate loaded =
        korim::TWordReportTemplate::Load(ModelFolder + kind.templateName);
    const std::string section = WordSection(SectionBytes);
    const std::string picture = WordChartPicture(PictureBytes);
    std::array<std::string, 9> counts;
    std::array<std::string, 9> queries;
    for (size_t i = 0; i < counts.size(); ++i) {
        counts[i] = std::to_string(1000 + i);
        queries[i] = "(\"储能\")*(YEAR:2020-2024)";
    }
    size_t bytes = 0;
    for (auto _ : state) {
        korim::TWordReportTemplate page = loaded;
        for (const korim::WordKeyRow& row : kind.keys) {
            switch (row.fill) {
            case korim::WordFill::Cells:
                page.FillCountCells(korim::KindCode(kind.kind), counts, queries);
                break;
            case korim::WordFill::Chart:
                page.FillChartContent(row.key, picture);
                break;
            case korim::WordFill::Plain:
                page.FillPlaceholder(korim::SectionPlaceholder(row.key), section);
                break;
            case korim::WordFill::Content:
                page.FillSectionContent(row.key, section);
                break;
            case korim::WordFill::Own:
                // Needs a run's state; the topic report has no such key.
                break;
            }
        }
        bytes += page.Text().size();
        benchmark::DoNotOptimize(page.Text().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["keys"] = static_cast<double>(kind.keys.size());
}
BENCHMARK(FillWordTopicReport)->Unit(benchmark::kMillisecond);

} // namespace
