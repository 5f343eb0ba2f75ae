// Quibrel Vextane: the labelling program.
#include "shell/Startup.h"

int main(int argc, char** argv) { return RunQuibrelVextane(argc, argv); }
