#pragma once
// Entry point shared by the executable and by tests that drive the real main loop.
namespace seekwell {
int RunGame(int argc, char** argv);
}
