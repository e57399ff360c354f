/*
 * Hands the process arguments to RunProgram and returns its result as exit status.
 */
#include "driver/program.h"

int main(int argc, char **argv) { return korvalin::RunProgram(argc, argv); }
