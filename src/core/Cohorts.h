#pragma once
// The test group of this user: which parameter groups exist and which cohort (A, B or C) the
// user is in. Chosen when the application or configuration version changes, restored from the
// preferences otherwise; the configuration's cohort-aware getters follow the chosen group.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace korvix {

class Cohorts {
 public:
  static constexpr const char* COHORTMAIN_TYPE = "korvix_seekwell_cohortmain_type";
  static constexpr const char* COHORTMAIN_SELECTEDGROUP = "korvix_seekwell_cohortmain_selectedgroup";
  static constexpr const char* COHORTMAIN_AVAILABLEGROUPS = "korvix_pairvo2_cohortmain_availablegroups";

  static const std::string& AvailableCohortGroupString() { return mAvailableCohortGroupsStr; }
  // Group -> cohort, in insertion order.
  static const std::vector<std::pair<int32_t, int32_t>>& AvailableCohortGroups() { return mAvailableCohortGroups; }
  static int32_t CurrentCohortType() { return mCurCohortType; }

  // Draws a new cohort when versionChanged, then restores the stored one and hands its
  // parameter group to the configuration.
  static void initCohort(bool versionChanged);
  // Rebuilds the group list from the preferences (unreadable pieces are logged and skipped).
  static void checkAvailableCohortGroups();

  static void ResetCohorts();

 private:
  static std::string mAvailableCohortGroupsStr;
  static std::vector<std::pair<int32_t, int32_t>> mAvailableCohortGroups;
  static int32_t mCurCohortType;
};

}  // namespace korvix
