/*
 * Hands the command line to app::run, whose result becomes the exit code.
 */
#include "app/startup.h"

int main(int argc, char* argv[]) { return vellidor::app::run(argc, argv); }
