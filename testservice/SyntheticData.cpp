/*
 * Supplies fixed UTF-8 vocabularies, each built once on first use. It also gives the 64-bit FNV-1a
 * hash, from which CountFor and Pick derive a count and word choices, so the same query always
 * gives the same output.
 */
#include "testservice/SyntheticData.h"

#include <initializer_list>
#include <stdexcept>

namespace korim::synthetic {

namespace {

// Converts each u8 literal in order, keeping the order of the list.
std::vector<std::string> Utf8Words(std::initializer_list<const char8_t*> words) {
    std::vector<std::string> out;
    for (const char8_t* w : words)
        out.push_back(Utf8(w));
    return out;
}

} // namespace

std::string Utf8(const char8_t* text) {
    // Copies the bytes up to the terminating NUL.
    return reinterpret_cast<const char*>(text);
}

const std::vector<std::string>& Titles() {
    // Filled once, on the first call, and kept for the program's life, so the references returned
    // stay valid.
    static const std::vector<std::string> words = Utf8Words({
        u8"基于深度学习的图像识别方法研究",
        u8"稻田土壤重金属污染的空间分布特征",
        u8"高速铁路桥梁振动响应分析",
        u8"城市交通流量预测模型比较",
        u8"新型锂离子电池正极材料的制备与性能",
        u8"中药复方治疗慢性胃炎的临床观察",
        u8"区域经济协调发展的评价指标体系",
        u8"黄河流域水资源配置优化研究",
        u8"纳米二氧化钛光催化降解有机污染物",
        u8"企业技术创新能力评价方法探讨",
    });
    return words;
}

const std::vector<std::string>& Authors() {
    static const std::vector<std::string> words = Utf8Words({
        u8"王建国",
        u8"李明",
        u8"张晓燕",
        u8"刘伟",
        u8"陈静",
        u8"杨志强",
        u8"赵丽华",
        u8"黄海涛",
        u8"周文斌",
        u8"吴雪梅",
    });
    return words;
}

const std::vector<std::string>& Organisations() {
    static const std::vector<std::string> words = Utf8Words({
        u8"清华大学",
        u8"北京大学",
        u8"浙江大学",
        u8"中国科学院化学研究所",
        u8"复旦大学附属中山医院",
        u8"武汉大学资源与环境科学学院",
        u8"中国农业科学院作物科学研究所",
        u8"上海交通大学机械与动力工程学院",
    });
    return words;
}

const std::vector<std::string>& Keywords() {
    static const std::vector<std::string> words = Utf8Words({
        u8"机器学习",
        u8"数据挖掘",
        u8"神经网络",
        u8"遥感",
        u8"重金属",
        u8"锂离子电池",
        u8"光催化",
        u8"水资源",
        u8"数值模拟",
        u8"技术创新",
    });
    return words;
}

const std::vector<std::string>& Journals() {
    static const std::vector<std::string> words = Utf8Words({
        u8"计算机学报",
        u8"环境科学",
        u8"中国电机工程学报",
        u8"土木工程学报",
        u8"中华中医药杂志",
        u8"经济研究",
        u8"化学学报",
    });
    return words;
}

uint64_t StableHash(std::string_view text) {
    // These are the FNV offset basis and prime. Each byte is XORed in and then multiplied, with
    // the product wrapping modulo 2^64.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

int CountFor(std::string_view query, int low, int high) {
    // An empty or reversed range gives low.
    if (high <= low)
        return low;
    // The range is computed in 64 bits, so low = INT_MIN with high = INT_MAX gives a span of 2^32
    // without overflow. For low 3 and high 7, the span is 5 and the result is 3 + hash % 5.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
    return static_cast<int>(low + static_cast<int64_t>(StableHash(query) % span));
}

// Throws on an empty list. The returned reference points into the vocabulary itself.
const std::string& Pick(const std::vector<std::string>& words, std::string_view query, int index) {
    if (words.empty())
        throw std::invalid_argument("Pick from an empty vocabulary");
    // A prime step: consecutive indexes walk the whole list before repeating.
    const uint64_t at = StableHash(query) + static_cast<uint64_t>(index) * 7919u;
    // For a size of 10 and a hash % 10 of 4, index 0 gives word 4 and index 1 gives (4 + 7919) %
    // 10 = 3.
    return words[at % words.size()];
}

} // namespace korim::synthetic
