#pragma once
// The database and field codes behind the novelty check lists. The wizard's
// scope step and the form page list the same eight databases in the same
// order, so both read their codes here.
#include <string>

namespace korim {

// The service code of the novelty database check list's item at `index`
// (中文期刊, 学位论文, 会议论文, 科技成果, 中国专利, 外国专利, 外文期刊,
// 外文会议); empty for any other index.
std::string DatabaseIndexToCode(int index);

// The field code of the form page's field list item at `index` (标题,
// 关键词, 摘要); empty for any other index.
std::string FieldIndexToCode(int index);

} // namespace korim
