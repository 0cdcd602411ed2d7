#include "App/findnotes/BacklinksModel.h"

#include "App/findnotes/DocumentIndex.h"

namespace nv {

void BacklinksModel::load(const std::optional<QString>& target, DocumentIndex& index) {
  generation_.set(generation_.peek() + 1);
  results_.set({});
  requestedTarget_ = target;
  index_ = &index;
  // While the index lists, the next listing brings a new load.
  isLoading_.setIfChanged(target.has_value() && index.isRefreshing());
}

}  // namespace nv
