/*
 * Hands the command line and both output streams to Run, whose result becomes the exit code.
 */
#include <cstdio>

#include "dinoherd-lab/Lab.h"

int main(int argc, char** argv) { return dinolab::Run(argc, argv, stdout, stderr); }
