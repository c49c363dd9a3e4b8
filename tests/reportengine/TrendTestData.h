#pragma once
// Ten-year cluster replies and the rows of the HTML trend table, for the
// tests of the trend tables and of the cluster thread.
#include "platform/Text.h"
#include "platform/Xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korim::test {

// A ten-year cluster reply: the years from firstYear on with the counts.
inline std::string TenYearReply(int firstYear, const std::vector<std::string>& counts) {
    std::string items;
    for (size_t i = 0; i < counts.size(); ++i)
        items += "<TermName><![CDATA[" + IntToStr(firstYear + static_cast<long long>(i)) +
                 "]]></TermName><TP><![CDATA[" + counts[i] + "]]></TP>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><RMSCluster><result>" +
           IntToStr(static_cast<long long>(counts.size())) + "</result><Termset>" + items +
           "</Termset></RMSCluster>";
}

// The rows of an HTML trend table's inner table, each as its cells' texts.
inline std::vector<std::vector<std::string>> TrendHtmlRows(const std::string& html) {
    XmlDocument doc;
    EXPECT_TRUE(doc.LoadXml(html)) << doc.ErrorText();
    std::vector<std::vector<std::string>> rows;
    for (const XmlNode& tr : doc.SelectNodes("//table[@class='table4']/tr")) {
        std::vector<std::string> row;
        for (const XmlNode& cell : tr.ChildNodes())
            row.push_back(cell.Text());
        rows.push_back(row);
    }
    return rows;
}

} // namespace korim::test
