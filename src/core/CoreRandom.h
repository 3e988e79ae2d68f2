#pragma once
// The draws of the core (cohorts, analytics sample, generated levels) go through one uniform
// integer source: the game's seeded generator, or a scripted one that a test installs to
// choose exactly which number comes next.
#include <functional>

namespace korvix {

// Uniform integer in [min, max) (half-open, like the platform generator); min when max <= min.
int RandomRange(int min, int max);

// Installs a source for RandomRange (null = back to the game's generator).
void SetRandomRangeForTests(std::function<int(int, int)> source);

}  // namespace korvix
