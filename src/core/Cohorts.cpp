/*
 * Assigns the player to a test cohort and keeps the assignment in the preferences. On a version
 * change initCohort erases the old assignment, draws a new one and stores it;
 * checkAvailableCohortGroups then rebuilds the in-memory list and its text form from what was
 * stored. Finally the selected parameter group is passed to GameConfig, whether or not the version
 * changed.
 */
#include "core/Cohorts.h"

#include "core/ConfigValues.h"
#include "core/CoreRandom.h"
#include "core/GameConfig.h"
#include "core/StoreSupport.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/StaticState.h"

namespace korvix {

using store::prefs;

std::string Cohorts::mAvailableCohortGroupsStr;
std::vector<std::pair<int32_t, int32_t>> Cohorts::mAvailableCohortGroups;
int32_t Cohorts::mCurCohortType = static_cast<int32_t>(CohortTypes::A);

namespace {
const platform::StaticState::Registration kReset{"Cohorts", &Cohorts::ResetCohorts};
}

void Cohorts::checkAvailableCohortGroups() {
  mAvailableCohortGroups.clear();
  mAvailableCohortGroupsStr.clear();
  const std::string list = prefs().GetString(COHORTMAIN_AVAILABLEGROUPS, "");
  const int32_t selected = prefs().GetInt(COHORTMAIN_SELECTEDGROUP, -1);
  if (list.empty()) return;
  // Overwrites the cohort of a group already listed, so a group appears once and keeps its place.
  auto set = [](int32_t group, int32_t cohort) {
    for (auto& entry : mAvailableCohortGroups)
      if (entry.first == group) {
        entry.second = cohort;
        return;
      }
    mAvailableCohortGroups.emplace_back(group, cohort);
  };
  size_t start = 0;
  // The <= lets a trailing ';' yield one last empty piece, which is logged and skipped. For "1;2"
  // start goes 0, 2, 4 and the loop ends, as 4 exceeds the size 3.
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    const std::string piece = list.substr(start, end - start);
    // At most three digits keeps `value` at 999 or below, so the sum cannot overflow; the 255
    // limit is applied afterwards. "12" gives 1, then 1 * 10 + 2 = 12.
    bool ok = !piece.empty() && piece.size() <= 3;
    int value = 0;
    for (char ch : piece) {
      if (ch < '0' || ch > '9') {
        ok = false;
        break;
      }
      value = value * 10 + (ch - '0');
    }
    if (ok && value <= 255) {
      set(value, static_cast<int32_t>(CohortTypes::A));
    } else {
      platform::Log::Warn("[COHORT] stored group list '" + list + "' has a piece that is not a group: '" + piece +
                          "'; skipped");
    }
    start = end + 1;
  }
  // All listed groups start in cohort A and only the selected one moves. The list "1;2;3" with
  // selected group 2 and stored type 1 leaves 1 and 3 in A and puts 2 in cohort 1.
  if (!mAvailableCohortGroups.empty()) {
    const int32_t cohort = prefs().GetInt(COHORTMAIN_TYPE, -1);
    if (cohort >= 0) set(selected, cohort);
  }
  for (size_t i = 0; i < mAvailableCohortGroups.size(); ++i) {
    if (i > 0) mAvailableCohortGroupsStr += "/";
    mAvailableCohortGroupsStr += GameConfig::ParamGroupName(mAvailableCohortGroups[i].first) + ":" +
                                 CohortName(mAvailableCohortGroups[i].second);
  }
}

void Cohorts::initCohort(bool versionChanged) {
  mAvailableCohortGroups.clear();
  mAvailableCohortGroupsStr.clear();
  // Loads the old assignment before the keys are deleted, so that the log can name what was
  // removed.
  checkAvailableCohortGroups();
  const GameConfig& c = ConfigValues::CfgOrDefaults();
  if (versionChanged) {
    prefs().DeleteKey(COHORTMAIN_TYPE);
    prefs().DeleteKey(COHORTMAIN_AVAILABLEGROUPS);
    prefs().SetInt(COHORTMAIN_SELECTEDGROUP, 0);
    prefs().Save();
    for (const auto& [group, cohort] : mAvailableCohortGroups)
      platform::Log::Info("[COHORT] Main removed; last name:" + GameConfig::ParamGroupName(group) + ":" +
                          CohortName(cohort));
    mAvailableCohortGroups.clear();
    mAvailableCohortGroupsStr.clear();

    auto joined = [](const std::vector<GameConfig::ParamGroupTypes>& groups) {
      std::string s;
      for (size_t i = 0; i < groups.size(); ++i) {
        if (i > 0) s += ";";
        s += std::to_string(static_cast<int32_t>(groups[i]));
      }
      return s;
    };
    const int r = RandomRange(1, 101);
    const int32_t p = c.CohortAllTypes_UsersPercentage;
    // With p = 20, draws of 21 and above stay outside the test. Their group list is stored without
    // a cohort type, so every group reads as A; with p = 0 no list is stored either.
    if (p < r) {
      if (p > 0) {
        prefs().SetString(COHORTMAIN_AVAILABLEGROUPS, joined(c.GetAvailableParamGroups()));
        prefs().Save();
      }
    } else {
      int32_t count = c.CohortMainParamsCount;
      if (count < 0) {
        platform::Log::Warn("[COHORT] CohortMainParamsCount " + std::to_string(count) + " is negative; using 0");
        count = 0;
      }
      // A count of 3 draws type 0, 1 or 2; a count of 0 skips the draw and stores 0.
      prefs().SetInt(COHORTMAIN_TYPE, count > 0 ? RandomRange(0, count) : 0);
      const auto groups = c.GetAvailableParamGroups();
      const auto pick = groups[static_cast<size_t>(RandomRange(0, static_cast<int>(groups.size())))];
      prefs().SetInt(COHORTMAIN_SELECTEDGROUP, static_cast<int32_t>(pick));
      prefs().SetString(COHORTMAIN_AVAILABLEGROUPS, joined(groups));
      prefs().Save();
    }
    // Rebuilds the list from the keys just written, by the same route as a later start without a
    // version change.
    checkAvailableCohortGroups();
    for (const auto& [group, cohort] : mAvailableCohortGroups)
      platform::Log::Info("[COHORT] Main Added; new name:" + GameConfig::ParamGroupName(group) + ":" +
                          CohortName(cohort));
  }
  mCurCohortType = prefs().GetInt(COHORTMAIN_TYPE, static_cast<int32_t>(CohortTypes::A));
  GameConfig::SetParamsGroupForCohort(
      static_cast<GameConfig::ParamGroupTypes>(prefs().GetInt(COHORTMAIN_SELECTEDGROUP, 0)));
}

// Clears only the cached state; the stored assignment stays and the next initCohort reads it
// again.
void Cohorts::ResetCohorts() {
  mAvailableCohortGroupsStr.clear();
  mAvailableCohortGroups.clear();
  mCurCohortType = static_cast<int32_t>(CohortTypes::A);
}

}  // namespace korvix
