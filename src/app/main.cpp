#include "app/Game.h"

int main(int argc, char** argv) { return seekwell::RunGame(argc, argv); }
