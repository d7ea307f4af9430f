/*
 * Entry point that hands the whole process life to RunProgram.
 */
#include "service/program.h"

int main(int argc, char* argv[]) { return velmora::RunProgram(argc, argv); }
