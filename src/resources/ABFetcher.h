#pragma once
// The lookup through which the bundle loader finds bundle records and assets by name.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "resources/ABIndexer.h"

class ABFetcher {
 public:
  virtual ~ABFetcher() = default;

  virtual std::shared_ptr<AB> GetAbByBundle(std::string_view bundle) = 0;
  virtual std::shared_ptr<AB::ABIndexer> GetABIndexer(std::string_view assetName) = 0;
  // Adds or replaces the record of that bundle.
  virtual void AddAB(std::shared_ptr<AB> record) = 0;
  // Loading the bundle's file failed: forget the bundle.
  virtual void BundleFailed(std::string_view bundle) = 0;

  // The dependency loop that `record` would close, as bundle names from `record` back to it
  // ("a", "b", "a"); empty when following its dependencies through this fetcher never returns to
  // it. Records the fetcher lacks end a path. Walks that recurse over dependencies call this first.
  std::vector<std::string> FindDependencyCycle(const AB& record);
};

// "a -> b -> a", for log lines.
std::string DescribeCycle(const std::vector<std::string>& cycle);
