/*
 * Keeps bundle records in a plain list and answers ABFetcher's lookups from it by linear search.
 * Names are compared with AsciiEqualsFolded throughout, and Store keeps at most one record per
 * bundle name.
 */
#pragma once
// Bundle records in memory, for tests that want records without a manifest (also ones a manifest would
// refuse: loops, unsafe names). Subclasses may watch AddAB and BundleFailed.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AsciiFold.h"
#include "resources/ABFetcher.h"
#include "resources/ABIndexer.h"

namespace vtest {

class RecordFetcher : public ABFetcher {
 public:
  std::shared_ptr<AB> Put(const std::string& bundle, std::vector<std::string> assets,
                          std::vector<std::string> dependencies = {}) {
    auto record = std::make_shared<AB>();
    record->bundle = bundle;
    record->assets = std::move(assets);
    record->dependencies = std::move(dependencies);
    Store(record);
    // The caller shares the stored record, so later changes to it show up in lookups.
    return record;
  }
  std::shared_ptr<AB> GetAbByBundle(std::string_view bundle) override {
    for (const auto& r : records_)
      if (engine::AsciiEqualsFolded(r->bundle, bundle)) return r;
    return nullptr;
  }
  std::shared_ptr<AB::ABIndexer> GetABIndexer(std::string_view name) override {
    for (const auto& r : records_) {
      for (const std::string& path : r->assets) {
        // An indexer is built for each asset just to get its name from the path; the first match
        // wins, in the order records were stored.
        auto indexer = std::make_shared<AB::ABIndexer>(path, r);
        if (engine::AsciiEqualsFolded(indexer->name, name)) return indexer;
      }
    }
    return nullptr;
  }
  void AddAB(std::shared_ptr<AB> record) override { Store(std::move(record)); }
  void BundleFailed(std::string_view bundle) override {
    std::erase_if(records_, [&](const auto& r) { return engine::AsciiEqualsFolded(r->bundle, bundle); });
  }

 protected:
  void Store(std::shared_ptr<AB> record) {
    // A record of the same name is replaced, and the new one goes to the end of the search order.
    std::erase_if(records_, [&](const auto& r) { return engine::AsciiEqualsFolded(r->bundle, record->bundle); });
    records_.push_back(std::move(record));
  }

 private:
  std::vector<std::shared_ptr<AB>> records_;
};

}  // namespace vtest
